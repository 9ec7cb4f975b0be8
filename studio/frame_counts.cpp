/*
 * Counts effect frames on background workers per screen (width, height, steps), keeping results in
 * counts_ and a per-screen cache file, all under one mutex. Prepare and Mean push jobs onto
 * queue_, asked-for effects first; Work pops a job, counts it with the lock released, then stores
 * the count or the failure and notifies changed_. Mean answers from what is known or nothing,
 * WaitMean blocks on changed_, and a failure is rethrown to one asker only. queued_ marks jobs
 * waiting or running so no effect is counted twice at once.
 */
#include "studio/frame_counts.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "studio/autosave.h"
#include "studio/effect_frames.h"
#include "trans/catalogue.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// The cache file's first line: what it is, its program's version and its screen.
constexpr const char* kCacheMagic = "lumaframer-effect-frames";

// The version as one word of the first line.
std::string OneWord(std::string text) {
  for (char& c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
  }
  // An empty version is written as "unknown" so the first line keeps five words.
  return text.empty() ? "unknown" : text;
}

}  // namespace

FrameCounts::FrameCounts(fs::path cache_folder, std::string version, unsigned workers)
    : cache_folder_(std::move(cache_folder)), version_(OneWord(std::move(version))) {
  // Cores less one, held to 1..4: 8 cores give 4, and one core or an unknown count of 0 gives 1.
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
  for (unsigned w = 0; w < workers; ++w) workers_.emplace_back([this] { Work(); });
}

FrameCounts::~FrameCounts() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so no worker or WaitMean can test the flag and then miss the notify.
    stop_.store(true);
  }
  changed_.notify_all();
  for (auto& t : workers_) t.join();
  // What was counted since the last write is kept too.
  for (const Screen& screen : unsaved_) SaveCache(screen);
}

fs::path FrameCounts::CacheFile(int32_t width, int32_t height, int32_t steps) const {
  return cache_folder_ / "effect-frames" /
         (std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(steps) + ".txt");
}

void FrameCounts::LoadCache(const Screen& screen) {
  // Tried only once per screen, even when no file exists, so later asks never reread it.
  if (!loaded_.insert(screen).second || cache_folder_.empty()) return;
  const auto [width, height, steps] = screen;
  std::ifstream in(CacheFile(width, height, steps), std::ios::binary);
  if (!in) return;
  std::string magic, version;
  int32_t w = 0, h = 0, s = 0;
  std::string head;
  std::getline(in, head);
  std::istringstream first(head);
  if (!(first >> magic >> version >> w >> h >> s) || magic != kCacheMagic || version != version_ ||
      Screen{w, h, s} != screen)
    return;  // another version's, or damaged: counted again and rewritten
  std::map<int32_t, int64_t> found;
  int32_t effect = 0;
  int64_t frames = 0;
  while (in >> effect >> frames) {
    // A bad effect number, a negative count or a repeated effect rejects the whole file.
    if (!IsEffectNumber(effect) || frames < 0 || found.count(effect)) return;
    found[effect] = frames;
  }
  if (!in.eof()) return;  // a line that is not two numbers
  // Insert keeps any count already made this run over the file's value.
  counts_[screen].insert(found.begin(), found.end());
}

void FrameCounts::SaveCache(const Screen& screen) {
  if (cache_folder_.empty()) return;
  const auto [width, height, steps] = screen;
  std::ostringstream out;
  out << kCacheMagic << ' ' << version_ << ' ' << width << ' ' << height << ' ' << steps << '\n';
  // Every known count for the screen is written, in effect order, not only the new ones.
  for (const auto& [effect, frames] : counts_[screen]) out << effect << ' ' << frames << '\n';
  const fs::path file = CacheFile(width, height, steps);
  try {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Errors from create_directories are ignored here; a failed write then throws and is
    // swallowed.
    WriteFileAtomically(file, out.str());
  } catch (const std::runtime_error&) {
    // Without a cache the counts are made again next time; nothing is lost.
  }
}

