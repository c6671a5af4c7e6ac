/*
 * Shows the records of a key range in a popup list and hands back the one chosen. pickRecord walks
 * the key path from the prefix, has pickLine make a line for each record, and keeps the record
 * itself in a second vector in the same order. The row number the list returns is turned back into
 * an index of that vector, so the two must grow together.
 */
#include "recscreen/record_picker.h"

#include <algorithm>
#include <span>

#include "base/bytes.h"
#include "recscreen/scheme_colors.h"
#include "screen/itemcol.h"
#include "screen/picklist.h"

namespace orv {
namespace {

constexpr size_t kMostShown = 5000;

}  // namespace

std::string pickLine(Checker& checker, std::string_view file, std::string_view rec) {
  std::string line = checker.keyText(file, rec);
  const Layout* l = checker.layout(file);
  if (!l) return line;
  const std::vector<RecSeg> key =
      l->keys.empty() ? std::vector<RecSeg>{} : parseKeyDef(l->keys[0]).segs;
  for (const LayoutField& f : l->fields) {
    bool inKey = false;
    for (const RecSeg& s : key) inKey = inKey || s.offset == f.offset;
    if (inKey || f.type != "text") continue;
    std::string text = fieldText(f, rec).substr(0, 30);
    // The text starts at offset 22, or two blanks after a longer key: a key line of 8 characters
    // gives 22, one of 25 gives 27.
    line.resize(std::max<size_t>(line.size() + 2, 22), ' ');
    line += text;
    break;
  }
  return line.substr(0, 60);
}

void padToWidest(std::vector<std::string>& lines) {
  size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, l.size());
  for (std::string& l : lines) l.resize(width, ' ');
}

PickedRecord pickRecord(Checker& checker, RecordFile& file, int keyno, std::string_view prefix,
                        std::string_view title, Topic help, std::string_view firstLine) {
  std::vector<std::string> lines, records;
  if (!firstLine.empty()) lines.emplace_back(firstLine);
  // Zero bytes after the prefix make the lowest key that begins with it, so the walk starts at its
  // first record.
  std::string key = std::string(prefix) + std::string(255 - prefix.size(), '\0'), rec;
  for (Status st = file.read(Op::GetGreaterOrEqual, keyno, key, rec);
       st == Status::Ok && records.size() < kMostShown; st = file.read(Op::GetNext, keyno, key, rec)) {
    if (file.keyOf(rec, keyno).compare(0, prefix.size(), prefix) != 0) break;
    lines.push_back(pickLine(checker, file.name(), rec));
    records.push_back(rec);
  }
  padToWidest(lines);
  PickedRecord out;
  std::string state = "!";
  PopupKeys keys(kListKeys);
  const int n = BOUNCE(4, 0, 15, kMenuStyle, title, Items(std::span<const std::string>(lines)),
                       help, state, "");
  if (n == 0) return out;
  out.chosen = true;
  // Rows count from 1 and an extra first line takes row 1: with one, row 1 gives -1 and row 2
  // gives records[0].
  const int at = n - (firstLine.empty() ? 1 : 2);
  if (at < 0) {
    out.first = true;
    return out;
  }
  out.record = records[static_cast<size_t>(at)];
  return out;
}

}  // namespace orv
