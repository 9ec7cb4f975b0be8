/*
 * Makes and caches thumbnails with a pool of worker threads that share one mutex-guarded state: an
 * urgent and a background queue, jobs in flight keyed by cache file, and remembered failures. Get
 * and Prefetch turn a file and box into a cache path; Queue then joins an existing job or adds a
 * new one. Workers take urgent jobs first, make and write the JPEG outside the lock, then store
 * the result in the job and wake its waiters.
 */
#include "studio/thumbnails.h"

#include <algorithm>
#include <fstream>

#include "payload/path_text.h"
#include "studio/autosave.h"
#include "studio/project.h"
#include "studio/project_paths.h"
#include "studio/thumbnail_make.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// Changes whenever thumbnails are made differently, so old ones are not used.
constexpr uint64_t kRecipe = 1;

uint64_t Fnv1a(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int32_t ThumbnailBoxFor(int64_t requested) {
  // Rounds up to the next size made: 100 gives 128 and 300 gives 512. Anything over 512 gives
  // 1024, while zero and negatives give 128.
  for (const int32_t box : {128, 256, 512})
    if (requested <= box) return box;
  return 1024;
}

struct Thumbnailer::Job {
  fs::path file;
  fs::path cache;
  int32_t box = kThumbnailBox;
  bool urgent = false;
  bool done = false;
  int status = 0;  // StudioError's status when it failed
  std::string error;
  std::vector<uint8_t> bytes;
  std::condition_variable finished;
};

Thumbnailer::Thumbnailer(fs::path folder, unsigned workers)
    : folder_(std::move(folder)), cache_(folder_ / ".lumaframer" / "thumbs") {
  for (unsigned i = 0; i < std::max(1u, workers); ++i) workers_.emplace_back([this] { Work(); });
}

Thumbnailer::~Thumbnailer() {
  {
    // Cleared queues are never made. Jobs already waited on are woken, and their waiters see stop_
    // and give up with 503.
    std::lock_guard lock(mutex_);
    stop_ = true;
    urgent_.clear();
    background_.clear();
    for (const auto& [cache, job] : jobs_) job->finished.notify_all();
  }
  // The token makes a thumbnail being made throw Abandoned, so the join does not wait for it to
  // finish.
  cancel_.Cancel();
  work_.notify_all();
  for (auto& t : workers_) t.join();
}

fs::path Thumbnailer::CacheFile(const fs::path& file, int32_t box) const {
  std::error_code ec;
  // The key mixes the normalised path text, size, write time, box and kRecipe, so changing any of
  // them gives a new file. Its 16 hex digits are written from the top four bits down.
  const std::string name = PathText(file.lexically_normal());
  const auto size = static_cast<uint64_t>(fs::file_size(file, ec));
  const auto time = static_cast<int64_t>(fs::last_write_time(file, ec).time_since_epoch().count());
  uint64_t h = 14695981039346656037ull;
  h = Fnv1a(h, name.data(), name.size());
  for (const uint64_t v : {size, static_cast<uint64_t>(time), static_cast<uint64_t>(box), kRecipe})
    h = Fnv1a(h, &v, sizeof v);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 60; i >= 0; i -= 4) key += kHex[(h >> i) & 15];
  return cache_ / (key + ".jpg");
}

std::shared_ptr<Thumbnailer::Job> Thumbnailer::Queue(const fs::path& file, const fs::path& cache, int32_t box,
                                                     bool urgent) {
  // One job per cache file: a second request for the same file and box shares the first one's
  // result.
  if (const auto it = jobs_.find(cache); it != jobs_.end()) {
    const auto& job = it->second;
    if (urgent && !job->urgent) {
      // Asked for now: moved ahead of the background.
      job->urgent = true;
      background_.erase(std::remove(background_.begin(), background_.end(), job), background_.end());
      urgent_.push_back(job);
      work_.notify_one();
    }
    return job;
  }
  auto job = std::make_shared<Job>();
  job->file = file;
  job->cache = cache;
  job->box = box;
  job->urgent = urgent;
  jobs_.emplace(cache, job);
  (urgent ? urgent_ : background_).push_back(job);
  work_.notify_one();
  return job;
}