// The unused lock argument only shows that mutex_ is held.
void FrameCounts::Queue(const std::vector<int32_t>& first, const Screen& screen, std::unique_lock<std::mutex>&) {
  LoadCache(screen);
  const auto& known = counts_[screen];
  // The ones asked for go to the front, in their order; the rest behind.
  std::vector<Job> front;
  for (const int32_t e : first) {
    if (!IsEffectNumber(e) || known.count(e)) continue;
    const auto key = std::make_tuple(screen, e);
    if (queued_.count(key)) {
      const auto it = std::find_if(queue_.begin(), queue_.end(),
                                   [&](const Job& j) { return j.screen == screen && j.effect == e; });
      if (it == queue_.end()) continue;  // being counted now
      queue_.erase(it);
    }
    // A repeated effect in `first` is skipped above, as its earlier copy is in `front`, not yet in
    // queue_.
    queued_.insert(key);
    front.push_back({screen, e});
  }
  queue_.insert(queue_.begin(), front.begin(), front.end());
  // Every other effect not known or queued goes behind, so a screen is always counted in full.
  for (int32_t e = 1; e <= kEffectCount; ++e) {
    if (known.count(e) || !queued_.insert({screen, e}).second) continue;
    queue_.push_back({screen, e});
  }
  changed_.notify_all();
}

void FrameCounts::Prepare(const std::vector<int32_t>& first, int32_t width, int32_t height, int32_t steps) {
  std::unique_lock lock(mutex_);
  Queue(first, {width, height, steps}, lock);
}

std::optional<double> FrameCounts::MeanLocked(const std::vector<int32_t>& effects, const Screen& screen) {
  if (effects.empty()) return 0.0;
  const auto& known = counts_[screen];
  double sum = 0;
  for (const int32_t e : effects) {
    // A count that failed fails its asker once; asked again, it is counted again.
    if (const auto f = failed_.find({screen, e}); f != failed_.end()) {
      const std::exception_ptr error = f->second;
      failed_.erase(f);
      std::rethrow_exception(error);
    }
    const auto it = known.find(e);
    // A failed effect is no longer queued, so Mean's following Queue counts it again.
    if (it == known.end()) return std::nullopt;
    sum += static_cast<double>(it->second);
  }
  return sum / static_cast<double>(effects.size());
}

std::optional<double> FrameCounts::Mean(const std::vector<int32_t>& effects, int32_t width, int32_t height,
                                        int32_t steps) {
  std::unique_lock lock(mutex_);
  const Screen screen{width, height, steps};
  LoadCache(screen);
  // Asking again puts the still-missing effects back at the front.
  if (auto mean = MeanLocked(effects, screen)) return mean;
  Queue(effects, screen, lock);
  return std::nullopt;
}

double FrameCounts::WaitMean(const std::vector<int32_t>& effects, int32_t width, int32_t height, int32_t steps) {
  std::unique_lock lock(mutex_);
  const Screen screen{width, height, steps};
  LoadCache(screen);
  if (auto mean = MeanLocked(effects, screen)) return *mean;
  Queue(effects, screen, lock);
  std::optional<double> mean;
  // Rechecked on every worker notify; a rethrown failure leaves the wait through the exception,
  // and a stop answers 0.
  changed_.wait(lock, [&] { return stop_.load() || (mean = MeanLocked(effects, screen)).has_value(); });
  return mean.value_or(0.0);
}

void FrameCounts::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_.load() || !queue_.empty(); });
    if (stop_.load()) return;
    const Job job = queue_.front();
    queue_.pop_front();
    // Unlocked while counting so others can queue and ask; stop_ lets the destructor cut the count
    // short.
    lock.unlock();
    const auto [width, height, steps] = job.screen;
    std::optional<int64_t> frames;
    std::exception_ptr error;
    try {
      frames = CountEffectFrames(job.effect, width, height, steps, stop_);
    } catch (...) {
      error = std::current_exception();  // handed to whoever asks for this effect
    }
    lock.lock();
    // Cleared on success, failure and stop alike, so the effect can be queued again.
    queued_.erase({job.screen, job.effect});
    if (error) failed_[{job.screen, job.effect}] = error;
    // A stopped count gives nothing and is not kept.
    if (frames) {
      counts_[job.screen][job.effect] = *frames;
      unsaved_.insert(job.screen);
      bool more = false;
      for (const Job& j : queue_) more = more || j.screen == job.screen;
      // Written once a screen's counts are all made, and every 16 on the way.
      if (!more || counts_[job.screen].size() % 16 == 0) {
        SaveCache(job.screen);
        unsaved_.erase(job.screen);
      }
    }
    // Wakes WaitMean callers and idle workers alike.
    changed_.notify_all();
  }
}

}  // namespace lf::studio
