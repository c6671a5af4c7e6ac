// What a new company sets up from the menu without editing a file: its name and address lines
// (COLINE1-3 of orvane.toml's [posting] table) and its first form, imported from a document.
// Its first printer is a record of file maintenance's invoice printers.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace orv {

// The text of an installation file with the company lines set: each COLINEn line of the
// [posting] table gets the new value and keeps its comment; a line that is not there is added
// at the table's start, and a file without the table gets one. Nothing else changes.
std::string withCompanyLines(std::string_view toml, const std::array<std::string, 3>& lines);

// The screen of the company lines; writes the installation file (by a new file moved into
// place) when the user saves, and reads it again.
void COMPANYLINES();
// Asks for a form document's path and imports it with vxform, showing what vxform says.
void IMPORTFORM();

}  // namespace orv
