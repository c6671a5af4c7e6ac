// The reports of what the posting wrote: each opens its files and checks the selections against
// them before any output is opened, then reads its files once in key order and writes its lines
// to a sink as it goes, so that its memory does not grow with the records read.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "postdata/postblock.h"
#include "reports/report_sink.h"
#include "reports/selection.h"

namespace orv {

// The installation as the reports find its files.
struct ReportContext {
  PostBlock blk;
  CfgPeek peek;
  SelectionNames names;  // as a refusal names the selections
  // The DOS path of a file of the posting by its name, in its module's directory.
  std::string path(std::string_view name) const;
  // The file the installation names for slot (2 item locations, 3 layers, 4 history); empty
  // when it names none.
  std::string slotFile(int slot) const;
};

// Records read so far, of how many.
using Progress = std::function<void(size_t done, size_t total)>;

class Report {
 public:
  virtual ~Report() = default;
  // Opens the files and checks the selections against them (a job that is not on file).
  virtual Refusal open(const ReportContext& ctx, const Selection& sel) = 0;
  // Writes the report; true when what it checks disagrees somewhere (the reconciliation).
  virtual bool run(ReportSink& sink, const Progress& progress) = 0;
};

std::unique_ptr<Report> makeReport(ReportKind kind);
// Runs the report with its reads held: every file it reads as it stood at one moment, so that
// it never sees half a posting (nothing in a report waits for the user or another station).
// What run gives.
bool writeReport(Report& report, ReportSink& sink, const Progress& progress);
// Each report, in its own file.
std::unique_ptr<Report> makeJobCost();
std::unique_ptr<Report> makeValuation();
std::unique_ptr<Report> makeDistribution();
std::unique_ptr<Report> makeReconcile();

// The date and time a report is printed at, for its header: "MM/DD/YY HH:MM".
std::string reportTime();
// Amounts and units as the report lines show them.
std::string amountText(double v);  // "-###,###,###.##"
std::string unitsText(double v);   // UNITSOUT in 12 columns
// The same written over line from column col (from 1), which the line must hold.
void placeAmount(std::string& line, size_t col, double v);
void placeUnits(std::string& line, size_t col, double v);
// The message for a file that cannot be opened, naming it and the status.
std::string cannotRead(const ReportContext& ctx, std::string_view what, const std::string& path,
                       int status);

}  // namespace orv
