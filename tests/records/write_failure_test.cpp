// A refused write is told with its status and, for those a user can act on, the reason in words.
#include <gtest/gtest.h>

#include "records/write_failure.h"

namespace orv {
namespace {

TEST(WriteFailure, KeepsTheStatusAndSaysWhatToDoWhenTheUserCan) {
  const std::pair<Status, const char*> cases[] = {
      {Status::DiskFull,
       "The record cannot be written (status 18): the disk is full; free some space and save "
       "again"},
      {Status::RecordLocked,
       "The record cannot be written (status 84): another station is using the record; try "
       "again in a moment"},
      {Status::FileLocked,
       "The record cannot be written (status 85): another station is using the file; try "
       "again in a moment"},
      {Status::ServerGone,
       "The record cannot be written (status 91): the connection to the server was lost"},
      // Nothing the user can do about these: the status alone.
      {Status::IoError, "The record cannot be written (status 2)"},
      {Status::InternalError, "The record cannot be written (status 99)"},
  };
  for (auto [st, want] : cases) {
    EXPECT_EQ(writeFailure("The record cannot be written", st), want);
    EXPECT_EQ(writeReason(st).empty(), st == Status::IoError || st == Status::InternalError);
  }
}

}  // namespace
}  // namespace orv
