/*
 * Reads the installation's print settings into a Paper measured in points. Keys are checked before
 * values, and the first bad one ends the call through wrong, which throws. A missing table is
 * treated as an empty one, so the defaults apply.
 */
#include "print/paper.h"

#include <sstream>
#include <string>

#include "runtime/install.h"
#include "runtime/installtable.h"

namespace orv::print {
namespace {

constexpr double kPoints = 72, kDefaultMargin = 0.25, kMaxMargin = 3;

[[noreturn]] void wrong(std::string_view key, const toml::node& v, std::string_view allowed) {
  std::ostringstream value;
  v.visit([&](const auto& n) { value << n; });
  throw InstallError{install().path + ": [print] " + std::string(key) + " = " + value.str() +
                     ": must be " + std::string(allowed)};
}

// A margin in inches, as points.
double margin(const toml::table& t, std::string_view key) {
  const toml::node* n = t.get(key);
  if (!n) return kDefaultMargin * kPoints;
  // value<double> also takes a whole number, so 1 gives 72 points; a text gives no value and is
  // refused.
  const std::optional<double> v = n->value<double>();
  if (!v || *v < 0 || *v > kMaxMargin) wrong(key, *n, "inches from 0 to 3, for example 0.25");
  return *v * kPoints;
}

}  // namespace

Paper paperFromInstall() {
  static const toml::table empty;
  const toml::table* found = installTable("print");
  const toml::table& t = found ? *found : empty;
  // Without this check a misspelt key would be ignored and its default used silently.
  for (const auto& [k, v] : t)
    if (k.str() != "paper" && k.str() != "margin_top" && k.str() != "margin_left" &&
        k.str() != "margin_bottom")
      wrong(k.str(), v, "one of paper, margin_top, margin_left, margin_bottom");
  Paper p;
  // Letter, or no paper key at all, keeps the size Paper starts with.
  if (const toml::node* n = t.get("paper")) {
    const std::optional<std::string> name = n->value_exact<std::string>();
    if (name == "a4")
      p.width = 595.28, p.height = 841.89;
    else if (name != "letter")
      wrong("paper", *n, "\"letter\" or \"a4\"");
  }
  p.top = margin(t, "margin_top");
  p.left = margin(t, "margin_left");
  p.bottom = margin(t, "margin_bottom");
  return p;
}

}  // namespace orv::print
