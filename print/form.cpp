#include "print/form.h"

#include "base/bytes.h"
#include "forms/element.h"
#include "editor-shared/form.h"
#include "editor-shared/form_list.h"
#include "editor-shared/page_stream.h"
#include "runtime/system.h"

namespace orv::print {
namespace {

constexpr unsigned char kTotalMark = 228;  // "Σ" of a line-item total's name

const char* const kWindowNames[] = {"", "header", "line-item", "footer"};

// The element of a window tied to its field; false with the reason when it cannot print.
bool tieElement(const FormPage& p, int w, const Elem& e, Element& out, std::string& why) {
  const int g = w == kItemWin ? 2 : 1;
  const Group& group = p.groups[g];
  out.line = e.line, out.col = e.col, out.width = e.printLen, out.format = rtrim(e.format);
  out.code = e.printCode != 0 ? e.printCode : p.S.WPRINT[w];
  const std::string name = rtrim(e.name);
  if (name.size() > 3 && static_cast<unsigned char>(name[0]) == kTotalMark && name[1] == '(' &&
      name.back() == ')') {
    const std::string summed = name.substr(2, name.size() - 3);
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

void preparePage(FormPage& p, const std::string& form, int page,
                 std::vector<std::string>& problems) {
  const std::string where = "form " + form + ", page " + (page == 1 ? "one" : "two") + ": ";
  for (int g = 1; g <= kGroups; ++g) p.groups[g].build(p.S, g, where, problems);
  p.pageBreak = !p.S.PRTOPT.empty() && p.S.PRTOPT[0] == 1;
  for (int w = 1; w <= kWindows; ++w) {
    for (int n = 1; n <= p.S.ELEMCNT[w]; ++n) {
      const Elem e = parseElem(p.S.ELEM(w, n));
      Element el;
      std::string why;
      if (tieElement(p, w, e, el, why))
        p.elements[w].push_back(el);
      else
        problems.push_back(where + "the " + std::string(kWindowNames[w]) + " window prints " + why);
    }
  }
}

}  // namespace

int FormPage::itemsPerPage() const {
  if (S.ITEMLINES <= 0) return 0;
  return std::max(0, (S.PAGELINES - S.HDRLINES - S.FTRLINES) / S.ITEMLINES);
}

void formFiles(VxState& S) {
  S.MODCODE = "AR";
  S.PROGID = "ARJCIVPT";
  S.TITLFILE = S.MODCODE + "VXTITL";
  S.DEFNFILE = S.MODCODE + "VXDEFN";
  const std::string root = SYSROOT();
  S.COMPDIR = COMPANY();
  S.STYLEDIR =
      MODDRIVE("AR") + root.substr(std::min<size_t>(2, root.size())) + "\\" + S.COMPDIR + "\\";
}

bool loadForm(BtSlotTable& bt, const std::string& name, Form& form,
              std::vector<std::string>& problems) {
  VxState S;
  formFiles(S);
  S.BT = bt;
  if (Status st = BTOPEN(S.BT, kTitleSlot, -2, S.TITLFILE, ""); st != Status::Ok) {
    problems.push_back("the form titles cannot be read (status " +
                       std::to_string(statusNumber(st)) + ")");
    return false;
  }
  const Status found = BTGETEQ(S.BT, kTitleSlot, titleKey(S, name), Lock::None);
  if (found == Status::Ok) form.number = getI16(S.BT.BTDATA[kTitleSlot], kTitleForm);
  (void)BTCLOSE(S.BT, kTitleSlot);
  if (found != Status::Ok) {
    problems.push_back("there is no form named \"" + name + "\"");
    return false;
  }
  form.name = name;
  // Page two is the form's when it has a record of its own.
  form.hasTwo = BTOPEN(S.BT, kDefnSlot, -2, S.DEFNFILE, "") == Status::Ok &&
                BTGETEQ(S.BT, kDefnSlot, defnKey(form.number, 2, 1), Lock::None) == Status::Ok;
  (void)BTCLOSE(S.BT, kDefnSlot);
  for (int page = 1; page <= (form.hasTwo ? 2 : 1); ++page) {
    FormPage& p = page == 1 ? form.one : form.two;
    p.S = S;
    DEFGEOM(p.S);
    const PageRead r = LOADPAGE(p.S, form.number, page);
    if (!r.read) {
      problems.push_back("form " + name + ": its pages cannot be read");
      return false;
    }
    // What a damaged page lost cannot be told apart from what it never had: it does not print.
    if (r.damaged)
      problems.push_back("form " + name + ", page " + (page == 1 ? "one" : "two") +
                         ": the stored page is damaged; save it again in the designer");
    preparePage(p, name, page, problems);
  }
  bt = S.BT;
  return true;
}

}  // namespace orv::print
