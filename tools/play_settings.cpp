/*
 * Reads a screen saver's payload and stored settings through ReadData, applies each --set change
 * to the resulting Settings, and saves them under the payload's title. When asked, it prints every
 * entry of kSettingsTable as Name=value.
 */
#include "tools/play_settings.h"

#include <ostream>

#include "config/settings_text.h"
#include "show/read_data.h"
#include "tools/cli.h"

namespace lf::tools {

int PlaySettings(const std::filesystem::path& saver, SettingsStore& store, const std::vector<std::string>& changes,
                 bool print, std::ostream& out, std::ostream& err) {
  ReadDataContext context;
  context.program = saver;
  context.store = &store;
  RunData run;
  if (!ReadData(true, context, run)) {
    err << "lumaframer play: " << saver.string() << ": the payload is missing or damaged, or its stored settings are\n";
    return kExitFailure;
  }
  Settings settings = SettingsOf(run.payload.header, run.payload.extra);
  if (!changes.empty()) {
    try {
      // All changes are applied in memory and the panel's rules run once at the end. A refused
      // change throws before SaveSettings, so the store keeps its previous contents.
      for (const std::string& change : changes) SetSettingFromText(settings, change);
      settings = PanelRules(settings);
    } catch (const SettingTextError& e) {
      err << "lumaframer play: --set: " << e.what() << "; nothing was changed\n";
      return kExitUsage;
    }
    SaveSettings(store, run.payload.extra[ExtraString::kTitle], settings);
  }
  if (print) {
    for (const auto& info : kSettingsTable) out << info.name << '=' << SettingValueText(settings, info) << '\n';
  }
  return kExitOk;
}

}  // namespace lf::tools
