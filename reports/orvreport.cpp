// orvreport: the reports of what the posting wrote (job cost, inventory valuation, distribution
// by account, posting reconciliation) to a text file, a CSV file, a PDF file, a printer of the
// installation or the screen. Without a report on the command line it asks, as the menu's
// "Reports" does.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "base/temp_files.h"
#include "base/text.h"
#include "output/output_select.h"
#include "postdata/postinst.h"
#include "reports/report.h"
#include "reports/report_menu.h"
#include "runtime/display.h"
#include "runtime/install.h"
#include "runtime/progmain.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"

using namespace orv;

namespace {

// A printer of 0 means that none was asked for. The option group in main lets at most one of these
// be set.
struct Outputs {
  std::string text, csv, pdf;
  int printer = 0;
  bool preview = false;
  bool any() const { return !text.empty() || !csv.empty() || !pdf.empty() || printer || preview; }
};

// A file a report is written to; a failed write or close is kept to be told.
class OutFile {
 public:
  explicit OutFile(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
    if (!f_) why_ = "cannot write " + path + ": " + std::strerror(errno);
  }
  ~OutFile() {
    if (f_) std::fclose(f_);
  }
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  // The function returned holds this, so the OutFile must stay alive and in place while the sink
  // writes; batch keeps it behind a unique_ptr for the whole run.
  Bytes bytes() {
    return [this](std::string_view b) {
      if (f_ && std::fwrite(b.data(), 1, b.size(), f_) == b.size()) return true;
      // The first failure is kept, since later ones are often only its consequences.
      if (why_.empty()) why_ = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    };
  }
  // Buffered bytes may reach the disk only in fclose, so a full disk can show up here first.
  // Clearing f_ keeps the destructor from closing the file a second time.
  bool close() {
    if (f_ && std::fclose(f_) != 0 && why_.empty())
      why_ = "cannot write " + path_ + ": " + std::strerror(errno);
    f_ = nullptr;
    return ok();
  }

