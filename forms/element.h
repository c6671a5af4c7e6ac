// The element record of a placed data element (ELEM, CURELEM): a 20-byte head of 16-bit
// fields and a 2-character type code, then the name, the print format and the paragraph tag.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct Elem {
  int line = 0;                   // window line of the element
  int col = 0;                    // canvas column of its first character
  int printLen = 0;               // characters the value takes when printed
  int printCode = 0;              // attribute x 10 + pitch
  std::string type = "X ";        // "X ", "S ", "F ", "CV", "CH"
  int fieldNo = 0;                // entry in the group's field list, or the combined field's number
  std::string name, format, tag;  // an empty tag means "Body Text"
  int pages = 0;                  // bytes 17-18: the pages it prints on (PrintOn)
  bool operator==(const Elem&) const = default;
};

// The pages of an invoice an element prints on. A page that is not the invoice's last is a
// continuation page; "continuation, next page" prints there too, with the page number of the
// page that follows (for "Continued on page N"). Other values print on every page.
enum PrintOn { kEveryPage = 0, kContinuationPages = 1, kLastPage = 2, kContinuationNext = 3 };
// Whether an element of that PrintOn prints on a page of an invoice (last: the invoice's last).
bool printsOn(int pages, bool last);

// The record of an element: exactly 20 + name, format and tag lengths bytes.
std::string elemRecord(const Elem& e);
// The element of a record. Lengths that reach past the record are cut to what is there, so a
// damaged record never reads out of bounds.
Elem parseElem(std::string_view rec);

// Why a record is not a whole element ("" when it is): shorter than its head, or its lengths
// do not add up to its size.
std::string elemFault(std::string_view rec);

// A line-item total's element is named "Σ(" + the line-item field it sums + ")": that field,
// or nullopt for any other name.
std::optional<std::string> totalOf(std::string_view name);

// Single fields of a record, for the places that look at one of them.
int elemLine(std::string_view rec);
int elemCol(std::string_view rec);
std::string elemName(std::string_view rec);
// Moves an element: bytes 1-4 take line and column (a record shorter than 4 bytes is left).
void setElemPos(std::string& rec, int line, int col);
// Ties an element to entry n: bytes 15-16 (a record too short for them is left).
void setElemField(std::string& rec, int n);
// A combined field's code begins with "C".
bool elemCombined(std::string_view rec);

}  // namespace orv
