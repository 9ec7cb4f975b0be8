/*
 * Opens the project in `start.source` as a studio session, serves its page on the requested port
 * and blocks in the server's run loop. Addresses, notices and the ending reason go out through
 * `say`, and a StudioError from any step becomes a reported failure with kExitFailure.
 */
#include "tools/studio_run.h"

#include <exception>

#include "lf_version.h"

#include "author/player_search.h"
#include "payload/path_text.h"
#include "studio/frame_counts.h"
#include "studio/launch.h"
#include "studio/project.h"
#include "studio/server.h"
#include "tools/cli.h"

namespace lf::tools {

int RunStudioServer(const StudioStart& start, const StudioSay& say) {
  try {
    studio::SessionOptions options;
    options.source = start.source;
    options.players = author::PlayerCandidates(SelfExecutable());
    options.cache_folder = studio::UserCacheFolder();
    options.version = LF_VERSION;
    studio::StudioServer server(options, start.port);
    // Installed before Run, so a Ctrl+C while serving is counted and polled by the server instead
    // of ending the process.
    const std::atomic<int>& interrupts = CountInterrupts();
    studio::LaunchFile launch(server.LaunchAddress());
    say("studio of " + PathText(server.session().project().folder()) + "\n  page:        " + server.LaunchAddress() +
            "\n  launch file: " + PathText(launch.path()) +
            "\nIt ends with the page's Quit, with Ctrl+C, or two minutes after its last page closed.",
        false);
    if (start.open_browser) {
      try {
        studio::OpenInBrowser(launch.path());
      } catch (const std::exception& e) {
        say(std::string(e.what()) + "; open the page's address in a browser yourself", true);
      }
    }
    // Blocks until the studio ends; each server notice goes to `say` as a non-error.
    const std::string why = server.Run(&interrupts, [&](const std::string& notice) { say(notice, false); });
    say("studio ended: " + why, false);
    return kExitOk;
  } catch (const studio::StudioError& e) {
    say(e.what(), true);
    return kExitFailure;
  }
}

}  // namespace lf::tools
