#pragma once
// The items' thumbnails: made in the background by at most the machine's
// cores, the ones a page asks for first, and kept on disk in the project's
// `.lumaframer/thumbs/` folder under a name that changes with the file's
// name, size and time, so a changed picture gets a new thumbnail. Closing
// the project cancels what is being made.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/cancel.h"
#include "studio/json_doc.h"

namespace lf::studio {

// The box a page's thumbnails fit unless it asks for another.
inline constexpr int32_t kThumbnailBox = 256;

// A requested size as one of the few sizes made: 128, 256, 512 or 1024.
int32_t ThumbnailBoxFor(int64_t requested);

class Thumbnailer {
 public:
  Thumbnailer(std::filesystem::path folder, unsigned workers);
  ~Thumbnailer();
  Thumbnailer(const Thumbnailer&) = delete;
  Thumbnailer& operator=(const Thumbnailer&) = delete;

  // Queues the pictures `manifest` names, in its order, behind what pages ask for.
  void Prefetch(const Json& manifest);
  // The JPEG thumbnail of `file` (inside the folder) fitting `box`: from the
  // disk cache, or made before anything queued in the background. Throws
  // StudioError: 404 for a file that is not a picture, 422 for one that
  // cannot be decoded, 503 when it is not ready within `wait`.
  std::vector<uint8_t> Get(const std::filesystem::path& file, int32_t box, std::chrono::milliseconds wait);

  struct Counts {
    size_t made = 0;     // thumbnails written
    size_t queued = 0;   // waiting to be made
    size_t failed = 0;   // pictures that could not be made
  };
  Counts counts() const;

 private:
  struct Job;
  void Work();
  std::shared_ptr<Job> Queue(const std::filesystem::path& file, const std::filesystem::path& cache, int32_t box,
                             bool urgent);  // under mutex_
  std::filesystem::path CacheFile(const std::filesystem::path& file, int32_t box) const;

  std::filesystem::path folder_;
  std::filesystem::path cache_;
  CancelToken cancel_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::shared_ptr<Job>> urgent_;
  std::deque<std::shared_ptr<Job>> background_;
  std::map<std::filesystem::path, std::shared_ptr<Job>> jobs_;  // by cache file
  std::map<std::filesystem::path, std::pair<int, std::string>> failures_;  // by cache file
  size_t made_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace lf::studio
