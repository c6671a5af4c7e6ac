/*
 * Packs and unpacks the journal's fixed-length records and defines their keys. Run records and
 * entries share one layout: blankRecord fills in the run id, sequence, state and zeroed numbers,
 * then runRecord or entryRecord adds its own fields. The state letter tells them apart, C or O for
 * a run and P or N for an entry.
 */
#include "postdata/journal_records.h"

#include <cstdlib>
#include <ctime>

#include "base/bytes.h"

namespace orv {

namespace jrnfield {

RunId idOf(std::string_view r) {
  // The station is trimmed because the record pads it with blanks; otherwise a run id read back
  // would not equal the unpadded one it was written from.
  return {getText(r, kDate, kIdLen), getText(r, kTime, kIdLen),
          rtrim(getText(r, kStation, kIdLen))};
}

// Key 0: run and sequence, the record's first 28 bytes.
std::string key0(const RunId& id, int seq) {
  std::string k(kState, ' ');
  putText(k, kDate, kIdLen, id.date), putText(k, kTime, kIdLen, id.time);
  putText(k, kStation, kIdLen, id.station);
  putI32(k, kSeq, seq);
  return k;
}

}  // namespace jrnfield

namespace {

using namespace jrnfield;

std::string blankRecord(const RunId& id, int seq, char state) {
  std::string r(kJrnLen, ' ');
  putText(r, kDate, kIdLen, id.date), putText(r, kTime, kIdLen, id.time);
  putText(r, kStation, kIdLen, id.station);
  putI32(r, kSeq, seq);
  r[kState] = state;
  // Blanks left in a binary field would read as a number, two of them as 8224, so the numeric
  // fields are set to 0.
  putI16(r, kStatus, 0), putF64(r, kAmount, 0);
  putI32(r, kListed, 0), putI16(r, kDevice, 0);
  return r;
}

}  // namespace

std::string stampBefore(const std::string& date, const std::string& time, int seconds) {
  std::tm tm{};
  tm.tm_year = std::atoi(date.substr(0, 4).c_str()) - 1900;
  tm.tm_mon = std::atoi(date.substr(4, 2).c_str()) - 1;
  tm.tm_mday = std::atoi(date.substr(6, 2).c_str());
  tm.tm_hour = std::atoi(time.substr(0, 2).c_str());
  tm.tm_min = std::atoi(time.substr(2, 2).c_str());
  // The seconds may go negative; mktime carries them into minutes, hours and days. Time 00001050
  // less 30 seconds gives 10 - 30 = -20, so 23594050 on the day before.
  tm.tm_sec = std::atoi(time.substr(4, 2).c_str()) - seconds;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
  return std::string(b) + time.substr(6, 2);
}

std::string runDateText(const RunId& id) {
  const std::string& d = id.date;
  return d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(2, 2);
}

std::string runTimeText(const RunId& id) {
  const std::string& t = id.time;
  return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
}

std::string runRecord(const JournalRun& run) {
  // Sequence 0 sorts the run record before its entries in key 0.
  std::string r = blankRecord(run.id, 0, run.complete ? 'C' : 'O');
  putText(r, kLine, kLineLen, run.heading);
  putI32(r, kListed, run.listed), putI16(r, kDevice, run.device);
  putText(r, kOutput, kOutputLen, run.output);
  // The run record has no transaction: the field holds where its output's lines begin and
  // who holds the run.
  putText(r, kTxn, kIdLen, run.from ? std::to_string(run.from) : "");
  putText(r, kTxn + kIdLen, kClaimLen, run.claim);
  return r;
}

JournalRun readRunRecord(std::string_view r) {
  JournalRun run;
  run.id = idOf(r);
  run.complete = r.size() > kState && r[kState] == 'C';
  run.heading = getText(r, kLine, kLineLen);
  run.listed = getI32(r, kListed), run.device = getI16(r, kDevice);
  run.output = rtrim(getText(r, kOutput, kOutputLen));
  run.from = std::atoi(getText(r, kTxn, kIdLen).c_str());
  run.claim = rtrim(getText(r, kTxn + kIdLen, kClaimLen));
  return run;
}

std::string entryRecord(const RunId& id, const JournalEntry& e) {
  std::string r = blankRecord(id, e.seq, e.posted ? 'P' : 'N');
  putI16(r, kStatus, e.status), putF64(r, kAmount, e.amount);
  putText(r, kTxn, kTxnLen, e.txn), putText(r, kLine, kLineLen, e.line);
  return r;
}

JournalEntry readEntry(std::string_view r) {
  JournalEntry e;
  e.seq = getI32(r, kSeq);
  e.posted = r.size() > kState && r[kState] == 'P';
  e.status = getI16(r, kStatus), e.amount = getF64(r, kAmount);
  e.txn = getText(r, kTxn, kTxnLen), e.line = getText(r, kLine, kLineLen);
  return e;
}

RecDef journalDef() {
  RecDef def;
  def.reclen = kJrnLen;
  RecKey run;
  run.segs = {{int(kDate), kIdLen},
              {int(kTime), kIdLen},
              {int(kStation), kIdLen},
              {int(kSeq), 4, SegType::Integer}};
  RecKey open;
  open.segs = {
      {int(kState), 1}, {int(kDate), kIdLen}, {int(kTime), kIdLen}, {int(kStation), kIdLen}};
  // The sequence is not in this key, so entries of one run with the same state share a key value;
  // and a run's state letter changes from O to C when it is complete.
  open.dup = open.mod = true;
  def.keys = {run, open};
  return def;
}

}  // namespace orv
