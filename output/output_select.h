// Output selection for a report: printer, screen file, disk file or a fourth file option, and
// the opening of the output channel. Any report program of the product can call it.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "postdata/postblock.h"
#include "runtime/array1.h"

namespace orv {

// Option array: row 3 holds the devices (element (3, 4) a fourth option such as "WORKSHEET" or
// "WORKSHEET,XYZ"), row 4 the printer names.
using OptionArray = Arr2<std::string, 4, 50>;

// The output channel: a file in the work directory or a printer device.
class ReportChannel {
 public:
  virtual ~ReportChannel() = default;
  // Writes what it can of bytes and returns how much; on a shortfall error() says why.
  virtual size_t write(std::string_view bytes) = 0;
  // What failed, naming the printer or the file, and what the system said.
  virtual std::string error() const = 0;
  // The run-time error number of the failure (57 device I/O error, 61 disk full, 68 device
  // unavailable).
  virtual int errorNumber() const = 0;
  // Makes ready to write again after a failure (a printer program is started afresh).
  virtual void retry() = 0;
  // 0 when everything reached its place; otherwise error() says why.
  virtual int close() = 0;
  // Makes what was written so far durable (a file's data on its disk, so that a power cut does
  // not lose it); 0, or error() says why. A channel with nothing to keep answers 0.
  virtual int sync() { return 0; }
};

struct PinitResult {
  int DEVICE = 0, PITCH = 0, LPP = 0, PGLEN = 0;
  int selection = 0;  // 0 when the user left with Esc
  int printer = 0;
  std::string name;                        // the printer's name, or the DOS path of the file
  std::unique_ptr<ReportChannel> channel;  // open for output when selection is not 0
};

// Shows the device list and opens the output. pitchCode "W" wide, "S" special, other narrow;
// savedPitch receives a copy. The fourth option of opts is the same on return.
PinitResult PINIT(PostBlock& blk, std::string_view title, std::string& pitchCode,
                  std::string& savedPitch, OptionArray& opts);

// Printer p of the block started with its initialisation and pitch codes (pitch 1 narrow, 2
// wide, 3 special), routed to its print queue when it has one.
struct PrinterStart {
  std::unique_ptr<ReportChannel> channel;  // nullptr when the printer did not start
  std::string name;                        // the printer's name, or its device
  std::string why;                         // what failed
  int number = 0;                          // its run-time error number (57, 68)
  bool notListening = false;               // the print queue did not answer
};
PrinterStart startPrinter(const PostBlock& blk, int p, int pitch);

// Row 25 blank in the highlight pair, then text in the menu pair.
void PSTATLN(std::string_view text);

// A pause of n loop steps of 100 microseconds each.
void stepPause(int n);

// Why name cannot be a disk file's name, or "" when it can: a plain name of 1 to 8 characters,
// no drive, directory, extension or device, so that the file stays in the work directory.
std::string fileNameProblem(std::string_view name);

}  // namespace orv
