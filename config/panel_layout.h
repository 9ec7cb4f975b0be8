#pragma once
// The configuration dialog's layout as data: every control of the panel and
// of the About window, with its parent, kind, caption and place in pixels at
// 96 dots per inch. The dialog is built from these tables and scaled from
// them at other DPIs; the tests check the windows against them.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/panel_state.h"
#include "gfx/rect.h"

namespace lf {

// What a row is; the window side turns each kind into a window class and
// styles.
enum class ControlKind : uint8_t {
  kPanel,          // a plain container in the dialog's face colour
  kBevelPanel,     // a container with a one-pixel lowered bevel inside its edge
  kImage,          // the banner picture
  kLabel,          // plain text; "&" marks the accelerator of the next control
  kLinkLabel,      // blue, underlined, hand cursor; as wide as its text, at most its row's width
  kTitleLabel,     // bold 16-pixel text
  kWrapLabel,      // text wrapped inside its rectangle
  kTabControl,
  kPage,           // one page of the tab control; its caption is the tab's
  kGroupBox,
  kButton,
  kDefaultButton,  // pressed by Enter (and, in the panel, by Esc)
  kRadioButton,
  kCheckBox,
  kSpinEdit,       // the number part of a spin edit
  kUpDown,         // the buttons of the spin edit before it
  kTrackBar,
  kCheckList,      // the effect list, a check box per item
  kPreviewFrame,   // the Effects page's transition preview
};

// Windows of their own that others are placed in. Group boxes and the tab
// control are drawn around their contents, which belong to the nearest
// container above them.
constexpr bool IsContainer(ControlKind kind) {
  return kind == ControlKind::kPanel || kind == ControlKind::kBevelPanel || kind == ControlKind::kPage;
}

// The panel's controls, in creation order, which is also the keyboard's
// order: reading order, a page's contents right after the tab control.
enum class PanelItem : uint8_t {
  kCfgBox,
  kBannerPlaceHolderPanel,
  kPanelWebBanner,
  kImgBanner,
  kConfigControlsPanel,
  kPageControl,
  kTsGeneral,
  kGroupBox3,
  kLblSeconds,
  kEdSeconds,
  kUdSeconds,
  kLblSecondsUnit,
  kGbOrder,
  kRbSequential,
  kRbRandom,
  kRbMixed,
  kGroupBox2,
  kCbDesktop,
  kTsPosition,
  kGbSize,
  kRbSizeResize,
  kRbSizeStretch,
  kRbSizeNone,
  kGbPosition,
  kRbPosCenter,
  kRbPosRandom,
  kTsEffects,
  kGroupBox9,
  kLbEffects,
  kBtnSelectAll,
  kBtnSelectNone,
  kPanel3,
  kGroupBox6,
  kLblSmooth,
  kTbEffectSpeed,
  kLblFast,
  kTsSound,
  kGroupBox10,
  kCbMute,
  kGroupBox1,
  kCbLoop,
  kCbShuffle,
  kCbPlayOneRandom,
  kTsBehavior,
  kGroupBox12,
  kCbExitMouseMove,
  kCbExitMouseButton,
  kCbExitKeyboard,
  kBtnAbout,
  kBtnWebsite,
  kBtnClose,
  kLink,
  kCount,
};

constexpr size_t kPanelItemCount = static_cast<size_t>(PanelItem::kCount);

struct ControlRow {
  PanelItem item;
  PanelItem parent;  // the root, kCfgBox, names itself
  ControlKind kind;
  std::string_view name;
  std::string_view caption;
  Rect rect;  // in the parent's client area, at 96 DPI
};

// Every control of the panel, row i being PanelItem i.
extern const std::array<ControlRow, kPanelItemCount> kPanelLayout;

const ControlRow& RowOf(PanelItem item);
// The window identifier of a control: unique in the dialog, never one of
// the dialog's own command identifiers (1 and 2 are Enter and Esc).
int ControlId(PanelItem item);
// The control with that identifier, or kCount.
PanelItem ItemOfControlId(int id);

// The nearest container above a row: where its window lives.
PanelItem WindowParentOf(PanelItem item);

// A control's rectangle at 96 DPI, for the panel as `panel` shows it (the
// banner strip, when hidden, takes its height with it; the playlist group
// shrinks with one track), in the dialog's client area and in the client
// area of its window parent.
Rect DialogRect(const PanelState& panel, PanelItem item);
Rect RectInWindowParent(const PanelState& panel, PanelItem item);

// The same at `dpi`: every edge is scaled by dpi / 96 in the dialog's
// client area and rounded, so neighbours stay neighbours at any scale.
Rect ScaledDialogRect(const PanelState& panel, PanelItem item, uint32_t dpi);
Rect ScaledRectInWindowParent(const PanelState& panel, PanelItem item, uint32_t dpi);

// A length, position or rectangle at 96 DPI scaled to `dpi`, rounded to
// the nearest pixel (halves away from zero).
int32_t ScaleLength(int32_t length, uint32_t dpi);
Rect ScaleRect(const Rect& rect, uint32_t dpi);

// The font of both windows: Tahoma, 11 pixels high at 96 DPI; the About
// window's title is bold and 16 pixels high.
inline constexpr std::string_view kDialogFontFace = "Tahoma";
inline constexpr int32_t kDialogFontHeight = 11;
inline constexpr int32_t kTitleFontHeight = 16;
// The tabs of the page control, and the height of an effect list item.
inline constexpr int32_t kTabWidth = 70, kTabHeight = 20;
inline constexpr int32_t kEffectItemHeight = 16;

// The About window: its client area and its controls, all placed directly
// in it.
enum class AboutItem : uint8_t { kTitle, kText, kLicences, kLink, kBtnClose, kCount };

struct AboutRow {
  AboutItem item;
  ControlKind kind;
  std::string_view name;
  std::string_view caption;
  Rect rect;
};

inline constexpr int32_t kAboutWidth = 314, kAboutHeight = 168;
// The link that shows the licences of the libraries in the player, which it carries.
inline constexpr std::string_view kLicencesNote = "Licences of the libraries in this program";
extern const std::array<AboutRow, static_cast<size_t>(AboutItem::kCount)> kAboutLayout;
int ControlId(AboutItem item);

}  // namespace lf