void Thumbnailer::Prefetch(const Json& manifest) {
  // The disk is asked outside the lock, so the workers go on meanwhile.
  std::vector<std::pair<fs::path, fs::path>> files;
  for (const auto& ref : FileRefs(manifest)) {
    if (ref.use != "picture") continue;
    const auto file = ResolveInside(folder_, ref.name);
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) continue;
    fs::path cache = CacheFile(*file, kThumbnailBox);
    if (!fs::exists(cache, ec)) files.emplace_back(*file, std::move(cache));
  }
  std::lock_guard lock(mutex_);
  if (stop_) return;
  for (const auto& [file, cache] : files)
    if (failures_.count(cache) == 0) Queue(file, cache, kThumbnailBox, false);
}

std::vector<uint8_t> Thumbnailer::Get(const fs::path& file, int32_t box, std::chrono::milliseconds wait) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw StudioError(404, PathText(file.filename()) + ": no such file");
  const fs::path cache = CacheFile(file, box);
  std::unique_lock lock(mutex_);
  // A remembered failure is thrown at once with its status.
  if (const auto it = failures_.find(cache); it != failures_.end())
    throw StudioError(it->second.first, it->second.second);
  // The disk is read only when no job is under way for this file; otherwise the request joins that
  // job. An empty or missing file counts as not cached.
  if (jobs_.count(cache) == 0) {
    lock.unlock();
    std::vector<uint8_t> cached = ReadAll(cache);
    if (!cached.empty()) return cached;
    lock.lock();
  }
  const auto job = Queue(file, cache, box, true);
  // On timeout the job stays queued as urgent, so a later request may find it made.
  if (!job->finished.wait_for(lock, wait, [&] { return job->done || stop_; }))
    throw StudioError(503, PathText(file.filename()) + ": the thumbnail is not ready yet");
  if (!job->done) throw StudioError(503, "The studio is closing.");
  if (job->status != 0) throw StudioError(job->status, job->error);
  return job->bytes;
}

Thumbnailer::Counts Thumbnailer::counts() const {
  std::lock_guard lock(mutex_);
  return {made_, urgent_.size() + background_.size(), failures_.size()};
}

void Thumbnailer::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || !urgent_.empty() || !background_.empty(); });
    if (stop_) return;
    auto& queue = urgent_.empty() ? background_ : urgent_;
    const std::shared_ptr<Job> job = queue.front();
    queue.pop_front();
    lock.unlock();
    int status = 0;
    std::string error;
    std::vector<uint8_t> bytes;
    try {
      std::error_code ec;
      // A background job whose file has appeared since Prefetch looked is skipped.
      if (!job->urgent && fs::exists(job->cache, ec)) {
        // Made by an earlier run: nothing to do for the background.
      } else {
        bytes = MakeThumbnail(job->file, job->box, &cancel_);
        fs::create_directories(cache_, ec);
        WriteFileAtomically(job->cache, std::string(bytes.begin(), bytes.end()));
      }
    } catch (const Abandoned&) {
      return;  // closing: waiters are told by stop_
    } catch (const StudioError& e) {
      status = e.status();
      error = e.what();
    } catch (const std::bad_alloc&) {
      status = 503;
      error = PathText(job->file.filename()) + ": not enough memory for its thumbnail now";
    } catch (const std::exception& e) {
      // The thumbnail could not be kept on disk: the page still gets it.
      if (bytes.empty()) {
        status = 422;
        error = PathText(job->file.filename()) + ": " + e.what();
      }
    }
    lock.lock();
    if (!bytes.empty()) ++made_;
    // Memory failures (503) are not remembered, so the picture is tried again later.
    if (status != 0 && status != 503) failures_.emplace(job->cache, std::pair(status, error));
    // A job promoted to urgent while a worker was skipping it as background has no bytes, so the
    // waiting page gets the file already on disk.
    if (job->urgent && bytes.empty() && status == 0) bytes = ReadAll(job->cache);
    job->bytes = std::move(bytes);
    job->status = status;
    job->error = std::move(error);
    job->done = true;
    // Once erased, the next request reads the cache file instead of this job.
    jobs_.erase(job->cache);
    job->finished.notify_all();
  }
}

}  // namespace lf::studio
