// Batch entry: rows of a CSV file (a header row of layout field names, as recutil writes it)
// become records of one file through the checks of every write, all or nothing.
#pragma once
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "records/checker.h"

namespace orv {

struct ImportReport {
  size_t inserted = 0;                // 0 unless every row went in
  std::vector<std::string> refused;   // "NAME:LINE: field: what", in line order
  std::vector<std::string> warnings;  // the same form: said, but the row goes in
};

// What a program adds for its own file: it may fill fields the row left blank (rec), and add
// problems and warnings of its own. line is the row's first line.
using RowRule = std::function<void(std::string& rec, int line, std::vector<Problem>& problems,
                                   std::vector<Problem>& warnings)>;

// Reads every row of in (called name in the lines), checks it with checker and rule and inserts
// it into file, in one transaction that is committed only when no row is refused; otherwise the
// file is as it was. A key already on file (or twice in the input) is refused with "A record
// with this key already exists.". Throws RecError (nothing changed) when the file has no layout
// or cannot be opened, the header is wrong, or the record manager fails.
// progress, when set, is told the line reached every thousand rows.
ImportReport importRows(Checker& checker, const std::string& file, const std::string& name,
                        std::istream& in, const RowRule& rule = {},
                        const std::function<void(int line)>& progress = {});

// A progress line on standard error for a person at a terminal ("NAME: line N"), nothing when
// standard error is not one.
std::function<void(int line)> terminalProgress();

// Says each warning and refused row of r on standard error, then "PROGRAM: nothing imported"
// or "PROGRAM: N WHAT imported"; the exit status: 1 when a row was refused, else 0.
int tellImport(const ImportReport& r, std::string_view what);

// The message of a key already on file.
inline constexpr const char* kKeyExists = "A record with this key already exists.";

}  // namespace orv
