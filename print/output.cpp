#include "print/output.h"

#include "print/paper.h"
#include "runtime/install.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "base/filemode.h"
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

}  // namespace

bool printRun(const PrintRequest& req, const Output& out, const Report& report,
              const Progress& progress) {
  Paper paper;
  if (!out.pdfFile.empty()) {
    try {
      paper = paperFromInstall();
    } catch (const InstallError& e) {
      report(e.message);
      return false;
    }
  }
  PrintJob job;
  std::vector<std::string> problems;
  const bool opened = job.open(req, problems);
  for (const std::string& p : problems) report(p);
  if (!opened) return false;
  const int total = job.count();
  if (total == 0) {
    report("no invoice in the range asked for");
    return false;
  }
  const auto tell = [&](const std::string& number, int done) {
    if (progress) progress(number, done, total);
  };
  std::unique_ptr<PageWriter> writer;
  std::unique_ptr<FileSink> file;
  std::unique_ptr<PrinterOut> printer;
  std::string preview, previewDir;
  bool made = false;  // the text or PDF file was made (or emptied) by this run
  if (!out.pdfFile.empty()) {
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
    PrinterOut* dev = printer.get();
    writer = printerWriter([dev](std::string_view b) { return dev->write(b); }, p.codes);
  } else {
    std::string path = out.textFile;
    if (out.preview) {
      // A private directory, so the viewer's title names the invoices.
      char tmpl[] = "/tmp/vxprint.XXXXXX";
      if (!::mkdtemp(tmpl)) {
        report(std::string("no file for the preview: ") + std::strerror(errno));
        return false;
      }
      previewDir = tmpl;
      path = preview = previewDir + "/INVOICES";
    }
    file = std::make_unique<FileSink>(path);
    if (!file->ok()) {
      report("cannot write " + path + ": " + std::strerror(errno));
      return false;
    }
    made = true;
    writer = out.preview ? previewWriter(file->sink()) : textWriter(file->sink());
  }
  bool ok = writer->error().empty() && job.print(*writer, tell, [&](const std::string& w) { report(w); });
  std::string error = writer->error();
  job.close();
  if (file && !file->close() && ok) ok = false;
  if (file && !file->why().empty()) error = "cannot write " + file->path() + ": " + file->why();
  if (printer && printer->close() != 0 && ok) ok = false, error = printer->error();
  if (!writer->note().empty()) report(writer->note());
  const std::string& written = !out.pdfFile.empty() ? out.pdfFile : out.textFile;
  if (!ok) {
    if (error.empty()) error = "the output could not be written";
    // What a failed output left is not the invoices: it goes, and the reason is told.
    struct stat st {};
    if (made && !out.preview && ::lstat(written.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::unlink(written.c_str()) == 0)
      error += "; the partial file " + written + " was removed";
    report(error);
  } else if (out.preview) {
    if (std::string why = RUNPROG("RPSHOW " + preview); !why.empty()) {
      report(why);
      ok = false;
    }
  }
  if (!preview.empty()) ::unlink(preview.c_str());
  if (!previewDir.empty()) ::rmdir(previewDir.c_str());
  return ok;
}

}  // namespace orv::print
