/*
 * Starts the player with posix_spawn and wraps its process id so one thread can wait for its exit
 * code while another asks it to end. Wait first waits without reaping, then takes the state lock
 * to reap it and record the code. Stop signals only under that lock and only while the process is
 * unreaped, so it cannot reach a reused id. The wrapper stops and waits when destroyed, so no
 * child is left unreaped.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "payload/path_text.h"
#include "studio/player_process.h"
#include "studio/project.h"

// posix_spawn hands the studio's own environment to the player.
extern char** environ;

namespace lf::studio {

namespace {

class PosixPlayer final : public PlayerProcess {
 public:
  explicit PosixPlayer(pid_t pid) : pid_(pid) {}
  // Stop comes before Wait, so destroying a running player ends it instead of blocking until it
  // exits by itself.
  ~PosixPlayer() override {
    Stop();
    Wait();
  }
  int Wait() override {
    std::lock_guard waiting(wait_mutex_);
    if (ended_) return code_;
    // Waits for the end without reaping, so that Stop never signals an id
    // the system has given to another process.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(state_mutex_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    // A child ended by a signal gives 128 plus the signal's number, as shells report it; a player
    // ended by Stop's SIGTERM (15) gives 143.
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return code_;
  }
  void Stop() override {
    std::lock_guard lock(state_mutex_);
    if (!ended_) kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_;
  std::mutex wait_mutex_;
  std::mutex state_mutex_;
  bool ended_ = false;  // reaped; under state_mutex_ (written), wait_mutex_ (read)
  int code_ = 0;
};

}  // namespace

std::filesystem::path ThisProgram() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Where /proc cannot be read, the bare command name is returned.
  return ec ? std::filesystem::path("lumaframer") : self;
}

std::unique_ptr<PlayerProcess> StartPlayer(const std::filesystem::path& saver, const std::filesystem::path& command) {
  std::vector<std::string> args = {PathText(command), "play", PathText(saver), "--window"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ);
  if (r != 0) throw StudioError(500, args[0] + " cannot be started: " + std::strerror(r));
  return std::make_unique<PosixPlayer>(pid);
}

}  // namespace lf::studio
