#include "tools/formstore.h"

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "base/text.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/file_path.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/form.h"
#include "editor-shared/page_stream.h"
#include "editor/form_storage.h"
#include "editor/vxedit.h"
#include "recman/btrv.h"
#include "runtime/screen.h"

namespace orv {
namespace {

constexpr int kDictSlot = 1;

// Opens a file in its slot; a file that will not open is an error of the tool, reported
// here rather than in a message window.
void openFile(VxState& S, int slot, std::string_view name) {
  std::string dir, owner;
  FPATH(name, 0, dir, owner);
  std::string key = (dir.empty() ? "" : dir + "\\") + std::string(name) + '\0';
  Status st = Status::Ok;
  BTRV(Op::Open, st, key, 0, owner, slot, 1);
  if (st != Status::Ok)
    throw FormStoreError("cannot open " + (dir.empty() ? "" : dir + "\\") + std::string(name) +
                         ": record manager status" + str(statusNumber(st)));
  std::string k(64, ' '), d(128, ' ');
  BTRV(Op::Close, st, k, 0, d, slot, 1);
  if (BTOPEN(S.BT, slot, 0, name, "") != Status::Ok)
    throw FormStoreError("cannot open " + std::string(name));
}

// Closes the files of a slot when the scope ends, however it ends.
struct Closer {
  VxState& S;
  std::vector<int> slots;
  ~Closer() {
    for (int s : slots)
      if (S.BT.BTISOPEN[s]) (void)BTCLOSE(S.BT, s);
  }
};

}  // namespace

VxState formBlock() {
  VxState S;
  EDITCONST(S);
  S.FORMNAME = "Untitled", S.PAGE = 1;
  DEFGEOM(S);
  CLEARFORM(S);
  return S;
}

std::vector<FormTitle> FORMTITLES(VxState& S) {
  openFile(S, kTitleSlot, S.TITLFILE);
  Closer c{S, {kTitleSlot}};
  std::vector<FormTitle> out;
  for (Status st = BTGETFIRST(S.BT, kTitleSlot, Lock::None); st == Status::Ok;
       st = BTGETNEXT(S.BT, kTitleSlot, Lock::None)) {
    const std::string& rec = S.BT.BTDATA[kTitleSlot];
    out.push_back({getI16(rec, kTitleForm), rtrim(getText(rec, kTitleName))});
  }
  return out;
}

FormTitle FORMFIND(VxState& S, std::string_view name) {
  openFile(S, kTitleSlot, S.TITLFILE);
  Closer c{S, {kTitleSlot}};
  if (BTGETEQ(S.BT, kTitleSlot, titleKey(S, name), Lock::None) != Status::Ok) return {};
  const std::string& rec = S.BT.BTDATA[kTitleSlot];
  return {getI16(rec, kTitleForm), rtrim(getText(rec, kTitleName))};
}

std::vector<FormPage> FORMPAGES(VxState& S, int form) {
  openFile(S, kDefnSlot, S.DEFNFILE);
  Closer c{S, {kDefnSlot}};
  std::vector<FormPage> out;
  for (int page = 1; page <= 2; ++page) {
    const std::string stream = STREAMREAD(S, form, page);
    if (stream.empty()) continue;
    FormPage p{page, S};
    p.S.PAGE = page;
    // The names of the files are all a document keeps of them.
    p.damaged = !LOADSTREAM(p.S, stream, [](VxState& T, int g, const std::string& name) {
      T.WGFILE(g, ++T.WGNFILE[g]) = name;
    });
    out.push_back(std::move(p));
  }
  return out;
}

std::string DICTLOAD(VxState& S, int g, const std::string& name) {
  const std::string file = "file \"" + toUtf8(name) + "\"";
  if (S.WGNFILE[g] >= kMaxFiles) return "more than 5 files in the group";
  openFile(S, kDictSlot, "FILE.DDF");
  BTSETKEY(S.BT, kDictSlot, 1);
  const bool found = BTGETEQ(S.BT, kDictSlot, PADR(name, 20), Lock::None) == Status::Ok;
  const int16_t id = getI16(S.BT.BTDATA[kDictSlot], kDdfFileId);
  (void)BTCLOSE(S.BT, kDictSlot);
  if (!found) return file + " is not in the dictionary";
  // Counted first: the group's field list takes 250 entries, and the loader would stop short.
  openFile(S, kDictSlot, "FIELD.DDF");
  BTSETKEY(S.BT, kDictSlot, 1);
  int fields = 0;
  for (Status st = BTGETEQ(S.BT, kDictSlot, mki(id), Lock::None);
       st == Status::Ok && getI16(S.BT.BTDATA[kDictSlot], kDdfFieldFile) == id;
       st = BTGETNEXT(S.BT, kDictSlot, Lock::None))
    ++fields;
  (void)BTCLOSE(S.BT, kDictSlot);
  if (S.WGNFLD[g] + fields > kMaxFields)
    return file + " brings the group past " + std::to_string(kMaxFields) + " fields";
  return DDFLOAD(S, name, g) == 0 ? "" : file + " cannot be loaded";
}

int FORMSTORE(VxState& S, std::string_view name, const std::vector<FormPage>& pages, bool replace) {
  openFile(S, kTitleSlot, S.TITLFILE);
  Closer c{S, {kTitleSlot}};
  openFile(S, kDefnSlot, S.DEFNFILE);
  c.slots.push_back(kDefnSlot);
  if (Status st = FORMTRANS(Op::BeginTransaction); st != Status::Ok)
    throw FormStoreError("cannot begin a transaction: record manager status" +
                         str(statusNumber(st)));
  auto fail = [&](const std::string& why) {
    (void)FORMTRANS(Op::AbortTransaction);
    throw FormStoreError(why);
  };
  int number = 0;
  if (BTGETEQ(S.BT, kTitleSlot, titleKey(S, name), Lock::None) == Status::Ok) {
    if (!replace) fail("a form named \"" + std::string(name) + "\" exists (--replace replaces it)");
    number = getI16(S.BT.BTDATA[kTitleSlot], kTitleForm);
  } else {
    // Pages left behind under a number (records loaded without their title) are not taken over.
    number = NEXTFORM(S);
    auto used = [&](int n) {
      return BTGETEQ(S.BT, kDefnSlot, defnKey(n, 1, 1), Lock::None) == Status::Ok ||
             BTGETEQ(S.BT, kDefnSlot, defnKey(n, 2, 1), Lock::None) == Status::Ok;
    };
    while (used(number)) ++number;
    S.BT.BTDATA[kTitleSlot] = titleKey(S, name) + mki(number);
    if (Status st = BTINSERT(S.BT, kTitleSlot); st != Status::Ok)
      fail("cannot insert the title: record manager status" + str(statusNumber(st)));
  }
  DELPAGE(S, number, 1);
  DELPAGE(S, number, 2);
  for (const FormPage& p : pages)
    if (int seq = STREAMWRITE(S, number, p.page, PAGESTREAM(p.S)); seq != 0)
      fail("cannot insert record" + str(seq) + " of page" + str(p.page));
  if (Status st = FORMTRANS(Op::EndTransaction); st != Status::Ok)
    throw FormStoreError("cannot commit the form: record manager status" + str(statusNumber(st)));
  return number;
}

}  // namespace orv
