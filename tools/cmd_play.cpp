// `lumaframer play`: the Linux player of screen savers, on X11.

#include <iostream>
#include <string>
#include <variant>

#include "config/settings_store.h"
#include "host/x11/x11_run.h"
#include "platform/x11/x11_surface.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/play_command_line.h"
#include "tools/play_settings.h"

namespace lf::tools {

// Parsing yields either an exit status to return at once or a PlayRequest.
int RunPlay(const Args& args) {
  const auto parsed = ParsePlayCommandLine(args);
  if (const int* done = std::get_if<int>(&parsed)) return *done;
  const PlayRequest& r = std::get<PlayRequest>(parsed);
  // Printing or changing settings works on the settings file and returns without playing; a store
  // error ends with status 1.
  if (r.print_settings || !r.changes.empty()) {
    try {
      FileSettingsStore store(DefaultSettingsFile(),
                              [](const std::string& warning) { std::cerr << "lumaframer play: warning: " << warning << "\n"; });
      return PlaySettings(r.saver, store, r.changes, r.print_settings, std::cout, std::cerr);
    } catch (const SettingsStoreError& e) {
      std::cerr << "lumaframer play: " << e.what() << "\n";
      return kExitFailure;
    }
  }
  x11::PlayerOptions options;
  options.saver = r.saver;
  options.mode = r.mode;
  options.window_id = r.window_id;
  options.report_frame_rate = r.report_frame_rate;
  // Shared memory is used only when it is asked for and the environment does not turn it off.
  options.allow_shm = r.shared_memory && !x11::SharedMemoryDisabledByEnvironment();
  options.frame_delay = r.frame_delay;
  // The stop time goes from seconds to milliseconds.
  options.run_ms = r.stop_after_s * 1000;
  options.report_every = r.report_every;
  // Earlier messages on standard error are flushed before the X11 player writes to the same
  // stream.
  std::cerr.flush();
  return x11::PlayOnX11(options, std::cerr) == 0 ? kExitOk : kExitFailure;
}

}  // namespace lf::tools
