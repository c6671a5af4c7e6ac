/*
 * Runs the full-screen entry of pending inventory issues: a list from which a transaction is
 * added, changed or deleted. The main loop reads the list anew after each action, so it shows what
 * is on file at that point. Adding and changing share one record form, whose hooks supply the
 * price line, the pick lists, the checks and the save. Existing records are addressed by their
 * position in the file and compared with what the list showed before they are deleted. The
 * positions of transactions added here are remembered, which puts them first in the list and marks
 * them.
 */
#include "matentry/issue_screen.h"

#include <algorithm>
#include <set>
#include <ctime>
#include <span>
#include <sstream>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "matentry/issue_rules.h"
#include "matentry/today.h"
#include "matentry/own_entries.h"
#include "matentry/pricing.h"
#include "postdata/postcalc.h"
#include "postdata/postinst.h"
#include "postdata/postrec.h"
#include "records/write_failure.h"
#include "recscreen/help_topics.h"
#include "recscreen/lock_wait.h"
#include "recscreen/record_form.h"
#include "recscreen/record_picker.h"
#include "recscreen/scheme_colors.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr std::string_view kTitle = "INVENTORY ISSUES TO JOBS";
constexpr std::string_view kNew = "<Enter a new transaction>";

// The fields in the order of the entry, named as the user knows them.
std::vector<ScreenField> issueFields(Checker& checker, const JobSegments& levels) {
  std::vector<ScreenField> all = screenFields(checker, "IVJC"), out;
  const std::string job = "JOB";
  const std::pair<const char*, std::string> order[] = {
      {"item", "ITEM"},  {"location", "LOCATION"}, {"units", "UNITS"},
      {"date", "DATE"},  {"job", job},             {"type", "COST TYPE"},
      {"description", "DESCRIPTION"}, {"credit", "CREDIT ACCOUNT"}, {"debit", "DEBIT ACCOUNT"}};
  for (const auto& [name, label] : order) {
    const int i = fieldIndex(all, name);
    if (i < 0) continue;
    const ScreenField& f = all[static_cast<size_t>(i)];
    if (f.name != "job" || levels.width[1] <= 0) {
      out.push_back(f);
      out.back().label = label;
      continue;
    }
    // The job number entered level by level, each part of the job field.
    int at = 0;
    // Stops at the first level without a width or one that would run past the job field. Widths of
    // 4, 3 and 5 give parts at 0, 4 and 7 within it, if it has room for all 12.
    for (int s = 1; s <= 5 && levels.width[s] > 0 && at + levels.width[s] <= f.size; ++s) {
      // A part keeps the name "job", by which the hooks recognize it, and changes only its place,
      // size and label.
      ScreenField part = f;
      part.offset = f.offset + at, part.size = levels.width[s];
      part.label = "JOB: " + (rtrim(levels.name[s]).empty() ? "LEVEL " + std::to_string(s)
                                                             : rtrim(levels.name[s]));
      out.push_back(part);
      at += levels.width[s];
    }
    // On the last of several levels F2 lists the cost codes.
    if (at > levels.width[1]) out.back().refRecords = recordsName(checker, "JCCOST");
  }
  return out;
}

class IssueScreen {
 public:
  IssueScreen()
      : checker_(Checker::ofThisInstallation()),
        ivjc_("IVJC"),
        rules_(checker_),
        method_(postBlockFromInstall().COSTMETH) {
    // Without the "R2" record the levels keep their defaults. They must be read before the fields
    // are built, since those depend on the widths.
    RecordFile one("JCONE");
    std::string rec;
    if (one.find(0, "R2", rec) == Status::Ok) levels_ = readR2(rec);
    screen_ = {std::string(kTitle), "IVJC", "Pending transaction", issueFields(checker_, levels_),
               {}, rectopic::Issue};
  }
  int run();

 private:
  // A pending transaction as the list read it: its position in the file, and the text against
  // which later changes are noticed.
  struct Entry {
    int32_t pos;
    std::string rec;
  };
  std::vector<Entry> pending();
  FormHooks hooks(bool adding);
  void add();
  void change(const Entry& e);
  void remove(const Entry& e);
  std::string info(const std::string& rec);
  bool pickLocation(std::string& rec);
  bool pickCostCode(const ScreenField& f, std::string& rec);

  // Declared before rules_, which is constructed from it; members are built in the order of their
  // declaration.
  Checker checker_;
  RecordFile ivjc_;
  IssueRules rules_;
  std::string method_;
  JobSegments levels_;
  RecordScreen screen_;
  OwnEntries own_;
};

