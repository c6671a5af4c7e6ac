// Page composition: an invoice's header and line items laid out on the form's pages. A page is
// PAGELINES lines: the header window at the top, as many line-item records as fit, ITEMLINES
// lines each, and the footer window at the bottom. The first page follows the form's page one,
// the following pages its page two when it has one. Each line is cut into runs of one print
// code: every element, and the window text between elements.
#pragma once
#include <string>
#include <vector>

#include "output/page.h"
#include "print/form.h"
#include "print/group.h"

namespace orv::print {

// The records of one invoice, read for each page of the form it prints on.
struct Invoice {
  std::string number;
  Arr1<GroupRecords, kGroups> header;              // per form page (1, 2): group 1's records
  Arr1<std::vector<GroupRecords>, kGroups> lines;  // per form page: group 2's records of each line
};

// The value of a system field on a page: group, name, print length, group table, records, page.
using SystemSource =
    std::function<std::string(int g, std::string_view name, int width, const Group& group,
                              const GroupRecords& rec, int page)>;

// Told of a number printed as "*" because it is wider than its element: the page and element.
using Overflow = std::function<void(int page, const Element& e)>;

// The pages of an invoice, in order, handed to out one by one. Each page holds as many line
// items as fit (the form's load makes sure one does); an element prints on the pages its
// PrintOn names.
void composeInvoice(const Form& form, const Invoice& inv, const SystemSource& sys,
                    const std::function<void(const Page&)>& out, const Overflow& overflow = {});

// How many pages an invoice of n line items takes.
int pageCount(const Form& form, int n);

}  // namespace orv::print
