/*
 * Gathers row spans from many shapes into per-row buckets cut to the clip, then merges each row
 * and builds one region. Add and AddRect both pass through AddSpan, which widens the touched row
 * range [first_, end_); Take visits only those rows, empties them and resets the range for the
 * next frame.
 */
#include "trans/reveal_spans.h"

#include <algorithm>

namespace lf {

SpanUnion::SpanUnion(Rect clip) : clip_(clip.empty() ? Rect{} : clip) {
  rows_.resize(static_cast<size_t>(clip_.height()));
}

void SpanUnion::AddSpan(int64_t y, int64_t x0, int64_t x1) {
  if (y < clip_.top || y >= clip_.bottom) return;
  x0 = std::max<int64_t>(x0, clip_.left);
  x1 = std::min<int64_t>(x1, clip_.right);
  if (x0 >= x1) return;
  const auto row = static_cast<int32_t>(y - clip_.top);
  // Equal first_ and end_ mean no row touched since the last Take.
  if (first_ == end_) {
    first_ = row;
    end_ = row + 1;
  } else {
    first_ = std::min(first_, row);
    end_ = std::max(end_, row + 1);
  }
  rows_[static_cast<size_t>(row)].emplace_back(static_cast<int32_t>(x0), static_cast<int32_t>(x1));
}

void SpanUnion::Add(std::span<const Span> spans, int32_t dx, int32_t dy) {
  // Sums in 64 bits so the offset cannot overflow before clipping.
  for (const Span& s : spans) AddSpan(int64_t{s.y} + dy, int64_t{s.x0} + dx, int64_t{s.x1} + dx);
}

void SpanUnion::AddRect(Rect r) {
  const Rect c = Intersect(r, clip_);
  for (int32_t y = c.top; y < c.bottom; ++y) AddSpan(y, c.left, c.right);
}

Region SpanUnion::Take() {
  merged_.clear();
  for (int32_t row = first_; row < end_; ++row) {
    auto& spans = rows_[static_cast<size_t>(row)];
    if (spans.empty()) continue;
    std::sort(spans.begin(), spans.end());
    const int32_t y = clip_.top + row;
    std::pair<int32_t, int32_t> run = spans.front();
    for (size_t k = 1; k < spans.size(); ++k) {
      // Touching spans merge too: [0,3) and [3,5) give [0,5).
      if (spans[k].first <= run.second) {
        run.second = std::max(run.second, spans[k].second);
      } else {
        merged_.push_back(Span{y, run.first, run.second});
        run = spans[k];
      }
    }
    merged_.push_back(Span{y, run.first, run.second});
    spans.clear();
  }
  first_ = end_ = 0;
  return Region::FromSpans(merged_);
}

}  // namespace lf
