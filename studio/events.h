#pragma once
// Server-sent events for the open pages: build progress and results, changes
// of the project, and the server's end. Each page's stream has its own queue;
// a page that stops reading loses its oldest events, never the server its
// memory.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lf::studio {

struct Event {
  uint64_t id = 0;
  std::string type;  // "build", "result", "build-error", "project", "end"
  std::string data;  // JSON
};

// The text of one event on the stream.
std::string EventText(const Event& e);

class EventHub {
 public:
  class Stream {
   public:
    // The next event, waiting up to `wait`; nothing on a timeout or once the
    // hub is closed and the queue is empty (see closed()).
    std::optional<Event> Next(std::chrono::milliseconds wait);
    bool closed() const;

   private:
    friend class EventHub;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Event> queue_;
    bool closed_ = false;
  };

  std::shared_ptr<Stream> Open();
  void Close(const std::shared_ptr<Stream>& stream);
  void Publish(std::string type, std::string data);
  // Ends every stream once its queue is read; later streams end at once.
  void CloseAll();
  size_t open_streams() const;

 private:
  static constexpr size_t kQueueMost = 1000;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
  uint64_t next_id_ = 1;
  bool closed_ = false;
};

}  // namespace lf::studio
