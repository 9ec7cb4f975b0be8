/*
 * Builds and drives the dialog's windows from the rows of kPanelLayout, with PanelState deciding
 * what each one shows. Create makes every row's window in table order, then sets up the effect
 * list, seconds spin edit, track bar and page tabs, and runs Layout and Sync once. Layout moves
 * each window to its rectangle scaled to a DPI and gives it a font made for that DPI. Sync copies
 * visibility, enabled state, checks, seconds and speed from the panel, changing only what differs.
 * Prepare repeats tabs, layout and sync after the panel's content has changed.
 */
#include "dialog/win32/panel_controls.h"

#include <commctrl.h>

#include "config/panel_view.h"

namespace lf::win32 {
namespace {

// Radio buttons that follow one of their group box continue its keyboard
// group; every other control starts one.
bool StartsGroup(const ControlRow& row) {
  if (row.kind != ControlKind::kRadioButton || row.item == PanelItem::kCfgBox) return true;
  // The preceding item is found by number, item minus one, so radio buttons of one group must sit
  // next to each other in the table.
  const ControlRow& before = RowOf(static_cast<PanelItem>(static_cast<size_t>(row.item) - 1));
  return before.kind != ControlKind::kRadioButton || before.parent != row.parent;
}

ControlHost::Face FaceOf(ControlKind kind) {
  if (kind == ControlKind::kBevelPanel) return ControlHost::Face::kBevel;
  if (kind == ControlKind::kPage) return ControlHost::Face::kTabPage;
  return ControlHost::Face::kDialog;
}

void SetStyleBit(HWND window, LONG bit, bool on) {
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  const LONG wanted = on ? (style | bit) : (style & ~bit);
  // The style is written only when the bit actually changes.
  if (wanted != style) SetWindowLongA(window, GWL_STYLE, wanted);
}

RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

PanelControls::~PanelControls() { StopPreview(); }

void PanelControls::Create(HWND dialog) {
  dpi_ = WindowDpi(dialog);
  // Each row's parent is looked up with hwnd() while its row is created, so a parent must come
  // earlier in kPanelLayout than its children.
  for (const ControlRow& row : kPanelLayout) CreateRow(row, dialog);
  effect_list_.Attach(hwnd(PanelItem::kLbEffects), panel_);
  seconds_.Attach(hwnd(PanelItem::kEdSeconds), hwnd(PanelItem::kUdSeconds), PanelState::kMinSeconds,
                  PanelState::kMaxSeconds);
  const HWND speed = hwnd(PanelItem::kTbEffectSpeed);
  SendMessageA(speed, TBM_SETRANGE, FALSE, MAKELPARAM(PanelState::kMinEffectSpeed, PanelState::kMaxEffectSpeed));
  // Page Up and Page Down move the speed by one step.
  SendMessageA(speed, TBM_SETPAGESIZE, 0, 1);
  std::array<HWND, 5> pages{};
  for (const Page page : {Page::kGeneral, Page::kPosition, Page::kEffects, Page::kSound, Page::kBehavior}) {
    pages[static_cast<size_t>(page)] = hwnd(PageItem(page));
  }
  tabs_.Attach(dialog, hwnd(PanelItem::kPageControl), pages);
  tabs_.Rebuild(panel_);
  Layout(dpi_);
  Sync(true);
}

void PanelControls::CreateRow(const ControlRow& row, HWND dialog) {
  const auto i = static_cast<size_t>(row.item);
  // kCfgBox hangs directly on the dialog. Every other row is created inside its layout parent's
  // window.
  const HWND parent = row.item == PanelItem::kCfgBox ? dialog : hwnd(WindowParentOf(row.item));
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row.item)));
  if (IsContainer(row.kind)) {
    auto container = std::make_unique<Container>(FaceOf(row.kind));
    container->SetSink(dialog);
    // Pages lie over one another and under the tab control; the panels
    // hold no group boxes, whose insides they would otherwise leave unpainted.
    const DWORD style = WS_CHILD | (row.kind == ControlKind::kPage ? WS_CLIPSIBLINGS : WS_CLIPCHILDREN) |
                        (row.item == PanelItem::kCfgBox ? 0 : WS_VISIBLE);
    container->Create(WS_EX_CONTROLPARENT, "", style, 0, 0, 0, 0, parent, id);
    windows_[i] = container->hwnd();
    containers_[i] = std::move(container);
  } else if (row.kind == ControlKind::kImage) {
    banner_.Create(0, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, id);
    windows_[i] = banner_.hwnd();
  } else if (row.kind == ControlKind::kPreviewFrame) {
    preview_ = std::make_unique<TransitionPreview>(parent, PreviewFrame(), dpi_,
                                                   [this] { return effect_list_.SelectedEffect(); });
    windows_[i] = preview_->hwnd();
    // The preview creates its own window, so the row's identifier is set on it afterwards.
    SetWindowLongPtrA(windows_[i], GWLP_ID, ControlId(row.item));
  } else {
    windows_[i] = CreateControl(row.kind, ControlId(row.item), row.caption, parent, StartsGroup(row));
    // Each link is registered with the container that holds it.
    if (row.kind == ControlKind::kLinkLabel) containers_[static_cast<size_t>(WindowParentOf(row.item))]->AddLink(windows_[i]);
    if (row.kind == ControlKind::kGroupBox) ControlHost::AddGroupBox(windows_[i]);
  }
}

