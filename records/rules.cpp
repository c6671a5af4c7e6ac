/*
 * Turns the two JSON declarations into Rules, checking each entry as it is read and stopping at
 * the first wrong one with a RecError that carries the entry's number. Small helpers fetch one
 * member and insist on its type, which leaves parseRules with the structure of the entries.
 * readRules finds the text of each declaration, the installation's own file or the carried copy,
 * and hands both to parseRules. Whether the files and fields named in them exist is not checked
 * here.
 */
#include "records/rules.h"

#include <filesystem>
#include <optional>

#include "base/whole_file.h"
#include "records/reclayout.h"

namespace orv {
namespace {

Json parseJson(std::string_view text, const char* what) {
  // With exceptions switched off, a syntax error gives a discarded value, so broken text and a top
  // level that is no object end in the same RecError.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw RecError(std::string(what) + ": not a JSON object");
  return j;
}

std::string text(const Json& e, const char* name, const std::string& where) {
  if (!e.contains(name) || !e[name].is_string())
    throw RecError(where + ": " + name + ": a string is expected");
  return e[name].get<std::string>();
}

bool flag(const Json& e, const char* name, const std::string& where) {
  // A missing flag counts as false; one that is present must be a JSON boolean, so 1 is refused.
  if (!e.contains(name)) return false;
  if (!e[name].is_boolean()) throw RecError(where + ": " + name + ": true or false is expected");
  return e[name].get<bool>();
}

// The result refers into j, so j must outlive the loop that runs over it.
const Json& list(const Json& j, const char* name, const char* what) {
  if (!j.contains(name) || !j[name].is_array())
    throw RecError(std::string(what) + ": " + name + ": a list is expected");
  return j[name];
}

std::string fileText(const std::string& path) {
  if (std::optional<std::string> text = readWholeFile(path)) return *text;
  throw RecError("cannot read " + path);
}

}  // namespace

Rules parseRules(std::string_view referencesJson, std::string_view fieldsJson) {
  Rules r;
  const Json refs = parseJson(referencesJson, "references");
  int n = 0;
  for (const Json& e : list(refs, "references", "references")) {
    const std::string where = "references: entry " + std::to_string(++n);
    if (!e.is_object()) throw RecError(where + ": a JSON object is expected");
    Reference ref;
    ref.file = text(e, "file", where);
    ref.target = text(e, "refers_to", where);
    for (const Json& f : list(e, "fields", where.c_str())) {
      if (!f.is_string()) throw RecError(where + ": fields: field names are expected");
      ref.fields.push_back(f.get<std::string>());
    }
    if (ref.fields.empty()) throw RecError(where + ": fields: at least one field is expected");
    if (e.contains("key")) {
      if (!e["key"].is_number_integer() || e["key"].get<int>() < 0)
        throw RecError(where + ": key: a key number is expected");
      ref.key = e["key"].get<int>();
    }
    ref.optional = flag(e, "optional", where);
    if (e.contains("on_delete")) {
      const std::string d = text(e, "on_delete", where);
      if (d != "refuse" && d != "ask") throw RecError(where + ": on_delete: refuse or ask");
      // Leaving on_delete out has the same effect as "ask": keepsTarget stays false.
      ref.keepsTarget = d == "refuse";
    }
    r.references.push_back(std::move(ref));
  }
  const Json fields = parseJson(fieldsJson, "fields");
  // Entries of the second declaration are numbered from 1 again, to match their place in that
  // file.
  n = 0;
  static const std::pair<const char*, FieldRule::Kind> kKinds[] = {
      {"number", FieldRule::Kind::Number}, {"date", FieldRule::Kind::Date},
      {"yymmdd", FieldRule::Kind::Ymd},    {"one_of", FieldRule::Kind::OneOf},
      {"range", FieldRule::Kind::Range}};
  for (const Json& e : list(fields, "fields", "fields")) {
    const std::string where = "fields: entry " + std::to_string(++n);
    if (!e.is_object()) throw RecError(where + ": a JSON object is expected");
    FieldRule f;
    f.file = text(e, "file", where);
    f.field = text(e, "field", where);
    const std::string kind = text(e, "rule", where);
    bool known = false;
    for (auto [name, k] : kKinds)
      if (kind == name) f.kind = k, known = true;
    if (!known) throw RecError(where + ": rule: unknown rule \"" + kind + "\"");
    // Either bound may be missing and then stays empty. Bounds are accepted for every kind of
    // rule, and the second letter tells "min" from "max" when the value is stored.
    for (const char* bound : {"min", "max"}) {
      if (!e.contains(bound)) continue;
      if (!e[bound].is_number()) throw RecError(where + ": " + bound + ": a number is expected");
      (bound[1] == 'i' ? f.min : f.max) = e[bound].get<double>();
    }
    f.notZero = flag(e, "not_zero", where);
    f.blank = flag(e, "blank", where);
    if (f.kind == FieldRule::Kind::OneOf) {
      for (const Json& v : list(e, "values", where.c_str())) {
        if (!v.is_string()) throw RecError(where + ": values: texts are expected");
        f.values.push_back(v.get<std::string>());
      }
    }
    r.fields.push_back(std::move(f));
  }
  return r;
}

Rules readRules(const std::string& dir) {
  auto declaration = [&](std::string_view path) {
    const std::string file = dir + "/" + std::string(path);
    // The carried copy is used only when the file is known to be absent. If the test itself fails,
    // fileText tries the file and throws when it cannot be read, so an unreadable declaration is
    // reported and not quietly replaced by the carried one.
    if (std::error_code ec; !std::filesystem::exists(file, ec) && !ec)
      for (const RulesFile& f : carriedRules())
        if (f.path == path) return std::string(f.data);
    return fileText(file);
  };
  return parseRules(declaration("rules/references.json"), declaration("rules/fields.json"));
}

}  // namespace orv
