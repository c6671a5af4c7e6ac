/*
 * Puts a refused write into words: writeFailure joins the failed action and the status number, and
 * appends the text of writeReason when there is one.
 */
#include "records/write_failure.h"

namespace orv {

std::string writeReason(Status st) {
  switch (st) {
    case Status::DiskFull: return "the disk is full; free some space and save again";
    case Status::RecordLocked: return "another station is using the record; try again in a moment";
    case Status::FileLocked: return "another station is using the file; try again in a moment";
    case Status::ServerGone: return "the connection to the server was lost";
    default: return "";
  }
}

std::string writeFailure(std::string_view what, Status st) {
  std::string s = std::string(what) + " (status " + std::to_string(statusNumber(st)) + ")";
  // Without a reason the message ends at the closing bracket, with no colon after it.
  if (std::string why = writeReason(st); !why.empty()) s += ": " + why;
  return s;
}

}  // namespace orv
