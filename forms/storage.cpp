/*
 * Keeps forms in a title file and a definition file, and reads, saves, deletes and replaces them
 * through the record manager. A routine that writes opens its files, begins a transaction, checks
 * what is on file, writes, and calls finish, which commits or aborts by the outcome recorded so
 * far. The Stored value is thus both the caller's answer and the switch for the transaction, so a
 * failure must be recorded in it before finish runs. The small helpers expect the files to be open
 * in their fixed slots already.
 */
#include "forms/storage.h"

#include "base/pad.h"
#include "base/sha256.h"
#include "base/text.h"
#include "recman/btrv.h"

namespace orv {
namespace {

constexpr int kReadOnly = -2;

// Opens the files a routine works on, in their slots, and closes them when it ends.
class FormFilesOpen {
 public:
  // Keeps a reference to result, so the Stored must be declared first and outlive this object.
  // Only slots that opened are remembered, so a failed second open still closes the first.
  FormFilesOpen(BtSlotTable& bt, Stored& result) : bt_(bt), result_(result) {}
  ~FormFilesOpen() {
    for (int slot : slots_) (void)BTCLOSE(bt_, slot);
  }
  bool open(int slot, const std::string& name, int mode = 0) {
    if (Status st = SLOTOPEN(bt_, slot, mode, name, ""); st != Status::Ok) {
      fail(Stored::Open, st);
      result_.file = name;
      return false;
    }
    slots_.push_back(slot);
    return true;
  }
  // The status stays Ok for failures the record manager did not report, such as a name already
  // taken.
  void fail(Stored::Step step, Status st = Status::Ok) {
    result_.outcome = Stored::Failed, result_.step = step, result_.status = st;
  }

