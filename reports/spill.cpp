#include "reports/spill.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <utility>

namespace orv {

Spill::Spill(size_t size, size_t keySize, size_t room)
    : size_(size), keySize_(std::min(keySize, size)), room_(std::max(room, size)) {}

Spill::~Spill() {
  if (file_) std::fclose(file_);
}

void Spill::failed(const char* what) {
  if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
}

void Spill::add(std::string_view rec) {
  if (!error_.empty()) return;
  rec = rec.substr(0, size_);
  recs_.append(rec);
  recs_.append(size_ - rec.size(), '\0');
  if (recs_.size() + size_ > room_) writeRoom();
}

void Spill::sortRoom() {
  order_.resize(recs_.size() / size_);
  std::iota(order_.begin(), order_.end(), 0u);
  if (keySize_ == 0) return;
  const char* base = recs_.data();
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    const int c = std::memcmp(base + a * size_, base + b * size_, keySize_);
    return c < 0 || (c == 0 && a < b);
  });
}

void Spill::writeRoom() {
  if (!file_ && !(file_ = std::tmpfile())) return failed("cannot make a temporary file");
  sortRoom();
  for (uint32_t i : order_)
    if (std::fwrite(recs_.data() + i * size_, 1, size_, file_) != size_)
      return failed("cannot write a temporary file");
  written_ += static_cast<long>(recs_.size());
  runEnds_.push_back(written_);
  recs_.clear();
}

bool Spill::refill(Run& r) {
  if (r.at >= r.end) return false;
  const size_t n = std::min(piece_, static_cast<size_t>(r.end - r.at));
  r.piece.resize(n);
  if (::pread(::fileno(file_), r.piece.data(), n, r.at) != static_cast<ssize_t>(n)) {
    failed("cannot read a temporary file");
    return false;
  }
  r.at += static_cast<long>(n), r.pos = 0;
  return true;
}

bool Spill::after(size_t a, size_t b) const {
  const int c = std::memcmp(runs_[a].piece.data() + runs_[a].pos,
                            runs_[b].piece.data() + runs_[b].pos, keySize_);
  return c > 0 || (c == 0 && a > b);
}

void Spill::finish() {
  if (!error_.empty()) return;
  if (!file_) {
    sortRoom();  // all of them in the room: given from there
    return;
  }
  if (!recs_.empty()) writeRoom();
  if (std::fflush(file_) != 0) failed("cannot write a temporary file");
  if (!error_.empty()) return;
  std::string().swap(recs_);
  std::vector<uint32_t>().swap(order_);
  // The room shared out among the runs, a piece each.
  piece_ = std::max<size_t>(1, room_ / size_ / runEnds_.size()) * size_;
  long at = 0;
  for (long end : runEnds_) runs_.push_back({std::exchange(at, end), end, {}, 0});
  for (size_t r = 0; r < runs_.size(); ++r)
    if (refill(runs_[r])) heap_.push_back(r);
  std::make_heap(heap_.begin(), heap_.end(), [this](size_t a, size_t b) { return after(a, b); });
}

std::string_view Spill::next() {
  if (!error_.empty()) return {};
  if (!file_) {
    if (given_ >= order_.size()) return {};
    return std::string_view(recs_).substr(order_[given_++] * size_, size_);
  }
  if (heap_.empty()) return {};
  auto cmp = [this](size_t a, size_t b) { return after(a, b); };
  std::pop_heap(heap_.begin(), heap_.end(), cmp);
  Run& r = runs_[heap_.back()];
  current_.assign(r.piece, r.pos, size_);
  r.pos += size_;
  if (r.pos < r.piece.size() || refill(r))
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  else
    heap_.pop_back();
  return error_.empty() ? std::string_view(current_) : std::string_view();
}

}  // namespace orv
