/*
 * Puts the record manager's statuses into words from one constant table that both functions here
 * read. One function hands out the whole table as pairs, the other searches it for a single status
 * and adds the status number to the words found. Nothing is modified at run time, so calls need no
 * set-up and no order.
 */
#include "tools/recstatus.h"

namespace orv {
namespace {

// A status without a row still gets a message, its bare number, so forgetting to add one shows up
// only in the wording.
constexpr std::pair<Status, const char*> kTexts[] = {
    {Status::InvalidOperation, "invalid operation"},
    {Status::IoError, "i/o error"},
    {Status::NotOpen, "file not open"},
    {Status::KeyNotFound, "key value not found"},
    {Status::DuplicateKey, "duplicate key value"},
    {Status::InvalidKeyNumber, "invalid key number"},
    {Status::KeyNumberChanged, "different key number"},
    {Status::InvalidPositioning, "invalid positioning"},
    {Status::EndOfFile, "end of file"},
    {Status::KeyNotModifiable, "modifiable key value error"},
    {Status::InvalidFileName, "invalid file name"},
    {Status::FileNotFound, "file not found"},
    {Status::DiskFull, "disk full"},
    {Status::Inactive, "record manager inactive"},
    {Status::BufferTooShort, "data buffer too short"},
    {Status::BadKeyPosition, "invalid key position"},
    {Status::BadRecordLength, "invalid record length"},
    {Status::BadKeyLength, "invalid key length"},
    {Status::NotRecordFile, "not a record file"},
    {Status::TransactionActive, "transaction active"},
    {Status::NoTransaction, "no transaction active"},
    {Status::TransactionMaxFiles, "too many files in transaction"},
    {Status::InvalidPosition, "invalid record address"},
    {Status::OwnerWrong, "access denied: owner name"},
    {Status::BadKeyType, "invalid key type"},
    {Status::OwnerAlreadySet, "owner name already set"},
    {Status::OwnerInvalid, "invalid owner name"},
    {Status::FileExists, "file already exists"},
    {Status::Conflict, "record changed by another station"},
    {Status::LockError, "lock error"},
    {Status::RecordLocked, "record in use"},
    {Status::FileLocked, "file in use"},
    {Status::ServerGone, "server error"},
    {Status::LockTypeMixed, "incompatible lock type"},
    {Status::InternalError, "record manager error"},
};

}  // namespace

std::span<const std::pair<Status, const char*>> statusTexts() {
  // The span points at kTexts itself, which has static storage, so it stays valid for the whole
  // run.
  return kTexts;
}

std::string statusMessage(Status status) {
  const std::string n = "status " + std::to_string(statusNumber(status));
  // A linear search in which the first matching row wins; a second row for the same status would
  // never be used here.
  for (auto [s, text] : kTexts)
    if (s == status) return std::string(text) + " (" + n + ")";
  return n;
}

}  // namespace orv
