// The items of the menu program's main menu, in the order an office works: set-up, the day's
// entry, the posting, invoicing, reports, then the tools. Tests find an item by its text here.
#pragma once
#include <array>
#include <string_view>

namespace orv {

// The items as the pick list numbers them (0 is Esc).
enum class MainItem {
  Company = 1,
  Files,
  Designer,
  Issues,
  Proof,
  Posting,
  Reprint,
  Invoices,
  Print,
  Reports,
  ImportForm,
  Exit
};

constexpr std::array<std::string_view, static_cast<size_t>(MainItem::Exit)> kMainItems = {
    "Company name and address",
    "Maintain files",
    "Form designer",
    "Enter inventory issues to jobs",
    "Proof list of the pending issues",
    "Post inventory to job cost",
    "Reprint a posting recap",
    "Enter invoices",
    "Print invoices",
    "Reports",
    "Import a form",
    "Exit",
};

}  // namespace orv