RECT PanelControls::PreviewFrame() const { return ToRECT(RectInWindowParent(panel_, PanelItem::kPanel3)); }

void PanelControls::Prepare(std::optional<Picture> banner, std::function<void()> banner_click) {
  banner_.SetPicture(std::move(banner));
  // The banner gets the click only when the panel asks for the hand cursor; otherwise its click is
  // cleared.
  banner_.SetClick(panel_.banner_hand_cursor() ? std::move(banner_click) : nullptr);
  tabs_.Rebuild(panel_);
  Layout(dpi_);
  Sync(true);
}

void PanelControls::Layout(uint32_t dpi) {
  dpi_ = dpi;
  // The new DPI's fonts stay in a local until every control has switched to them.
  DialogFonts fonts = DialogFonts::At(dpi);
  for (const ControlRow& row : kPanelLayout) {
    const HWND w = hwnd(row.item);
    if (row.kind == ControlKind::kPreviewFrame) {
      preview_->Relayout(PreviewFrame(), dpi);
      continue;
    }
    const Rect r = ScaledRectInWindowParent(panel_, row.item, dpi);
    const bool has_text = !IsContainer(row.kind) && row.kind != ControlKind::kImage;
    PlaceControl(w, r, has_text ? fonts.For(row.kind) : nullptr);
    // Links are placed twice: first to get their font, then narrowed to the width of their text.
    if (row.kind == ControlKind::kLinkLabel) PlaceControl(w, FitLinkToText(w, r), nullptr);
    if (IsContainer(row.kind)) containers_[static_cast<size_t>(row.item)]->BackgroundChanged();
  }
  const Rect tab = ScaledDialogRect(panel_, PanelItem::kPageControl, dpi);
  const Rect page = ScaledDialogRect(panel_, PanelItem::kTsGeneral, dpi);
  // Converts the page rectangle from dialog coordinates into the tab control's. A tab at (10,40)
  // with the page at (14,64,300,260) gives (4,24,290,220).
  tabs_.Layout(dpi, Rect{page.left - tab.left, page.top - tab.top, page.right - tab.left, page.bottom - tab.top});
  // Runs after the list was placed, because the column width is taken from its client rectangle.
  effect_list_.Layout(dpi);
  // The old fonts go only once no control uses them.
  fonts_ = std::move(fonts);
}

void PanelControls::Sync(bool effects) {
  for (const ControlRow& row : kPanelLayout) {
    // The mode controller shows the panel; the page control shows one page.
    if (row.item == PanelItem::kCfgBox || row.kind == ControlKind::kPage) continue;
    const HWND w = hwnd(row.item);
    const ControlView view = ViewOf(panel_, row.item);
    // Reads the WS_VISIBLE style bit rather than IsWindowVisible, so a control on a hidden page
    // still compares its own flag. SW_SHOWNA shows it without activating it.
    if (((GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0) != view.visible) {
      ShowWindow(w, view.visible ? SW_SHOWNA : SW_HIDE);
    }
    if ((IsWindowEnabled(w) != FALSE) != view.enabled) EnableWindow(w, view.enabled ? TRUE : FALSE);
    // Rows without a check state stop here.
    if (!view.checked) continue;
    const WPARAM check = *view.checked ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageA(w, BM_GETCHECK, 0, 0)) != check) SendMessageA(w, BM_SETCHECK, check, 0);
    // Tab reaches a radio group at its checked button.
    if (row.kind == ControlKind::kRadioButton) SetStyleBit(w, WS_TABSTOP, *view.checked);
  }
  seconds_.Show(panel_.seconds());
  const HWND speed = hwnd(PanelItem::kTbEffectSpeed);
  // The position is sent only when it differs, and TRUE makes the track bar redraw.
  if (SendMessageA(speed, TBM_GETPOS, 0, 0) != panel_.effect_speed()) {
    SendMessageA(speed, TBM_SETPOS, TRUE, panel_.effect_speed());
  }
  // The effect list is refreshed only on request, because Refresh sets the check of every item
  // again.
  if (effects) effect_list_.Refresh();
}

}  // namespace lf::win32
