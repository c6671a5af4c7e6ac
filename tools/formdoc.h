// A form as a text document (TOML): both pages with their line counts, tab stops, print
// defaults, canvas text, elements, data files and joins, combined fields and formulas, in a
// fixed order of fields, one element, file, part or formula a line. The writer takes the pages
// as the stored streams load them; the reader checks the whole document and builds each page
// in the block as the editor would hold it, ready for the editor's page stream.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor-shared/state_block.h"

namespace orv {

struct FormPage {
  int page = 1;  // 1 = page one, 2 = page two (detail)
  VxState S;
  bool damaged = false;  // the stored page could not be read whole
};

// The document of a form named name.
std::string FORMTEXT(std::string_view name, const std::vector<FormPage>& pages);

// Loads dictionary file name with its fields into group g; "" when done, else why not
// (nothing is loaded then).
using DictLoad = std::function<std::string(VxState& S, int g, const std::string& name)>;

struct DocProblem {
  int line = 0;  // line in the document, 0 when none can be named
  std::string text;
};
struct FormDoc {
  std::string name;
  std::vector<FormPage> pages;  // in page order
  std::vector<DocProblem> problems;
};

// Reads and checks a document. Each page starts from base (the editor's constants and
// options) with the form reset, and loads its files through load. The pages are only usable
// when problems is empty.
FormDoc FORMREADDOC(std::string_view text, const VxState& base, const DictLoad& load);

// Why a formula's expression does not parse ("" when it does): numbers, fields in square
// brackets, + - * /, signs and parentheses. isField tells the field names of the group.
std::string FORMCHECK(std::string_view expression,
                      const std::function<bool(const std::string&)>& isField);

}  // namespace orv
