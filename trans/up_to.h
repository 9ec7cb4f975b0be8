#pragma once
// A list of at most N items held in place, for constant tables whose rows
// hold a few entries each (the windows of an effect, the triangles of a
// shape): written as a braced list, read as a range.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>

namespace lf {

template <typename T, size_t N>
class UpTo {
 public:
  constexpr UpTo() = default;
  // More than N items is an error; in a constant table, one the compiler reports.
  constexpr UpTo(std::initializer_list<T> items) : size_(items.size()) {
    if (items.size() > N) throw std::length_error("too many items for UpTo");
    size_t k = 0;
    for (const T& item : items) items_[k++] = item;
  }

  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const T& operator[](size_t k) const { return items_[k]; }

 private:
  std::array<T, N> items_{};
  size_t size_ = 0;
};

}  // namespace lf
