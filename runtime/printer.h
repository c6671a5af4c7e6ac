// Printer devices ("LPT1:"): each writes to the file or the command the installation gives it;
// a port routed to a print queue writes to the queue's target instead. Commands are started
// directly with their arguments, never through a shell, with the output on standard input.
#pragma once
#include <sys/types.h>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

class PrinterOut {
 public:
  PrinterOut(const PrinterOut&) = delete;
  PrinterOut& operator=(const PrinterOut&) = delete;
  ~PrinterOut();

  // False when the device took not all of it (error() says why); later writes fail too.
  bool write(std::string_view bytes);
  // Ends the output: 0 when all of it reached the device and a command ended with status 0;
  // otherwise non-zero and error() says why.
  int close();
  const std::string& error() const { return error_; }
  // A program reads the output (what it had not read when it failed is lost), not a file.
  bool program() const { return pid_ >= 0; }

 private:
  friend std::unique_ptr<PrinterOut> openPrinter(std::string_view, std::string&);
  PrinterOut() = default;
  int fd_ = -1;
  pid_t pid_ = -1;  // a command's process
  int errFd_ = -1;  // what the command wrote to standard error
  std::string name_, error_;
  std::string file_;  // the file (or pipe) written, when no program reads the output
  bool stoppedReading_ = false;  // a program that closed its input before the end
};

// Opens a printer device for writing; nullptr with the reason in error when it cannot be.
std::unique_ptr<PrinterOut> openPrinter(std::string_view device, std::string& error);

// Routes port ("LPT1" + chr(0)) to the print queue (name + chr(0) + chr(0)): 0 when the
// queue is configured and its program or directory is there, 1 when it does not answer.
int PRTREDIR(std::string_view port, std::string_view queue);
// Ends the routing of port: 0, or 1 when it was not routed.
int PRTEND(std::string_view port);

}  // namespace orv
