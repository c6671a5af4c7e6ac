/*
 * Sorts fixed-length records in bounded memory: add fills a room, each full room is sorted and
 * appended to one temporary file as a run, and finish builds the heap from which next merges the
 * runs. When the room never fills, no file is made and next walks the sorted index instead. The
 * calls go add, then finish once, then next until it gives an empty view. The first error is kept,
 * and nothing is added or given after it.
 */
#include "reports/spill.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/temp_files.h"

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
  // Written as soon as another record would not fit: with 100-byte records and a room of 250,
  // after the second.
  if (recs_.size() + size_ > room_) writeRoom();
}

Spill::Lead Spill::leadOf(const char* rec) const {
  unsigned char k[16] = {};
  std::memcpy(k, rec, std::min<size_t>(keySize_, 16));
  auto number = [](const unsigned char* b) {
    uint64_t w = 0;
    // The first byte ends up highest, so the numbers order as memcmp orders the bytes.
    for (int i = 0; i < 8; ++i) w = w << 8 | b[i];
    return w;
  };
  return {number(k), number(k + 8)};
}

int Spill::compare(const Lead& la, const char* a, const Lead& lb, const char* b) const {
  if (la.a != lb.a) return la.a < lb.a ? -1 : 1;
  if (la.b != lb.b) return la.b < lb.b ? -1 : 1;
  return keySize_ > 16 ? std::memcmp(a + 16, b + 16, keySize_ - 16) : 0;
}

void Spill::sortRoom() {
  const char* base = recs_.data();
  order_.resize(recs_.size() / size_);
  for (uint32_t i = 0; i < order_.size(); ++i)
    order_[i] = {keySize_ ? leadOf(base + i * size_) : Lead{}, i};
  if (keySize_ == 0) return;
  std::sort(order_.begin(), order_.end(), [&](const Sorted& x, const Sorted& y) {
    const int c = compare(x.lead, base + x.at * size_, y.lead, base + y.at * size_);
    // std::sort is not stable, so the index breaks ties and keeps equal keys in the order added.
    return c < 0 || (c == 0 && x.at < y.at);
  });
}

void Spill::writeRoom() {
  if (!file_ && !(file_ = tempFile()))
    return failed(("cannot make a temporary file in " + tempDirectory()).c_str());
  sortRoom();
  // Written in the sorted order a block at a time.
  std::string block;
  block.reserve(std::min(recs_.size(), kBlock));
  for (size_t i = 0; i < order_.size(); ++i) {
    block.append(recs_, order_[i].at * size_, size_);
    if (block.size() + size_ > kBlock || i + 1 == order_.size()) {
      if (std::fwrite(block.data(), 1, block.size(), file_) != block.size())
        return failed("cannot write a temporary file");
      block.clear();
    }
  }
  written_ += static_cast<long>(recs_.size());
  runEnds_.push_back(written_);
  recs_.clear();
}

bool Spill::refill(Run& r) {
  if (r.at >= r.end) return false;
  const size_t n = std::min(piece_, static_cast<size_t>(r.end - r.at));
  r.piece.resize(n);
  // Reads at the run's own offset; finish flushes first because pread does not see what stdio
  // still buffers.
  if (::pread(::fileno(file_), r.piece.data(), n, r.at) != static_cast<ssize_t>(n)) {
    failed("cannot read a temporary file");
    return false;
  }
  r.at += static_cast<long>(n), r.pos = 0;
  if (keySize_) r.lead = leadOf(r.piece.data());
  return true;
}

bool Spill::after(size_t a, size_t b) const {
  const Run &ra = runs_[a], &rb = runs_[b];
  const int c = compare(ra.lead, ra.piece.data() + ra.pos, rb.lead, rb.piece.data() + rb.pos);
  // Earlier runs hold earlier records, so a tie goes to the lower run number. Without a key
  // everything ties, and the runs come out one after another.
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
  // Swapping frees memory that clear would keep, before the runs take their pieces. From a room of
  // 262144 bytes, three runs of 100-byte records get 873 records each.
  std::string().swap(recs_);
  std::vector<Sorted>().swap(order_);
  // The room shared out among the runs, a piece each.
  piece_ = std::max<size_t>(1, room_ / size_ / runEnds_.size()) * size_;
  long at = 0;
  for (long end : runEnds_) runs_.push_back({std::exchange(at, end), end, {}, 0, {}});
  for (size_t r = 0; r < runs_.size(); ++r)
    if (refill(runs_[r])) heap_.push_back(r);
  std::make_heap(heap_.begin(), heap_.end(), [this](size_t a, size_t b) { return after(a, b); });
}

std::string_view Spill::next() {
  if (!error_.empty()) return {};
  if (!file_) {
    if (given_ >= order_.size()) return {};
    return std::string_view(recs_).substr(order_[given_++].at * size_, size_);
  }
  if (heap_.empty()) return {};
  auto cmp = [this](size_t a, size_t b) { return after(a, b); };
  // The run leaves the heap before its position moves, since changing a key inside would break the
  // heap's order.
  std::pop_heap(heap_.begin(), heap_.end(), cmp);
  Run& r = runs_[heap_.back()];
  current_.assign(r.piece, r.pos, size_);
  r.pos += size_;
  if (keySize_ && r.pos < r.piece.size()) r.lead = leadOf(r.piece.data() + r.pos);
  if (r.pos < r.piece.size() || refill(r))
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  else
    heap_.pop_back();
  return error_.empty() ? std::string_view(current_) : std::string_view();
}

}  // namespace orv
