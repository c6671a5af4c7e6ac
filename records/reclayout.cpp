/*
 * Reads layouts and key definitions from text and converts records between fixed-length bytes and
 * JSON. parseLayout settles types, sizes and offsets once, and recordToJson and recordFromJson
 * then work through the fields by offset without repeating those tests. Key definitions go through
 * parseKeyDef, which looks at each segment alone, and then checkKeys, which holds them against the
 * record length. Bad input is reported as RecError, and for a field's value the message begins
 * with "field NAME: ", which the import takes apart again.
 */
#include "records/reclayout.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/text.h"
#include "base/whole_file.h"

namespace orv {
namespace {

// The whole text must be one number, so "", "12a" and values beyond int are refused. Negative
// numbers pass and are left to the caller.
int toInt(std::string_view s, std::string_view what) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size())
    throw RecError("bad " + std::string(what) + " \"" + std::string(s) + "\"");
  return v;
}

// Segment types by name; the files this system creates use the first three.
const std::pair<SegType, const char*> kSegTypes[] = {
    {SegType::String, "string"}, {SegType::Integer, "int"},     {SegType::Unsigned, "uint"},
    {SegType::Float, "float"},   {SegType::LString, "lstring"}, {SegType::ZString, "zstring"}};

std::string bytesOfHex(std::string_view hex, const std::string& what) {
  // Two digits make one byte, so "4F4B" gives two bytes; an even length also keeps the last pair
  // inside the text.
  if (hex.size() % 2) throw RecError(what + ": odd number of hex digits");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    // from_chars stops at the first character that is no hex digit and still succeeds for "4G", so
    // the end position has to be compared too.
    if (ec != std::errc{} || p != hex.data() + i + 2) throw RecError(what + ": bad hex digits");
    out += static_cast<char>(v);
  }
  return out;
}

int64_t intValue(const Json& v, int64_t lo, int64_t hi, const std::string& what) {
  // Holds for signed and unsigned integers alike, but not for 5.0, which JSON parsing keeps as a
  // floating-point number.
  if (!v.is_number_integer()) throw RecError(what + ": an integer is expected");
  // Unsigned values beyond the signed range are out of range for every field type.
  const bool huge = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX);
  // Converted without the test, 18446744073709551615 would turn into -1 and pass as an int16.
  const int64_t n = huge ? 0 : v.get<int64_t>();
  if (huge || n < lo || n > hi) throw RecError(what + ": " + v.dump() + " is out of range");
  return n;
}

// A member that must be an integer in [lo, hi]: fractions, huge values and text are refused.
int64_t intMember(const Json& obj, const char* name, int64_t lo, int64_t hi,
                  const std::string& what) {
  if (!obj.contains(name)) throw RecError(what + ": " + name + " is missing");
  return intValue(obj[name], lo, hi, what + ": " + name);
}

std::string stringMember(const Json& obj, const char* name, const std::string& what,
                         bool required) {
  // An optional member that is absent reads the same as an empty one; a member of the wrong type
  // is refused even when optional.
  if (!obj.contains(name)) {
    if (required) throw RecError(what + ": " + name + " is missing");
    return "";
  }
  if (!obj[name].is_string()) throw RecError(what + ": " + name + ": a string is expected");
  return obj[name].get<std::string>();
}

double realValue(const Json& v, const std::string& what) {
  if (!v.is_number()) throw RecError(what + ": a number is expected");
  return v.get<double>();
}

}  // namespace

