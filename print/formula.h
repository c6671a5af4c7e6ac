// Formulas of a form: an expression of numbers, field references "[name]", the operators
// + - * / and parentheses, evaluated in double precision. A formula is compiled once, with its
// references resolved to field numbers of its window group, and evaluated for each record.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::print {

struct FormulaNode;

class Formula {
 public:
  // The value of a referenced field for the record at hand; nullopt when it has none (a
  // formula that divides by zero).
  using FieldValue = std::function<std::optional<double>(int field)>;
  // The field number a name refers to, or 0 when the group has no such field.
  using Resolve = std::function<int(std::string_view name)>;

  Formula();
  ~Formula();
  Formula(Formula&&) noexcept;
  Formula& operator=(Formula&&) noexcept;

  // Compiles text; on a fault, error says what and where (the formula is then unusable).
  static Formula compile(std::string_view text, const Resolve& resolve, std::string& error);
  // The fields it refers to directly.
  const std::vector<int>& references() const { return refs_; }
  // nullopt when it divides by zero or a field it refers to has no value.
  std::optional<double> evaluate(const FieldValue& value) const;

 private:
  std::unique_ptr<FormulaNode> root_;
  std::vector<int> refs_;
};

}  // namespace orv::print
