// What the records of an installation must hold beyond their layouts, declared once as data
// beside layouts/: the references between files (rules/references.json) and the rules of single
// fields (rules/fields.json). The screens, the imports and `recutil check` read the same files.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A record of file must find a record of target whose key `key` is the bytes of fields, in
// order (cut or blank-padded to the key's length).
struct Reference {
  std::string file;
  std::vector<std::string> fields;
  std::string target;
  int key = 0;
  bool optional = false;     // fields all blank (or zero) refer to nothing
  bool keepsTarget = false;  // the target is not deleted while a record refers to it
};

// A rule of one field of file.
struct FieldRule {
  enum class Kind {
    Number,  // text holding a decimal number that fits the field
    Date,    // MMDDYY
    Ymd,     // YYMMDD
    OneOf,   // one of values
    Range,   // a number field within min..max
  };
  std::string file, field;
  Kind kind = Kind::Number;
  std::optional<double> min, max;
  bool notZero = false;
  bool blank = false;  // may stay empty
  std::vector<std::string> values;
};

struct Rules {
  std::vector<Reference> references;
  std::vector<FieldRule> fields;
};

// The two declarations' texts; throws RecError naming the entry that is wrong.
Rules parseRules(std::string_view referencesJson, std::string_view fieldsJson);
// The declarations of the installation in dir (dir/rules/references.json and fields.json);
// a file the installation does not have (one made before rules/ existed) is taken from
// carriedRules(). Throws RecError when one it has cannot be read or is wrong.
Rules readRules(const std::string& dir);

// The declarations these programs were built with, by their path in an installation.
struct RulesFile {
  std::string_view path;  // "rules/references.json"
  std::string_view data;
};
std::span<const RulesFile> carriedRules();

}  // namespace orv