// Splits a definition such as "0:10:string+10:2:int,dup" at the commas: the first part holds the
// segments joined by "+", the others are flags in any order. The result here is two segments, 10
// bytes at offset 0 and 2 bytes at offset 10, with dup set.
RecKey parseKeyDef(std::string_view def) {
  RecKey key;
  auto parts = split(def, ',');
  bool desc = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "dup")
      key.dup = true;
    else if (parts[i] == "mod")
      key.mod = true;
    else if (parts[i] == "desc")
      desc = true;
    else
      throw RecError("unknown key flag \"" + std::string(parts[i]) + "\" (dup, mod, desc)");
  }
  for (std::string_view seg : split(parts[0], '+')) {
    auto f = split(seg, ':');
    if (f.size() != 3)
      throw RecError("key segment \"" + std::string(seg) + "\" is not OFFSET:LENGTH:TYPE");
    RecSeg s;
    s.offset = toInt(f[0], "segment offset");
    s.length = toInt(f[1], "segment length");
    // The text has one desc flag for the whole key, so each segment gets the same direction.
    s.desc = desc;
    if (s.offset < 0 || s.length < 1)
      throw RecError("key segment \"" + std::string(seg) + "\" is empty or negative");
    // The length of the actual record is not known here, so the offset is held only against the
    // largest record allowed; checkKeys does the rest.
    if (s.offset >= kMaxRecLen || s.length > kMaxKeyLen)
      throw RecError("key segment \"" + std::string(seg) + "\" is out of range (offset below " +
                     std::to_string(kMaxRecLen) + ", length up to " + std::to_string(kMaxKeyLen) +
                     ")");
    bool known = false;
    // The table names six types but a definition may use only three of them; the other names serve
    // keyDefText.
    for (const auto& [type, name] : kSegTypes)
      if (f[2] == name &&
          (type == SegType::String || type == SegType::Integer || type == SegType::Unsigned)) {
        s.type = type;
        known = true;
      }
    if (!known)
      throw RecError("unknown segment type \"" + std::string(f[2]) + "\" (string, int, uint)");
    // Only int is tied to these lengths; string and uint segments may have any length up to the
    // key limit.
    if (s.type == SegType::Integer && s.length != 2 && s.length != 4)
      throw RecError("an int segment is 2 or 4 bytes long");
    key.segs.push_back(s);
  }
  return key;
}

void checkKeys(const RecDef& def) {
  if (def.reclen < 1 || def.reclen > kMaxRecLen)
    throw RecError("record length " + std::to_string(def.reclen) + " is out of range (1 to " +
                   std::to_string(kMaxRecLen) + ")");
  for (size_t k = 0; k < def.keys.size(); ++k) {
    // Each segment may be within the limit while their sum is not, so the lengths are added up
    // over the whole key.
    int total = 0;
    for (const RecSeg& s : def.keys[k].segs) {
      total += s.length;
      // In a record of 20 bytes a segment of 4 at offset 18 would end at 22 and is refused.
      if (s.offset + s.length > def.reclen)
        throw RecError("key " + std::to_string(k) + " (" + keyDefText(def.keys[k]) +
                       ") lies outside the record of " + std::to_string(def.reclen) + " bytes");
    }
    if (total > kMaxKeyLen)
      throw RecError("key " + std::to_string(k) + " is longer than " + std::to_string(kMaxKeyLen) +
                     " bytes");
  }
}

std::string keyDefText(const RecKey& key) {
  std::string out;
  // The flag is written only when all segments descend, since the text form cannot express a mix;
  // a key without segments never gets it.
  bool desc = !key.segs.empty();
  for (const RecSeg& s : key.segs) {
    if (!out.empty()) out += '+';
    // Stands when the table has no name for the type, so the key can still be shown in a message.
    std::string type = "type" + std::to_string(static_cast<int>(s.type));
    for (const auto& [t, name] : kSegTypes)
      if (t == s.type) type = name;
    out += std::to_string(s.offset) + ':' + std::to_string(s.length) + ':' + type;
    desc = desc && s.desc;
  }
  if (key.dup) out += ",dup";
  if (key.mod) out += ",mod";
  if (desc) out += ",desc";
  return out;
}

