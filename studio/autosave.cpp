/*
 * Saves manifest text on one background thread. Save replaces the pending text, Run writes it with
 * WriteFileAtomically, and a failed text is kept and retried every second until it is written or
 * newer text arrives. All shared state is guarded by mutex_. wake_ rouses the writer, and idle_
 * releases Flush.
 */
#include "studio/autosave.h"

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "payload/path_text.h"
#include "studio/random_bytes.h"

namespace lf::studio {

namespace fs = std::filesystem;

void WriteFileAtomically(const fs::path& file, const std::string& text) {
  uint8_t salt[4];
  FillRandom(salt);
  fs::path part = file;
  // The temporary name ends in a random 32-bit number, so two writes of the same file never share
  // a temporary. For example, salt bytes 1, 0, 0, 0 give ".part1". The top byte is cast to
  // uint32_t so that the shift by 24 cannot overflow int.
  part += ".part" + std::to_string(salt[0] | salt[1] << 8 | salt[2] << 16 | static_cast<uint32_t>(salt[3]) << 24);
  try {
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("cannot create " + PathText(part));
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      // Closing before the stream is checked makes failures of buffered writes show up here.
      out.close();
      if (!out) throw std::runtime_error("cannot write " + PathText(part) + " (is the disk full?)");
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) throw std::runtime_error("cannot write " + PathText(file) + ": " + ec.message());
  } catch (...) {
    std::error_code ec;
    // On any failure the temporary file is removed and the exception is thrown again.
    fs::remove(part, ec);
    throw;
  }
}

AutoSaver::AutoSaver(fs::path file, ErrorChange on_error_change)
    : file_(std::move(file)), on_error_change_(std::move(on_error_change)), thread_([this] { Run(); }) {}

AutoSaver::~AutoSaver() {
  {
    std::lock_guard lock(mutex_);
    // After stop, text still pending gets one write attempt, and a failure then is not retried.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AutoSaver::Save(std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
  }
  wake_.notify_all();
}

void AutoSaver::Flush() {
  std::unique_lock lock(mutex_);
  // A failing disk is retried in the background; a flush waits for one try.
  idle_.wait(lock, [&] { return !writing_ && (!pending_ || error_); });
}

std::optional<std::string> AutoSaver::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void AutoSaver::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (error_ && !stop_) {
      // During the one-second pause only stop_ ends the wait early, so new text waits for the
      // retry.
      wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_; });
    } else {
      wake_.wait(lock, [&] { return stop_ || pending_; });
    }
    if (!pending_) {
      if (stop_) break;
      continue;
    }
    std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    // The lock is released during the write, so Save and error() do not block on the disk.
    lock.unlock();
    std::optional<std::string> failure;
    try {
      WriteFileAtomically(file_, text);
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    lock.lock();
    writing_ = false;
    const bool changed = failure.has_value() != error_.has_value();  // texts differ by the temporary name
    error_ = failure;
    // Kept for the next try, unless a newer text came meanwhile.
    if (failure && !pending_ && !stop_) pending_ = std::move(text);
    idle_.notify_all();
    if (changed && on_error_change_) {
      // The callback runs unlocked, so it may call error() without a deadlock on the non-recursive
      // mutex.
      lock.unlock();
      on_error_change_(failure);
      lock.lock();
    }
  }
  idle_.notify_all();
}

}  // namespace lf::studio
