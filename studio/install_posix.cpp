/*
 * Installs a built saver on systems other than Windows by adding one command line to the user's
 * screen saver settings file. DefaultInstallPlaces finds the places: the saver folder under the
 * XDG data home or ~/.local/share, the settings file in HOME, and this program as the command.
 * InstallPlan describes the change beforehand without touching any file. RegisterSaver reads the
 * current settings file and lets AddProgram add the entry, then writes a backup and the new text,
 * each through a temporary file and a rename. Its report lists what changed and how to undo it.
 */
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "payload/path_text.h"
#include "studio/install.h"
#include "studio/player_process.h"
#include "studio/project.h"
#include "studio/xscreensaver_config.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// Wraps the path's text in double quotes for display in sentences; nothing inside the path is
// escaped.
std::string Quoted(const fs::path& p) {
  std::string out = "\"";
  out += PathText(p);
  out += '"';
  return out;
}

// Writes `text` next to `file` and renames it over the file, with `mode`.
void WriteAtomically(const fs::path& file, const std::string& text, fs::perms mode) {
  // The temporary file sits in the same folder, so the rename stays on one file system and swaps
  // the whole file in one step: a reader sees either the old text or the new one.
  const fs::path temp = file.parent_path() / (file.filename().string() + ".lumaframer-new");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    // The flush makes a failed write show in the stream state before the check, and the partly
    // written temporary file is removed.
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw StudioError(500, PathText(temp) + ": cannot be written");
    }
  }
  std::error_code ec;
  fs::permissions(temp, mode, ec);
  fs::rename(temp, file, ec);
  // If the rename fails, the temporary file is removed and the error names the file that was to be
  // replaced.
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw StudioError(500, PathText(file) + ": cannot be replaced (" + ec.message() + ")");
  }
}

}  // namespace

InstallPlaces DefaultInstallPlaces() {
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like an unset one, because every place below is built from it.
  if (home == nullptr || *home == '\0') throw StudioError(500, "HOME is not set, so there is no place to install to.");
  InstallPlaces places;
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when it is absolute (starts with '/'). A relative value such as
  // "data", or an empty one, falls back to HOME/.local/share.
  const fs::path data_home = data != nullptr && *data == '/' ? fs::path(data) : fs::path(home) / ".local" / "share";
  places.folder = data_home / "lumaframer" / "screensavers";
  places.settings_file = fs::path(home) / ".xscreensaver";
  // RegisterSaver's settings entry runs this path with "play" and the saver's path.
  places.command = ThisProgram();
  return places;
}

// Builds the two sentences from the places and the name alone; no file is read or written.
std::vector<std::string> InstallPlan(const InstallPlaces& places, const std::string& saver_name) {
  return {"Build the screen saver as " + Quoted(places.folder / PathFromText(saver_name)) + ".",
          "Add its line to the programs: list of " + PathText(places.settings_file) +
              " for XScreenSaver, keeping the file as it was in " + PathText(places.settings_file) +
              ".lumaframer-backup. Nothing else in it changes."};
}

InstallReport RegisterSaver(const fs::path& saver, const std::string& title, const InstallPlaces& places) {
  InstallReport report;
  report.saver = saver;
  std::optional<std::string> before;
  std::error_code ec;
  // This mode applies when no settings file exists yet: 0644, meaning the owner can read and write
  // and everyone else can only read.
  fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  // An existing file is read whole into `before` and its permissions are taken, so the backup and
  // the rewritten file keep the same mode.
  if (fs::exists(places.settings_file, ec)) {
    std::ifstream in(places.settings_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A read failure other than reaching the end stops the install before anything is written.
    if (!in && !in.eof()) throw StudioError(500, PathText(places.settings_file) + ": cannot be read");
    before = text.str();
    mode = fs::status(places.settings_file, ec).permissions();
  }
  // The entry is the listed title in quotes, two spaces, then the command with each path
  // shell-quoted. For example, the title My "Trip" becomes "My Trip", followed by the program,
  // play, the saver and --root.
  std::string entry = "\"";
  entry += ListedTitle(title);
  entry += "\"  " + ShellWord(PathText(places.command)) + " play " + ShellWord(PathText(saver)) + " --root";
  // When AddProgram reports no change, the settings file stays untouched and no backup is made;
  // the report then only says why.
  const ProgramsEdit edit = AddProgram(before, entry, PathText(saver));
  report.changes.push_back("Built the screen saver as " + Quoted(saver) + ".");
  if (!edit.changed) {
    report.changes.push_back(PathText(places.settings_file) + ": nothing changed, " + edit.how + ".");
    report.undo.push_back("Remove its line from the programs: list of " + PathText(places.settings_file) +
                          " and delete " + Quoted(saver) + ".");
    return report;
  }
  // The backup is written before the settings file is replaced, so a failure while writing the
  // backup leaves the original file as it was.
  fs::path backup;
  if (before) {
    backup = places.settings_file.parent_path() / (places.settings_file.filename().string() + ".lumaframer-backup");
    WriteAtomically(backup, *before, mode);
  }
  WriteAtomically(places.settings_file, edit.text, mode);
  report.changes.push_back(PathText(places.settings_file) + ": " + edit.how + ".");
  if (before) {
    report.changes.push_back("Kept the file as it was in " + PathText(backup) + ".");
    report.undo.push_back("Put the backup back: mv " + ShellWord(PathText(backup)) + " " +
                          ShellWord(PathText(places.settings_file)) + " (or remove the line of \"" + ListedTitle(title) +
                          "\" from its programs: list).");
  } else {
    // With no file before, there is no backup, and undoing means deleting the new file.
    report.undo.push_back("Delete " + PathText(places.settings_file) + ": there was none before.");
  }
  report.undo.push_back("Delete " + Quoted(saver) + ".");
  return report;
}

}  // namespace lf::studio
