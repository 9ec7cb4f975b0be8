#include <iostream>

#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/extract_all.h"

namespace lf::tools {

namespace {

constexpr const char* kUsage =
    "usage: lumaframer extract [--force] FILE FOLDER\n"
    "\n"
    "Writes every item of a screen saver, inflated, into FOLDER: image-01.jpg ...,\n"
    "mask-01.png ..., track-01.wav ..., background and preview.bmp.\n"
    "\n"
    "  --force      write into a folder that is not empty (files of the same\n"
    "               name are replaced)\n"
    "  -h, --help   this text\n";

}  // namespace

int RunExtract(const Args& args) {
  ParsedArgs a;
  try {
    a = ParseArgs(args, {{"--force", "", false}});
    if (!a.help && a.positional.size() != 2) throw UsageError("give a FILE and a FOLDER");
  } catch (const UsageError& e) {
    std::cerr << "lumaframer extract: " << e.what() << "\n\n" << kUsage;
    return kExitUsage;
  }
  if (a.help) {
    std::cout << kUsage;
    return kExitOk;
  }
  const auto file = PathArg(a.positional[0]);
  const auto folder = PathArg(a.positional[1]);
  std::error_code ec;
  if (!a.Has("--force") && std::filesystem::exists(folder, ec) &&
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