Layout parseLayout(std::string_view jsonText) {
  Json j;
  // parse_error carries a byte position and is caught first, being derived from exception. A
  // number too large for a double, such as 1e999, raises another kind, which has no position to
  // report.
  try {
    j = Json::parse(jsonText);
  } catch (const nlohmann::json::parse_error& e) {
    throw RecError("layout: not valid JSON at byte " + std::to_string(e.byte));
  } catch (const nlohmann::json::exception&) {
    throw RecError("layout: not valid JSON (a number out of range)");
  }
  if (!j.is_object()) throw RecError("layout: a JSON object is expected");
  Layout l;
  l.record = stringMember(j, "record", "layout", false);
  l.file = stringMember(j, "file", "layout", false);
  l.description = stringMember(j, "description", "layout", false);
  l.owner = stringMember(j, "owner", "layout", false);
  // Read before the fields, because each field is held against it below.
  l.length = static_cast<int>(intMember(j, "length", 1, kMaxRecLen, "layout"));
  if (j.contains("keys")) {
    if (!j["keys"].is_array())
      throw RecError("layout: keys: a list of key definitions is expected");
    for (const auto& k : j["keys"]) {
      if (!k.is_string()) throw RecError("layout: keys: a key definition is a string");
      l.keys.push_back(k.get<std::string>());
    }
  }
  if (!j.contains("fields") || !j["fields"].is_array())
    throw RecError("layout: fields: a list of fields is expected");
  for (const auto& f : j["fields"]) {
    if (!f.is_object()) throw RecError("layout: a field is a JSON object");
    LayoutField lf;
    // The name is read before the other members so that their messages can say which field is
    // wrong.
    lf.name = stringMember(f, "name", "field", true);
    const std::string what = "field " + lf.name;
    lf.offset = static_cast<int>(intMember(f, "offset", 0, kMaxRecLen - 1, what));
    lf.size = static_cast<int>(intMember(f, "size", 1, kMaxRecLen, what));
    lf.type = stringMember(f, "type", what, true);
    // The number is the size the type demands; 0 leaves the size to the layout.
    static const std::pair<const char*, int> kTypes[] = {
        {"text", 0},  {"bytes", 0},   {"int16", 2},  {"int32", 4},
        {"uint8", 1}, {"float32", 4}, {"float64", 8}};
    bool known = false;
    for (auto [name, size] : kTypes)
      if (lf.type == name) {
        known = true;
        if (size && lf.size != size)
          throw RecError(what + ": " + lf.type + " takes " + std::to_string(size) + " bytes");
      }
    if (!known) throw RecError(what + ": unknown type \"" + lf.type + "\"");
    // Offset and size were each in range alone; only their sum shows whether the field ends inside
    // this record. Fields may share bytes, as overlap is not tested.
    if (lf.offset + lf.size > l.length) throw RecError(what + " lies outside the record");
    // Records in JSON are keyed by field name, so two fields of one name could not both be held.
    for (const LayoutField& other : l.fields)
      if (other.name == lf.name) throw RecError(what + " is named twice");
    l.fields.push_back(lf);
  }
  RecDef def;
  def.reclen = l.length;
  // The layout keeps its keys as text. Parsing them here, with the result dropped afterwards,
  // refuses a bad key when the layout is loaded and not at its first use.
  for (const auto& k : l.keys) def.keys.push_back(parseKeyDef(k));
  checkKeys(def);
  return l;
}

Layout readLayout(const std::string& path) {
  const std::optional<std::string> text = readWholeFile(path);
  if (!text) throw RecError("cannot read layout " + path);
  try {
    return parseLayout(*text);
  } catch (const RecError& e) {
    // parseLayout does not know where its text came from, so the path is put in front here.
    throw RecError(path + ": " + e.what());
  }
}

