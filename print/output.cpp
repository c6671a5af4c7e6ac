#include "print/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "base/bytes.h"
#include "base/filemode.h"
#include "base/temp_files.h"
#include "invoice/invoice_records.h"
#include "invoice/print_history.h"
#include "invoice/totals_check.h"
#include "print/keyrange.h"
#include "print/paper.h"
#include "print/pdf_dir.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "editor-shared/code_strings.h"
#include "editor-shared/printer_codes.h"
#include "runtime/printer.h"
#include "runtime/progstart.h"

namespace orv::print {
namespace {

// A file the text or printer bytes go to.
class FileSink {
 public:
  // Made with the shared file mode, as the data is.
  explicit FileSink(const std::string& path) : path_(path) {
    const int fd = openShared(path, O_WRONLY | O_TRUNC);
    f_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (fd >= 0 && !f_) ::close(fd);
    // Pages of text are a few kilobytes: written a large block at a time, not a page.
    if (f_) std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
  }
  ~FileSink() {
    if (f_) std::fclose(f_);
  }
  bool ok() const { return f_ != nullptr; }
  ByteSink sink() {
    return [this](std::string_view b) {
      if (std::fwrite(b.data(), 1, b.size(), f_) == b.size()) return true;
      if (why_.empty()) why_ = std::strerror(errno);
      return false;
    };
  }
  bool close() {
    const bool ok = f_ && std::fclose(f_) == 0;
    if (!ok && why_.empty()) why_ = std::strerror(errno);
    f_ = nullptr;
    return ok;
  }
  const std::string& path() const { return path_; }
  // Why a write or the close failed ("" when none did).
  const std::string& why() const { return why_; }

