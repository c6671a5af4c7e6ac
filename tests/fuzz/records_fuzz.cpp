// The layout loader and the JSON-lines and CSV record readers on any text: bad input is a
// RecError and nothing else, and a record read writes back and reads again as the same image.
#include <sstream>

#include "tests/fuzz/fuzz.h"
#include "records/reccsv.h"
#include "records/reclayout.h"

namespace {

using namespace orv;

// Built on the first call and shared by later inputs. The eight fields lie end to end, the last at
// 32 + 8 = 40, so each byte of a record belongs to a field.
const Layout& fixedLayout() {
  // Every field type once, a key on text and one on an integer.
  static const Layout l = parseLayout(
      R"({"length": 40, "keys": ["0:2:int", "2:8:string,dup"], "fields": [
          {"name": "id", "offset": 0, "size": 2, "type": "int16"},
          {"name": "word", "offset": 2, "size": 8, "type": "text"},
          {"name": "count", "offset": 10, "size": 4, "type": "int32"},
          {"name": "flag", "offset": 14, "size": 1, "type": "uint8"},
          {"name": "rate", "offset": 15, "size": 4, "type": "float32"},
          {"name": "amount", "offset": 19, "size": 8, "type": "float64"},
          {"name": "mark", "offset": 27, "size": 5, "type": "bytes"},
          {"name": "note", "offset": 32, "size": 8, "type": "text"}]})");
  return l;
}

// Compares the two images through their JSON, not byte by byte. A null layout is passed on as it
// is; a RecError goes to the caller.
void roundTrip(const Layout* layout, const std::string& rec) {
  const std::string again = recordFromJson(layout, recordToJson(layout, rec), 40);
  fuzz::check(recordToJson(layout, again) == recordToJson(layout, rec), "a record reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(fuzz::bytes(data + 1, size - 1));
  const Layout& fixed = fixedLayout();
  // Only RecError is caught here: any other exception leaves the target and ends the run as a
  // finding.
  try {
    // The first byte picks the reader and the rest is its text: 6 % 4 = 2 reads JSON lines.
    switch (data[0] % 4) {
      case 0: {
        Layout l = parseLayout(text);
        RecDef def;
        def.reclen = l.length;
        for (const auto& k : l.keys) def.keys.push_back(parseKeyDef(k));
        checkKeys(def);
        break;
      }
      case 1:
        parseKeyDef(text);
        break;
      case 2: {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
          // With exceptions off, a malformed line comes back discarded instead of throwing a type
          // the handlers here don't catch.
          Json j = Json::parse(line, nullptr, false);
          if (j.is_discarded()) continue;
          try {
            roundTrip(&fixed, recordFromJson(&fixed, j, 40));
          } catch (const RecError&) {
          }
          // Tried on its own, so a line the fixed layout refuses is still read without a layout.
          try {
            roundTrip(nullptr, recordFromJson(nullptr, j, 40));
          } catch (const RecError&) {
          }
        }
        break;
      }
      default: {
        std::istringstream in(text);
        CsvReader csv(in);
        std::vector<std::string> header, cells;
        if (!csv.next(header)) break;
        checkCsvHeader(fixed, header);
        // A refused row costs only that row, while a RecError from the CSV reader or the header
        // check ends the input.
        while (csv.next(cells)) {
          try {
            roundTrip(&fixed, recordFromJson(&fixed, csvRecord(fixed, header, cells), 40));
          } catch (const RecError&) {
          }
        }
      }
    }
  } catch (const RecError&) {
  }
  return 0;
}