 private:
  std::string path_, why_;
  std::FILE* f_;
};

// Checks the selection and the printer and opens the report before it creates the output, so a
// refusal there does not truncate an existing file. After that it writes the report, finishes the
// sink, closes the file or printer and, for a preview, starts the viewer.
int batch(ReportContext& ctx, const ReportInfo& info, const Selection& sel, const Outputs& out) {
  const PostBlock& blk = ctx.blk;
  if (Refusal r = refuseSelection(sel); !r.message.empty()) {
    return usageError(r.message);
  }
  if (out.printer && (out.printer < 1 || out.printer > static_cast<int>(blk.NPRINTERS))) {
    return usageError("--printer " + std::to_string(out.printer) +
                      ": the installation has printers 1 to " +
                      std::to_string(static_cast<int>(blk.NPRINTERS)));
  }
  // An unused selection is only mentioned; the report still runs.
  for (const std::string& n : ignoredSelections(info, sel))
    complain(std::string(info.name) + " has no use for " + n + ": left out");
  std::unique_ptr<Report> report = makeReport(info.kind);
  if (Refusal r = report->open(ctx, sel); !r.message.empty()) {
    complain(r.message);
    // A refusal that names a field is a mistake in the selection and ends as a usage error; one
    // without a field, such as a file that cannot be read, is a failure.
    return r.field != Field::None ? kExitUsage : kExitFailure;
  }

  // The output, opened only now that everything it needs is there.
  PageShape disk{3, static_cast<int>(blk.PGLENDSK) - 5, static_cast<int>(blk.PGLENDSK),
                 reportTime()};
  std::unique_ptr<ReportSink> sink;
  std::unique_ptr<OutFile> file;
  std::unique_ptr<ReportChannel> printer;
  std::string previewDir, previewPath;
  if (!out.pdf.empty()) {
    sink = pdfSink(blk, disk, out.pdf);
  } else if (out.printer) {
    const int p = out.printer;
    PrinterStart s = startPrinter(blk, p, 2);
    if (!s.channel) {
      complain(s.why);
      return kExitFailure;
    }
    printer = std::move(s.channel);
    ReportChannel* ch = printer.get();
    // A channel that takes fewer bytes than it was given counts as a failed write.
    sink = pageSink(
        blk,
        {1, static_cast<int>(blk.PRTLEN[p]) - 5, static_cast<int>(blk.PRTLEN[p]), reportTime()},
        [ch](std::string_view b) { return ch->write(b) == b.size(); });
  } else {
    std::string path = !out.text.empty() ? out.text : out.csv;
    if (out.preview) {
      // A directory of its own lets the file bear the plain report name, and can be removed whole
      // afterwards.
      previewDir = makeTempDirectory("orvreport.");
      if (previewDir.empty()) {
        complain("no file for the preview in " + tempDirectory() + ": " + std::strerror(errno));
        return kExitFailure;
      }
      path = previewPath = previewDir + "/" + upper(info.name);
    }
    file = std::make_unique<OutFile>(path);
    if (!file->ok()) {
      complain(file->why());
      return kExitFailure;
    }
    if (!out.csv.empty())
      sink = csvSink(file->bytes());
    else if (out.preview)
      sink = pageSink(
          blk,
          {2, static_cast<int>(blk.PGLENSCR) - 2, static_cast<int>(blk.PGLENSCR), reportTime()},
          file->bytes());
    else
      sink = pageSink(blk, disk, file->bytes());
  }

  // Stays empty when stderr is not a terminal, so that logs do not fill with counts; the reports
  // test it before calling. The carriage return writes each count over the last, and the newline
  // after writeReport ends that line.
  Progress progress;
  if (::isatty(STDERR_FILENO))
    progress = [&](size_t done, size_t total) {
      std::cerr << '\r' << programName() << ": " << info.name << ": record " << done << " of "
                << total << "  " << std::flush;
    };
  const bool disagrees = writeReport(*report, *sink, progress);
  if (progress) std::cerr << '\n';
  bool ok = sink->finish();
  std::string why = sink->error();
  // finish comes before the closing because it may still write. close() stands ahead of ok in the
  // condition, so it runs even after an earlier failure, while why keeps the first error.
  if (file && !file->close() && ok) ok = false, why = file->why();
  if (printer && printer->close() != 0 && ok) ok = false, why = printer->error();
  // The viewer opens the file by its path, so it starts only once the file is closed and complete.
  // An empty answer from RUNPROG counts as success.
  if (ok && out.preview) {
    if (std::string w = RUNPROG("RPSHOW " + previewPath); !w.empty()) ok = false, why = w;
    display().flush(screen());
    shutdownDisplay();
  }
  // Removed only after RUNPROG has returned, and also when the report failed and the viewer was
  // not started.
  if (!previewPath.empty()) std::filesystem::remove_all(previewDir);
  if (!ok) {
    complain(why.empty() ? "the report could not be written" : why);
    return kExitFailure;
  }
  if (disagrees) complain("some posting runs do not agree: see the report");
  // Reached only when the output was written; a disagreement then still gives the failure status,
  // so a calling script can notice it.
  return disagrees ? kExitFailure : kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  Program prog("orvreport",
               "The reports of what the posting wrote: jobcost, valuation, distribution or "
               "reconcile, to a text, CSV or PDF file, a printer or the screen; without a "
               "report it asks, as the menu's \"Reports\" does. Status 1 when a report could "
               "not be written, or when the reconciliation finds a run that does not agree.",
               Program::tool);
  CLI::App& app = prog.cli();
  std::string name;
  Selection sel;
  Outputs out;
  app.add_option("REPORT", name, "jobcost, valuation, distribution or reconcile");
  app.add_option("--date-from", sel.dateFrom, "the first date, MMDDYY");
  app.add_option("--date-to", sel.dateTo, "the last date, MMDDYY");
  app.add_option("--job-from", sel.jobFrom, "the first job number (jobcost)");
  app.add_option("--job-to", sel.jobTo, "the last job number (jobcost)");
  app.add_option("--cost-type", sel.costType, "only this cost type, one letter (jobcost)");
  app.add_flag("--detail", sel.detail, "the detail lines under each total");
  auto* outputs = app.add_option_group("output", "where the report goes");
  outputs->add_option("--text", out.text, "a text file of the printed pages");
  outputs->add_option("--csv", out.csv, "a CSV file: a header row, one row per detail line");
  outputs->add_option("--pdf", out.pdf, "a PDF file of the printed pages");
  outputs->add_option("--printer", out.printer, "the installation's printer of that number");
  outputs->add_flag("--preview", out.preview, "the screen, through the report viewer");
  // None is allowed for the menu, and more than one is refused, so the chain of branches in batch
  // does not silently drop an output.
  outputs->require_option(0, 1);
  return prog.run(argc, argv, [&] {
    const ReportInfo* info = nullptr;
    if (!name.empty() && !(info = reportNamed(name))) {
      return usageError("no report " + name + ": jobcost, valuation, distribution or reconcile");
    }
    // After this test and the next, a report and an output are either both given or both absent;
    // the latter leads to the menu.
    if (out.any() && !info) {
      return usageError("an output needs a report: jobcost, valuation, distribution or reconcile");
    }
    if (info && !out.any()) {
      return usageError("a report needs an output: --text, --csv, --pdf, --printer or --preview");
    }
    install();
    ReportContext ctx;
    try {
      ctx.blk = postBlockFromInstall();
    } catch (const InstallError& e) {
      complain(e.message);
      return kExitUsage;
    }
    const CfgLocation cfg = CFGAREA();
    // The segment is copied into the function, so ctx.peek does not depend on cfg staying alive.
    ctx.peek = [seg = cfg.segment](long off) { return cfgPeek(seg, static_cast<int>(off)); };
    if (!info) return REPORTMENU(ctx);
    return batch(ctx, *info, sel, out);
  });
}
