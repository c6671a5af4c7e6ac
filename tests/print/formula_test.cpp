/*
 * Compiles short formulas and evaluates them against three fixed fields, checking results, missing
 * values and fault messages. Each test passes its table through run, which resolves names to field
 * numbers while compiling and numbers to values while evaluating. The two maps must therefore
 * agree on the numbers.
 */
#include "print/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace orv::print {
namespace {

// Fields 1 A = 6, 2 B = 4, 3 ZERO = 0.
const std::map<std::string, int, std::less<>> kNames = {{"A", 1}, {"B", 2}, {"ZERO", 3}};
const std::map<int, double> kValues = {{1, 6}, {2, 4}, {3, 0}};

// Evaluates even after a failed compile, so a faulty formula must yield no value rather than
// throw.
std::optional<double> run(const std::string& text, std::string* error = nullptr) {
  std::string e;
  Formula f = Formula::compile(
      text,
      [](std::string_view n) {
        auto it = kNames.find(n);
        // 0 marks an unknown name, so no field in kNames may be numbered 0.
        return it == kNames.end() ? 0 : it->second;
      },
      e);
  if (error) *error = e;
  return f.evaluate([](int field) -> std::optional<double> { return kValues.at(field); });
}

TEST(Formula, PrecedenceParenthesesAndSigns) {
  // Equal precedence groups from the left: 6 - 4 - 1 is 1, where grouping from the right would
  // give 3.
  const struct {
    const char* text;
    double want;
  } cases[] = {
      {"[A] + [B] * 2", 14}, {"([A] + [B]) * 2", 20},
      {"[A] - [B] - 1", 1},  {"[A] / [B] * 2", 3},
      {"-[A] + 10", 4},      {"2 * -[B]", -8},
      {"1.5 * [B]", 6},      {" [A]  *  ( [B] - 1 ) ", 18},
      {"[A ]", 6},           {"100 / 8", 12.5},
      {"((([A])))", 6},      {"[A] - -[B]", 10},
  };
  for (const auto& c : cases) {
    std::string error;
    auto v = run(c.text, &error);
    EXPECT_EQ(error, "") << c.text;
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.want) << c.text;
  }
}

TEST(Formula, DivisionByZeroHasNoValue) {
  // A missing value carries through later operations: the final * 0 does not turn it into 0.
  for (const char* text : {"[A] / [ZERO]", "1 + [B] / ([A] - 6)", "[A] / 0 * 0"}) {
    std::string error;
    EXPECT_FALSE(run(text, &error).has_value()) << text;
    EXPECT_EQ(error, "") << text;
  }
}

TEST(Formula, FaultsSayWhatAndWhere) {
  // Positions count from 1; an operand missing after the five characters of "[A] +" is reported at
  // 6.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[A] +", "operand missing at position 6"},
      {"([A] + [B]", "\")\" missing at position 11"},
      {"[A] * [C]", "[C] is not a field of the form at position 7"},
      {"[A] [B]", "unexpected \"[\" at position 5"},
      {"[A", "\"]\" missing at position 1"},
      {"[A] % 2", "unexpected \"%\" at position 5"},
      {"   ", "the formula is empty"},
      {".", "number expected at position 1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(run(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace orv::print
