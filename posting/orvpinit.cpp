/*
 * Asks the user where the recap goes and opens that destination. PINIT loops over the output menu:
 * a choice that is cancelled or fails and is then retried starts the next pass, while leaving the
 * menu returns selection 0. Screen and disk output both become a file in the work directory, and a
 * printer is first routed to its queue, if it has one, and sent its setup codes. A successful pass
 * hands back a ReportChannel that owns the open file or printer, with the page sizes taken from
 * the block.
 */
#include "posting/orvpinit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "posting/postfile.h"
#include "runtime/display.h"
#include "runtime/dospath.h"
#include "runtime/filemode.h"
#include "runtime/keyboard.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "runtime/text.h"
#include "screen/orvbounc.h"
#include "screen/orvhelp.h"

namespace orv {
namespace {

// Owns the FILE it is given and closes it at the latest on destruction.
class FileChannel : public ReportChannel {
 public:
  explicit FileChannel(FILE* f) : f_(f) {}
  ~FileChannel() override { close(); }
  bool write(std::string_view b) override {
    // Flushing on every write makes a failed write show up in this call's result, not only at
    // close.
    return f_ && std::fwrite(b.data(), 1, b.size(), f_) == b.size() && std::fflush(f_) == 0;
  }
  int close() override {
    // A second close does nothing and returns 0, so only the first call can report a failed close.
    if (!f_) return 0;
    int rc = std::fclose(f_);
    f_ = nullptr;
    return rc;
  }

 private:
  FILE* f_;
};

// Owns an opened printer and, when port is not empty, the queue routing that must be ended after
// it.
class PrinterChannel : public ReportChannel {
 public:
  PrinterChannel(std::unique_ptr<PrinterOut> p, std::string port)
      : p_(std::move(p)), port_(std::move(port)) {}
  ~PrinterChannel() override { close(); }
  bool write(std::string_view b) override { return p_ && p_->write(b); }
  int close() override {
    if (!p_) return 0;
    // The printer is closed and released before PRTEND ends the routing, so its last output still
    // goes to the queue. Clearing p_ also keeps the destructor from ending the routing twice.
    int rc = p_->close();
    p_.reset();
    if (!port_.empty()) PRTEND(port_);
    return rc;
  }