 private:
  BtSlotTable& bt_;
  Stored& result_;
  std::vector<int> slots_;
};

// Begins a transaction; false (Begin) when it cannot.
bool begin(FormFilesOpen& files) {
  if (Status st = FORMTRANS(Op::BeginTransaction); st != Status::Ok) {
    files.fail(Stored::Begin, st);
    return false;
  }
  return true;
}

// Ends the transaction of a routine that got this far with Done, else aborts it.
void finish(FormFilesOpen& files, Stored& r) {
  // Changed and Gone abort as well, not only Failed. A commit that fails turns Done into Failed,
  // so the outcome is final only after this call.
  if (r.outcome != Stored::Done) {
    (void)FORMTRANS(Op::AbortTransaction);
  } else if (Status st = FORMTRANS(Op::EndTransaction); st != Status::Ok) {
    files.fail(Stored::Commit, st);
  }
}

// Puts back the title of a form deleted at another station; false when its name or number has
// been taken meanwhile or the insert fails.
bool restoreTitle(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form,
                  FormFilesOpen& open) {
  // Key 1 finds titles by form number. Key 0 is set again before the test below, because the name
  // lookups here and in titleHolds depend on it.
  BTSETKEY(bt, kTitleSlot, 1);
  const bool numberUsed = BTGETEQ(bt, kTitleSlot, mki(form), Lock::None) == Status::Ok;
  BTSETKEY(bt, kTitleSlot, 0);
  if (numberUsed || BTGETEQ(bt, kTitleSlot, titleKey(files, name), Lock::None) == Status::Ok) {
    open.fail(Stored::Title);
    return false;
  }
  bt.BTDATA[kTitleSlot] = titleKey(files, name) + mki(form);
  if (Status st = BTINSERT(bt, kTitleSlot); st != Status::Ok) {
    open.fail(Stored::TitleInsert, st);
    return false;
  }
  return true;
}

}  // namespace

FormFiles designerForms() {
  return {"AR", "ARJCIVPT", "ARVXTITL", "ARVXDEFN"};
}

// The three padded fields make 2 + 8 + 40 = 50 bytes, so a form number appended to the key lands
// at offset 50, where kTitleForm reads it.
std::string titleKey(const FormFiles& files, std::string_view name) {
  return PADR(files.module, int(kTitleModule.size)) + PADR(files.program, int(kTitleProgram.size)) +
         PADR(name, int(kTitleName.size));
}

// Page 1 uses indexes 1..999 and page 2 starts at 1001: page 2, record 3 is 1003.
std::string defnKey(int form, int page, int seq) {
  return mki(form) + mki((page - 1) * 1000 + seq);
}

std::string pageStamp(std::string_view stream) {
  const auto digest = sha256(stream);
  return hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
}

std::string STREAMREAD(BtSlotTable& bt, int form, int page) {
  std::string stream;
  for (int seq = 1; seq <= kMaxSeq; ++seq) {
    if (BTGETEQ(bt, kDefnSlot, defnKey(form, page, seq), Lock::None) != Status::Ok) break;
    // Each part is padded to 506 bytes, so a short record does not shift the ones after it, and
    // the result can be compared by stamp with the padded stream that was written.
    stream += PADR(getText(bt.BTDATA[kDefnSlot], kDefnPart), kPagePart);
  }
  return stream;
}

void DELPAGE(BtSlotTable& bt, int form, int page) {
  // Every record of the page goes, also those behind a missing one: a save that follows must
  // find the page's indexes free.
  const std::string first = defnKey(form, page, 1);
  // Each lookup starts again from the page's first key, since the record found before is gone. The
  // bound ends the loop even when a delete fails and the same record keeps coming back.
  for (int n = 0; n < kMaxSeq; ++n) {
    if (BTGETGE(bt, kDefnSlot, first, Lock::None) != Status::Ok) break;
    const std::string& rec = bt.BTDATA[kDefnSlot];
    // For page 1 the limit is 999, so the loop stops at 1001, the first record of page 2, or at
    // another form.
    if (getI16(rec, kDefnForm) != form || getI16(rec, kDefnIndex) > (page - 1) * 1000 + kMaxSeq)
      break;
    (void)BTDELETE(bt, kDefnSlot);
  }
}

int STREAMWRITE(BtSlotTable& bt, int form, int page, const std::string& stream,
                const RecordInsert& insert) {
  DELPAGE(bt, form, page);
  // Only whole parts are written: 1012 bytes give two records, and an empty stream just leaves the
  // page deleted. After a failed insert the earlier records stay, so the caller has to abort its
  // transaction.
  for (int seq = 1; static_cast<size_t>(seq) * kPagePart <= stream.size(); ++seq) {
    bt.BTDATA[kDefnSlot] = defnKey(form, page, seq) +
                           stream.substr(static_cast<size_t>(seq - 1) * kPagePart, kPagePart);
    if (insert(bt, kDefnSlot) != Status::Ok) return seq;
  }
  return 0;
}

int NEXTFORM(BtSlotTable& bt) {
  // Stays 1 when the title file has no record.
  int number = 1;
  BTSETKEY(bt, kTitleSlot, 1);
  if (BTGETLAST(bt, kTitleSlot, Lock::None) == Status::Ok)
    number = getI16(bt.BTDATA[kTitleSlot], kTitleForm) + 1;
  BTSETKEY(bt, kTitleSlot, 0);
  return number;
}

// A title of that name with another number does not count: the form was deleted and stored anew.
// On success the slot is left on the title record, which DELFORM uses.
bool titleHolds(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form) {
  return BTGETEQ(bt, kTitleSlot, titleKey(files, name), Lock::None) == Status::Ok &&
         getI16(bt.BTDATA[kTitleSlot], kTitleForm) == form;
}

Status FORMTRANS(Op op) {
  Status status = Status::Ok;
  // The call takes a key and a data buffer, but only the status is used here.
  std::string key(64, ' '), data(128, ' ');
  BTRV(op, status, key, 0, data, kDefnSlot, 1);
  return status;
}

Titles FORMTITLES(BtSlotTable& bt, const FormFiles& files) {
  HeldReads held;  // read in batches: nothing here waits
  Titles out;
  Stored r;
  FormFilesOpen open(bt, r);
  if (!open.open(kTitleSlot, files.titles, kReadOnly)) return {r.status, {}};
  for (Status st = BTGETFIRST(bt, kTitleSlot, Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, kTitleSlot, Lock::None)) {
    const std::string& rec = bt.BTDATA[kTitleSlot];
    out.forms.emplace_back(getI16(rec, kTitleForm), rtrim(getText(rec, kTitleName)));
  }
  return out;
}

Stored FORMFIND(BtSlotTable& bt, const FormFiles& files, std::string_view name) {
  Stored r;
  FormFilesOpen open(bt, r);
  if (!open.open(kTitleSlot, files.titles, kReadOnly)) return r;
  if (BTGETEQ(bt, kTitleSlot, titleKey(files, name), Lock::None) != Status::Ok)
    r.outcome = Stored::Gone;
  else
    r.form = getI16(bt.BTDATA[kTitleSlot], kTitleForm);
  return r;
}

Streams READFORM(BtSlotTable& bt, const FormFiles& files, int form) {
  HeldReads held;  // both pages as they stood at one moment
  Streams out;
  FormFilesOpen open(bt, out.result);
  out.result.form = form;
  if (!open.open(kDefnSlot, files.definitions, kReadOnly)) return out;
  out.one = STREAMREAD(bt, form, 1);
  out.two = STREAMREAD(bt, form, 2);
  return out;
}

Stored SAVEPAGE(BtSlotTable& bt, const FormFiles& files, int form, std::string_view name, int page,
                const std::string& stream, std::string_view stamp, SaveMode mode,
                const RecordInsert& insert) {
  Stored r;
  r.form = form;
  FormFilesOpen open(bt, r);
  if (!open.open(kDefnSlot, files.definitions)) return r;
  if (mode != SaveMode::Plain && !open.open(kTitleSlot, files.titles)) return r;
  // The old records go and the new ones come in one transaction: a save that fails half way
  // leaves the old page whole.
  if (!begin(open)) return r;
  // The title is tested first, and the page is read only when it still holds. Both tests come
  // before STREAMWRITE, which begins by deleting the old records.
  if (mode == SaveMode::Check && (!titleHolds(bt, files, name, form) ||
                                  pageStamp(STREAMREAD(bt, form, page)) != stamp)) {
    r.outcome = Stored::Changed;
  } else if (mode == SaveMode::Overwrite && !titleHolds(bt, files, name, form) &&
             !restoreTitle(bt, files, name, form, open)) {
    // restoreTitle said why
  } else if (int seq = STREAMWRITE(bt, form, page, stream, insert); seq != 0) {
    open.fail(Stored::Insert);
    r.seq = seq;
  }
  finish(open, r);
  // Set only after finish, since a failed commit leaves the old page on file. The caller can pass
  // this stamp to the next save in Check mode.
  if (r.outcome == Stored::Done) r.stamp = pageStamp(stream);
  return r;
}

Stored DELFORM(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form, int page,
               std::string_view stamp) {
  Stored r;
  r.form = form;
  FormFilesOpen open(bt, r);
  if (!open.open(kDefnSlot, files.definitions) || !open.open(kTitleSlot, files.titles) ||
      !begin(open))
    return r;
  if (!titleHolds(bt, files, name, form)) {
    r.outcome = Stored::Gone;
  } else if (page > 0 && pageStamp(STREAMREAD(bt, form, page)) != stamp) {
    r.outcome = Stored::Changed;
  } else {
    // Both pages go whichever one was checked; the stamp covers only the page asked for, and page
    // 0 skips that test.
    DELPAGE(bt, form, 1);
    DELPAGE(bt, form, 2);
    // BTDELETE is given only the slot, so the lookup just before it settles which record goes.
    if (titleHolds(bt, files, name, form)) (void)BTDELETE(bt, kTitleSlot);
  }
  finish(open, r);
  return r;
}

Stored FORMHELD(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form) {
  Stored r;
  r.form = form;
  FormFilesOpen open(bt, r);
  // When the open fails, the outcome is already Failed and the title is not looked up.
  if (open.open(kTitleSlot, files.titles) && !titleHolds(bt, files, name, form))
    r.outcome = Stored::Gone;
  return r;
}

Stored STOREFORM(BtSlotTable& bt, const FormFiles& files, std::string_view name,
                 const std::vector<std::pair<int, std::string>>& pages, bool replace) {
  Stored r;
  FormFilesOpen open(bt, r);
  if (!open.open(kTitleSlot, files.titles) || !open.open(kDefnSlot, files.definitions) ||
      !begin(open))
    return r;
  if (BTGETEQ(bt, kTitleSlot, titleKey(files, name), Lock::None) == Status::Ok) {
    if (!replace) open.fail(Stored::Exists);
    r.form = getI16(bt.BTDATA[kTitleSlot], kTitleForm);
  } else {
    // Pages left behind under a number (records loaded without their title) are not taken over.
    r.form = NEXTFORM(bt);
    // A number counts as used when either page has its first record. If the highest title is 7 and
    // form 8 has such a record, the new form gets 9.
    auto used = [&](int n) {
      return BTGETEQ(bt, kDefnSlot, defnKey(n, 1, 1), Lock::None) == Status::Ok ||
             BTGETEQ(bt, kDefnSlot, defnKey(n, 2, 1), Lock::None) == Status::Ok;
    };
    while (used(r.form)) ++r.form;
    bt.BTDATA[kTitleSlot] = titleKey(files, name) + mki(r.form);
    if (Status st = BTINSERT(bt, kTitleSlot); st != Status::Ok) open.fail(Stored::TitleInsert, st);
  }
  // Skipped after Exists or a failed title insert, so the pages on file stay as they are.
  if (r.outcome == Stored::Done) {
    // Both pages are cleared even though STREAMWRITE deletes the one it writes: a replaced form
    // given only page 1 would otherwise keep its old page 2.
    DELPAGE(bt, r.form, 1);
    DELPAGE(bt, r.form, 2);
    for (const auto& [page, stream] : pages)
      if (int seq = STREAMWRITE(bt, r.form, page, stream); seq != 0) {
        open.fail(Stored::Insert);
        r.seq = seq, r.page = page;
        break;
      }
  }
  finish(open, r);
  return r;
}

}  // namespace orv
