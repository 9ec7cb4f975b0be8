#pragma once
// The run's decoded pictures, kept within a memory budget.
//
// Each picture is kept only at the pixels its placement on this screen can
// show (slideshow/prepared_picture.h), so one entry is never larger than the
// frame. When an insertion would pass the budget, the least recently shown
// pictures go; an item whose picture went is decoded again when it comes
// back. A picture larger than the whole budget is not kept at all.
//
// Shared by the GUI thread and the preparation worker: every call locks.
// Pictures are handed out as shared pointers, so an entry evicted while
// somebody draws it stays alive until they are done.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "slideshow/prepared_picture.h"

namespace lf {

inline constexpr int64_t kDefaultImageCacheBudget = int64_t{256} * 1024 * 1024;
// For measurements against the design that keeps everything.
inline constexpr int64_t kUnboundedImageCache = INT64_MAX;

class ImageCache {
 public:
  explicit ImageCache(int64_t budget_bytes = kDefaultImageCacheBudget);

  // The picture of item `index`, or null; a picture found counts as shown
  // now (it becomes the last to be evicted).
  std::shared_ptr<const PreparedPicture> Find(int32_t index);
  // Without touching the order of eviction.
  bool Contains(int32_t index) const;

  // Keeps `picture` as item `index`'s (replacing any earlier one) as the
  // most recently shown, evicting others as the budget needs. Returns false
  // when the picture alone exceeds the budget and is not kept.
  bool Insert(int32_t index, std::shared_ptr<const PreparedPicture> picture);
  void Erase(int32_t index);
  void Clear();

  int64_t budget() const { return budget_; }
  int64_t bytes() const;
  // The most the entries ever held at once.
  int64_t peak_bytes() const;
  size_t size() const;
  uint64_t evictions() const;

 private:
  struct Entry {
    int32_t index;
    std::shared_ptr<const PreparedPicture> picture;
    int64_t bytes;
  };
  using Order = std::list<Entry>;  // most recently shown first

  void EraseLocked(Order::iterator it);

  const int64_t budget_;
  mutable std::mutex mutex_;
  Order order_;
  std::unordered_map<int32_t, Order::iterator> by_index_;
  int64_t bytes_ = 0;
  int64_t peak_bytes_ = 0;
  uint64_t evictions_ = 0;
};

}  // namespace lf