Json recordToJson(const Layout* layout, std::string_view rec) {
  Json j = Json::object();
  if (!layout) {
    j["hex"] = hex(rec);
    return j;
  }
  // Text loses its trailing blanks, which are padding, and leaves code page 437 for UTF-8. Among
  // the types parseLayout admits, float64 is the one left for the last branch.
  for (const LayoutField& f : layout->fields) {
    const auto off = static_cast<size_t>(f.offset);
    if (f.type == "text")
      j[f.name] = toUtf8(rtrim(getText(rec, off, f.size)));
    else if (f.type == "bytes")
      j[f.name] = hex(getText(rec, off, f.size));
    else if (f.type == "int16")
      j[f.name] = getI16(rec, off);
    else if (f.type == "int32")
      j[f.name] = getI32(rec, off);
    else if (f.type == "uint8")
      j[f.name] = off < rec.size() ? static_cast<unsigned char>(rec[off]) : 0;
    else if (f.type == "float32")
      j[f.name] = getF32(rec, off);
    else
      j[f.name] = getF64(rec, off);
  }
  return j;
}

std::string recordFromJson(const Layout* layout, const Json& j, int reclen) {
  if (!j.is_object()) throw RecError("a JSON object is expected");
  const auto len = static_cast<size_t>(reclen);
  if (!layout) {
    // The hex form must be the only member, and its byte count must match exactly: nothing is
    // padded or cut.
    if (j.size() != 1 || !j.contains("hex") || !j["hex"].is_string())
      throw RecError("without a layout a record is {\"hex\": \"...\"}");
    std::string rec = bytesOfHex(j["hex"].get<std::string>(), "hex");
    if (rec.size() != len)
      throw RecError("hex: the record is " + std::to_string(rec.size()) +
                     " bytes, the file's records " + std::to_string(len));
    return rec;
  }
  // Unknown names are refused before anything is built, so a mistyped field is reported instead of
  // silently left out.
  for (const auto& [name, v] : j.items()) {
    bool known = false;
    for (const LayoutField& f : layout->fields) known = known || f.name == name;
    if (!known) throw RecError("unknown field \"" + name + "\"");
  }
  // Blanks are what a text or bytes field keeps when it is not given, and what bytes outside the
  // fields hold. Numbers not given are written as 0 below, since two blanks left in an int16 would
  // read as 0x2020, that is 8224.
  std::string rec(len, ' ');
  for (const LayoutField& f : layout->fields) {
    const auto off = static_cast<size_t>(f.offset);
    const bool given = j.contains(f.name);
    const Json& v = given ? j[f.name] : Json();
    const std::string what = "field " + f.name;
    if (f.type == "text" || f.type == "bytes") {
      if (!given) continue;
      if (!v.is_string()) throw RecError(what + ": a string is expected");
      const std::string& s = v.get<std::string>();
      std::string bytes = f.type == "text" ? cp437(s) : bytesOfHex(s, what);
      // Converting back and comparing finds characters lost on the way: a euro sign has no place
      // in code page 437, so the text does not come back the same.
      if (f.type == "text" && toUtf8(bytes) != s)
        throw RecError(what + ": a character that code page 437 does not have");
      // Measured after conversion: an e with an acute accent takes two bytes in UTF-8 but one
      // here, so ten of them fit a field of 10.
      if (bytes.size() > static_cast<size_t>(f.size))
        throw RecError(what + ": longer than " + std::to_string(f.size) + " bytes");
      putText(rec, off, f.size, bytes);
    } else if (f.type == "int16") {
      putI16(rec, off, given ? intValue(v, INT16_MIN, INT16_MAX, what) : 0);
    } else if (f.type == "int32") {
      putI32(rec, off, static_cast<int32_t>(given ? intValue(v, INT32_MIN, INT32_MAX, what) : 0));
    } else if (f.type == "uint8") {
      // reclen is passed apart from the layout, so the offset is held against the record actually
      // built.
      if (off < rec.size()) rec[off] = static_cast<char>(given ? intValue(v, 0, 255, what) : 0);
    } else if (f.type == "float32") {
      double d = given ? realValue(v, what) : 0;
      // A finite double such as 1e39 is beyond what a float can hold, about 3.4e38, and is refused
      // before the cast.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        throw RecError(what + ": out of range");
      putF32(rec, off, static_cast<float>(d));
    } else {
      putF64(rec, off, given ? realValue(v, what) : 0);
    }
  }
  return rec;
}

}  // namespace orv
