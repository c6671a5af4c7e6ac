// The checks every write goes through, the same on a screen, in an import and in `recutil
// check`: the field rules and references of rules/ over the layouts of layouts/, and who refers
// to a record before it is deleted.
#pragma once
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "records/reclayout.h"
#include "records/record_file.h"
#include "records/rules.h"

namespace orv {

// One thing wrong with a record: the field (a layout field name) and what, in words.
struct Problem {
  std::string field, what;
};

class Checker {
 public:
  // Throws RecError when a rule or reference names a file without a layout, or a field the
  // layout does not have.
  Checker(std::vector<Layout> layouts, Rules rules);
  // The layouts (dir/layouts/*.json) and rules (dir/rules/) of the installation in dir.
  static Checker ofInstallation(const std::string& dir);
  // The same for this process's installation (loading it if need be), in the directory of its
  // orvane.toml.
  static Checker ofThisInstallation();

  // The layout of file, nullptr when there is none.
  const Layout* layout(std::string_view file) const;
  const std::vector<Layout>& layouts() const { return layouts_; }
  const Rules& rules() const { return rules_; }

  // The field rules of file's record rec, reading no file.
  std::vector<Problem> checkFields(std::string_view file, std::string_view rec) const;
  // The field rules and the references: each reference looked up by key in its file. A file
  // that cannot be opened is a problem of the field that refers to it.
  std::vector<Problem> check(std::string_view file, std::string_view rec);
  // While set, a reference found or missed is remembered for the next records (a batch in one
  // transaction, where nothing changes under it); clearing it forgets them.
  void rememberLookups(bool on);

  // The records of other files that refer to rec, a record of file, by reference; those with
  // none are left out. A file that cannot be read counts as none.
  struct Referrers {
    const Reference* ref;
    size_t count;
  };
  std::vector<Referrers> referrers(std::string_view file, std::string_view rec);

  // Every record of every file with a layout against the rules and references (each reference
  // found by key among the keys of its file, read once): one line per problem, "FILE KEY:
  // field: what". Returns the number of problems.
  size_t checkAll(std::ostream& out);

  // How many records of file fail a check (each reference looked up by key); a file that
  // cannot be opened has none.
  size_t failing(std::string_view file);

  // rec's key 0 as messages show it: its fields' values joined by "/".
  std::string keyText(std::string_view file, std::string_view rec) const;

 private:
  struct Ref {
    const Reference* decl;
    const Layout* source;
    const Layout* target;
    std::vector<const LayoutField*> fields;
    int keyLength = 0;
  };
  struct Rule {
    const FieldRule* decl;
    const LayoutField* field;
  };
  std::string refKey(const Ref& r, std::string_view rec) const;
  bool refersToNothing(const Ref& r, std::string_view key) const;
  static bool anyEmpty(const Ref& r, const std::vector<Problem>& found);
  std::string shown(const Ref& r, std::string_view rec) const;
  // What a reference that finds nothing says: its field is empty, or the record is not on file.
  Problem notFound(const Ref& r, std::string_view key, std::string_view rec) const;
  RecordFile& file(const std::string& name);
  size_t countReferrers(const Ref& r, const std::string& value);

  std::vector<Layout> layouts_;
  Rules rules_;
  // What checkFields looks at, by file: the text fields of key 0, the floating-point fields,
  // the rules.
  struct FileChecks {
    std::vector<const LayoutField*> keyFields, floats;
    std::vector<Rule> rules;
  };
  const FileChecks* checksOf(std::string_view file) const;
  std::vector<Ref> refs_;
  std::vector<Rule> fieldRules_;
  std::map<std::string, FileChecks, std::less<>> checks_;
  std::map<std::string, std::unique_ptr<RecordFile>, std::less<>> files_;
  bool remember_ = false;
  std::unordered_map<std::string, bool> found_;  // target + key -> on file
};

// The field of layout at offset, nullptr when none starts there.
const LayoutField* fieldAt(const Layout& layout, int offset);
// The field named name, nullptr when none.
const LayoutField* fieldNamed(const Layout& layout, std::string_view name);
// A field's value as shown in messages: text without trailing blanks, numbers in decimal.
std::string fieldText(const LayoutField& f, std::string_view rec);
// MMDDYY (or YYMMDD when ymd) as a calendar date.
bool isDate(std::string_view text, bool ymd);

}  // namespace orv
