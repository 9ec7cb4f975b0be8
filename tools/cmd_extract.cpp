/*
 * Runs the extract subcommand. It parses FILE, FOLDER and --force, refuses an unsuitable target
 * folder, then has ExtractAll write every item and reports how many were written and how many
 * failed. Failed items are counted rather than thrown, and any failure makes the exit status 1. An
 * exception from reading the file ends the run with the file named in the message.
 */
#include <iostream>

#include "author/extract_all.h"
#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"

namespace lf::tools {

using namespace lf::author;

int RunExtract(const Args& args) {
  CommandLine cl("extract",
                 "Writes every item of a screen saver, inflated, into FOLDER: image-01.jpg ...,\n"
                 "mask-01.png ..., track-01.wav ..., background and preview.bmp.");
  std::optional<std::filesystem::path> file_arg, folder_arg;
  bool force = false;
  AddPathOption(cl.app(), "FILE", file_arg, "the screen saver")->required()->type_name("");
  AddPathOption(cl.app(), "FOLDER", folder_arg, "where the items go")->required()->type_name("");
  cl.app().add_flag("--force", force,
                    "write into a folder that is not empty (files of the same name are replaced)");
  if (const auto done = cl.Parse(args)) return *done;
  const std::filesystem::path& file = *file_arg;
  const std::filesystem::path& folder = *folder_arg;
  std::error_code ec;
  // Without --force the target must be missing or an empty folder; an existing file, or a folder
  // with entries, is refused before anything is written.
  if (!force && std::filesystem::exists(folder, ec) &&
      !(std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec))) {
    std::cerr << "lumaframer extract: " << PathText(folder)
              << " exists and is not an empty folder; use --force to write into it\n";
    return kExitFailure;
  }
  try {
    std::cout << "extracting into " << PathText(folder) << ":\n";
    const ExtractAllResult r = ExtractAll(file, folder, std::cout);
    std::cout << r.written.size() << " files written";
    if (r.failed > 0) std::cout << ", " << r.failed << " failed";
    std::cout << "\n";
    // The files counted as written stay on disk even when the run ends as a failure.
    if (r.failed > 0) {
      std::cerr << "lumaframer extract: " << r.failed << " items could not be extracted\n";
      return kExitFailure;
    }
    return kExitOk;
  } catch (const std::exception& e) {
    std::cerr << "lumaframer extract: " << PathText(file) << ": " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace lf::tools
