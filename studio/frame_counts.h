#pragma once
// The effects' frame counts for Fit to the music, made ahead on a worker so
// that the music tab never waits for them: counting starts when the page
// reports its screen, the chosen effects first, and every count is kept in
// the user's cache folder between runs. A count is always the engine's own
// (CountEffectFrames); the cache is a file per screen size and step count,
// written under a temporary name and renamed, and read only when it names
// this program's version; a damaged one is counted again and rewritten.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace lf::studio {

class FrameCounts {
 public:
  // `cache_folder` empty: counts are kept while the program runs only.
  // `workers` 0: the machine's cores but one (at least one, at most four).
  FrameCounts(std::filesystem::path cache_folder, std::string version, unsigned workers = 0);
  // Stops counting: a running count is cut short (and not kept).
  ~FrameCounts();
  FrameCounts(const FrameCounts&) = delete;
  FrameCounts& operator=(const FrameCounts&) = delete;

  // Counts every effect at the size and step count, `first` before the others.
  void Prepare(const std::vector<int32_t>& first, int32_t width, int32_t height, int32_t steps);
  // The mean count of `effects` (0 for none), or nothing while one is still
  // being counted; asking puts them first.
  std::optional<double> Mean(const std::vector<int32_t>& effects, int32_t width, int32_t height, int32_t steps);
  // Waits for the mean (for a caller that cannot answer "counting").
  double WaitMean(const std::vector<int32_t>& effects, int32_t width, int32_t height, int32_t steps);

  // The cache file of a size and step count.
  std::filesystem::path CacheFile(int32_t width, int32_t height, int32_t steps) const;

 private:
  using Screen = std::tuple<int32_t, int32_t, int32_t>;  // width, height, steps
  struct Job {
    Screen screen;
    int32_t effect;
  };

  void Queue(const std::vector<int32_t>& first, const Screen& screen, std::unique_lock<std::mutex>& lock);
  void LoadCache(const Screen& screen);  // with mutex_ held
  void SaveCache(const Screen& screen);  // with mutex_ held
  void Work();
  std::optional<double> MeanLocked(const std::vector<int32_t>& effects, const Screen& screen);

  const std::filesystem::path cache_folder_;
  const std::string version_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Screen, std::map<int32_t, int64_t>> counts_;
  std::set<Screen> loaded_;  // screens whose cache file was read
  std::deque<Job> queue_;
  std::set<std::tuple<Screen, int32_t>> queued_;
  std::map<std::tuple<Screen, int32_t>, std::exception_ptr> failed_;
  std::set<Screen> unsaved_;  // counted since their file was written
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
};

// The user's cache folder for the program: $XDG_CACHE_HOME/lumaframer (else
// ~/.cache/lumaframer), or the local application data folder on Windows;
// empty when the system names none.
std::filesystem::path UserCacheFolder();

}  // namespace lf::studio
