/*
 * Parses the options of `lumaframer studio` into a StudioStart and hands it to RunStudioServer.
 * The server reports back through the callback, which prefixes each message and sends errors to
 * stderr and the rest to stdout.
 */
#include <filesystem>
#include <iostream>
#include <optional>

#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/studio_run.h"

namespace lf::tools {

int RunStudio(const Args& args) {
  CommandLine cl("studio",
                 "Opens the studio: a page in your browser to make a screen saver by dragging\n"
                 "photos in, arranging them and pressing Build. It edits the manifest that\n"
                 "`pack` reads, and serves the page on this computer only.");
  CLI::App& app = cl.app();
  std::optional<std::filesystem::path> source;
  StudioStart start;
  bool no_browser = false;
  AddPathOption(app, "SOURCE", source,
                "a project folder (its lumaframer.json, or a new project of its pictures and clips), or a manifest "
                "(.json) (default: this folder)")
      ->type_name("");
  app.add_flag("--no-browser", no_browser, "print the page's address without opening a browser");
  // Without --port, start.port keeps StudioStart's own value; InRange refuses 0 and anything above
  // 65535 while parsing, before any server starts.
  InRange(app.add_option("--port", start.port, "the port to serve on (default: a free one)"), 1, 65535);
  if (const auto done = cl.Parse(args)) return *done;
  // An absent SOURCE becomes the working folder, read only after parsing has succeeded.
  start.source = source.value_or(std::filesystem::current_path());
  start.open_browser = !no_browser;
  return RunStudioServer(start, [](const std::string& text, bool error) {
    (error ? std::cerr : std::cout) << "lumaframer studio: " << text << std::endl;
  });
}

}  // namespace lf::tools