 private:
  std::unique_ptr<PrinterOut> p_;
  std::string port_;  // routed to a queue until the end
};

// Run-time error numbers of a file that cannot be opened.
int fileError(int err) { return err == ENOENT ? 76 : err == EACCES ? 75 : 57; }

// Only s is put in upper case, so what must be given in capitals.
bool upperContains(std::string_view s, std::string_view what) {
  return upper(s).find(what) != std::string::npos;
}

}  // namespace

// Accepts a bare name of 1 to 8 characters. A dot, colon or backslash is not in the list, so no
// extension, drive or directory gets through.
bool plainFileName(std::string_view n) {
  if (n.empty() || n.size() > 8) return false;
  for (unsigned char c : n)
    if (!std::isalnum(c) && !std::strchr("_$#&@!%()-{}^~'`", c)) return false;
  // Device names are compared in upper case: "lpt1" is refused, while "LPT" and "COM10" pass
  // because only four-character names ending in a digit are tested.
  std::string u = upper(n);
  for (const char* dev : {"CON", "PRN", "AUX", "NUL", "CLOCK$"})
    if (u == dev) return false;
  if (u.size() == 4 && (u.starts_with("COM") || u.starts_with("LPT")) && u[3] >= '0' && u[3] <= '9')
    return false;
  return true;
}

// Blanks all 80 columns first, so that a shorter text leaves nothing of a longer one; an empty
// text just clears the line.
void PSTATLN(std::string_view text) {
  MENUHILT();
  PRINTAT(25, 1, std::string(80, ' '));
  if (!text.empty()) {
    MENUCOLR();
    PRINTAT(25, 1, text);
  }
}

PinitResult PINIT(PostBlock& blk, std::string_view title, std::string& pitchCode,
                  std::string& savedPitch, OptionArray& opts) {
  std::string ext = ".OUT";
  const std::string x4 = opts(3, 4);
  // The fourth option may carry its own extension after a comma: "WORKSHEET,PRN" is shown as
  // "WORKSHEET" and gives ".PRN", while without a comma the extension is ".WKS".
  if (upperContains(x4, "WORKSHEET")) {
    ext = ".WKS";
    if (size_t comma = x4.find(','); comma != std::string::npos) {
      opts(3, 4) = x4.substr(0, comma);
      ext = "." + x4.substr(comma + 1);
    }
  }
  PinitResult r;
  // Every return goes through here, so the caller gets the fourth option back with its comma part.
  // The move is needed because r is captured by reference and its channel cannot be copied.
  auto done = [&]() -> PinitResult {
    opts(3, 4) = x4;
    return std::move(r);
  };
  const std::string help = "<Home> <End> <\x18> <\x19>=Move Window,   <Enter>=Select,   <Esc>=Return to Menu";
  for (bool first = true;; first = false) {
    if (!first) pitchCode = savedPitch;
    CUROFF();
    std::string pitchText = "(Narrow):";
    // PITCH is also the offset of the pitch code within a printer's codes: 1 narrow, 2 wide, 3
    // special. A code other than W or S counts as narrow.
    r.PITCH = 1;
    if (pitchCode == "W") pitchText = "(Wide):", r.PITCH = 2;
    else if (pitchCode == "S") pitchText = "(Special): ", r.PITCH = 3;
    savedPitch = pitchCode;
    const std::string listTitle = "OUTPUT SELECTION " + pitchText;
    opts(3, 1) = "PRINTER", opts(3, 2) = "SCREEN", opts(3, 3) = "DISK";

    SCREENMSG(title, "");
    PROMPTLN(3, help);
    std::string state;
    r.selection = BOUNCE(0, 0, 10, 99, listTitle, column(opts, 3), topic::RecapOutput, state, "");
    if (r.selection == 0) return done();
    // DEVICE keeps the kind of output, because selection is overwritten below with the printer's
    // number.
    r.DEVICE = r.selection;

    std::string fileName;
    if (r.selection == 2) {
      fileName = "SCRN.TMP";
      // Two lines of each page are kept back on the screen and five on disk or printer: a length
      // of 66 gives 64 or 61 lines.
      r.LPP = static_cast<int>(blk.PGLENSCR) - 2;
      r.PGLEN = static_cast<int>(blk.PGLENSCR);
    } else if (r.selection >= 3) {
      COLORS(blk.NORMFG, blk.NORMBG);
      PRINTAT(25, 1, std::string(79, ' '));
      KEYFLUSH();
      std::string answer;
      const HelpTopic help(topic::DiskFileName);
      for (;;) {
        answer = SCREENMSG(title, "Specify Disk Output File Name: ", 25, 1, 8);
        if (answer == blk.ESCKEY || answer == blk.ENTERKEY || plainFileName(answer)) break;
        // Never a path, a drive or a device: the recap stays in the work directory.
        BEEP();
      }
      // Esc or a bare Enter gives no name and goes back to the output menu.
      if (answer == blk.ESCKEY || answer == blk.ENTERKEY) continue;
      fileName = upper(answer) + (r.selection == 3 ? ".OUT" : ext);
      r.LPP = static_cast<int>(blk.PGLENDSK) - 5;
      r.PGLEN = static_cast<int>(blk.PGLENDSK);
    } else {
      // A single printer is taken without asking; otherwise the user picks one from at most 50
      // names.
      int p = 1;
      int n = static_cast<int>(blk.NPRINTERS);
      if (n != 1) {
        for (int i = 1; i <= n && i <= 50; ++i) opts(4, i) = blk.PRTDEF[1][i];
        SCREENMSG(title, "");
        PROMPTLN(3, help);
        BOUNCEDR(8, 10, listTitle, column(opts, 3), state);
        std::string pstate;
        p = BOUNCE(0, 0, 10, 99, "   SELECT PRINTER   ", column(opts, 4), topic::RecapPrinter,
                   pstate, "");
      }
      r.selection = p;
      // Leaving the printer list returns to the output menu, not to the program's menu.
      if (p == 0) continue;
      r.printer = p;
      PROMPTLN(1);
      r.LPP = static_cast<int>(blk.PRTLEN[p]) - 5;
      r.PGLEN = static_cast<int>(blk.PRTLEN[p]);
      std::string device = blk.PRTDEF[2][p];
      PSTATLN("INITIALIZING PRINTER");
      std::string port;
      const std::string& queue = blk.PRTDEF[0][p];
      if (!queue.empty()) {
        // The port is the device without its last character, ended by a NUL: "LPT1:" becomes
        // "LPT1" and the NUL. With no queue, port stays empty, which later means that there is no
        // routing to end.
        port = device.substr(0, device.empty() ? 0 : device.size() - 1) + std::string(1, '\0');
        if (PRTREDIR(port, queue + std::string(2, '\0')) != 0) {
          PSTATLN("");
          KEYFLUSH();
          SCREENMSG(title, "PRINTER " + queue + " NOT LISTENING", 25, 1);
          display().flush(screen());  // seen during the pause, before any key is read
          stepPause(9000);
          continue;
        }
      }
      std::string why;
      auto out = openPrinter(device, why);
      // Each printer has a block of five codes, the setup code first: printer 2 in wide pitch is
      // sent entries 10 and 12. The chain stops at the first failure, so a printer that did not
      // open is never written to.
      bool ok = out && out->write(blk.PRTCODE[1][5 * p]) && out->write(blk.PRTCODE[1][5 * p + r.PITCH]);
      if (!ok) {
        // No PrinterChannel exists yet to end the routing, so it is ended here before the user is
        // asked. Enter tries again from the output menu; any other key gives selection 0.
        if (!port.empty()) PRTEND(port);
        if (ERRSHOW(out ? 57 : 68, 2, title) == blk.ENTERKEY) continue;
        r.selection = 0;
        return done();
      }
      r.channel = std::make_unique<PrinterChannel>(std::move(out), port);
      return done();
    }

    std::string path = blk.SLOTPATH[0] + blk.ROOTDIR + blk.SUBDIR[1] + "\\" + fileName;
    blk.STATMSG[0] = "RPSHOW " + path;
    std::optional<std::string> host = hostPath(path);
    // The file is made by createShared before fopen, whose "wb" then empties whatever an earlier
    // run left under the same name.
    if (host) createShared(*host);
    FILE* f = host ? std::fopen(host->c_str(), "wb") : nullptr;
    if (!f) {
      if (ERRSHOW(host ? fileError(errno) : 76, 1, title) == blk.ENTERKEY) continue;
      r.selection = 0;
      return done();
    }
    r.channel = std::make_unique<FileChannel>(f);
    return done();
  }
}

}  // namespace orv
