/*
 * Holds the panel and About layouts as constexpr tables and turns rows into window identifiers and
 * rectangles. A compile-time check makes row i describe item i and puts every parent before its
 * child. DialogRect adds each ancestor's offset up to the root, and OwnRect substitutes the three
 * rectangles that follow PanelState: the root's height, the controls panel's top and the playlist
 * group's height. Window-parent rectangles are dialog rectangles minus the nearest container's
 * dialog rectangle. Scaled forms scale the dialog-space edges first and then subtract, so rounding
 * is the same for a control and its container.
 */
#include "config/panel_layout.h"

#include <stdexcept>

namespace lf {
namespace {

using K = ControlKind;
using P = PanelItem;

// Rows are written as left, top, width, height; a Rect keeps right and bottom edges instead.
constexpr Rect At(int32_t left, int32_t top, int32_t width, int32_t height) {
  return Rect{left, top, left + width, top + height};
}

// Every page fills the tab control's display area, below the tabs.
constexpr Rect kPageRect = At(4, 24, 391, 253);

}  // namespace

// Row order must match PanelItem exactly, and each parent must be an earlier row; RowsInItemOrder
// enforces both at compile time.
constexpr std::array<ControlRow, kPanelItemCount> kPanelLayout{{
    {P::kCfgBox, P::kCfgBox, K::kPanel, "CfgBox", "", At(0, 0, 505, 381)},
    {P::kBannerPlaceHolderPanel, P::kCfgBox, K::kPanel, "BannerPlaceHolderPanel", "", At(0, 0, 505, 69)},
    {P::kPanelWebBanner, P::kBannerPlaceHolderPanel, K::kBevelPanel, "PanelWebBanner", "", At(18, 5, 470, 62)},
    {P::kImgBanner, P::kPanelWebBanner, K::kImage, "imgBanner", "", At(1, 1, 468, 60)},
    {P::kConfigControlsPanel, P::kCfgBox, K::kPanel, "ConfigControlsPanel", "", At(0, 69, 505, 312)},
    {P::kPageControl, P::kConfigControlsPanel, K::kTabControl, "PageControl", "", At(10, 7, 399, 281)},

    {P::kTsGeneral, P::kPageControl, K::kPage, "tsGeneral", "General", kPageRect},
    {P::kGroupBox3, P::kTsGeneral, K::kGroupBox, "GroupBox3", "Image Duration", At(12, 8, 367, 57)},
    {P::kLblSeconds, P::kGroupBox3, K::kLabel, "lblSeconds", "&Display each image for", At(16, 25, 125, 15)},
    {P::kEdSeconds, P::kGroupBox3, K::kSpinEdit, "edSeconds", "", At(146, 21, 48, 21)},
    {P::kUdSeconds, P::kGroupBox3, K::kUpDown, "udSeconds", "", At(194, 21, 17, 21)},
    {P::kLblSecondsUnit, P::kGroupBox3, K::kLabel, "lblSecondsUnit", "seconds", At(217, 25, 60, 15)},
    {P::kGbOrder, P::kTsGeneral, K::kGroupBox, "gbOrder", "Item Order", At(12, 74, 367, 87)},
    {P::kRbSequential, P::kGbOrder, K::kRadioButton, "rbSequential", "&Sequential", At(16, 20, 150, 17)},
    {P::kRbRandom, P::kGbOrder, K::kRadioButton, "rbRandom", "&Random", At(16, 40, 150, 17)},
    {P::kRbMixed, P::kGbOrder, K::kRadioButton, "rbMixed", "&Mixed", At(16, 60, 150, 17)},
    {P::kGroupBox2, P::kTsGeneral, K::kGroupBox, "GroupBox2", "Startup", At(12, 170, 367, 51)},
    {P::kCbDesktop, P::kGroupBox2, K::kCheckBox, "cbDesktop", "S&tart image painting on Desktop", At(16, 22, 260, 17)},

    {P::kTsPosition, P::kPageControl, K::kPage, "tsPosition", "Position", kPageRect},
    {P::kGbSize, P::kTsPosition, K::kGroupBox, "gbSize", "Item Size", At(12, 8, 367, 87)},
    {P::kRbSizeResize, P::kGbSize, K::kRadioButton, "rbSizeResize", "&Resize to fit screen (maintain aspect ratio)",
     At(16, 20, 330, 17)},
    {P::kRbSizeStretch, P::kGbSize, K::kRadioButton, "rbSizeStretch", "&Stretch to fit screen", At(16, 40, 330, 17)},
    {P::kRbSizeNone, P::kGbSize, K::kRadioButton, "rbSizeNone", "&Do not change size", At(16, 60, 330, 17)},
    {P::kGbPosition, P::kTsPosition, K::kGroupBox, "gbPosition", "Item Position", At(12, 104, 367, 63)},
    {P::kRbPosCenter, P::kGbPosition, K::kRadioButton, "rbPosCenter", "&Center", At(16, 20, 200, 17)},
    {P::kRbPosRandom, P::kGbPosition, K::kRadioButton, "rbPosRandom", "R&andom position", At(16, 40, 200, 17)},

    {P::kTsEffects, P::kPageControl, K::kPage, "tsEffects", "Effects", kPageRect},
    {P::kGroupBox9, P::kTsEffects, K::kGroupBox, "GroupBox9", "Selection", At(12, 8, 367, 177)},
    {P::kLbEffects, P::kGroupBox9, K::kCheckList, "lbEffects", "", At(16, 24, 209, 105)},
    {P::kBtnSelectAll, P::kGroupBox9, K::kButton, "btnSelectAll", "Select All", At(16, 137, 75, 25)},
    {P::kBtnSelectNone, P::kGroupBox9, K::kButton, "btnSelectNone", "Select None", At(97, 137, 75, 25)},
    {P::kPanel3, P::kGroupBox9, K::kPreviewFrame, "Panel3", "", At(232, 24, 121, 97)},
    {P::kGroupBox6, P::kTsEffects, K::kGroupBox, "GroupBox6", "Speed", At(12, 192, 367, 49)},
    {P::kLblSmooth, P::kGroupBox6, K::kLabel, "lblSmooth", "Smooth", At(16, 22, 50, 15)},
    {P::kTbEffectSpeed, P::kGroupBox6, K::kTrackBar, "tbEffectSpeed", "", At(70, 16, 226, 28)},
    {P::kLblFast, P::kGroupBox6, K::kLabel, "lblFast", "Fast", At(302, 22, 50, 15)},

    {P::kTsSound, P::kPageControl, K::kPage, "tsSound", "Sound", kPageRect},
    {P::kGroupBox10, P::kTsSound, K::kGroupBox, "GroupBox10", "General", At(12, 8, 367, 57)},
    {P::kCbMute, P::kGroupBox10, K::kCheckBox, "cbMute", "&Mute sounds", At(16, 24, 200, 17)},
    {P::kGroupBox1, P::kTsSound, K::kGroupBox, "GroupBox1", "Playlist", At(12, 74, 367, PanelState::kPlaylistGroupHeight)},
    {P::kCbLoop, P::kGroupBox1, K::kCheckBox, "cbLoop", "&Repeat playlist", At(16, 20, 200, 17)},
    {P::kCbShuffle, P::kGroupBox1, K::kCheckBox, "cbShuffle", "&Shuffle playlist item order", At(16, 40, 300, 17)},
    {P::kCbPlayOneRandom, P::kGroupBox1, K::kCheckBox, "cbPlayOneRandom",
     "S&elect and play just one random playlist item", At(16, 60, 330, 17)},

    {P::kTsBehavior, P::kPageControl, K::kPage, "tsBehavior", "Behavior", kPageRect},
    {P::kGroupBox12, P::kTsBehavior, K::kGroupBox, "GroupBox12", "Exit Contitions", At(12, 8, 367, 93)},
    {P::kCbExitMouseMove, P::kGroupBox12, K::kCheckBox, "cbExitMouseMove", "&Mouse Move", At(16, 20, 200, 17)},
    {P::kCbExitMouseButton, P::kGroupBox12, K::kCheckBox, "cbExitMouseButton", "Mouse &Button Click",
     At(16, 40, 200, 17)},
    {P::kCbExitKeyboard, P::kGroupBox12, K::kCheckBox, "cbExitKeyboard", "&Keyboard Button", At(16, 60, 200, 17)},

    {P::kBtnAbout, P::kConfigControlsPanel, K::kButton, "btnAbout", "About...", At(418, 28, 75, 25)},
    {P::kBtnWebsite, P::kConfigControlsPanel, K::kButton, "btnWebsite", "Website...", At(418, 60, 75, 25)},
    {P::kBtnClose, P::kConfigControlsPanel, K::kDefaultButton, "btnClose", "Close", At(418, 263, 75, 25)},
    {P::kLink, P::kConfigControlsPanel, K::kLinkLabel, "Link", "This screen saver was created with Lumaframer",
     At(12, 292, 300, 15)},
}};

// Every About control sits directly in the About window, so these rows carry no parent.
constexpr std::array<AboutRow, static_cast<size_t>(AboutItem::kCount)> kAboutLayout{{
    {AboutItem::kTitle, K::kTitleLabel, "Title", "Screen Saver", At(16, 16, 289, 20)},
    {AboutItem::kText, K::kWrapLabel, "Text", "Created by Unknown Author", At(16, 48, 289, 53)},
    // Opens the licences of the libraries built into the player.
    {AboutItem::kLicences, K::kLinkLabel, "Licences", kLicencesNote, At(16, 112, 289, 15)},
    {AboutItem::kLink, K::kLinkLabel, "Link", "", At(16, 143, 193, 15)},
    {AboutItem::kBtnClose, K::kDefaultButton, "btnClose", "Close", At(224, 135, 82, 25)},
}};

namespace {

// Row 0 is exempt from the parent test because kCfgBox names itself as parent.
constexpr bool RowsInItemOrder() {
  for (size_t i = 0; i < kPanelItemCount; ++i) {
    if (static_cast<size_t>(kPanelLayout[i].item) != i) return false;
    // A parent comes first, so walking the table builds parents before children.
    if (i > 0 && static_cast<size_t>(kPanelLayout[i].parent) >= i) return false;
  }
  for (size_t i = 0; i < kAboutLayout.size(); ++i) {
    if (static_cast<size_t>(kAboutLayout[i].item) != i) return false;
  }
  return true;
}
// Because every parent index is smaller than its child's, the upward walks in WindowParentOf and
// DialogRect always reach kCfgBox and end.
static_assert(RowsInItemOrder());

// The panel has 52 items, so its identifiers run from 1000 to 1051 and never reach the About range
// that begins at 1100.
constexpr int kFirstPanelId = 1000;
constexpr int kFirstAboutId = 1100;

Rect Offset(const Rect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The row's own rectangle in its parent, with what the panel's state changes.
Rect OwnRect(const PanelState& panel, PanelItem item) {
  Rect r = RowOf(item).rect;
  switch (item) {
    case PanelItem::kCfgBox:
      // The root is 381 high with the banner strip shown and 381 - 69 = 312 without it.
      r.bottom = r.top + panel.client_height();
      break;
    case PanelItem::kConfigControlsPanel:
      // The controls panel moves from top 69 to top 0 when the strip is hidden, carrying every
      // page and button with it.
      r = Offset(r, 0, panel.controls_top() - r.top);
      break;
    case PanelItem::kGroupBox1:
      // The playlist group is 93 high, or 47 when only one track leaves two of its boxes hidden.
      r.bottom = r.top + panel.playlist_group_height();
      break;
    default:
      break;
  }
  return r;
}

}  // namespace

const ControlRow& RowOf(PanelItem item) {
  const auto i = static_cast<size_t>(item);
  // kCount and any cast value past it throw instead of reading beyond the table.
  if (i >= kPanelItemCount) throw std::out_of_range("no such panel control");
  return kPanelLayout[i];
}

int ControlId(PanelItem item) { return kFirstPanelId + static_cast<int>(item); }

PanelItem ItemOfControlId(int id) {
  const int i = id - kFirstPanelId;
  // Identifiers below 1000 or above 1051, such as the About window's, give kCount.
  return i >= 0 && i < static_cast<int>(kPanelItemCount) ? static_cast<PanelItem>(i) : PanelItem::kCount;
}

int ControlId(AboutItem item) { return kFirstAboutId + static_cast<int>(item); }

// Group boxes and the tab control are skipped: for lblSeconds the walk passes GroupBox3 and stops
// at the page tsGeneral. kCfgBox's parent is itself, so the loop does not run and kCfgBox is
// returned.
PanelItem WindowParentOf(PanelItem item) {
  PanelItem p = RowOf(item).parent;
  while (p != PanelItem::kCfgBox && !IsContainer(RowOf(p).kind)) p = RowOf(p).parent;
  return p;
}

// Ancestor offsets are summed up to and including the root. For lblSeconds with the banner shown:
// left 16 + 12 + 4 + 10 + 0 + 0 = 42, top 25 + 8 + 24 + 7 + 69 + 0 = 133. For kCfgBox itself the
// loop does not run.
Rect DialogRect(const PanelState& panel, PanelItem item) {
  Rect r = OwnRect(panel, item);
  for (PanelItem child = item; child != PanelItem::kCfgBox;) {
    child = RowOf(child).parent;
    const Rect outer = OwnRect(panel, child);
    r = Offset(r, outer.left, outer.top);
  }
  return r;
}

Rect RectInWindowParent(const PanelState& panel, PanelItem item) {
  if (item == PanelItem::kCfgBox) return OwnRect(panel, item);
  // lblSeconds' window parent tsGeneral lies at (14, 100) in the dialog, so the result is (28,
  // 33): the label's own offset plus that of the group box it is drawn inside.
  const Rect parent = DialogRect(panel, WindowParentOf(item));
  return Offset(DialogRect(panel, item), -parent.left, -parent.top);
}

Rect ScaledDialogRect(const PanelState& panel, PanelItem item, uint32_t dpi) {
  return ScaleRect(DialogRect(panel, item), dpi);
}

// Subtracting two scaled dialog rectangles, rather than scaling the local one, keeps a child
// aligned with edges its container rounded the same way.
Rect ScaledRectInWindowParent(const PanelState& panel, PanelItem item, uint32_t dpi) {
  const Rect r = ScaledDialogRect(panel, item, dpi);
  if (item == PanelItem::kCfgBox) return r;
  const Rect parent = ScaledDialogRect(panel, WindowParentOf(item), dpi);
  return Offset(r, -parent.left, -parent.top);
}

int32_t ScaleLength(int32_t length, uint32_t dpi) {
  // The product is taken in 64 bits so a large length times dpi cannot overflow 32 bits.
  const int64_t scaled = int64_t{length} * dpi;
  const int64_t half = 48;
  // At 120 DPI, 25 gives (3000 + 48) / 96 = 31 and 30 gives (3600 + 48) / 96 = 38; -30 gives -38,
  // rounding negative values the same way as positive ones.
  return static_cast<int32_t>(scaled >= 0 ? (scaled + half) / 96 : -((-scaled + half) / 96));
}

Rect ScaleRect(const Rect& r, uint32_t dpi) {
  return {ScaleLength(r.left, dpi), ScaleLength(r.top, dpi), ScaleLength(r.right, dpi), ScaleLength(r.bottom, dpi)};
}

}  // namespace lf
