/*
 * Compiles formula text into a tree of nodes and evaluates that tree against field values. The
 * parser is recursive descent: sum calls product, product calls unary and unary calls operand,
 * which returns to sum for a parenthesis, so the deeper method binds tighter. The first fault ends
 * the loops and compile drops the tree, so eval meets only complete nodes. Missing values and
 * division by zero travel up through eval as nullopt.
 */
#include "forms/formula.h"

#include <cctype>
#include <cstdlib>

namespace orv {

// Numbers and fields leave both children null, 'u' uses only a, and the four operators need both.
struct FormulaNode {
  char op = 0;  // '+', '-', '*', '/', 'n' number, 'f' field, 'u' minus of one operand
  double number = 0;
  int field = 0;
  std::unique_ptr<FormulaNode> a, b;
};

namespace {

class Parser {
 public:
  Parser(std::string_view s, const Formula::Resolve& r, std::vector<int>& refs)
      : s_(s), resolve_(r), refs_(refs) {}

  std::unique_ptr<FormulaNode> parse(FormulaFault& fault) {
    auto n = sum();
    skip();
    // Text left over after a complete sum is a fault, as with the second number in "1 2".
    if (ok() && pos_ < s_.size()) fail(FormulaFault::Unexpected, std::string(1, s_[pos_]));
    fault = fault_;
    return ok() ? std::move(n) : nullptr;
  }

 private:
  void skip() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  bool ok() const { return fault_.kind == FormulaFault::None; }
  void fail(FormulaFault::Kind kind, std::string text = "") {
    // Only the first fault is kept, since later ones may merely follow from it. Callers therefore
    // record it before moving pos_ on.
    if (ok()) fault_ = {kind, pos_ + 1, std::move(text)};
  }
  static std::unique_ptr<FormulaNode> binary(char op, std::unique_ptr<FormulaNode> a,
                                             std::unique_ptr<FormulaNode> b) {
    auto n = std::make_unique<FormulaNode>();
    n->op = op, n->a = std::move(a), n->b = std::move(b);
    return n;
  }
  std::unique_ptr<FormulaNode> sum() {
    auto n = product();
    for (skip(); ok() && pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-');
         skip()) {
      char op = s_[pos_++];
      // The tree so far becomes the left operand, which makes equal operators group from the left:
      // 8-3-2 is (8-3)-2 = 3.
      n = binary(op, std::move(n), product());
    }
    return n;
  }
  std::unique_ptr<FormulaNode> product() {
    auto n = unary();
    for (skip(); ok() && pos_ < s_.size() && (s_[pos_] == '*' || s_[pos_] == '/');
         skip()) {
      char op = s_[pos_++];
      n = binary(op, std::move(n), unary());
    }
    return n;
  }
  std::unique_ptr<FormulaNode> unary() {
    skip();
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
      char op = s_[pos_++];
      // Signs may repeat, and they bind tighter than the operators: -2*3 is (-2)*3, and 2*-3 needs
      // no parentheses.
      auto operand = unary();
      if (op == '+') return operand;
      return binary('u', std::move(operand), nullptr);
    }
    return operand();
  }
  std::unique_ptr<FormulaNode> operand() {
    auto n = std::make_unique<FormulaNode>();
    if (pos_ >= s_.size()) {
      fail(FormulaFault::OperandMissing);
      return n;
    }
    const char c = s_[pos_];
    if (c == '(') {
      ++pos_;
      n = sum();
      skip();
      if (pos_ >= s_.size() || s_[pos_] != ')')
        fail(FormulaFault::CloseMissing);
      else
        ++pos_;
      return n;
    }
    if (c == '[') {
      // Everything up to the next "]" is the name, so it may contain blanks and operator
      // characters.
      size_t end = s_.find(']', pos_);
      if (end == std::string_view::npos) {
        fail(FormulaFault::BracketMissing);
        return n;
      }
      std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      n->op = 'f';
      // A field used twice is entered twice in refs_, as there is no check for duplicates.
      n->field = resolve_(name);
      if (n->field == 0)
        fail(FormulaFault::UnknownField, std::string(name));
      else
        refs_.push_back(n->field);
      pos_ = end + 1;
      return n;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      size_t end = pos_;
      bool point = false;
      // A second point ends the number: "1.2.3" reads 1.2, and parse then reports the "." at
      // character 4.
      while (end < s_.size() &&
             (std::isdigit(static_cast<unsigned char>(s_[end])) || (s_[end] == '.' && !point))) {
        point = point || s_[end] == '.';
        ++end;
      }
      const std::string digits(s_.substr(pos_, end - pos_));
      if (digits == ".") {
        fail(FormulaFault::NumberExpected, ".");
        return n;
      }
      n->op = 'n';
      n->number = std::strtod(digits.c_str(), nullptr);
      pos_ = end;
      return n;
    }
    fail(FormulaFault::Unexpected, std::string(1, c));
    return n;
  }

  std::string_view s_;
  const Formula::Resolve& resolve_;
  std::vector<int>& refs_;
  size_t pos_ = 0;
  FormulaFault fault_;
};

std::optional<double> eval(const FormulaNode& n, const Formula::FieldValue& value) {
  switch (n.op) {
    case 'n':
      return n.number;
    case 'f':
      return value(n.field);
    case 'u': {
      auto a = eval(*n.a, value);
      if (!a) return std::nullopt;
      return -*a;
    }
    default:
      break;
  }
  auto a = eval(*n.a, value), b = eval(*n.b, value);
  if (!a || !b) return std::nullopt;
  switch (n.op) {
    case '+':
      return *a + *b;
    case '-':
      return *a - *b;
    case '*':
      return *a * *b;
    default:
      // Tested here so that a zero divisor gives no value instead of an infinity or NaN.
      if (*b == 0) return std::nullopt;
      return *a / *b;
  }
}

}  // namespace

// These are defaulted here because destroying root_ needs the full FormulaNode, which the header
// only declares.
Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

Formula Formula::compile(std::string_view text, const Resolve& resolve, FormulaFault& fault) {
  Formula f;
  Parser p(text, resolve, f.refs_);
  f.root_ = p.parse(fault);
  // Blank text has already been reported as OperandMissing by the parser; this replaces it with
  // the more exact fault.
  if (text.find_first_not_of(' ') == std::string_view::npos) fault = {FormulaFault::Empty, 0, ""};
  // Without a root evaluate returns nullopt, though references() may still list fields read before
  // the fault.
  if (fault.kind != FormulaFault::None) f.root_.reset();
  return f;
}

std::optional<double> Formula::evaluate(const FieldValue& value) const {
  if (!root_) return std::nullopt;
  return eval(*root_, value);
}

}  // namespace orv
