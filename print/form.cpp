#include "print/form.h"

#include <fstream>
#include <iterator>

#include "base/bytes.h"
#include "forms/dictionary.h"
#include "forms/element.h"
#include "forms/form_image.h"
#include "recman/btrv.h"

namespace orv::print {
namespace {


const char* const kWindowNames[] = {"", "header", "line-item", "footer"};

// The element of a window tied to its field; false with the reason when it cannot print.
bool tieElement(const FormPage& p, int w, const Elem& e, Element& out, std::string& why) {
  const int g = w == kItemWin ? 2 : 1;
  const Group& group = p.groups[g];
  out.line = e.line, out.col = e.col, out.width = e.printLen, out.format = rtrim(e.format);
  out.pages = e.pages;
  out.name = rtrim(e.name);
  out.code = e.printCode != 0 ? e.printCode : p.stored.printCode[w];
  const std::string name = rtrim(e.name);
  if (const std::optional<std::string> total = totalOf(name)) {
    const std::string& summed = *total;
    out.total = true;
    out.field = p.groups[2].find(summed);
    if (out.field == 0 || !p.groups[2].field(out.field).numeric) {
      why = "the total of " + summed + ", a line-item field the form no longer has";
      return false;
    }
    return true;
  }
  // The number the element was placed with, while it still names the same field.
  const auto& fields = group.fields();
  if (e.fieldNo >= 1 && e.fieldNo <= static_cast<int>(fields.size()) &&
      group.field(e.fieldNo).name == name && e.type[0] != 'C')
    out.field = e.fieldNo;
  else
    out.field = group.find(name);
  if (out.field == 0) {
    why = e.type[0] == 'F'   ? "the formula " + name + ", which the form no longer has"
          : e.type[0] == 'C' ? "the combined field " + name + ", which the form no longer has"
                             : "the field " + name + ", which the dictionary no longer has";
    return false;
  }
  const Field& f = group.field(out.field);
  out.vertical = f.kind == 'C' && e.type == "CV";
  return true;
}

// The field lists of a page's groups as the designer loads them: the system default fields, the
// fields of each data file the dictionary still has, then the page's own entries, 250 at most.
void loadFields(BtSlotTable& bt, FormPage& p, Arr1<FieldList, kGroups>& lists) {
  for (int g = 1; g <= kGroups; ++g) {
    FieldList& list = lists[g];
    list = systemFields(g);
    auto add = [&](const FieldEntry& f) {
      if (list.size() < static_cast<size_t>(kMaxFields)) list.push_back(f);
    };
    for (int f = 1; f <= p.stored.fileCount[g]; ++f) {
      const DictFields file =
          DDFFIELDS(bt, p.stored.files(g, f), static_cast<int>(p.files[g].size()) + 1);
      if (file.name.empty()) continue;
      p.files[g].push_back(rtrim(file.name));
      for (const FieldEntry& e : file.fields) add(e);
    }
    for (const OwnField& f : p.stored.fields[g]) add(f.field);
  }
}

void preparePage(BtSlotTable& bt, FormPage& p, const std::string& form, int page,
                 std::vector<std::string>& problems) {
  const std::string where = "form " + form + ", page " + (page == 1 ? "one" : "two") + ": ";
  // Windows that overlap, or a page where no line item fits, would print over or lose lines.
  if (std::string why = geometryFault(p.stored.geometry); !why.empty())
    problems.push_back(where + why);
  Arr1<FieldList, kGroups> lists;
  loadFields(bt, p, lists);
  for (int g = 1; g <= kGroups; ++g) p.groups[g].build(p.stored, lists[g], g, where, problems);
  p.pageBreak = !p.stored.printOption.empty() && p.stored.printOption[0] == 1;
  for (int w = 1; w <= kWindows; ++w) {
    for (const std::string& rec : p.stored.elements[w]) {
      if (rec.empty()) continue;
      const Elem e = parseElem(rec);
      Element el;
      std::string why;
      if (std::string out = placeFault(p.stored.geometry, w, e); !out.empty())
        problems.push_back(where + out);
      else if (tieElement(p, w, e, el, why))
        p.elements[w].push_back(el);
      else
        problems.push_back(where + "the " + std::string(kWindowNames[w]) + " window prints " + why);
    }
  }
}

}  // namespace

int FormPage::itemsPerPage() const {
  const PageGeometry& g = stored.geometry;
  if (g.itemLines <= 0) return 0;
  return std::max(0, (g.pageLines - g.hdrLines - g.ftrLines) / g.itemLines);
}

namespace {

// The form of those page streams made ready to print, its problems added to problems.
void preparePages(BtSlotTable& bt, const std::string& name, const std::string& one,
                  const std::string& two, Form& form, std::vector<std::string>& problems) {
  // Page two is the form's when it has a record of its own.
  form.hasTwo = !two.empty();
  for (int page = 1; page <= (form.hasTwo ? 2 : 1); ++page) {
    FormPage& p = page == 1 ? form.one : form.two;
    const PageReading r = readPage(page == 1 ? one : two);
    p.stored = r.page;
    // What a damaged page lost cannot be told apart from what it never had: it does not print.
    if (!r.whole)
      problems.push_back("form " + name + ", page " + (page == 1 ? "one" : "two") +
                         ": the stored page is damaged; save it again in the designer");
    preparePage(bt, p, name, page, problems);
  }
  // A form that prints line items loses those of a page without room for one.
  const bool printsLines = !form.one.stored.elements[kItemWin].empty() ||
                           (form.hasTwo && !form.two.stored.elements[kItemWin].empty());
  for (int page = 1; printsLines && page <= (form.hasTwo ? 2 : 1); ++page) {
    const FormPage& p = form.page(page);
    const PageGeometry& g = p.stored.geometry;
    if (geometryFault(g).empty() && p.itemsPerPage() == 0)
      problems.push_back("form " + name + ", page " + (page == 1 ? "one" : "two") +
                         ": no line item fits between its header of " + std::to_string(g.hdrLines) +
                         " and footer of " + std::to_string(g.ftrLines) + " lines (line items " +
                         std::to_string(g.itemLines) + " lines each, page " +
                         std::to_string(g.pageLines) + ")");
  }
}

}  // namespace

bool loadForm(BtSlotTable& bt, const std::string& name, Form& form,
              std::vector<std::string>& problems) {
  // The form's records from one snapshot: a form saved meanwhile is read whole, before or after.
  HeldReads held;
  const FormFiles files = designerForms();
  const Stored found = FORMFIND(bt, files, name);
  if (found.outcome == Stored::Failed) {
    problems.push_back("the form titles cannot be read (status " +
                       std::to_string(statusNumber(found.status)) + ")");
    return false;
  }
  if (found.outcome == Stored::Gone) {
    problems.push_back("there is no form named \"" + name + "\"");
    return false;
  }
  form.name = name;
  form.number = found.form;
  const Streams streams = READFORM(bt, files, form.number);
  if (streams.result.outcome != Stored::Done) {
    problems.push_back("form " + name + ": its pages cannot be read");
    return false;
  }
  preparePages(bt, name, streams.one, streams.two, form, problems);
  return true;
}

bool loadFormFile(BtSlotTable& bt, const std::string& path, Form& form,
                  std::vector<std::string>& problems) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<FormImage> image = in.bad() ? std::nullopt : readFormImage(bytes);
  if (!image) {
    problems.push_back(path + " holds no form to print");
    return false;
  }
  form.name = image->name;
  form.number = 0;
  preparePages(bt, image->name, image->one, image->two, form, problems);
  return true;
}

}  // namespace orv::print
