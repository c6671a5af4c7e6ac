/*
 * Serves records key by key from one file whose position all the chains share. take searches the
 * records read ahead for a key, and fill tops them up from where that chain stopped; rest hands
 * out what is left and then goes through the file for the other keys. at_ and atNextKey_ tell fill
 * where the file stands, so code that moves it must reset them.
 */
#include "reports/chains.h"

namespace orv {

void Chains::fill(std::string_view key, Chain& c, size_t want) {
  if (c.ended || c.ahead.size() >= want) return;
  Status st;
  if (c.started) {
    // Where the last fill of this chain stopped, unless the file has moved since.
    st = at_ == &c ? f_.next() : f_.direct(c.resume);
    // direct lands on the last record already read, so without this step it would be queued twice.
    if (at_ != &c && st == Status::Ok) st = f_.next();
  } else if (atNextKey_ && f_.rec().compare(0, keyLen_, key) == 0) {
    st = Status::Ok;  // the file stands at this key's first record, where the last fill ended
  } else {
    st = f_.find(Op::GetEqual, key);
  }
  c.started = true;
  at_ = nullptr, atNextKey_ = false;
  c.ahead.compact();
  bool read = false;
  while (st == Status::Ok && f_.rec().compare(0, keyLen_, key) == 0) {
    c.ahead.push_back(f_.rec());
    read = true;
    // With want 32 and batch 16 reading stops at 48, and the next refill comes once fewer than 32
    // are left.
    if (c.ahead.size() >= want + batch_) break;
    st = f_.next();
  }
  if (st != Status::Ok) {
    c.ended = true;
  } else if (f_.rec().compare(0, keyLen_, key) != 0) {
    c.ended = true;
    atNextKey_ = true;
  } else if (read) {
    c.resume = f_.position();
    // The map keeps its elements in place, so this pointer holds when other chains are added.
    at_ = &c;
  }
}

bool Chains::take(std::string_view key, const Test& same, int tag, const Skipped& skipped,
                  std::string& rec, size_t reach, const Test& foreign) {
  const std::string_view k = key.substr(0, keyLen_);
  auto it = chains_.find(k);
  if (it == chains_.end()) it = chains_.emplace(std::string(k), Chain{}).first;
  Chain& c = it->second;
  fill(k, c, reach);
  if (foreign)
    while (!c.ahead.empty() && foreign(c.ahead.front())) {
      c.ahead.pop_front();
      fill(k, c, reach);
    }
  for (size_t i = 0; i < c.ahead.size() && i < reach; ++i) {
    if (!same(c.ahead[i])) continue;
    // Popping the i records before it brings the match to the front, where it is copied to rec
    // before being popped itself.
    for (size_t n = 0; n < i; ++n) {
      if (skipped) skipped(c.ahead.front(), tag);
      c.ahead.pop_front();
    }
    rec.assign(c.ahead.front());
    c.ahead.pop_front();
    c.tag = tag;
    return true;
  }
  return false;
}

void Chains::rest(const Skipped& left) {
  for (auto& [key, c] : chains_) {
    for (;;) {
      for (size_t i = 0; i < c.ahead.size(); ++i) left(c.ahead[i], c.tag);
      c.ahead.clear();
      if (c.ended) break;
      fill(key, c, kLookahead);
    }
  }
  // The keys nobody asked for, read in key order.
  at_ = nullptr, atNextKey_ = false;
  Status st = f_.first();
  while (st == Status::Ok) {
    const std::string key = f_.rec().substr(0, keyLen_);
    // The loop above has finished these keys, so the search jumps past all their records.
    if (chains_.count(key)) {
      st = f_.find(Op::GetGreater, key);
      continue;
    }
    for (; st == Status::Ok && f_.rec().compare(0, keyLen_, key) == 0; st = f_.next())
      left(f_.rec(), -1);
  }
}

}  // namespace orv
