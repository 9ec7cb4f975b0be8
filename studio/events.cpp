/*
 * Keeps one bounded queue per page stream and copies each published event into every registered
 * queue, taking the hub's lock and then each stream's own. A reader calls Next in a loop until
 * closed() is true; CloseAll marks streams closed but lets them drain, while Close only drops a
 * stream from the fan-out.
 */
#include "studio/events.h"

#include <algorithm>

namespace lf::studio {

std::string EventText(const Event& e) {
  // The data is one line of JSON: no newline can end the event early.
  return "id: " + std::to_string(e.id) + "\nevent: " + e.type + "\ndata: " + e.data + "\n\n";
}

std::optional<Event> EventHub::Stream::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Wakes on a publish, on CloseAll or at the timeout; a closed stream still hands over its queued
  // events before it answers nothing.
  ready_.wait_for(lock, wait, [&] { return !queue_.empty() || closed_; });
  if (queue_.empty()) return std::nullopt;
  Event e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

bool EventHub::Stream::closed() const {
  std::lock_guard lock(mutex_);
  return closed_ && queue_.empty();
}

std::shared_ptr<EventHub::Stream> EventHub::Open() {
  auto stream = std::make_shared<Stream>();
  std::lock_guard lock(mutex_);
  // A stream opened after CloseAll starts closed and is never registered, so its first Next
  // answers nothing at once.
  stream->closed_ = closed_;
  if (!closed_) streams_.push_back(stream);
  return stream;
}

void EventHub::Close(const std::shared_ptr<Stream>& stream) {
  std::lock_guard lock(mutex_);
  streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

void EventHub::Publish(std::string type, std::string data) {
  std::lock_guard lock(mutex_);
  // Ids rise by one for every publish, even when no stream is open.
  const Event e{next_id_++, std::move(type), std::move(data)};
  for (const auto& s : streams_) {
    {
      std::lock_guard slock(s->mutex_);
      if (s->queue_.size() >= kQueueMost) s->queue_.pop_front();
      s->queue_.push_back(e);
    }
    // Notified outside the stream's lock, so the woken reader does not block on it at once.
    s->ready_.notify_all();
  }
}

void EventHub::CloseAll() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (const auto& s : streams_) {
    {
      std::lock_guard slock(s->mutex_);
      s->closed_ = true;
    }
    s->ready_.notify_all();
  }
}

size_t EventHub::open_streams() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

}  // namespace lf::studio