 private:
  std::string path_;
  std::FILE* f_ = nullptr;
  std::string why_;
};

struct PrinterChoice {
  std::string name, device, queue;
  CodeBytes19 codes;
};

// The printer of that id, its port and queue, and its codes decoded; false with the reason.
bool choosePrinter(BtSlotTable& bt, int id, PrinterChoice& p, std::string& why) {
  const std::string key = mki(id);
  if (BTOPEN(bt, kPrinterSlot, -2, "UTPRNTR", "") != Status::Ok) {
    why = "the printers (UTPRNTR) cannot be read";
    return false;
  }
  const bool found = BTGETEQ(bt, kPrinterSlot, key, Lock::None) == Status::Ok;
  if (found) {
    const std::string& r = bt.BTDATA[kPrinterSlot];
    p.name = rtrim(getText(r, kPrinterName));
    p.device = rtrim(getText(r, kPrinterDevice));
    const std::string path1 = rtrim(getText(r, kPrinterPath1));
    const std::string path2 = rtrim(getText(r, kPrinterPath2));
    if (!path1.empty() || !path2.empty()) p.queue = "\\\\" + path1 + "\\" + path2;
  }
  (void)BTCLOSE(bt, kPrinterSlot);
  if (!found) {
    why = "there is no printer " + std::to_string(id);
    return false;
  }
  PrnCodes codes = blankCodes();
  CODEREAD(bt, key, codes);
  for (int k = 1; k <= kCodes; ++k) {
    const CodeScan s = SCANCODE(rtrim(codes[k]));
    if (s.error != 0) {
      why = "printer " + p.name + ", code " + std::to_string(k) + " \"" + rtrim(codes[k]) +
            "\": " + std::string(CODEMSG(s.error));
      return false;
    }
    p.codes[k] = s.bytes;
  }
  return true;
}

// The invoices of the request whose stored totals disagree with their lines, with the first
// thing that differs. Read before the print job opens its files: they take the same blocks.
std::map<std::string, std::string> disagreeing(const PrintRequest& req) {
  std::map<std::string, std::string> out;
  inv::InvoiceFiles files;
  std::string key, rec;
  for (Status st = files.headers().read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = files.headers().read(Op::GetNext, 0, key, rec)) {
    const std::string head = rec, number = rtrim(getText(head, inv::kHdrNumber));
    if ((!req.from.empty() && compareNumbers(number, req.from) < 0) ||
        (!req.to.empty() && compareNumbers(number, req.to) > 0) || (req.keep && !req.keep(number)))
      continue;
    const std::vector<Problem> ps = inv::totalsProblems(files, head);
    if (!ps.empty()) out[number] = ps.front().field + ": " + ps.front().what;
  }
  return out;
}

}  // namespace

bool printRun(const PrintRequest& request, const Output& out, const Report& report,
              const Progress& progress) {
  Paper paper;
  if (!out.pdfFile.empty() || !out.pdfDir.empty()) {
    try {
      paper = paperFromInstall();
    } catch (const InstallError& e) {
      report(e.message);
      return false;
    }
  }
  PrintRequest req = request;
  std::map<std::string, inv::Printing> printed;
  std::map<std::string, std::string> disagree;
  try {
    // The print history and the invoices' totals, from one snapshot.
    HeldReads held;
    if (req.unprinted) {
      printed = inv::lastPrintings();
      req.keep = [&printed](const std::string& n) { return printed.count(n) == 0; };
    }
    if (!req.asStored) disagree = disagreeing(req);
  } catch (const std::exception& e) {
    report(e.what());
    return false;
  }
  PrintJob job;
  std::vector<std::string> problems;
  const bool opened = job.open(req, problems);
  for (const std::string& p : problems) report(p);
  if (!opened) return false;
  const int total = job.count();
  if (total == 0) {
    report(req.unprinted ? "no invoice in the range asked for is unprinted"
                         : "no invoice in the range asked for");
    return false;
  }
  if (job.headerFile() == "ARJCHDR") {
    bool refused = false;
    for (const std::string& n : job.numbers())
      if (auto it = disagree.find(n); it != disagree.end()) {
        report("invoice " + n + ": the stored totals disagree with its lines (" + it->second +
               "); nothing printed, --as-stored prints it as stored");
        refused = true;
      }
    if (refused) return false;
  }
  // One PDF an invoice: every name free (or --force) before anything prints.
  std::vector<std::string> pdfPaths;
  PdfDirWriter* dir = nullptr;
  if (!out.pdfDir.empty()) {
    std::error_code ec;
    if (!makeSharedDirs(out.pdfDir, ec)) {
      report("cannot make the directory " + out.pdfDir + ": " + ec.message());
      return false;
    }
    const std::vector<std::string> numbers = job.numbers();
    const std::vector<std::string> customers = job.headerValues("CUSTOMER NUMBER");
    bool taken = false;
    for (size_t i = 0; i < numbers.size(); ++i) {
      pdfPaths.push_back((std::filesystem::path(out.pdfDir) / invoicePdfName(numbers[i], customers[i])).string());
      if (!out.force && std::filesystem::exists(pdfPaths.back(), ec)) {
        report(pdfPaths.back() + " exists; --force replaces it");
        taken = true;
      }
    }
    if (taken) return false;
  }
  // The invoices the output has taken, recorded in the print history after the run.
  std::vector<std::string> started;
  const auto tell = [&](const std::string& number, int done) {
    started.push_back(number);
    if (dir) (void)dir->start(pdfPaths[static_cast<size_t>(done)]);
    if (progress) progress(number, done, total);
  };
  std::string outputName;
  std::unique_ptr<PageWriter> writer;
  std::unique_ptr<FileSink> file;
  std::unique_ptr<PrinterOut> printer;
  std::string preview, previewDir;
  bool made = false;  // the text or PDF file was made (or emptied) by this run
  if (!out.pdfDir.empty()) {
    outputName = "PDF " + out.pdfDir;
    auto w = std::make_unique<PdfDirWriter>(paper);
    dir = w.get();
    writer = std::move(w);
  } else if (!out.pdfFile.empty()) {
    outputName = "PDF " + out.pdfFile;
    writer = pdfWriter(out.pdfFile, paper);
    made = writer->error().empty();
  } else if (out.printer != 0) {
    PrinterChoice p;
    std::string why;
    BtSlotTable bt;
    if (!choosePrinter(bt, out.printer, p, why)) {
      report(why);
      return false;
    }
    // Routed to its queue as the posting recap is: the queue's target is taken at the open.
    std::string port;
    if (!p.queue.empty()) {
      port = p.device.substr(0, p.device.empty() ? 0 : p.device.size() - 1) + std::string(1, '\0');
      if (PRTREDIR(port, p.queue + std::string(2, '\0')) != 0) {
        report("printer " + p.queue + " is not listening");
        return false;
      }
    }
    printer = openPrinter(p.device, why);
    if (!port.empty()) PRTEND(port);
    if (!printer) {
      report(why);
      return false;
    }
    outputName = "printer " + std::to_string(out.printer) + " " + p.name;
    PrinterOut* dev = printer.get();
    writer = printerWriter([dev](std::string_view b) { return dev->write(b); }, p.codes);
  } else {
    std::string path = out.textFile;
    if (out.preview) {
      // A private directory, so the viewer's title names the invoices.
      previewDir = makeTempDirectory("vxprint.");
      if (previewDir.empty()) {
        report("no file for the preview in " + tempDirectory() + ": " + std::strerror(errno));
        return false;
      }
      path = preview = previewDir + "/INVOICES";
    }
    if (!out.preview) outputName = "text " + path;
    file = std::make_unique<FileSink>(path);
    if (!file->ok()) {
      report("cannot write " + path + ": " + std::strerror(errno));
      return false;
    }
    made = true;
    writer = out.preview ? previewWriter(file->sink()) : textWriter(file->sink());
  }
  bool ok = writer->error().empty() &&
            job.print(*writer, tell, [&](const std::string& w) { report(w); });
  // A failure while writing leaves out the invoice being written, and every invoice when a
  // printer program read the output (what it had not read yet is lost); one at the close (a
  // program that ended badly, a file not written whole) leaves out every invoice.
  if (!ok && !started.empty()) started.pop_back();
  if (!ok && printer && printer->program()) started.clear();
  const bool written = ok;
  std::string error = writer->error();
  job.close();
  if (file && !file->close() && ok) ok = false;
  if (file && !file->why().empty()) error = "cannot write " + file->path() + ": " + file->why();
  if (printer && printer->close() != 0) {
    // The printer says why it did not take all of it.
    error = ok || error.empty() ? printer->error() : error + " (" + printer->error() + ")";
    ok = false;
  }
  if (!writer->note().empty()) report(writer->note());
  const std::string outPath = dir ? dir->current() : !out.pdfFile.empty() ? out.pdfFile : out.textFile;
  made = made || (dir && !outPath.empty());
  if (!ok) {
    if (error.empty()) error = "the output could not be written";
    // What a failed output left is not the invoices: it goes, and the reason is told.
    struct stat st {};
    if (made && !out.preview && ::lstat(outPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::unlink(outPath.c_str()) == 0)
      error += "; the partial file " + outPath + " was removed";
    report(error);
  } else if (out.preview) {
    if (std::string why = RUNPROG("RPSHOW " + preview); !why.empty()) {
      report(why);
      ok = false;
    }
  }
  if (!preview.empty()) ::unlink(preview.c_str());
  if (!previewDir.empty()) ::rmdir(previewDir.c_str());
  if (written && !ok) started.clear();
  if (!outputName.empty() && !started.empty() && job.headerFile() == "ARJCHDR")
    if (Status st = inv::recordPrintings(started, outputName, req.form); st != Status::Ok) {
      report("the print history could not be written (status " + std::to_string(statusNumber(st)) +
             ")");
      ok = false;
    }
  return ok;
}

}  // namespace orv::print
