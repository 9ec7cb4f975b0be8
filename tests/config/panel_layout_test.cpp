/*
 * Tests the panel layout table against a PanelState prepared for a banner size and a track count:
 * controls stay inside their parents and overlap only their containers, sit at the design's 96-DPI
 * places, move up when the banner strip and second track are absent, and scale with the dpi.
 * DialogRect gives a control's rectangle in the dialog's client area, RectInWindowParent the same
 * relative to the nearest window that holds it, and the Scaled forms both at a given dpi. The
 * about window's table is checked on its own.
 */
#include "config/panel_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lf {
namespace {

PanelState Prepared(int32_t banner_size, int32_t tracks) {
  PanelPayloadInfo info;
  info.banner_size = banner_size;
  info.music_count = tracks;
  PanelState panel;
  panel.PrepareFor(info);
  return panel;
}

bool Inside(const Rect& inner, const Rect& outer) { return outer.Contains(inner); }

bool Overlap(const Rect& a, const Rect& b) { return !Intersect(a, b).empty(); }

// Whether `outer` is `inner` or one of its parents in the table.
bool Encloses(PanelItem outer, PanelItem inner) {
  // Climbs the parent chain, relying on every chain ending at kCfgBox, the root.
  for (PanelItem i = inner;; i = RowOf(i).parent) {
    if (i == outer) return true;
    if (i == PanelItem::kCfgBox) return false;
  }
}

TEST(PanelLayout, EveryControlSitsInsideItsParentAndOverlapsNoOther) {
  const PanelState panel = Prepared(1, 2);
  std::set<std::string_view> names;
  std::set<int> ids;
  for (const ControlRow& row : kPanelLayout) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // Names and identifiers are unique, and ItemOfControlId inverts ControlId.
    EXPECT_TRUE(ids.insert(ControlId(row.item)).second) << row.name;
    EXPECT_EQ(ItemOfControlId(ControlId(row.item)), row.item);
    EXPECT_GT(ControlId(row.item), 2) << "1 and 2 are Enter and Esc";
    // The root has no parent to fit in.
    if (row.item == PanelItem::kCfgBox) continue;
    const Rect parent = DialogRect(panel, row.parent);
    const Rect own = DialogRect(panel, row.item);
    EXPECT_TRUE(Inside(own, parent)) << row.name << " leaves " << RowOf(row.parent).name;
  }
  // Two controls overlap only where one holds the other: a group its
  // contents, the tab control its pages; pages lie on one another.
  for (const ControlRow& a : kPanelLayout) {
    for (const ControlRow& b : kPanelLayout) {
      // Comparing addresses visits each unordered pair once.
      if (&a >= &b || Encloses(a.item, b.item) || Encloses(b.item, a.item)) continue;
      if (a.kind == ControlKind::kPage && b.kind == ControlKind::kPage) continue;
      // Controls under different pages may share space, since their nearest page ancestors differ.
      const bool on_different_pages = [&] {
        PanelItem pa = a.item, pb = b.item;
        while (RowOf(pa).kind != ControlKind::kPage && pa != PanelItem::kCfgBox) pa = RowOf(pa).parent;
        while (RowOf(pb).kind != ControlKind::kPage && pb != PanelItem::kCfgBox) pb = RowOf(pb).parent;
        // Both must have reached a page; a control under no page never counts as on another.
        return pa != pb && RowOf(pa).kind == ControlKind::kPage && RowOf(pb).kind == ControlKind::kPage;
      }();
      if (on_different_pages) continue;
      EXPECT_FALSE(Overlap(DialogRect(panel, a.item), DialogRect(panel, b.item))) << a.name << " and " << b.name;
    }
  }
}

