// The fields of one window group of a stored page as the printer reads them: dictionary fields
// taken from the group's records by offset, size and type, system default fields, formulas and
// combined fields, each looked up by name or number as the form refers to it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/fields.h"
#include "forms/formula.h"
#include "forms/page.h"
#include "runtime/array1.h"

namespace orv::print {

// The records of a group at hand: file n of the group is rec[n]; an empty record (a join that
// found nothing) reads as blanks.
using GroupRecords = Arr1<std::string, kMaxFiles>;

// The value of a system default field ("@Date") for the records at hand.
using SystemValue = std::function<std::string(std::string_view name, int width)>;

struct Field {
  std::string name;
  char kind = 'X';  // X dictionary, S system default, F formula, C combined
  int file = 0, type = 0, offset = 0, size = 0, decimals = 0;
  bool numeric = false;  // integer, real, free-form numeric text or formula
  int formula = 0;       // X: 0; F: its number in the group's FORMULA rows
  int combined = 0;      // C: its number in the group's CF rows
};

// What a value is looked up with.
struct Context {
  const GroupRecords& rec;
  const SystemValue& sys;
};

class Group {
 public:
  // The tables of group g of a stored page whose field list is list. Faults of its formulas
  // (unknown names, a formula that refers to itself, bad syntax) are added to problems, each
  // beginning with where.
  void build(const StoredPage& page, const FieldList& list, int g, const std::string& where,
             std::vector<std::string>& problems);

  const std::vector<Field>& fields() const { return fields_; }
  const Field& field(int n) const { return fields_.at(static_cast<size_t>(n - 1)); }
  // The first field of that name (trailing blanks ignored), 0 when none.
  int find(std::string_view name) const;
  // The first field of that name that comes from file 1 (the group's main file), 0 when none.
  int findMain(std::string_view name) const;

  // A numeric field's value; nullopt for a formula that divides by zero.
  std::optional<double> number(int n, const Context& c) const;
  // A field as text: a text field's bytes, a number with its decimals, a horizontal combined
  // field laid out; width is the print length asked for (system fields use it).
  std::string text(int n, const Context& c, int width) const;
  // The bytes of a field in its record (the key of a join).
  std::string bytes(int n, const Context& c) const;
  // A dictionary text field as text() gives it, less the blanks it ends in where its record
  // ends early, without a copy; nullopt for a field of any other kind.
  std::optional<std::string_view> textInPlace(int n, const Context& c) const;
  // The lines of a vertical combined field, blank parts closed up.
  std::vector<std::string> lines(int n, const Context& c) const;

 private:
  struct Part {
    int start = 1, length = 0, field = 0;  // field 0: a text
    bool cut = false;
    std::string text, format;
  };
  struct Combined {
    bool vertical = false;
    std::vector<Part> parts;
  };
  // A dictionary field's bytes in its record, cut where the record ends.
  static std::string_view stored(const Field& f, const Context& c);
  std::string partText(const Part& p, const Context& c, int depth) const;
  std::string horizontal(const Combined& cf, const Context& c, int depth) const;
  std::string textAt(int n, const Context& c, int width, int depth) const;

  std::vector<Field> fields_;
  std::vector<Formula> formulas_;   // by formula number - 1
  std::vector<Combined> combined_;  // by combined-field number - 1
};

}  // namespace orv::print
