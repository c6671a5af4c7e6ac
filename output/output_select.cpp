#include "output/output_select.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "base/bytes.h"
#include "base/filemode.h"
#include "base/text.h"
#include "runtime/display.h"
#include "runtime/dospath.h"
#include "runtime/keyboard.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "screen/picklist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

class FileChannel : public ReportChannel {
 public:
  FileChannel(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileChannel() override { close(); }
  size_t write(std::string_view b) override {
    size_t done = 0;
    while (fd_ >= 0 && done < b.size()) {
      ssize_t n = ::write(fd_, b.data() + done, b.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err_ = n < 0 ? errno : ENOSPC;
        why_ = name_ + ": " + std::strerror(err_);
        break;
      }
      done += static_cast<size_t>(n);
    }
    return done;
  }
  std::string error() const override { return why_; }
  int errorNumber() const override {
    return err_ == ENOSPC || err_ == EFBIG || err_ == EDQUOT ? 61 : 57;
  }
  void retry() override { why_.clear(); }
  int sync() override {
    if (fd_ < 0 || ::fdatasync(fd_) == 0) return 0;
    why_ = name_ + ": " + std::strerror(err_ = errno);
    return err_;
  }
  int close() override {
    if (fd_ < 0) return 0;
    // A full disk may show only when the data goes to it.
    int rc = ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && rc == 0) rc = errno;
    fd_ = -1;
    if (rc) why_ = name_ + ": " + std::strerror(err_ = rc);
    return rc;
  }

 private:
  int fd_, err_ = 0;
  std::string name_, why_;
};

class PrinterChannel : public ReportChannel {
 public:
  PrinterChannel(std::unique_ptr<PrinterOut> p, std::string name, std::string device,
                 std::string start, std::string port)
      : p_(std::move(p)),
        name_(std::move(name)),
        device_(std::move(device)),
        start_(std::move(start)),
        port_(std::move(port)) {}
  ~PrinterChannel() override { close(); }
  size_t write(std::string_view b) override {
    if (p_ && p_->write(b)) return b.size();
    if (p_) {
      p_->close();  // a printer program's end says more
      why_ = name_ + " (" + p_->error() + ")";
      p_.reset();
    }
    return 0;
  }
  std::string error() const override { return why_; }
  int errorNumber() const override { return started_ ? 57 : 68; }
  void retry() override {
    // A printer program that stopped is started again, with the printer's codes first.
    std::string why;
    if (!p_) p_ = openPrinter(device_, why);
    started_ = p_ != nullptr;
    if (!p_) {
      why_ = name_ + " (" + why + ")";
    } else if (!p_->write(start_)) {
      why_ = name_ + " (" + p_->error() + ")";
      p_.reset();
    } else {
      why_.clear();
    }
  }
  int close() override {
    int rc = 0;
    if (p_) {
      rc = p_->close();
      if (rc) why_ = name_ + " (" + p_->error() + ")";
      p_.reset();
    } else if (!why_.empty()) {
      rc = 1;
    }
    if (!port_.empty()) PRTEND(port_);
    port_.clear();
    return rc;
  }

 private:
  std::unique_ptr<PrinterOut> p_;
  std::string name_, device_, start_;
  std::string port_;  // routed to a queue until the end
  std::string why_;
  bool started_ = true;
};

// Run-time error numbers of a file that cannot be opened.
int fileError(int err) {
  return err == ENOENT ? 76 : err == EACCES ? 75 : 57;
}

bool upperContains(std::string_view s, std::string_view what) {
  return upper(s).find(what) != std::string::npos;
}

}  // namespace

std::string fileNameProblem(std::string_view n) {
  if (n.empty()) return "no name given";
  const std::string u = upper(n);
  if (n.size() > 8) return u + ": more than 8 characters";
  if (n.find(':') != std::string_view::npos)
    return u + ": no drive; files go to the work directory";
  if (n.find_first_of("\\/") != std::string_view::npos || n == "..")
    return u + ": no directory; files go to the work directory";
  if (n.find('.') != std::string_view::npos)
    return u + ": no extension; give the name without a dot";
  for (unsigned char c : n)
    if (!std::isalnum(c) && !std::strchr("_$#&@!%()-{}^~'`", c))
      return u + ": letters, digits and _$#&@!%()-{}^~'` only";
  bool device = u == "CON" || u == "PRN" || u == "AUX" || u == "NUL" || u == "CLOCK$";
  if (u.size() == 4 && (u.starts_with("COM") || u.starts_with("LPT")) && u[3] >= '0' && u[3] <= '9')
    device = true;
  if (device) return u + ": the name of a device";
  return "";
}

