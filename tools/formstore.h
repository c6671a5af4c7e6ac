// Whole forms in the form files of an installation, without a screen: the titles, the stored
// pages of a form, and a form stored from its pages the way the editor's save writes a page,
// title and both pages in one record-manager transaction.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor-shared/state_block.h"
#include "tools/formdoc.h"

namespace orv {

struct FormStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FormTitle {
  int number = 0;
  std::string name;
};

// The editor's block of the installation as a first start leaves it, without a screen: the
// module code, program identifier, file names and an empty untitled page.
VxState formBlock();

// The titles in name order.
std::vector<FormTitle> FORMTITLES(VxState& S);
// The form of that name; number 0 when there is none.
FormTitle FORMFIND(VxState& S, std::string_view name);
// The pages of a form that have records, as the editor loads them (a file the dictionary lacks
// named only); a page that could not be read whole is marked damaged.
std::vector<FormPage> FORMPAGES(VxState& S, int form);

// Loads a dictionary file into a group when the dictionary has it and the group has room for
// its fields (a DictLoad).
std::string DICTLOAD(VxState& S, int g, const std::string& name);

// Stores the pages as form name: a new form takes the next form number; a form of that name
// is replaced (its number kept, its old pages deleted) only with replace. Returns the number.
int FORMSTORE(VxState& S, std::string_view name, const std::vector<FormPage>& pages, bool replace);

}  // namespace orv
