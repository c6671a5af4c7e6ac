/*
 * Reads and writes the log of invoice printings. One function folds the whole log into the last
 * printing of each invoice, another appends a record per invoice in a single transaction, and a
 * third turns a printing into short display text.
 */
#include "invoice/print_history.h"

#include <ctime>

#include "base/bytes.h"
#include "invoice/invoice_records.h"
#include "records/reclayout.h"
#include "runtime/system.h"

namespace orv::inv {

std::map<std::string, Printing> lastPrintings() {
  RecordFile f("ARPRHIST");
  needOpen(f);
  std::map<std::string, Printing> out;
  std::string key, rec;
  // Key order is invoice, then date and time: the last record of an invoice is its last printing.
  for (Status st = f.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = f.read(Op::GetNext, 0, key, rec))
    out[rtrim(getText(rec, kHistInvoice))] = {getText(rec, kHistDate), getText(rec, kHistTime),
                                              rtrim(getText(rec, kHistStation)),
                                              rtrim(getText(rec, kHistOutput)),
                                              rtrim(getText(rec, kHistForm))};
  return out;
}

Status recordPrintings(const std::vector<std::string>& invoices, const std::string& output,
                       const std::string& form) {
  RecordFile f("ARPRHIST");
  // An unopened history is returned as a status here, where lastPrintings throws.
  if (f.status() != Status::Ok) return f.status();
  // Date and time come from one reading of the clock, so midnight cannot fall between them and the
  // whole batch carries the same moment.
  const std::time_t t = std::time(nullptr);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%Y%m%d", std::localtime(&t));
  std::strftime(time, sizeof time, "%H%M%S", std::localtime(&t));
  std::string station = STATION();
  // Keeps the station name up to its first dot, "pc7.office" giving "pc7"; a name without a dot
  // stays whole.
  station = station.substr(0, station.find('.'));
  if (Status st = beginTransaction(); st != Status::Ok) return st;
  for (const std::string& number : invoices) {
    std::string rec(kHistLen, ' ');
    putText(rec, kHistInvoice, number);
    putText(rec, kHistDate, date);
    putText(rec, kHistTime, time);
    putText(rec, kHistStation, station);
    putText(rec, kHistOutput, output);
    putText(rec, kHistForm, form);
    if (Status st = f.insert(rec); st != Status::Ok) {
      (void)abortTransaction();
      return st;
    }
  }
  return endTransaction();
}

std::string printedText(const Printing& p) {
  // Guards the substr calls below, which would throw on an empty date or time. Seconds are
  // dropped: 143059 shows as 14:30.
  if (p.date.size() < 8 || p.time.size() < 4) return "";
  return p.date.substr(4, 2) + "/" + p.date.substr(6, 2) + "/" + p.date.substr(2, 2) + " " +
         p.time.substr(0, 2) + ":" + p.time.substr(2, 2);
}

}  // namespace orv::inv