// Returns this user's own entries first and the others after them, each group in key order.
std::vector<IssueScreen::Entry> IssueScreen::pending() {
  std::vector<Entry> mine, others;
  std::string key, rec;
  std::set<int32_t> seen;
  // A list of a few thousand at most, as the pick lists of records show.
  Status st = ivjc_.read(Op::GetFirst, 0, key, rec);
  for (; st == Status::Ok && mine.size() + others.size() < 5000; st = ivjc_.read(Op::GetNext, 0, key, rec)) {
    int32_t pos = 0;
    // A record whose position cannot be told is left out, because changing and deleting find it by
    // position.
    if (ivjc_.position(pos) != Status::Ok) continue;
    (own_.has(pos) ? mine : others).push_back({pos, rec});
    seen.insert(pos);
  }
  // Remembered positions are pruned only after a complete read; when the list was cut short or a
  // read failed, one not seen may still be on file.
  if (st == Status::EndOfFile) own_.keepOnly(seen);
  mine.insert(mine.end(), others.begin(), others.end());
  return mine;
}

std::string IssueScreen::info(const std::string& rec) {
  const IvjcTxn t = readIvjc(rec);
  // Without both an item and a location there is nothing to price yet, and the line stays empty.
  if (rtrim(t.item).empty() || rtrim(t.loc).empty()) return "";
  Pricer pricer(method_);
  const Priced p = pricer.price(t);
  std::ostringstream s;
  auto shown = [](double v, std::string_view mask) {
    const std::string text = FMTNUM(v, mask);
    // On a text of blanks alone the search gives npos, which substr would reject by throwing; min
    // turns that into an empty result.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
  };
  s << "UNIT COST " << shown(p.unitCost, "-###,###.####") << "   EXTENSION "
    << shown(p.extension, "-##,###,###.##");
  if (std::optional<double> have = rules_.onHand(rec))
    s << "   ON HAND " << shown(*have, "-#,###,###.##");
  else
    s << "   LOCATION NOT ON FILE";
  return s.str();
}

// Lists the locations of the item already in rec and puts the chosen one into it; returns false,
// with rec unchanged, when there are none or none is chosen.
bool IssueScreen::pickLocation(std::string& rec) {
  const std::string item = getText(rec, kIvjcItem);
  RecordFile locs("IVLOC");
  std::vector<std::string> lines, codes;
  const Layout* l = checker_.layout("IVLOC");
  // If the layout has no such field, the locations are still listed, without a quantity.
  const LayoutField* onHand = l ? fieldNamed(*l, "on_hand") : nullptr;
  // Zero bytes after the item place the search ahead of its first location. The item keeps its
  // trailing blanks, so the locations of ABC are not taken for those of AB.
  std::string key = item + std::string(255 - item.size(), '\0'), loc;
  for (Status st = locs.read(Op::GetGreaterOrEqual, 0, key, loc);
       st == Status::Ok && loc.compare(0, item.size(), item) == 0;
       st = locs.read(Op::GetNext, 0, key, loc)) {
    codes.push_back(getText(loc, 18, 5));
    lines.push_back(getText(loc, 18, 5) + "  ON HAND " +
                    (onHand ? FMTNUM(getF64(loc, static_cast<size_t>(onHand->offset)), "-#,###,###.##")
                            : std::string()));
  }
  if (lines.empty()) {
    popupMessage("The item " + rtrim(item) + " has no locations on file.~");
    return false;
  }
  std::string state = "!";
  PopupKeys keys(kListKeys);
  const int n = BOUNCE(6, 0, 12, kMenuStyle, "LOCATIONS OF " + rtrim(item),
                       Items(std::span<const std::string>(lines)), rectopic::Issue, state, "");
  if (n == 0) return false;
  // Choices count from 1 and the codes from 0.
  putText(rec, kIvjcLoc, codes[static_cast<size_t>(n - 1)]);
  return true;
}

// The last level of the job key is the cost code, which the reports look up in the cost codes
// (JCCOST): the list offers the codes that fit the level.
bool IssueScreen::pickCostCode(const ScreenField& f, std::string& rec) {
  RecordFile costs("JCCOST");
  std::vector<std::string> lines, codes;
  std::string key, cost;
  for (Status st = costs.read(Op::GetFirst, 0, key, cost); st == Status::Ok && lines.size() < 5000;
       st = costs.read(Op::GetNext, 0, key, cost)) {
    const std::string code = rtrim(costs.keyOf(cost, 0));
    // A level 3 wide is offered "010" but not "01000", which would be cut when stored.
    if (code.empty() || code.size() > static_cast<size_t>(f.size)) continue;
    codes.push_back(code);
    lines.push_back(pickLine(checker_, "JCCOST", cost));
  }
  if (lines.empty()) {
    popupMessage("No cost codes of " + std::to_string(f.size) +
                 " characters or fewer are on file.~");
    return false;
  }
  padToWidest(lines);
  std::string state = "!";
  PopupKeys keys(kListKeys);
  const int n = BOUNCE(6, 0, 12, kMenuStyle, "COST CODES",
                       Items(std::span<const std::string>(lines)), rectopic::Issue, state, "");
  if (n == 0) return false;
  // Writes into the bytes of this level alone, so the levels typed before it stay.
  putText(rec, RecField{static_cast<size_t>(f.offset), static_cast<size_t>(f.size)},
          codes[static_cast<size_t>(n - 1)]);
  return true;
}

