/*
 * Checks the control layer over PanelState. ClickControl routes a click on a PanelItem to the
 * panel's rules and reports whether that item takes clicks. ViewOf reads back an item's checked,
 * enabled and visible state, and RowOf gives item names for failure messages. Pages map to their
 * tab items and back, and spin box text is parsed before the panel clamps it.
 */
#include "config/panel_view.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(PanelView, ClicksRunTheControlsRules) {
  PanelState panel;
  // A radio button becomes its group's checked one.
  EXPECT_TRUE(ClickControl(panel, PanelItem::kRbMixed));
  EXPECT_EQ(ViewOf(panel, PanelItem::kRbMixed).checked, true);
  EXPECT_EQ(ViewOf(panel, PanelItem::kRbSequential).checked, false);
  EXPECT_EQ(panel.order_tag(), 2);
  // The position group follows "Do not change size".
  EXPECT_FALSE(ViewOf(panel, PanelItem::kGbPosition).enabled);
  // A click on a disabled radio button returns false and checks nothing.
  EXPECT_FALSE(ClickControl(panel, PanelItem::kRbPosRandom)) << "disabled";
  EXPECT_TRUE(ClickControl(panel, PanelItem::kRbSizeNone));
  for (const PanelItem item : {PanelItem::kGbPosition, PanelItem::kRbPosCenter, PanelItem::kRbPosRandom}) {
    EXPECT_TRUE(ViewOf(panel, item).enabled) << RowOf(item).name;
  }
  EXPECT_TRUE(ClickControl(panel, PanelItem::kRbPosRandom));
  EXPECT_EQ(panel.ToSettings().stretch, 3);
  // A check box changes state; the last exit condition refuses.
  EXPECT_TRUE(ClickControl(panel, PanelItem::kCbDesktop));
  EXPECT_EQ(ViewOf(panel, PanelItem::kCbDesktop).checked, true);
  // The three exit boxes start checked, and the first two clicks turn them off. The third click
  // still returns true, but the keyboard box stays checked.
  EXPECT_TRUE(ClickControl(panel, PanelItem::kCbExitMouseMove));
  EXPECT_TRUE(ClickControl(panel, PanelItem::kCbExitMouseButton));
  EXPECT_TRUE(ClickControl(panel, PanelItem::kCbExitKeyboard));
  EXPECT_EQ(ViewOf(panel, PanelItem::kCbExitKeyboard).checked, true);
  EXPECT_EQ(ViewOf(panel, PanelItem::kCbExitMouseMove).checked, false);
  // Other controls have no click handler here.
  for (const PanelItem item : {PanelItem::kBtnClose, PanelItem::kLbEffects, PanelItem::kTsGeneral}) {
    EXPECT_FALSE(ClickControl(panel, item)) << RowOf(item).name;
    EXPECT_FALSE(ViewOf(panel, item).checked.has_value()) << RowOf(item).name;
  }
}

// ViewOf follows the last PrepareFor, so preparing the same panel a second time replaces what is
// shown. With a music count of 0 the sound tab is hidden, while a banner size and a website bring
// the banner panel and website button back.
TEST(PanelView, WhatThePayloadHides) {
  PanelPayloadInfo info;
  info.music_count = 1;
  info.hide_sound = true;
  info.hide_position = true;
  PanelState panel;
  panel.PrepareFor(info);
  const struct {
    PanelItem item;
    bool visible;
  } cases[] = {
      {PanelItem::kBannerPlaceHolderPanel, false}, {PanelItem::kBtnWebsite, false},
      {PanelItem::kTsSound, true},                 {PanelItem::kTsPosition, false},
      {PanelItem::kTsGeneral, true},               {PanelItem::kCbShuffle, false},
      {PanelItem::kCbPlayOneRandom, false},        {PanelItem::kCbLoop, true},
      {PanelItem::kCbMute, true},                  {PanelItem::kBtnClose, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewOf(panel, c.item).visible, c.visible) << RowOf(c.item).name;
  info.music_count = 0;
  info.hide_sound = false;
  info.banner_size = 10;
  info.has_website = true;
  panel.PrepareFor(info);
  EXPECT_FALSE(ViewOf(panel, PanelItem::kTsSound).visible);
  EXPECT_TRUE(ViewOf(panel, PanelItem::kBannerPlaceHolderPanel).visible);
  EXPECT_TRUE(ViewOf(panel, PanelItem::kBtnWebsite).visible);
}

// PageItem and PageOf undo each other for every page. PageOf on an item that is not a tab throws
// std::invalid_argument.
TEST(PanelView, PagesAndTheirItems) {
  for (const Page page : {Page::kGeneral, Page::kPosition, Page::kEffects, Page::kSound, Page::kBehavior}) {
    EXPECT_EQ(PageOf(PageItem(page)), page);
    EXPECT_EQ(RowOf(PageItem(page)).kind, ControlKind::kPage);
  }
  EXPECT_THROW(PageOf(PanelItem::kBtnClose), std::invalid_argument);
}

// ParseSpinText accepts digits after leading spaces and saturates a too-large number at INT32_MAX.
// It gives no value for empty text, a sign or trailing letters. SetSeconds then clamps, so 0
// becomes 1 and the saturated value becomes 60.
TEST(PanelView, SpinText) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"5", 5}, {"60", 60}, {"0", 0}, {" 12", 12}, {"99999999999999", INT32_MAX},
               {"", std::nullopt}, {"-3", std::nullopt}, {"1a", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseSpinText(c.text), c.value) << c.text;
  // The panel keeps what it is given to 1..60.
  PanelState panel;
  panel.SetSeconds(*ParseSpinText("0"));
  EXPECT_EQ(panel.seconds(), 1);
  panel.SetSeconds(*ParseSpinText("99999999999999"));
  EXPECT_EQ(panel.seconds(), 60);
}

// ToggleEffect takes a list index, so index 0 is effect 1 and index 114 is effect 115. An index
// past the list is ignored, and toggling the same index again removes the effect.
TEST(PanelView, EffectToggling) {
  PanelState panel;
  panel.ToggleEffect(0);
  panel.ToggleEffect(114);
  panel.ToggleEffect(116);  // no such item
  EXPECT_EQ(panel.ToSettings().effect, (std::string{static_cast<char>(1), static_cast<char>(115)}));
  panel.ToggleEffect(0);
  EXPECT_EQ(panel.ToSettings().effect, std::string(1, static_cast<char>(115)));
}

}  // namespace
}  // namespace lf
