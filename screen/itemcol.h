// One column of a caller's two-dimensional string array, seen as the items 1..upper() that the
// lists and the array routines work on. A view: the caller's array stays the owner.
#pragma once
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "runtime/array1.h"

namespace orv {

template <class T>
class Col1 {
 public:
  using Elem = std::remove_const_t<T>;
  explicit Col1(std::span<T> s) : s_(s) {}
  template <int N>
  Col1(Arr1<Elem, N>& a) : s_(a.begin(), a.end()) {}
  template <int N>
  Col1(const Arr1<Elem, N>& a) requires std::is_const_v<T> : s_(a.begin(), a.end()) {}
  // A read-only view of a writable column.
  Col1(const Col1<Elem>& c) requires std::is_const_v<T> : s_(c.span()) {}

  int upper() const { return static_cast<int>(s_.size()); }
  // Element i (1..upper()); outside is a programming error (std::out_of_range).
  T& operator[](int i) const {
    if (i < 1 || i > upper())
      throw std::out_of_range("item " + std::to_string(i) + " outside 1.." +
                              std::to_string(upper()));
    return s_[static_cast<size_t>(i - 1)];
  }
  std::span<T> span() const { return s_; }

 private:
  std::span<T> s_;
};

using ItemCol = Col1<std::string>;      // writable (ARRINS, ARRDEL)
using Items = Col1<const std::string>;  // read-only (lists)

// Column k of a 1-based array: the elements (k, 1) .. (k, C).
template <int R, int C>
ItemCol column(Arr2<std::string, R, C>& a, int k) {
  return ItemCol(std::span<std::string>(&a(k, 1), C));
}
template <int R, int C>
Items column(const Arr2<std::string, R, C>& a, int k) {
  return Items(std::span<const std::string>(&a(k, 1), C));
}

}  // namespace orv
