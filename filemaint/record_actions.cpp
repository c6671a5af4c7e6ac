/*
 * Carries out the add, change, copy and delete of one record, the first three through the record
 * form and its save hook, the last with questions of its own. change and remove start from the
 * record as the caller read it and read it again by key 0 with a lock before they write, so that
 * an edit made elsewhere in between is noticed.
 */
#include "filemaint/record_actions.h"

#include "records/import.h"
#include "records/write_failure.h"
#include "recscreen/lock_wait.h"
#include "recscreen/scheme_colors.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"

namespace orv {

RecordActions::RecordActions(Checker& checker, RecordFile& file, RecordScreen screen)
    : checker_(checker), file_(file), screen_(std::move(screen)) {}

// Takes the field at the offset of key 0's first segment; the name is empty without a layout, a
// key or a field there.
std::string RecordActions::keyField() const {
  const Layout* l = checker_.layout(file_.name());
  if (!l || l->keys.empty()) return "";
  const LayoutField* f = fieldAt(*l, parseKeyDef(l->keys[0]).segs.at(0).offset);
  return f ? f->name : "";
}

void RecordActions::add(const std::string& from) {
  std::string rec = from;
  if (rec.empty()) rec = recordFromJson(checker_.layout(file_.name()), Json::object(), file_.reclen());
  RecordScreen s = screen_;
  s.editable.clear();
  FormHooks hooks;
  // nullopt means the record was written. A duplicate key is laid to the key field, any other
  // failure to no field.
  hooks.save = [&](std::string& r) -> std::optional<Problem> {
    const Status st = file_.insert(r);
    if (st == Status::Ok) return std::nullopt;
    if (st == Status::DuplicateKey) return Problem{keyField(), kKeyExists};
    return Problem{"", writeFailure("The record cannot be written", st) + "."};
  };
  (void)editRecord(checker_, s, rec, hooks);
}

// nullopt has two meanings that changed tells apart: when false nothing is left to say to the
// user, when true the caller must report the change.
std::optional<std::string> RecordActions::lockedAsRead(const std::string& rec, std::string& current,
                                                       bool& changed) {
  changed = false;
  const Status st = readLocked(file_, 0, key0(rec), current);
  if (st == Status::RecordLocked) return std::nullopt;
  if (st != Status::Ok) {
    popupMessage("This record is no longer on file.~");
    return std::nullopt;
  }
  if (current != rec) {
    changed = true;
    return std::nullopt;
  }
  return current;
}

void RecordActions::change(const std::string& read) {
  // The form edits rec; asRead stays apart as the image to compare with and the source of the key
  // for the second read.
  std::string rec = read, asRead = read;
  RecordScreen s = screen_;
  // The key stays: a record with another key is a copy.
  const Layout* l = checker_.layout(file_.name());
  s.editable.assign(s.fields.size(), true);
  // A field is closed when it starts inside a segment of key 0: with a segment at 0 of length 6, a
  // field at 4 is closed and one at 6 stays open.
  if (l && !l->keys.empty())
    for (const RecSeg& seg : parseKeyDef(l->keys[0]).segs)
      for (size_t i = 0; i < s.fields.size(); ++i)
        if (s.fields[i].offset >= seg.offset && s.fields[i].offset < seg.offset + seg.length)
          s.editable[i] = false;
  FormHooks hooks;
  hooks.save = [&](std::string& r) {
    return saveOverRead(
        file_, [&](std::string& now) { return readLocked(file_, 0, key0(asRead), now); }, asRead, r,
        screen_.help);
  };
  (void)editRecord(checker_, s, rec, hooks);
}

// The lock is held through the count of referrers and the question, so that the record deleted is
// the one compared; giving up after that point must unlock.
void RecordActions::remove(const std::string& rec) {
  std::string current;
  bool changed = false;
  if (!lockedAsRead(rec, current, changed)) {
    if (changed) popupMessage(std::string(kChangedElsewhere) + "~Nothing was deleted.~");
    return;
  }
  size_t refs = 0;
  std::string who, kept;
  // who lists every referring file, kept just those whose references rule the deletion out.
  for (const Checker::Referrers& r : checker_.referrers(file_.name(), current)) {
    const Layout* l = checker_.layout(r.ref->file);
    const std::string what = std::to_string(r.count) + " " + (l ? l->record : r.ref->file) +
                             (r.count == 1 ? " record" : " records") + " (" + r.ref->file + ")";
    if (r.ref->keepsTarget) kept += what + "~";
    who += what + "~";
    refs += r.count;
  }
  if (!kept.empty()) {
    (void)file_.unlock();
    popupMessage("This record cannot be deleted: the posting needs it for~" + kept);
    return;
  }
  if (refs > 0) {
    popupMessage("Other records refer to this one:~" + who);
    if (popupChoice(18, 26, kMessageStyle, "Delete?", "Keep the record,Delete it", screen_.help,
                    "") != 2) {
      (void)file_.unlock();
      return;
    }
  } else if (popupChoice(18, 26, kMessageStyle, "Delete?", "Keep the record,Delete it",
                         screen_.help, "") != 2) {
    (void)file_.unlock();
    return;
  }
  // The call names no record: it relies on lockedAsRead having read this one through file_.
  const Status st = file_.remove();
  if (st != Status::Ok) {
    (void)file_.unlock();
    popupMessage(writeFailure("The record cannot be deleted", st) + ".~");
  }
}

}  // namespace orv
