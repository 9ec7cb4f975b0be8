// Prints the configuration panel's layout table as JSON lines, one control a
// line, for the end-to-end tests, which compare the dialog's windows with it:
//
//   lf_panel_layout [--dpi N] [--no-banner] [--tracks N]
//
// Each line names the control, its window identifier, kind, caption, window
// parent and its rectangle in the dialog's client area at that DPI, for a
// panel prepared with (or without) the banner strip and that many tracks.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/panel_layout.h"
#include "config/panel_view.h"

namespace {

constexpr std::string_view kKindNames[] = {
    "panel",  "bevel_panel", "image",    "label",       "link_label", "title_label", "wrap_label",
    "tab",    "page",        "group",    "button",      "default_button", "radio",  "check_box",
    "spin_edit", "up_down",  "track_bar", "check_list", "preview_frame",
};
static_assert(std::size(kKindNames) == static_cast<size_t>(lf::ControlKind::kPreviewFrame) + 1);

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t dpi = 96;
  lf::PanelPayloadInfo info;
  info.banner_size = 1;
  info.music_count = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dpi" && i + 1 < argc) {
      dpi = static_cast<uint32_t>(std::atoi(argv[++i]));
    } else if (arg == "--no-banner") {
      info.banner_size = 0;
    } else if (arg == "--tracks" && i + 1 < argc) {
      info.music_count = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: lf_panel_layout [--dpi N] [--no-banner] [--tracks N]\n");
      return 2;
    }
  }
  lf::PanelState panel;
  panel.PrepareFor(info);
  for (const lf::ControlRow& row : lf::kPanelLayout) {
    const lf::Rect r = lf::ScaledDialogRect(panel, row.item, dpi);
    const lf::ControlView view = lf::ViewOf(panel, row.item);
    std::printf(
        "{\"name\": %s, \"id\": %d, \"kind\": %s, \"caption\": %s, \"parent\": %s, \"rect\": [%d, %d, %d, %d], "
        "\"visible\": %s}\n",
        Json(row.name).c_str(), lf::ControlId(row.item), Json(kKindNames[static_cast<size_t>(row.kind)]).c_str(),
        Json(row.caption).c_str(), Json(lf::RowOf(lf::WindowParentOf(row.item)).name).c_str(), r.left, r.top,
        r.right, r.bottom, view.visible ? "true" : "false");
  }
  return 0;
}
