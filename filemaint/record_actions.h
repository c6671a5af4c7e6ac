// What file maintenance does to one record: add, change, copy and delete, each write through the
// checks, a record another station holds waited for, one it changed since it was read never
// overwritten unasked, and a record others refer to deleted only when the user says so (never
// when the posting needs it).
#pragma once
#include <string>

#include "recscreen/record_form.h"

namespace orv {

class RecordActions {
 public:
  RecordActions(Checker& checker, RecordFile& file, RecordScreen screen);
  // A new record, starting blank or (copy) from rec.
  void add(const std::string& from);
  void change(const std::string& rec);
  void remove(const std::string& rec);

 private:
  std::string key0(const std::string& rec) const { return file_.keyOf(rec, 0); }
  std::string keyField() const;
  // Reads rec again with a lock; nullopt when it is gone, the user gave up, or it changed since
  // it was read (said, and then current holds it as it is now).
  std::optional<std::string> lockedAsRead(const std::string& rec, std::string& current, bool& changed);
  Checker& checker_;
  RecordFile& file_;
  RecordScreen screen_;
};

}  // namespace orv
