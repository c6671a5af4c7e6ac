// What a call of the record manager's interface came to, as one value: Ok, or a status (its
// classic number) with a message saying in words what went wrong, for the user's message.
#pragma once
#include <string>
#include <utility>

#include "recman/btcodes.h"

namespace orv {

class [[nodiscard]] Outcome {
 public:
  Outcome() = default;
  // status with why; Ok whatever why says when status is Ok.
  Outcome(Status status, std::string why)
      : status_(status), message_(status == Status::Ok ? "" : std::move(why)) {}
  // An I/O failure (status 2) with why.
  static Outcome failure(std::string why) { return {Status::IoError, std::move(why)}; }

  bool ok() const { return status_ == Status::Ok; }
  Status status() const { return status_; }
  // What went wrong in one line; empty when ok().
  const std::string& message() const { return message_; }
  // The same status with context put before the message ("context: message").
  Outcome within(const std::string& context) const {
    return ok() ? *this : Outcome(status_, context + ": " + message_);
  }

 private:
  Status status_ = Status::Ok;
  std::string message_;
};

}  // namespace orv
