// Whole forms in the form files of an installation, without a screen: the titles, the stored
// pages of a form with their groups' field lists, and a form stored from its pages the way the
// designer's save writes a page, title and both pages in one record-manager transaction.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "forms/file_slots.h"
#include "forms/storage.h"
#include "tools/formdoc.h"

namespace orv {

struct FormStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FormTitle {
  int number = 0;
  std::string name;
};

// The designer's form files of the installation and the slots they are read through.
struct FormStore {
  FormFiles files = designerForms();
  BtSlotTable bt;
};

// The titles in name order.
std::vector<FormTitle> FORMTITLES(FormStore& store);
// The form of that name; number 0 when there is none.
FormTitle FORMFIND(FormStore& store, std::string_view name);
// The pages of a form that have records, each with its groups' field lists as the designer
// loads them (a file the dictionary lacks brings no fields); a page that could not be read
// whole is marked damaged.
std::vector<FormPage> FORMPAGES(FormStore& store, int form);

// The loader of dictionary files with their fields for a document of the store's
// installation; it throws when the dictionary does not open.
DictLoad DICTLOAD(FormStore& store);

// Stores the pages as form name: a new form takes the next form number; a form of that name
// is replaced (its number kept, its old pages deleted) only with replace. Returns the number.
int FORMSTORE(FormStore& store, std::string_view name, const std::vector<FormPage>& pages,
              bool replace);

}  // namespace orv