PrinterStart startPrinter(const PostBlock& blk, int p, int pitch) {
  PrinterStart s;
  const std::string& device = blk.PRTDEF[2][p];
  const std::string& queue = blk.PRTDEF[0][p];
  s.name = rtrim(blk.PRTDEF[1][p]).empty() ? device : rtrim(blk.PRTDEF[1][p]);
  // The port stays routed to the queue until the channel closes.
  std::string port;
  if (!queue.empty()) {
    port = device.substr(0, device.empty() ? 0 : device.size() - 1) + std::string(1, '\0');
    if (PRTREDIR(port, queue + std::string(2, '\0')) != 0) {
      s.notListening = true;
      s.why = "PRINTER " + queue + " NOT LISTENING";
      return s;
    }
  }
  std::string why;
  auto out = openPrinter(device, why);
  const std::string start = blk.PRTCODE[1][5 * p] + blk.PRTCODE[1][5 * p + pitch];
  if (out && !out->write(start)) why = out->error();
  if (!out || !why.empty()) {
    if (!port.empty()) PRTEND(port);
    s.number = out ? 57 : 68;
    s.why = s.name + " (" + why + ")";
    return s;
  }
  s.channel = std::make_unique<PrinterChannel>(std::move(out), s.name, device, start, port);
  return s;
}

void stepPause(int n) {
  if (n > 0) std::this_thread::sleep_for(std::chrono::microseconds(100) * n);
}

void PSTATLN(std::string_view text) {
  MENUHILT();
  PRINTAT(25, 1, std::string(80, ' '));
  if (!text.empty()) {
    MENUCOLR();
    PRINTAT(25, 1, text);
  }
}

