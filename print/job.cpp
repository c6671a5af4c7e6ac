/*
 * Carries out one print run through a single table of file slots. open() loads the form, opens the
 * files of both window groups for each page the form has and works out the keys; the rest relies
 * on its success. count() reads the header records of the range once into headers_, and numbers(),
 * headerValues() and print() call it themselves and keep to that order. For each header, print()
 * has readInvoice() gather line items and joined records into inv_, then composeInvoice() lays out
 * the pages that go to the writer.
 */
#include "print/job.h"

#include <chrono>

#include "base/bytes.h"
#include "base/pad.h"
#include "forms/dictionary.h"
#include "print/keyrange.h"
#include "recman/btrv.h"

namespace orv::print {
namespace {

constexpr int kSysSlot = 27;
// While printing, the records are read from one snapshot at a time, taken again this often:
// each invoice is printed as its records stood at one moment, at most this long before.
constexpr auto kSnapshotAge = std::chrono::milliseconds(250);
// Indexed by group number, so entry 0 is only a filler. The files of both pages are open together
// in bt_, so no slot may serve twice.
constexpr int kSlotsOne[] = {0, 3, 8}, kSlotsTwo[] = {0, 17, 22};

// Completes a key of which only the first segment is known, for a get-or-greater to start from.
// Zero bytes sort below printable text. The literal needs its explicit length because it begins
// with a zero byte, which would otherwise end it.
std::string lowest(const DictKeySegment& s) {
  // Integer segments sort by value: the lowest is -32768.
  if (s.type == 1 && s.size == 2) return std::string("\x00\x80", 2);
  return std::string(static_cast<size_t>(std::max(s.size, 0)), '\0');
}

}  // namespace

bool PrintJob::open(const PrintRequest& r, std::vector<std::string>& problems) {
  // The form, the dictionary and the terms from one snapshot, read ahead.
  HeldReads held;
  req_ = r;
  // The caller's list may already hold entries, so failure is judged by its growth. Problems are
  // gathered across pages and groups before open() gives up.
  const size_t before = problems.size();
  if (!(r.formFile.empty() ? loadForm(bt_, r.form, form_, problems)
                            : loadFormFile(bt_, r.formFile, form_, problems)))
    return false;
  DictFiles dict;
  for (int p = 1; p <= (form_.hasTwo ? 2 : 1); ++p) {
    const FormPage& page = p == 1 ? form_.one : form_.two;
    for (int g = 1; g <= kGroups; ++g) {
      if (page.files[g].empty()) {
        problems.push_back("form " + form_.name + ": the " + (g == 1 ? "header" : "line-item") +
                           " windows of page " + (p == 1 ? "one" : "two") + " have no data file");
        continue;
      }
      std::string why;
      GroupFiles& files = (p == 1 ? one_ : two_)[g];
      if (!files.open(bt_, dict, page, g, (p == 1 ? kSlotsOne : kSlotsTwo)[g], why))
        problems.push_back("form " + form_.name + ": " + why);
    }
  }
  if (problems.size() != before) return false;
  // readInvoice() reads the line items once, through page one's files, and uses the same records
  // for page two, so both pages must have the same main files.
  for (int g = 1; g <= kGroups && form_.hasTwo; ++g)
    if (two_[g].mainLocation() != one_[g].mainLocation())
      problems.push_back("form " + form_.name + ": page two reads " + two_[g].mainLocation() +
                         " where page one reads " + one_[g].mainLocation());
  const DictFile& head = dict.info(bt_, form_.one.files[1].front());
  const DictFile& line = dict.info(bt_, form_.one.files[2].front());
  if (head.key.empty() || line.key.empty()) {
    problems.push_back("form " + form_.name + ": the dictionary has no key of " +
                       (head.key.empty() ? head.location : line.location));
  } else {
    headerFile_ = head.location;
    headKey_ = head.key.front();
    lineKey_ = line.key.front();
    headKeyRest_.clear();
    lineKeyRest_.clear();
    for (size_t i = 1; i < head.key.size(); ++i) headKeyRest_ += lowest(head.key[i]);
    for (size_t i = 1; i < line.key.size(); ++i) lineKeyRest_ += lowest(line.key[i]);
    // readInvoice() compares the two segments whole, so they must be equally long.
    if (headKey_.size != lineKey_.size)
      problems.push_back("form " + form_.name + ": the first key of " + line.location +
                         " does not match the key of " + head.location);
  }
  if (problems.size() != before) return false;
  sys_.open(bt_, kSysSlot, r.date);
  open_ = true;
  return true;
}

void PrintJob::close() {
  if (!open_) return;
  for (int g = 1; g <= kGroups; ++g) {
    one_[g].close(bt_);
    two_[g].close(bt_);
  }
  open_ = false;
}

// Both bounds belong to the range, and two numbers compare by value: 9 lies within 5 to 10, though
// as text it would sort after 10.
bool PrintJob::inRange(const std::string& number) const {
  if (!req_.from.empty() && compareNumbers(number, req_.from) < 0) return false;
  if (!req_.to.empty() && compareNumbers(number, req_.to) > 0) return false;
  return true;
}

int PrintJob::count() {
  if (read_) return static_cast<int>(headers_.size());
  read_ = true;
  HeldReads held;
  const int slot = one_[1].mainSlot();
  const size_t at = static_cast<size_t>(headKey_.offset), size = static_cast<size_t>(headKey_.size);
  BTSETKEY(bt_, slot, 0);
  // A text key is read only where the range can lie; any other from its first record.
  std::optional<std::vector<KeyStretch>> stretches;
  if (headKey_.type == 0) stretches = rangeStretches(req_.from, req_.to, headKey_.size);
  if (!stretches) stretches = std::vector<KeyStretch>{{"", ""}};
  for (const KeyStretch& s : *stretches) {
    Status st = s.first.empty()
                    ? BTGETFIRST(bt_, slot, Lock::None)
                    : BTGETGE(bt_, slot, PADR(s.first, headKey_.size) + headKeyRest_, Lock::None);
    for (; st == Status::Ok; st = BTGETNEXT(bt_, slot, Lock::None)) {
      const std::string& head = bt_.BTDATA[slot];
      const std::string key = getText(head, at, size);
      // Only as many characters as s.last has are compared. In a stretch ending at 102, key 1025
      // begins with 102 and does not stop the loop, and inRange() turns it away; 103 ends the
      // stretch.
      if (!s.last.empty() && key.compare(0, s.last.size(), s.last) > 0) break;
      if (inRange(rtrim(key)) && (!req_.keep || req_.keep(rtrim(key)))) headers_.push_back(head);
    }
  }
  return static_cast<int>(headers_.size());
}

std::vector<std::string> PrintJob::numbers() {
  (void)count();
  std::vector<std::string> out;
  for (const std::string& head : headers_)
    out.push_back(rtrim(getText(head, static_cast<size_t>(headKey_.offset),
                                static_cast<size_t>(headKey_.size))));
  return out;
}

std::vector<std::string> PrintJob::headerValues(std::string_view field) {
  (void)count();
  const Group& g = form_.one.groups[1];
  // Only file 1 is filled below and no joins are made, so the field must come from the main file.
  // Such a field is read from its bytes alone, so the empty system value is not called.
  const int n = g.findMain(field);
  const SystemValue none = [](std::string_view, int) { return std::string(); };
  std::vector<std::string> out;
  for (const std::string& head : headers_) {
    GroupRecords rec;
    rec[1] = head;
    out.push_back(n == 0 ? std::string() : rtrim(g.bytes(n, Context{rec, none})));
  }
  return out;
}

void PrintJob::readInvoice(const std::string& head, Invoice& inv) {
  const std::string key =
      getText(head, static_cast<size_t>(headKey_.offset), static_cast<size_t>(headKey_.size));
  const int lslot = one_[2].mainSlot();
  // The records go into inv's strings, which keep their room from the invoice before.
  std::vector<GroupRecords>& read = inv.lines[1];
  size_t n = 0;
  BTSETKEY(bt_, lslot, 0);
  for (Status st = BTGETGE(bt_, lslot, key + lineKeyRest_, Lock::None);
       st == Status::Ok && getText(bt_.BTDATA[lslot], static_cast<size_t>(lineKey_.offset),
                                   static_cast<size_t>(lineKey_.size)) == key;
       st = BTGETNEXT(bt_, lslot, Lock::None)) {
    if (n == read.size()) read.emplace_back();
    read[n++][1] = bt_.BTDATA[lslot];
  }
  // Drops what a longer invoice left behind: after one of 12 lines, an invoice of 3 keeps the
  // first 3 entries, just overwritten.
  read.resize(n);
  const int pages = form_.hasTwo && pageCount(form_, static_cast<int>(n)) > 1 ? 2 : 1;
  if (pages == 1) inv.lines[2].clear();
  for (int p = 1; p <= pages; ++p) {
    const FormPage& page = p == 1 ? form_.one : form_.two;
    Arr1<GroupFiles, kGroups>& files = p == 1 ? one_ : two_;
    GroupRecords& h = inv.header[p];
    // Emptied before the join, so that a file for which nothing is found reads as blanks and not
    // as the previous invoice's record.
    for (std::string& r : h) r.clear();
    h[1] = head;
    const SystemValue hsys = [&](std::string_view name, int width) {
      return sys_.value(1, name, width, page.groups[1], h, 1);
    };
    files[1].join(bt_, page.groups[1], h, hsys);
    inv.lines[p].resize(n);
    for (size_t i = 0; i < n; ++i) {
      GroupRecords& l = inv.lines[p][i];
      // Page one's entries already hold their main record; page two's get a copy and then make
      // their own joins.
      if (p > 1) l[1] = read[i][1];
      for (int f = 2; f <= kMaxFiles; ++f) l[f].clear();
      const SystemValue lsys = [&](std::string_view name, int width) {
        return sys_.value(2, name, width, page.groups[2], l, 1);
      };
      files[2].join(bt_, page.groups[2], l, lsys);
    }
  }
}

bool PrintJob::print(PageWriter& out,
                     const std::function<void(const std::string&, int)>& progress,
                     const std::function<void(const std::string&)>& warn) {
  int done = 0;
  bool ok = true;
  const SystemSource sys = [this](int g, std::string_view name, int width, const Group& group,
                                  const GroupRecords& rec, int page) {
    return sys_.value(g, name, width, group, rec, page);
  };
  (void)count();
  HeldReads held;
  auto taken = std::chrono::steady_clock::now();
  for (const std::string& head : headers_) {
    // Checked only between invoices, so that the reads for one invoice are not split over two
    // snapshots.
    if (std::chrono::steady_clock::now() - taken > kSnapshotAge) {
      held.refresh();
      taken = std::chrono::steady_clock::now();
    }
    const std::string number = rtrim(getText(head, static_cast<size_t>(headKey_.offset),
                                             static_cast<size_t>(headKey_.size)));
    // Told before the invoice is written, with done equal to its index in headers_: printRun()
    // picks the PDF path by that index and drops the last number told when writing fails.
    if (progress) progress(number, done);
    Invoice& inv = inv_;
    inv.number = number;
    readInvoice(head, inv);
    const Overflow overflow = [&](int page, const Element& e) {
      if (warn)
        warn("invoice " + number + ", page " + std::to_string(page) + ": " + e.name +
             " does not fit its " + std::to_string(e.width) + " columns; printed as *");
    };
    composeInvoice(
        form_, inv, sys,
        [&](const Page& p) {
          // After a failed page the invoice's remaining pages are still composed but no longer
          // handed to the writer; the loop then ends and finish() is not called.
          if (ok) ok = out.page(p);
        },
        overflow);
    ++done;
    if (!ok) break;
  }
  return ok && out.finish();
}

}  // namespace orv::print
