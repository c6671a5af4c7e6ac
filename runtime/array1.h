// One-based, bounds-checked arrays: the system's tables are numbered from 1.
#pragma once
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace orv {

// Elements 1..N. An index outside is a programming error and throws std::out_of_range.
template <class T, int N>
class Arr1 {
 public:
  static constexpr int size() { return N; }
  T& operator[](int i) { return a_[check(i)]; }
  const T& operator[](int i) const { return a_[check(i)]; }
  auto begin() { return a_.begin(); }
  auto end() { return a_.end(); }
  auto begin() const { return a_.begin(); }
  auto end() const { return a_.end(); }
  void fill(const T& v) { a_.fill(v); }
  bool operator==(const Arr1&) const = default;

 private:
  static std::size_t check(int i) {
    if (i < 1 || i > N) throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(N));
    return static_cast<std::size_t>(i - 1);
  }
  std::array<T, N> a_{};
};

// Elements (1..R, 1..C).
template <class T, int R, int C>
class Arr2 {
 public:
  static constexpr int rows() { return R; }
  static constexpr int cols() { return C; }
  T& operator()(int r, int c) { return a_[r][c]; }
  const T& operator()(int r, int c) const { return a_[r][c]; }
  void fill(const T& v) {
    for (int r = 1; r <= R; ++r) a_[r].fill(v);
  }
  bool operator==(const Arr2&) const = default;

 private:
  Arr1<Arr1<T, C>, R> a_{};
};

}  // namespace orv
