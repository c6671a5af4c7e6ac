/*
 * Turns the names and slots of an installation into file paths, makes the report for a kind, and
 * runs it with its reads held. A report must have been opened before it comes to writeReport,
 * which goes straight to run. The text helpers share one amount mask and one units width, so a
 * value looks the same returned as a string or placed in a line.
 */
#include "reports/report.h"

#include <ctime>

#include "base/number_mask.h"
#include "output/report_page.h"
#include "recman/btrv.h"

namespace orv {

std::string ReportContext::path(std::string_view name) const {
  return slotDir(blk, name, peek) + "\\" + std::string(name);
}

std::string ReportContext::slotFile(int slot) const {
  if (blk.SLOTNAME[slot].empty() || blk.SLOTPATH[slot].empty()) return "";
  return blk.SLOTPATH[slot] + "\\" + blk.SLOTNAME[slot];
}

std::unique_ptr<Report> makeReport(ReportKind kind) {
  switch (kind) {
    case ReportKind::JobCost:
      return makeJobCost();
    case ReportKind::Valuation:
      return makeValuation();
    case ReportKind::Distribution:
      return makeDistribution();
    case ReportKind::Reconcile:
      return makeReconcile();
  }
  // Reached only by a value outside the cases; runOne uses the result unchecked, so a new kind
  // needs its case above.
  return nullptr;
}

bool writeReport(Report& report, ReportSink& sink, const Progress& progress) {
  // Not refreshed as it goes: the reconciliation compares the files at one moment, and the
  // totals of the others add up only over one.
  HeldReads held;
  return report.run(sink, progress);
}

std::string reportTime() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%y %H:%M", std::localtime(&t));
  return buf;
}

namespace {
const NumberMask& amountMask() {
  static const NumberMask amount("-###,###,###.##");
  return amount;
}
constexpr int kUnitsWidth = 12;
}  // namespace

std::string amountText(double v) {
  return amountMask()(v);
}

std::string unitsText(double v) {
  return UNITSOUT(kUnitsWidth, v);
}

// Columns count from 1, so col 5 starts at index 4. The mask is 15 characters long, so the line
// must already reach column col + 14.
void placeAmount(std::string& line, size_t col, double v) {
  amountMask().put(v, line.data() + col - 1);
}

void placeUnits(std::string& line, size_t col, double v) {
  UNITSOUT(kUnitsWidth, v, line.data() + col - 1);
}

std::string cannotRead(const ReportContext& ctx, std::string_view what, const std::string& path,
                       int status) {
  // A status outside 1 to kStatMsgs - 1 has no text to look up, and the message then ends with the
  // number.
  std::string text = status > 0 && status < kStatMsgs ? ctx.blk.STATMSG[status] : "";
  return "cannot read " + std::string(what) + " (" + path + "): status " + std::to_string(status) +
         (text.empty() ? "" : " " + text);
}

}  // namespace orv