TEST(PanelLayout, PlacesOfTheDesign) {
  const PanelState panel = Prepared(1, 2);
  const struct {
    PanelItem item;
    Rect dialog;
  } cases[] = {
      {PanelItem::kCfgBox, {0, 0, 505, 381}},
      {PanelItem::kImgBanner, {19, 6, 487, 66}},
      {PanelItem::kPageControl, {10, 76, 409, 357}},
      {PanelItem::kTsSound, {14, 100, 405, 353}},
      // Group boxes start 12 from the page's left; their contents count from the group.
      {PanelItem::kLbEffects, {14 + 12 + 16, 100 + 8 + 24, 14 + 12 + 16 + 209, 100 + 8 + 24 + 105}},
      {PanelItem::kPanel3, {14 + 12 + 232, 100 + 8 + 24, 14 + 12 + 232 + 121, 100 + 8 + 24 + 97}},
      {PanelItem::kGroupBox1, {26, 174, 393, 267}},
      {PanelItem::kBtnClose, {418, 332, 493, 357}},
      {PanelItem::kLink, {12, 361, 312, 376}},
  };
  // For kLbEffects: left 14 + 12 + 16 = 42, top 100 + 8 + 24 = 132, then 209 wide and 105 high.
  for (const auto& c : cases) EXPECT_EQ(DialogRect(panel, c.item), c.dialog) << RowOf(c.item).name;
  // The spin edit is 65 wide, its buttons included.
  EXPECT_EQ(DialogRect(panel, PanelItem::kUdSeconds).right - DialogRect(panel, PanelItem::kEdSeconds).left, 65);
}

TEST(PanelLayout, TheBannerStripAndTheSecondTrackTakeTheirPlaceWithThem) {
  const PanelState full = Prepared(1, 2);
  const PanelState bare = Prepared(0, 1);
  // Without the banner and the second track the dialog is 381 − 312 = 69 pixels shorter.
  EXPECT_EQ(DialogRect(bare, PanelItem::kCfgBox), (Rect{0, 0, 505, 312}));
  for (const ControlRow& row : kPanelLayout) {
    if (!Encloses(PanelItem::kConfigControlsPanel, row.item)) continue;
    Rect moved = DialogRect(full, row.item);
    moved.top -= 69;
    moved.bottom -= 69;
    // The group that held the second track shrinks to 47 high.
    if (row.item == PanelItem::kGroupBox1) moved.bottom = moved.top + 47;
    EXPECT_EQ(DialogRect(bare, row.item), moved) << row.name;
    // Within its own window nothing moves but the shrunk group.
    if (row.item != PanelItem::kGroupBox1 && row.item != PanelItem::kConfigControlsPanel) {
      // Their window parent moved with them, so their window-relative rectangles stay put.
      EXPECT_EQ(RectInWindowParent(bare, row.item), RectInWindowParent(full, row.item)) << row.name;
    }
  }
  // Without the second track, what stays of the group still holds "Repeat playlist".
  EXPECT_TRUE(Inside(DialogRect(bare, PanelItem::kCbLoop), DialogRect(bare, PanelItem::kGroupBox1)));
}

TEST(PanelLayout, WindowParentsAreTheNearestContainers) {
  const struct {
    PanelItem item, parent;
  } cases[] = {
      {PanelItem::kImgBanner, PanelItem::kPanelWebBanner},
      {PanelItem::kTsEffects, PanelItem::kConfigControlsPanel},  // the tab control holds no windows
      {PanelItem::kLbEffects, PanelItem::kTsEffects},            // nor do group boxes
      {PanelItem::kGroupBox9, PanelItem::kTsEffects},
      {PanelItem::kBtnClose, PanelItem::kConfigControlsPanel},
      {PanelItem::kConfigControlsPanel, PanelItem::kCfgBox},
  };
  // Windowless containers are passed over when finding a window parent.
  for (const auto& c : cases) EXPECT_EQ(WindowParentOf(c.item), c.parent) << RowOf(c.item).name;
  const PanelState panel = Prepared(1, 2);
  // Dialog rectangle (42, 132, 251, 237) less kTsEffects' origin (14, 100) gives (28, 32, 237,
  // 137).
  EXPECT_EQ(RectInWindowParent(panel, PanelItem::kLbEffects), (Rect{28, 32, 237, 137}));
}

