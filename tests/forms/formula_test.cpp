/*
 * Compiles each formula text against three fixed fields and evaluates it at once, so a table row
 * needs just the text and the value or fault it expects. A failed compile shows twice, as a filled
 * fault and as a missing value, while a division by zero shows as a missing value with an empty
 * fault.
 */
#include "forms/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace orv {
namespace {

// Fields 1 A = 6, 2 B = 4, 3 ZERO = 0.
const std::map<std::string, int, std::less<>> kNames = {{"A", 1}, {"B", 2}, {"ZERO", 3}};
const std::map<int, double> kValues = {{1, 6}, {2, 4}, {3, 0}};

std::optional<double> run(const std::string& text, FormulaFault* fault = nullptr) {
  FormulaFault e;
  Formula f = Formula::compile(
      text,
      [](std::string_view n) {
        auto it = kNames.find(n);
        // Zero means an unknown name, so real field numbers start at 1: "C" gives 0 and compile
        // reports UnknownField.
        return it == kNames.end() ? 0 : it->second;
      },
      e);
  if (fault) *fault = e;
  return f.evaluate([](int field) -> std::optional<double> { return kValues.at(field); });
}

TEST(Formula, PrecedenceParenthesesAndSigns) {
  // The values tell groupings apart: 6 / 4 * 2 is 3 from the left, but would be 0.75 from the
  // right.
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
    FormulaFault fault;
    auto v = run(c.text, &fault);
    EXPECT_EQ(fault, FormulaFault{}) << c.text;
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.want) << c.text;
  }
}

TEST(Formula, DivisionByZeroHasNoValue) {
  // In the last text the later * 0 must not bring a value back.
  for (const char* text : {"[A] / [ZERO]", "1 + [B] / ([A] - 6)", "[A] / 0 * 0"}) {
    FormulaFault fault;
    EXPECT_FALSE(run(text, &fault).has_value()) << text;
    EXPECT_EQ(fault, FormulaFault{}) << text;
  }
}

TEST(Formula, FaultsSayWhatAndWhere) {
  using F = FormulaFault;
  // Positions count from 1. What is missing at the end is placed one past it: "[A] +" has 5
  // characters, hence 6.
  const struct {
    const char* text;
    FormulaFault fault;
  } cases[] = {
      {"[A] +", {F::OperandMissing, 6, ""}},
      {"([A] + [B]", {F::CloseMissing, 11, ""}},
      {"([A]", {F::CloseMissing, 5, ""}},
      {"[A] * [C]", {F::UnknownField, 7, "C"}},
      {"[D ] * 2", {F::UnknownField, 1, "D"}},
      {"[A] [B]", {F::Unexpected, 5, "["}},
      {"[A", {F::BracketMissing, 1, ""}},
      {"[A] % 2", {F::Unexpected, 5, "%"}},
      {"2 ^ 3", {F::Unexpected, 3, "^"}},
      {"   ", {F::Empty, 0, ""}},
      {"", {F::Empty, 0, ""}},
      {".", {F::NumberExpected, 1, "."}},
      {"1 + ..", {F::NumberExpected, 5, "."}},
  };
  for (const auto& c : cases) {
    FormulaFault fault;
    EXPECT_FALSE(run(c.text, &fault).has_value()) << c.text;
    EXPECT_EQ(fault, c.fault) << c.text;
  }
}

}  // namespace
}  // namespace orv
