// Formulas of a form: an expression of numbers, field references "[name]", the operators
// + - * / with signs and parentheses, evaluated in double precision. A formula is compiled once,
// with its references resolved to field numbers of its window group, and evaluated for each
// record. The designer's import and the printer share this one grammar.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct FormulaNode;

// What stops a formula from compiling, and where (each program words it its own way).
struct FormulaFault {
  enum Kind {
    None,
    Empty,           // blank text
    OperandMissing,  // the text ends where an operand belongs
    CloseMissing,    // no ")" for a "("
    BracketMissing,  // no "]" for a "["
    UnknownField,    // text: the name in the brackets
    Unexpected,      // text: the character found
    NumberExpected,  // a lone "."
  };
  Kind kind = None;
  size_t at = 0;     // 1-based character of the text where it was found
  std::string text;  // the name or character it is about
  bool operator==(const FormulaFault&) const = default;
};

class Formula {
 public:
  // The value of a referenced field for the record at hand; nullopt when it has none.
  using FieldValue = std::function<std::optional<double>(int field)>;
  // The field number a name (trailing blanks removed) refers to, or 0 when there is none.
  using Resolve = std::function<int(std::string_view name)>;

  Formula();
  ~Formula();
  Formula(Formula&&) noexcept;
  Formula& operator=(Formula&&) noexcept;

  // Compiles text; on a fault, fault says what and where (the formula is then unusable).
  static Formula compile(std::string_view text, const Resolve& resolve, FormulaFault& fault);
  // The fields it refers to directly.
  const std::vector<int>& references() const { return refs_; }
  // nullopt when it divides by zero or a field it refers to has no value.
  std::optional<double> evaluate(const FieldValue& value) const;

 private:
  std::unique_ptr<FormulaNode> root_;
  std::vector<int> refs_;
};

}  // namespace orv