// Every rectangle at every scale: edges scale with dpi / 96 in the dialog's
// client area, so at 192 DPI everything is exactly twice as large, and
// controls that touch at 96 DPI still touch.
TEST(PanelLayout, ScalesEveryRectangleWithTheDpi) {
  const PanelState panel = Prepared(1, 2);
  for (const uint32_t dpi : {96u, 120u, 144u, 168u, 192u, 288u}) {
    SCOPED_TRACE(dpi);
    for (const ControlRow& row : kPanelLayout) {
      const Rect at96 = DialogRect(panel, row.item);
      const Rect scaled = ScaledDialogRect(panel, row.item, dpi);
      EXPECT_EQ(scaled, ScaleRect(at96, dpi)) << row.name;
      // At whole multiples of 96 every edge scales exactly.
      if (dpi % 96 == 0) {
        const auto k = static_cast<int32_t>(dpi / 96);
        EXPECT_EQ(scaled, (Rect{at96.left * k, at96.top * k, at96.right * k, at96.bottom * k})) << row.name;
      }
      // Within a pixel of the exact scale.
      EXPECT_NEAR(scaled.width(), at96.width() * dpi / 96.0, 1.0) << row.name;
      EXPECT_NEAR(scaled.height(), at96.height() * dpi / 96.0, 1.0) << row.name;
      // Placed in its window parent where the dialog rectangle says.
      if (row.item != PanelItem::kCfgBox) {
        const Rect parent = ScaledDialogRect(panel, WindowParentOf(row.item), dpi);
        const Rect in_parent = ScaledRectInWindowParent(panel, row.item, dpi);
        // Window-relative rectangles come from scaled dialog edges, so adding the parent's scaled
        // origin gives the scaled dialog edges back.
        EXPECT_EQ(in_parent.left + parent.left, scaled.left) << row.name;
        EXPECT_EQ(in_parent.bottom + parent.top, scaled.bottom) << row.name;
      }
    }
    // An edit and its up-down that touch at 96 DPI still touch when scaled.
    EXPECT_EQ(ScaledDialogRect(panel, PanelItem::kEdSeconds, dpi).right,
              ScaledDialogRect(panel, PanelItem::kUdSeconds, dpi).left);
  }
  EXPECT_EQ(ScaledDialogRect(panel, PanelItem::kCfgBox, 192), (Rect{0, 0, 1010, 762}));
  // 505 × 381 at 144 DPI is 757.5 × 571.5, rounded up to 758 × 572.
  EXPECT_EQ(ScaledDialogRect(panel, PanelItem::kCfgBox, 144), (Rect{0, 0, 758, 572}));
}

TEST(PanelLayout, ScaleLengthRoundsHalvesAwayFromZero) {
  const struct {
    int32_t length;
    uint32_t dpi;
    int32_t scaled;
  } cases[] = {{11, 96, 11}, {11, 144, 17}, {1, 144, 2}, {3, 120, 4}, {-1, 144, -2}, {-3, 120, -4}, {0, 288, 0}};
  // 11 at 144 is 16.5, giving 17; 1 gives 1.5, so 2; 3 at 120 is 3.75, so 4; negatives mirror
  // these.
  for (const auto& c : cases) EXPECT_EQ(ScaleLength(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
}

TEST(PanelLayout, AboutWindow) {
  const Rect client{0, 0, kAboutWidth, kAboutHeight};
  std::set<int> ids;
  for (const AboutRow& row : kAboutLayout) {
    EXPECT_TRUE(Inside(row.rect, client)) << row.name;
    // About identifiers must differ from each other and from every panel identifier.
    EXPECT_TRUE(ids.insert(ControlId(row.item)).second);
    for (int id = 0; id < static_cast<int>(kPanelItemCount); ++id) {
      EXPECT_NE(ControlId(row.item), ControlId(static_cast<PanelItem>(id)));
    }
  }
  EXPECT_EQ(kAboutLayout[static_cast<size_t>(AboutItem::kLink)].rect.width(), 193);
}

}  // namespace
}  // namespace lf
