#pragma once
// The real player started for a try: on Windows the screen saver itself with
// /s, elsewhere `lumaframer play SAVER --window`. The studio waits for it on
// a thread of its own and may end it when the studio ends.

#include <filesystem>
#include <memory>

namespace lf::studio {

class PlayerProcess {
 public:
  virtual ~PlayerProcess() = default;
  // Waits until the player has ended; its exit code.
  virtual int Wait() = 0;
  // Asks the player to end now (it was started by the studio).
  virtual void Stop() = 0;
};

// The running program (the lumaframer command).
std::filesystem::path ThisProgram();

// Starts the player on `saver`; `command` is the lumaframer command (unused on
// Windows). Throws StudioError(500) when it cannot be started.
std::unique_ptr<PlayerProcess> StartPlayer(const std::filesystem::path& saver, const std::filesystem::path& command);

}  // namespace lf::studio
