#include "reports/chains.h"

namespace orv {

void Chains::fill(const std::string& key, Chain& c, size_t want) {
  if (c.ended || c.ahead.size() >= want) return;
  Status st = c.started ? f_.direct(c.resume) : f_.find(Op::GetEqual, key);
  if (c.started && st == Status::Ok) st = f_.next();
  c.started = true;
  bool read = false;
  while (st == Status::Ok && f_.rec().compare(0, keyLen_, key) == 0) {
    c.ahead.push_back(f_.rec());
    read = true;
    if (c.ahead.size() >= want + kLookahead / 2) break;
    st = f_.next();
  }
  if (st != Status::Ok || f_.rec().compare(0, keyLen_, key) != 0) {
    c.ended = true;
  } else if (read) {
    c.resume = f_.position();
  }
}

bool Chains::take(const std::string& key, const Test& same, int tag, const Skipped& skipped,
                  std::string& rec, size_t reach, const Test& foreign) {
  const std::string k = key.substr(0, keyLen_);
  Chain& c = chains_[k];
  fill(k, c, kLookahead);
  if (foreign)
    while (!c.ahead.empty() && foreign(c.ahead.front())) {
      c.ahead.pop_front();
      fill(k, c, kLookahead);
    }
  for (size_t i = 0; i < c.ahead.size() && i < reach; ++i) {
    if (!same(c.ahead[i])) continue;
    for (size_t n = 0; n < i; ++n) {
      if (skipped) skipped(c.ahead.front(), tag);
      c.ahead.pop_front();
    }
    rec = std::move(c.ahead.front());
    c.ahead.pop_front();
    c.tag = tag;
    return true;
  }
  return false;
}

void Chains::rest(const Skipped& left) {
  for (auto& [key, c] : chains_) {
    for (;;) {
      for (const std::string& r : c.ahead) left(r, c.tag);
      c.ahead.clear();
      if (c.ended) break;
      fill(key, c, kLookahead);
    }
  }
  // The keys nobody asked for, read in key order.
  Status st = f_.first();
  while (st == Status::Ok) {
    const std::string key = f_.rec().substr(0, keyLen_);
    if (chains_.count(key)) {
      st = f_.find(Op::GetGreater, key);
      continue;
    }
    for (; st == Status::Ok && f_.rec().compare(0, keyLen_, key) == 0; st = f_.next())
      left(f_.rec(), -1);
  }
}

}  // namespace orv
