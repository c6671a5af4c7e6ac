// A stored form made ready to print: both pages read through the form storage, the fields of
// their window groups from the dictionary, and every element tied to the field it prints.
// Whatever cannot print (an element whose field the form or the dictionary no longer has, a
// faulty formula) is collected as a problem, with the form's name, before anything prints.
#pragma once
#include <string>
#include <vector>

#include "forms/element.h"
#include "forms/file_slots.h"
#include "forms/page.h"
#include "forms/storage.h"
#include "print/group.h"
#include "runtime/array1.h"

namespace orv::print {

struct Element {
  int line = 0, col = 0, width = 0;  // window line and canvas column from 1; print length
  int code = 0;                      // print code: the element's, else its window's
  std::string format;
  int field = 0;          // field of the window's group; for a total the line-item field summed
  bool total = false;     // a line-item total
  bool vertical = false;  // a vertical combined field: one part a line
  int pages = kEveryPage;  // the pages of an invoice it prints on (PrintOn)
  std::string name;        // as the designer shows it, for what is said about it
};

struct FormPage {
  StoredPage stored;                               // geometry, window text, tables
  Arr1<std::vector<std::string>, kGroups> files;  // the data files the dictionary has, in order
  Arr1<Group, kGroups> groups;
  Arr1<std::vector<Element>, kWindows> elements;
  bool pageBreak = false;  // a page break after the footer
  // Records of line items one page holds (0 when the page has no line-item lines).
  int itemsPerPage() const;
};

struct Form {
  std::string name;
  int number = 0;
  FormPage one, two;
  bool hasTwo = false;
  const FormPage& page(int n) const { return n > 1 && hasTwo ? two : one; }
};

// The form of that name (as the designer lists it); false when there is none, with the reason
// in problems. Problems of a form that was found are added to problems too.
bool loadForm(BtSlotTable& bt, const std::string& name, Form& form,
              std::vector<std::string>& problems);
// The form of a form image file (forms/form_image.h), as the designer hands over the form it
// edits; false, with the reason in problems, when the file holds none.
bool loadFormFile(BtSlotTable& bt, const std::string& path, Form& form,
                  std::vector<std::string>& problems);

}  // namespace orv::print
