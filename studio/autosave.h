#pragma once
// Writing the manifest after every change, off the request threads: the
// newest text is written atomically (a temporary file in the same folder,
// then a rename), so a crash leaves the old manifest or the new one, never
// half of one. Texts that arrive while one is written replace each other:
// only the newest is written next.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace lf::studio {

class AutoSaver {
 public:
  // Told of a write failing or succeeding again, from the writing thread,
  // so that open pages learn it without asking.
  using ErrorChange = std::function<void(const std::optional<std::string>& error)>;

  explicit AutoSaver(std::filesystem::path file, ErrorChange on_error_change = {});
  ~AutoSaver();  // writes what is pending
  AutoSaver(const AutoSaver&) = delete;
  AutoSaver& operator=(const AutoSaver&) = delete;

  // Queues `text` to be written.
  void Save(std::string text);
  // Waits until everything queued is written.
  void Flush();
  // The last write's failure ("cannot write ...: reason"), cleared by a
  // write that succeeds.
  std::optional<std::string> error() const;

 private:
  void Run();

  std::filesystem::path file_;
  ErrorChange on_error_change_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool stop_ = false;
  std::optional<std::string> error_;
  std::thread thread_;
};

// Writes `text` to `file` through a temporary file beside it; throws
// std::runtime_error naming the file.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

}  // namespace lf::studio
