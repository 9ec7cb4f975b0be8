/*
 * A least-recently-used cache of prepared pictures keyed by item index. A list keeps the entries
 * in order of use, and a hash map from index to list node makes lookup, promotion and removal
 * constant time. Insert evicts from the tail of the list until the new picture fits. EraseLocked
 * keeps the map, the list and the byte count in step and expects the mutex to be held already.
 */
#include "slideshow/image_cache.h"

#include <algorithm>
#include <utility>

namespace lf {

// A negative budget becomes 0, so only pictures of zero bytes can then be kept.
ImageCache::ImageCache(int64_t budget_bytes) : budget_(std::max<int64_t>(budget_bytes, 0)) {}

std::shared_ptr<const PreparedPicture> ImageCache::Find(int32_t index) {
  std::lock_guard lock(mutex_);
  const auto found = by_index_.find(index);
  if (found == by_index_.end()) return nullptr;
  // splice moves the node to the front without invalidating the iterators stored in by_index_.
  order_.splice(order_.begin(), order_, found->second);
  return found->second->picture;
}

bool ImageCache::Contains(int32_t index) const {
  std::lock_guard lock(mutex_);
  return by_index_.count(index) != 0;
}

bool ImageCache::Insert(int32_t index, std::shared_ptr<const PreparedPicture> picture) {
  if (!picture) return false;
  const int64_t size = picture->bytes();
  std::lock_guard lock(mutex_);
  // The old entry goes first, so its bytes do not count against the new one. If the new picture is
  // then refused, the old picture is gone too.
  if (const auto found = by_index_.find(index); found != by_index_.end()) EraseLocked(found->second);
  if (size > budget_) return false;
  // Because size ≤ budget_, budget_ − size cannot overflow. With a budget of 100, 70 bytes held
  // and a size of 40, entries are evicted until at most 60 bytes remain.
  while (!order_.empty() && bytes_ > budget_ - size) {
    EraseLocked(std::prev(order_.end()));
    ++evictions_;
  }
  order_.push_front(Entry{index, std::move(picture), size});
  by_index_[index] = order_.begin();
  bytes_ += size;
  peak_bytes_ = std::max(peak_bytes_, bytes_);
  return true;
}

void ImageCache::Erase(int32_t index) {
  std::lock_guard lock(mutex_);
  if (const auto found = by_index_.find(index); found != by_index_.end()) EraseLocked(found->second);
}

void ImageCache::Clear() {
  std::lock_guard lock(mutex_);
  // The eviction count and the peak are left as they were.
  order_.clear();
  by_index_.clear();
  bytes_ = 0;
}

void ImageCache::EraseLocked(Order::iterator it) {
  bytes_ -= it->bytes;
  by_index_.erase(it->index);
  order_.erase(it);
}

int64_t ImageCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

int64_t ImageCache::peak_bytes() const {
  std::lock_guard lock(mutex_);
  return peak_bytes_;
}

size_t ImageCache::size() const {
  std::lock_guard lock(mutex_);
  return order_.size();
}

uint64_t ImageCache::evictions() const {
  std::lock_guard lock(mutex_);
  return evictions_;
}

}  // namespace lf
