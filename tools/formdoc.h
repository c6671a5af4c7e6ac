// A form as a text document (TOML): both pages with their line counts, tab stops, print
// defaults, canvas text, elements, data files and joins, combined fields and formulas, in a
// fixed order of fields, one element, file, part or formula a line. The writer takes the stored
// pages with their groups' field lists; the reader checks the whole document and builds each
// stored page as the designer would save it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/fields.h"
#include "forms/page.h"

namespace orv {

struct FormPage {
  int page = 1;  // 1 = page one, 2 = page two (detail)
  StoredPage stored;
  Arr1<FieldList, kGroups> fields;  // each group's whole list as the page loads (groupFields)
  bool damaged = false;             // the stored page could not be read whole
};

// The document of a form named name.
std::string FORMTEXT(std::string_view name, const std::vector<FormPage>& pages);

// A dictionary file for a group: its name as the dictionary spells it and its fields, their
// descriptors naming the group's file fileNo; or why it cannot be had (nothing else is used).
struct GroupFile {
  std::string why, name;
  FieldList fields;
};
using DictLoad = std::function<GroupFile(const std::string& name, int fileNo)>;

struct DocProblem {
  int line = 0;  // line in the document, 0 when none can be named
  std::string text;
};
struct FormDoc {
  std::string name;
  std::vector<FormPage> pages;  // in page order
  std::vector<DocProblem> problems;
};

// Reads and checks a document, loading the files of each page through load. The pages are
// only usable when problems is empty.
FormDoc FORMREADDOC(std::string_view text, const DictLoad& load);

// Why a formula's expression does not parse ("" when it does): numbers, fields in square
// brackets, + - * /, signs and parentheses. isField tells the field names of the group.
std::string FORMCHECK(std::string_view expression,
                      const std::function<bool(const std::string&)>& isField);

}  // namespace orv