// The hooks capture this object and look fields up by their index in screen_, so the form must run
// while the screen exists and its fields are unchanged.
FormHooks IssueScreen::hooks(bool adding) {
  FormHooks h;
  h.info = [this](const std::string& rec) { return info(rec); };
  h.left = [this](int field, std::string& rec) {
    const std::string& name = screen_.fields[static_cast<size_t>(field)].name;
    // A description already typed is kept; only a blank one is filled from the item.
    if (name == "item") rules_.fillDescription(rec);
    // Units stand right-aligned, as the posting's recap shows them.
    if (name == "units") {
      std::string u = getText(rec, kIvjcUnits);
      // Blanks are cut from both ends before the padding is rebuilt: in a field of 10 bytes, 12.5
      // ends up behind six blanks. The min covers a field left blank.
      u = u.substr(std::min(u.find_first_not_of(' '), u.size()));
      u = rtrim(u);
      putText(rec, kIvjcUnits, std::string(kIvjcUnits.size - std::min(u.size(), kIvjcUnits.size), ' ') + u);
    }
  };
  h.pick = [this](int field, std::string& rec) -> bool {
    const ScreenField& f = screen_.fields[static_cast<size_t>(field)];
    if (f.name == "location") return pickLocation(rec);
    // The parts of the job stand together, so the last level is the one not followed by another
    // "job" field.
    const bool lastLevel = static_cast<size_t>(field) + 1 == screen_.fields.size() ||
                           screen_.fields[static_cast<size_t>(field) + 1].name != "job";
    // An undivided job, or one with a single level, goes on to the list of jobs instead.
    if (f.name == "job" && lastLevel && levels_.width[2] > 0) return pickCostCode(f, rec);
    std::string file = f.name == "item" ? "IVITEM" : f.name == "job" ? "JCJOB" : "";
    // Fields other than the location, the item and the job have no list here.
    if (file.empty()) {
      BEEP();
      return false;
    }
    // For the first level the text before it has no length, so the prefix is empty and does not
    // narrow the list.
    RecordFile target(file);
    // On a level of the job, the jobs of the levels typed before it.
    const std::string prefix =
        f.name == "job" ? rtrim(getText(rec, kIvjcJob.at, static_cast<size_t>(f.offset) - kIvjcJob.at))
                        : std::string();
    const PickedRecord p = pickRecord(checker_, target, 0, prefix, f.name == "item" ? "ITEMS" : "JOBS",
                                      rectopic::Issue);
    // Leaving the list without a choice keeps the record as it is.
    if (!p.chosen) return false;
    // A job fills every level of the job field.
    const RecField whole = f.name == "job" ? kIvjcJob
                                           : RecField{static_cast<size_t>(f.offset), static_cast<size_t>(f.size)};
    putText(rec, whole, target.keyOf(p.record, 0));
    return true;
  };
  h.check = [this](const std::string& rec, std::vector<Problem>& problems) {
    // The questions below wait until the record has no other problems, so the user is not asked
    // about one that must be corrected first.
    if (!problems.empty()) return;
    const double units = IssueRules::units(rec);
    // Leaving the question without an answer counts as a refusal: anything but the first choice
    // adds the problem that holds the record back.
    if (units < 0 &&
        popupChoice(18, 24, kMessageStyle, "Units below zero",
                    "A return: take them back,Change the units", rectopic::Issue, "") != 1)
      problems.push_back({"units", "is below zero"});
    // This is a message and adds no problem, so it does not stop the save. The units are compared
    // on their own, with nothing counted as taken before.
    if (auto w = rules_.shortOnHand(rec, 0)) popupMessage("UNITS " + w->what + "~");
  };
  h.save = [this, adding](std::string& rec) -> std::optional<Problem> {
    // For a change this hook writes nothing; change() puts its own save in its place.
    if (!adding) return std::nullopt;
    const Status st = ivjc_.insert(rec);
    if (st != Status::Ok)
      return Problem{"", writeFailure("The transaction cannot be written", st) + "."};
    // Asked for right after the insert, while the new record is still the current one. If it
    // cannot be told, the transaction is stored all the same but not marked as the user's own.
    int32_t pos = 0;
    if (ivjc_.position(pos) == Status::Ok) own_.add(pos);
    return std::nullopt;
  };
  return h;
}

