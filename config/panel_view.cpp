/*
 * Maps each panel control to the part of PanelState it shows, through the kBindings table that
 * pairs a PanelItem with a kind of binding and an enum value. ViewOf first sets visibility or
 * enabling for the few controls with special rules, then uses the binding to fill in checked or
 * visible. ClickControl checks ViewOf's enabled flag before changing any state, so a disabled
 * control never changes the panel. ParseSpinText turns the Seconds box's text into a number, and
 * PageOf and PageItem translate between tab items and pages through the same table.
 */
#include "config/panel_view.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace lf {
namespace {

using P = PanelItem;

// Which part of the panel's state a control shows.
enum class Binds : uint8_t { kCheckBox, kOrder, kSize, kPosition, kPage };

// One row of the table: a control, which group of PanelState accessors it goes to, and the enum
// value, cast to int, that those accessors take.
struct Binding {
  PanelItem item;
  Binds binds;
  int value;  // the CheckBox, choice or Page
};

// Each control appears in at most one row, and BindingOf returns the first match. Controls with no
// row, such as the position group box, the banner and the website button, get their view only from
// ViewOf's first switch.
constexpr Binding kBindings[] = {
    {P::kCbDesktop, Binds::kCheckBox, static_cast<int>(CheckBox::kDesktop)},
    {P::kCbLoop, Binds::kCheckBox, static_cast<int>(CheckBox::kLoop)},
    {P::kCbMute, Binds::kCheckBox, static_cast<int>(CheckBox::kMute)},
    {P::kCbShuffle, Binds::kCheckBox, static_cast<int>(CheckBox::kShuffle)},
    {P::kCbPlayOneRandom, Binds::kCheckBox, static_cast<int>(CheckBox::kPlayOneRandom)},
    {P::kCbExitMouseMove, Binds::kCheckBox, static_cast<int>(CheckBox::kExitMouseMove)},
    {P::kCbExitMouseButton, Binds::kCheckBox, static_cast<int>(CheckBox::kExitMouseButton)},
    {P::kCbExitKeyboard, Binds::kCheckBox, static_cast<int>(CheckBox::kExitKeyboard)},
    {P::kRbSequential, Binds::kOrder, static_cast<int>(OrderChoice::kSequential)},
    {P::kRbRandom, Binds::kOrder, static_cast<int>(OrderChoice::kRandom)},
    {P::kRbMixed, Binds::kOrder, static_cast<int>(OrderChoice::kMixed)},
    {P::kRbSizeResize, Binds::kSize, static_cast<int>(SizeChoice::kResize)},
    {P::kRbSizeStretch, Binds::kSize, static_cast<int>(SizeChoice::kStretch)},
    {P::kRbSizeNone, Binds::kSize, static_cast<int>(SizeChoice::kNone)},
    {P::kRbPosCenter, Binds::kPosition, static_cast<int>(PositionChoice::kCenter)},
    {P::kRbPosRandom, Binds::kPosition, static_cast<int>(PositionChoice::kRandom)},
    {P::kTsGeneral, Binds::kPage, static_cast<int>(Page::kGeneral)},
    {P::kTsPosition, Binds::kPage, static_cast<int>(Page::kPosition)},
    {P::kTsEffects, Binds::kPage, static_cast<int>(Page::kEffects)},
    {P::kTsSound, Binds::kPage, static_cast<int>(Page::kSound)},
    {P::kTsBehavior, Binds::kPage, static_cast<int>(Page::kBehavior)},
};

// Linear search over the small table; it returns null for a control with no binding, which callers
// treat as nothing to show or click.
const Binding* BindingOf(PanelItem item) {
  for (const Binding& b : kBindings) {
    if (b.item == item) return &b;
  }
  return nullptr;
}

}  // namespace

// Starts from visible, enabled and no checked value, so a control that is neither special nor
// bound shows as a plain visible, enabled window.
ControlView ViewOf(const PanelState& panel, PanelItem item) {
  ControlView view;
  switch (item) {
    case P::kBannerPlaceHolderPanel:
      view.visible = panel.banner_visible();
      break;
    case P::kBtnWebsite:
      view.visible = panel.website_button_visible();
      break;
    // The group box and both of its radio buttons are disabled together; the buttons still take
    // their checked value from the binding below.
    case P::kGbPosition:
    case P::kRbPosCenter:
    case P::kRbPosRandom:
      view.enabled = panel.position_enabled();
      break;
    default:
      break;
  }
  const Binding* b = BindingOf(item);
  if (b == nullptr) return view;
  switch (b->binds) {
    case Binds::kCheckBox:
      view.checked = panel.checked(static_cast<CheckBox>(b->value));
      // A check box can be hidden as well as checked, and both states come from the same CheckBox
      // value.
      view.visible = panel.visible(static_cast<CheckBox>(b->value));
      break;
    case Binds::kOrder:
      view.checked = panel.order_checked(static_cast<OrderChoice>(b->value));
      break;
    case Binds::kSize:
      view.checked = panel.size_checked(static_cast<SizeChoice>(b->value));
      break;
    case Binds::kPosition:
      view.checked = panel.position_checked(static_cast<PositionChoice>(b->value));
      break;
    case Binds::kPage:
      // For a tab, visible means the tab exists; checked stays empty.
      view.visible = panel.page_visible(static_cast<Page>(b->value));
      break;
  }
  return view;
}

bool ClickControl(PanelState& panel, PanelItem item) {
  const Binding* b = BindingOf(item);
  // The enabled rule is read through ViewOf, so it lives in one place. For example, clicking
  // kRbPosRandom while position_enabled() is false returns false and changes nothing.
  if (b == nullptr || !ViewOf(panel, item).enabled) return false;
  switch (b->binds) {
    case Binds::kCheckBox: {
      const auto box = static_cast<CheckBox>(b->value);
      // A check box toggles: its new state is the negation of the current one.
      panel.SetCheck(box, !panel.checked(box));
      return true;
    }
    case Binds::kOrder:
      // Radio buttons set their group's choice rather than toggle, so clicking one that is already
      // checked still returns true and applies the same choice again.
      panel.CheckOrder(static_cast<OrderChoice>(b->value));
      return true;
    case Binds::kSize:
      panel.CheckSize(static_cast<SizeChoice>(b->value));
      return true;
    case Binds::kPosition:
      panel.CheckPosition(static_cast<PositionChoice>(b->value));
      return true;
    case Binds::kPage:
      // Tabs are bound but not clickable here.
      return false;
  }
  return false;
}

// Spaces anywhere are skipped, any other non-digit rejects the whole text, and at least one digit
// is needed: " 12 " and "1 2" both give 12, while "", "  " and "-3" give none.
std::optional<int32_t> ParseSpinText(std::string_view text) {
  int64_t value = 0;
  bool digits = false;
  for (const char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    // The value is clamped at each step, so the 64-bit value cannot overflow: "99999999999"
    // saturates to 2147483647.
    value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
  }
  if (!digits) return std::nullopt;
  return static_cast<int32_t>(value);
}

Page PageOf(PanelItem page_item) {
  const Binding* b = BindingOf(page_item);
  // Throws for any item that is not a tab, including bound check boxes and radio buttons.
  if (b == nullptr || b->binds != Binds::kPage) throw std::invalid_argument("not a page of the panel");
  return static_cast<Page>(b->value);
}

PanelItem PageItem(Page page) {
  for (const Binding& b : kBindings) {
    if (b.binds == Binds::kPage && b.value == static_cast<int>(page)) return b.item;
  }
  // Reached only for a Page value that has no row in the table.
  throw std::invalid_argument("no such page");
}

}  // namespace lf
