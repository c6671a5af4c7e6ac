/*
 * Writes records as CSV text and turns CSV rows back into JSON records under a layout. CsvReader
 * splits the input into cells one character at a time and keeps its line count between calls. A
 * header must pass checkCsvHeader before csvRecord is used with it, because csvRecord pairs cells
 * with header names by position and looks up the fields without testing the result.
 */
#include "records/reccsv.h"

#include <charconv>
#include <cmath>

namespace orv {
namespace {

std::string cell(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const LayoutField* fieldNamed(const Layout& layout, const std::string& name) {
  for (const LayoutField& f : layout.fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::string_view trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::string csvHeader(const Layout& layout) {
  std::string out;
  for (const LayoutField& f : layout.fields) out += (out.empty() ? "" : ",") + cell(f.name);
  return out + "\n";
}

std::string csvRow(const Layout& layout, const Json& record) {
  std::string out;
  // A flag, not out.empty(), marks the first cell: an empty first cell leaves out empty but still
  // needs its comma, as in ",5".
  bool first = true;
  for (const LayoutField& f : layout.fields) {
    if (!first) out += ',';
    first = false;
    // The record is const, so a missing member cannot be added here: it must hold each field of
    // the layout, as recordToJson gives it.
    const Json& v = record[f.name];
    out += cell(v.is_string() ? v.get<std::string>() : v.dump());
  }
  return out + "\n";
}

bool CsvReader::next(std::vector<std::string>& cells) {
  cells.clear();
  int c = in_.get();
  if (!started_) {
    started_ = true;
    if (c == 0xEF && in_.peek() == 0xBB) {
      in_.get();
      if (in_.get() != 0xBF) throw RecError("line 1: a broken byte-order mark");
      c = in_.get();
    }
  }
  if (c == EOF) return false;
  rowLine_ = nextLine_;
  std::string cur;
  bool quoted = false;
  for (;; c = in_.get()) {
    if (quoted) {
      if (c == EOF) throw RecError("line " + std::to_string(rowLine_) + ": a quote is not closed");
      if (c == '"') {
        if (in_.peek() == '"') {
          in_.get();
          cur += '"';
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++nextLine_;
        cur += static_cast<char>(c);
      }
      continue;
    }
    // A quote opens a quoted cell only at its start; in 5" pipe it is plain text.
    if (c == '"' && cur.empty()) {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(std::move(cur));
      cur.clear();
    } else if (c == '\n' || c == EOF) {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      cells.push_back(std::move(cur));
      if (c == '\n') ++nextLine_;
      return true;
    } else {
      cur += static_cast<char>(c);
    }
  }
}

void checkCsvHeader(const Layout& layout, const std::vector<std::string>& header) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (!fieldNamed(layout, header[i]))
      throw RecError("line 1: \"" + header[i] + "\" is not a field of the layout");
    for (size_t k = 0; k < i; ++k)
      if (header[k] == header[i]) throw RecError("line 1: field " + header[i] + " is named twice");
  }
}

Json csvRecord(const Layout& layout, const std::vector<std::string>& header,
               const std::vector<std::string>& cells) {
  if (cells.size() != header.size())
    throw RecError(std::to_string(cells.size()) + (cells.size() == 1 ? " cell" : " cells") +
                   ", the header has " + std::to_string(header.size()));
  Json j = Json::object();
  for (size_t i = 0; i < cells.size(); ++i) {
    const LayoutField& f = *fieldNamed(layout, header[i]);
    if (f.type == "text" || f.type == "bytes") {
      // Text is not trimmed. A field left out here becomes blanks in recordFromJson, a number left
      // out becomes 0.
      if (!cells[i].empty()) j[f.name] = cells[i];
      continue;
    }
    const std::string_view s = trimmed(cells[i]);
    if (s.empty()) continue;
    const char* end = s.data() + s.size();
    if (f.type == "float32" || f.type == "float64") {
      double d = 0;
      auto [p, ec] = std::from_chars(s.data(), end, d);
      // Comparing p with end refuses "12kg", and the isfinite test refuses "inf" and "nan", which
      // from_chars accepts.
      if (ec != std::errc{} || p != end || !std::isfinite(d))
        throw RecError("field " + f.name + ": \"" + std::string(s) + "\" is not a number");
      j[f.name] = d;
    } else {
      int64_t n = 0;
      auto [p, ec] = std::from_chars(s.data(), end, n);
      // Only the 64-bit range is tested here; 70000 for an int16 passes and is refused by
      // recordFromJson.
      if (ec == std::errc::result_out_of_range)
        throw RecError("field " + f.name + ": " + std::string(s) + " is out of range");
      if (ec != std::errc{} || p != end)
        throw RecError("field " + f.name + ": \"" + std::string(s) + "\" is not an integer");
      j[f.name] = n;
    }
  }
  return j;
}

}  // namespace orv
