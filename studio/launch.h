#pragma once
// Opening the page without the launch's secret on any command line: a small
// file that only the user can read redirects the browser to the launch
// address, and the browser is asked to open that file.

#include <filesystem>
#include <string>

namespace lf::studio {

class LaunchFile {
 public:
  // Writes the file, in a folder of its own that only the user may enter
  // (0700 and 0600 on Linux; on Windows an access list of the user alone).
  // Throws std::runtime_error naming what failed.
  explicit LaunchFile(const std::string& address);
  ~LaunchFile();  // removes the file and its folder
  LaunchFile(const LaunchFile&) = delete;
  LaunchFile& operator=(const LaunchFile&) = delete;

  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

// The launch file's text: an HTML page that goes on to `address`.
std::string LaunchPage(const std::string& address);

// Asks the desktop to open `file` in the default browser (xdg-open on Linux,
// the shell on Windows). Throws std::runtime_error when it cannot.
void OpenInBrowser(const std::filesystem::path& file);

// Platform parts: a new folder only the user may enter, and a file in it
// only the user may read.
std::filesystem::path MakePrivateFolder();
void WritePrivateFile(const std::filesystem::path& file, const std::string& text);

}  // namespace lf::studio