// Starts from a blank record with today's date and type "M" filled in; the save hook inserts it.
void IssueScreen::add() {
  std::string rec(kIvjcLen, ' ');
  putText(rec, kIvjcDate, todayText("%m%d%y"));
  putText(rec, kIvjcType, "M");
  (void)editRecord(checker_, screen_, rec, hooks(true));
}

void IssueScreen::change(const Entry& e) {
  // One copy is edited while the other stays as it was listed, to be compared with the record on
  // file at the time of saving.
  std::string rec = e.rec, asRead = e.rec;
  FormHooks h = hooks(false);
  // The captures by reference hold because editRecord runs to its end before these locals go.
  h.save = [&](std::string& r) {
    return saveOverRead(
        ivjc_, [&](std::string& now) { return readLockedAt(ivjc_, e.pos, now); }, asRead, r,
        rectopic::Issue);
  };
  (void)editRecord(checker_, screen_, rec, h);
}

void IssueScreen::remove(const Entry& e) {
  std::string current;
  // The lock is taken before the question is asked, so the record cannot change between the
  // comparison and the deletion. The later exits that delete nothing release it.
  const Status st = readLockedAt(ivjc_, e.pos, current);
  if (st == Status::RecordLocked) return;
  if (st != Status::Ok) {
    popupMessage("This transaction is no longer pending; it may have been posted.~");
    return;
  }
  // The record at this position is no longer what the user saw in the list, so it must not be
  // deleted on the strength of that choice.
  if (current != e.rec) {
    (void)ivjc_.unlock();
    popupMessage(std::string(kChangedElsewhere) + "~Nothing was deleted.~");
    return;
  }
  // Keeping is the first choice, and leaving the question keeps the transaction too; only the
  // second choice deletes.
  if (popupChoice(18, 26, kMessageStyle, "Delete?", "Keep the transaction,Delete it",
                  rectopic::Issue, "") != 2) {
    (void)ivjc_.unlock();
    return;
  }
  if (ivjc_.remove() == Status::Ok) {
    // Forgets the position, so that a record found there later is not marked as the user's own.
    own_.drop(e.pos);
  } else {
    (void)ivjc_.unlock();
    popupMessage("The transaction cannot be deleted.~");
  }
}

// Returns 1 when the file cannot be opened and 0 when the user leaves the list.
int IssueScreen::run() {
  if (ivjc_.status() != Status::Ok) {
    popupMessage("The pending transactions (IVJC) cannot be opened (status " +
                 std::to_string(statusNumber(ivjc_.status())) + ").~");
    return 1;
  }
  for (;;) {
    schemeTitleScreen(kTitle);
    schemeKeyLine(kListKeys);
    const std::vector<Entry> entries = pending();
    std::vector<std::string> lines{std::string(kNew)};
    // The job by its levels, as the proof list prints it: the cost code is the last of them.
    Arr1<int, kJobLevels> widths = levels_.width;
    applyWidthRule(widths);
    for (const Entry& e : entries) {
      const IvjcTxn t = readIvjc(e.rec);
      // An asterisk marks the transactions entered by this user.
      lines.push_back((own_.has(e.pos) ? "* " : "  ") + t.item + " " + t.loc + " " + t.units + " " +
                      t.date + " " + rtrim(fmtJobKey(t.job, widths)));
    }
    std::string state = "!";
    const int n = BOUNCE(4, 0, 15, kMenuStyle, "PENDING TRANSACTIONS",
                         Items(std::span<const std::string>(lines)), rectopic::Issues, state, "");
    if (n == 0) return 0;
    if (n == 1) {
      add();
      continue;
    }
    // The first line is the new transaction and choices count from 1, so choice 3 is entries[1],
    // shown in lines[2].
    const Entry& e = entries[static_cast<size_t>(n - 2)];
    const int what = popupChoice(0, 0, kMessageStyle, lines[static_cast<size_t>(n - 1)],
                                 "Change,Delete", rectopic::Issues, "");
    // Leaving the question matches neither choice, and the loop shows the list again.
    if (what == 1) change(e);
    if (what == 2) remove(e);
  }
}

}  // namespace

// Sets up the runtime, runs the screen and returns its status as the result of the program.
int ISSUEENTRY() {
  RTINIT();
  registerProgramHelp();
  int status = 0;
  {
    // The inner block destroys the screen, with the record files it holds, before RTDONE ends the
    // runtime.
    IssueScreen s;
    status = s.run();
  }
  COLORS(7, 0);
  // Overwrites each row with blanks in the colors just set, so that nothing of the entry screen is
  // left behind.
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, ' '));
  RTDONE();
  return status;
}

}  // namespace orv