namespace {

// What one pass through the selection came to: an open output, back to the device list, or Esc.
enum class Pass { Opened, Again, Left };

const std::string kListHelp =
    "<Home> <End> <\x18> <\x19>=Move Window,   <Enter>=Select,   <Esc>=Return to Menu";

// The files of the fourth option take its extension ("WORKSHEET,XYZ": ".XYZ", "WORKSHEET":
// ".WKS"); the list shows the option without it.
std::string fourthExtension(OptionArray& opts) {
  const std::string x4 = opts(3, 4);
  if (!upperContains(x4, "WORKSHEET")) return ".OUT";
  size_t comma = x4.find(',');
  if (comma == std::string::npos) return ".WKS";
  opts(3, 4) = x4.substr(0, comma);
  return "." + x4.substr(comma + 1);
}

// The list title's pitch and the pitch number: "W" wide, "S" special, other narrow.
std::string pitchText(std::string_view pitchCode, int& pitch) {
  pitch = pitchCode == "W" ? 2 : pitchCode == "S" ? 3 : 1;
  return pitch == 2 ? "(Wide):" : pitch == 3 ? "(Special): " : "(Narrow):";
}

// The disk file name as answered; nullopt when the user answers Esc or Enter alone.
std::optional<std::string> askFileName(const PostBlock& blk, std::string_view title) {
  COLORS(blk.NORMFG, blk.NORMBG);
  PRINTAT(25, 1, std::string(79, ' '));
  KEYFLUSH();
  const HelpTopic fileHelp(topic::DiskFileName);
  std::string answer = SCREENMSG(title, "Specify Disk Output File Name: ", 25, 1, 8);
  if (answer == blk.ESCKEY || answer == blk.ENTERKEY) return std::nullopt;
  return answer;
}

// The printer to write to: the only one, or the one chosen from the list (0: Esc).
int choosePrinter(const PostBlock& blk, std::string_view title, std::string_view listTitle,
                  OptionArray& opts, const std::string& state) {
  int n = static_cast<int>(blk.NPRINTERS);
  if (n == 1) return 1;
  for (int i = 1; i <= n && i <= 50; ++i) opts(4, i) = blk.PRTDEF[1][i];
  SCREENMSG(title, "");
  PROMPTLN(3, kListHelp);
  BOUNCEDR(8, 10, listTitle, column(opts, 3), state);
  std::string pstate;
  return BOUNCE(0, 0, 10, kMenuStyle, "   SELECT PRINTER   ", column(opts, 4), topic::RecapPrinter,
                pstate, "");
}

// Starts printer p with its codes for the pitch; a failure is shown, Enter tries again.
Pass openPrinterOutput(PostBlock& blk, std::string_view title, int p, PinitResult& r) {
  r.printer = p;
  PROMPTLN(1);
  r.LPP = static_cast<int>(blk.PRTLEN[p]) - 5;
  r.PGLEN = static_cast<int>(blk.PRTLEN[p]);
  PSTATLN("INITIALIZING PRINTER");
  PrinterStart s = startPrinter(blk, p, r.PITCH);
  if (s.notListening) {
    PSTATLN("");
    KEYFLUSH();
    SCREENMSG(title, s.why, 25, 1);
    display().flush(screen());  // seen during the pause, before any key is read
    stepPause(9000);
    return Pass::Again;
  }
  if (!s.channel) {
    if (ERRSHOW(s.number, 2, title, s.why).bytes() == blk.ENTERKEY) return Pass::Again;
    r.selection = 0;
    return Pass::Left;
  }
  r.name = s.name;
  r.channel = std::move(s.channel);
  return Pass::Opened;
}

// Opens fileName in the work directory, emptied; a failure is shown, Enter tries again.
Pass openFileOutput(PostBlock& blk, std::string_view title, const std::string& fileName,
                    PinitResult& r) {
  std::string path = blk.SLOTPATH[0] + blk.ROOTDIR + blk.SUBDIR[1] + "\\" + fileName;
  blk.STATMSG[0] = "RPSHOW " + path;
  std::optional<std::string> host = hostPath(path);
  int fd = host ? openShared(*host, O_WRONLY | O_TRUNC) : -1;
  if (fd < 0) {
    int err = host ? errno : ENOENT;
    if (ERRSHOW(host ? fileError(err) : 76, 1, title, path + ": " + std::strerror(err)).bytes() ==
        blk.ENTERKEY)
      return Pass::Again;
    r.selection = 0;
    return Pass::Left;
  }
  r.name = path;
  r.channel = std::make_unique<FileChannel>(fd, path);
  return Pass::Opened;
}

// The device list, then what the device chosen asks for, then its channel.
Pass selectOnce(PostBlock& blk, std::string_view title, std::string_view ext, OptionArray& opts,
                PinitResult& r, const std::string& pitchCode) {
  CUROFF();
  const std::string listTitle = "OUTPUT SELECTION " + pitchText(pitchCode, r.PITCH);
  opts(3, 1) = "PRINTER", opts(3, 2) = "SCREEN", opts(3, 3) = "DISK";
  SCREENMSG(title, "");
  PROMPTLN(3, kListHelp);
  std::string state;
  r.selection =
      BOUNCE(0, 0, 10, kMenuStyle, listTitle, column(opts, 3), topic::RecapOutput, state, "");
  if (r.selection == 0) return Pass::Left;
  r.DEVICE = r.selection;

  if (r.selection == 1) {
    r.selection = choosePrinter(blk, title, listTitle, opts, state);
    if (r.selection == 0) return Pass::Again;
    return openPrinterOutput(blk, title, r.selection, r);
  }
  if (r.selection == 2) {
    r.LPP = static_cast<int>(blk.PGLENSCR) - 2;
    r.PGLEN = static_cast<int>(blk.PGLENSCR);
    return openFileOutput(blk, title, "SCRN.TMP", r);
  }
  std::optional<std::string> answer = askFileName(blk, title);
  if (!answer) return Pass::Again;
  // Never a path, a drive or a device: the file stays in the work directory. A name refused is
  // a bad file name, shown as the failures to open are.
  if (std::string why = fileNameProblem(*answer); !why.empty()) {
    if (ERRSHOW(64, 1, title, why).bytes() == blk.ENTERKEY) return Pass::Again;
    r.selection = 0;
    return Pass::Left;
  }
  const std::string fileName = upper(*answer) + (r.selection == 3 ? ".OUT" : std::string(ext));
  r.LPP = static_cast<int>(blk.PGLENDSK) - 5;
  r.PGLEN = static_cast<int>(blk.PGLENDSK);
  return openFileOutput(blk, title, fileName, r);
}

}  // namespace

PinitResult PINIT(PostBlock& blk, std::string_view title, std::string& pitchCode,
                  std::string& savedPitch, OptionArray& opts) {
  const std::string x4 = opts(3, 4);
  const std::string ext = fourthExtension(opts);
  PinitResult r;
  for (bool first = true;; first = false) {
    if (!first) pitchCode = savedPitch;
    savedPitch = pitchCode;
    if (selectOnce(blk, title, ext, opts, r, pitchCode) != Pass::Again) break;
  }
  opts(3, 4) = x4;
  return r;
}

}  // namespace orv
