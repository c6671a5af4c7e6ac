/*
 * Sends the same proof list to different places. The command line routes share compose(), which
 * sets up the page and passes the text to a callback, and they report failures by throwing.
 * proofSelected() instead takes page lengths and channel from PINIT() and shows failures in
 * message windows. Output that goes on to the viewer is closed before the viewer starts.
 */
#include "matentry/proof_output.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/bytes.h"
#include "matentry/proof.h"
#include "matentry/today.h"
#include "postdata/postinst.h"
#include "runtime/dospath.h"
#include "runtime/install.h"
#include "runtime/printer.h"
#include "runtime/progstart.h"
#include "runtime/system.h"
#include "output/output_select.h"
#include "screen/message_box.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

// Writes the list with the page lengths of device (1 printer, 2 screen, 3 disk) to out.
int compose(int device, int pageLength, const std::function<void(std::string_view)>& out) {
  const PostBlock blk = postBlockFromInstall();
  Checker checker =
      Checker::ofThisInstallation();
  ReportPage page(blk, out, nullptr, todayText("%m/%d/%y"));
  page.DEVICE = device, page.PGLEN = pageLength;
  // Lines kept free at the foot: 2 on the screen, 5 elsewhere, so a printer page of 66 lines has
  // an LPP of 61.
  page.LPP = pageLength - (device == 2 ? 2 : 5);
  return writeProof(proofInput(checker, blk.COSTMETH), page);
}

}  // namespace

int proofSelected() {
  RTINIT();
  registerProgramHelp();
  // Not const, because PINIT() leaves the viewer's command line in STATMSG[0] for the end of this
  // function.
  PostBlock blk = postBlockFromInstall();
  std::string pitch = "W", saved;
  OptionArray opts;
  PinitResult out = PINIT(blk, kProofTitle, pitch, saved, opts);
  // Esc in the list or an output that could not be opened; RTDONE() is still needed to match
  // RTINIT().
  if (out.selection == 0 || !out.channel) {
    RTDONE();
    return 0;
  }
  bool failed = false;
  try {
    Checker checker = Checker::ofThisInstallation();
    // Once a write comes up short, failed stays set, even if later writes succeed.
    ReportPage page(blk, [&](std::string_view s) { failed = failed || out.channel->write(s) != s.size(); },
                    nullptr, todayText("%m/%d/%y"));
    page.DEVICE = out.DEVICE, page.LPP = out.LPP, page.PGLEN = out.PGLEN;
    (void)writeProof(proofInput(checker, blk.COSTMETH), page);
  } catch (const std::exception& e) {
    ERRMSG(std::string("The proof list cannot be made:~") + e.what() + "~");
  }
  // close() stands first so that it runs even after a failed write. For a file it also syncs, and
  // a full disk may show only then.
  if (out.channel->close() != 0 || failed) {
    ERRMSG("The proof list was not written whole:~" + out.channel->error() + "~");
  } else if (out.DEVICE >= 2) {
    // DEVICE 2 and 3 are the screen and the disk file; both were written to a file that RPSHOW can
    // open.
    if (std::string why = RUNPROG(blk.STATMSG[0]); !why.empty()) ERRMSG(why + "~");
  }
  RTDONE();
  return 0;
}

int proofToText(const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw RecError("cannot write " + path);
  const int n =
      compose(3, static_cast<int>(postBlockFromInstall().PGLENDSK), [&](std::string_view s) {
        f.write(s.data(), static_cast<std::streamsize>(s.size()));
      });
  // Closing flushes the last buffered text, so the test after it also catches an error that
  // appears only there.
  f.close();
  if (!f) throw RecError("cannot write " + path);
  return n;
}

int proofToPrinter(int id) {
  RecordFile printers("UTPRNTR");
  std::string rec;
  // Key 0 of UTPRNTR takes the id in the binary form mki() gives it, not as digits.
  if (printers.find(0, mki(id), rec) != Status::Ok)
    throw RecError("no printer " + std::to_string(id) + " in UTPRNTR");
  const std::string device = rtrim(getText(rec, 22, 22));
  std::string why;
  std::unique_ptr<PrinterOut> p = openPrinter(device, why);
  if (!p) throw RecError("printer " + std::to_string(id) + " (" + device + "): " + why);
  const int n = compose(1, 66, [&](std::string_view s) { p->write(s); });
  if (p->close() != 0)
    throw RecError("printer " + std::to_string(id) + " (" + device + "): " + p->error());
  return n;
}

int proofToScreen() {
  const PostBlock blk = postBlockFromInstall();
  const std::string dos = blk.SLOTPATH[0] + blk.ROOTDIR + blk.SUBDIR[1] + "\\SCRN.TMP";
  // The list is written through the host path, but RPSHOW below is given the DOS path.
  std::optional<std::string> host = hostPath(dos);
  if (!host) throw RecError("no drive for " + dos);
  std::ofstream f(*host, std::ios::binary | std::ios::trunc);
  if (!f) throw RecError("cannot write " + *host);
  const int n = compose(2, static_cast<int>(blk.PGLENSCR), [&](std::string_view s) {
    f.write(s.data(), static_cast<std::streamsize>(s.size()));
  });
  f.close();
  if (!f) throw RecError("cannot write " + *host);
  const std::string why = RUNPROG("RPSHOW " + dos);
  if (!why.empty()) throw RecError(why);
  return n;
}

}  // namespace orv
