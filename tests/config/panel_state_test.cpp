/*
 * Checks PanelState, the dialog model that sits between stored Settings and the dialog's controls.
 * Fill maps each setting onto check boxes and radio groups, and the Check and Set calls change
 * them as clicks would. ToSettings then reads them back. Out-of-range values are mapped onto a
 * choice when filling, so what is saved comes back in range. The controls' rules are tested from
 * both the filling side and the clicking side: the position group only counts with "do not change
 * size", and at least one exit condition stays on. PrepareFor decides which parts are shown for a
 * payload, and the dialog's heights.
 */
#include "config/panel_state.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

// Stretch 3 fills as "do not change size" with a random position, and display order 1 fills as
// random order. With every value in range, the round trip gives back equal Settings.
TEST(PanelState, FillThenSaveKeepsOrdinarySettings) {
  Settings s;
  s.seconds = 12;
  s.stretch = 3;
  s.display_order = 1;
  s.desktop_start = true;
  s.loop = false;
  s.mute = true;
  s.shuffle_melody = true;
  s.effect = "\x01\x10\x74";
  s.effect_speed = 9;
  s.play_one_random = true;
  s.exit_mouse_move = false;
  PanelState panel;
  panel.Fill(s);
  EXPECT_TRUE(panel.order_checked(OrderChoice::kRandom));
  EXPECT_TRUE(panel.size_checked(SizeChoice::kNone));
  EXPECT_TRUE(panel.position_checked(PositionChoice::kRandom));
  EXPECT_TRUE(panel.position_enabled());
  EXPECT_EQ(panel.ToSettings(), s);
}

// Each row holds the stored stretch, order, seconds and speed, then what saving gives for each.
// Seconds are kept to 1..60 and speed to 1..10: 0 becomes 1, 99 becomes 60, and 11 becomes 10. An
// order or stretch with no matching choice falls back to 0 and 2. The last row, 2, 2, 60, 10,
// passes unchanged.
TEST(PanelState, OutOfRangeValuesAreMappedAndSavedBackInRange) {
  const struct {
    int32_t stretch, order, seconds, speed;
    int32_t saved_stretch, saved_order, saved_seconds, saved_speed;
  } cases[] = {
      {5, 7, 0, 0, 2, 0, 1, 1},
      {-1, -3, 99, 11, 2, 0, 60, 10},
      {2, 2, 60, 10, 2, 2, 60, 10},
  };
  for (const auto& c : cases) {
    Settings s;
    s.stretch = c.stretch;
    s.display_order = c.order;
    s.seconds = c.seconds;
    s.effect_speed = c.speed;
    PanelState panel;
    panel.Fill(s);
    const Settings saved = panel.ToSettings();
    EXPECT_EQ(saved.stretch, c.saved_stretch) << c.stretch;
    EXPECT_EQ(saved.display_order, c.saved_order) << c.order;
    EXPECT_EQ(saved.seconds, c.saved_seconds) << c.seconds;
    EXPECT_EQ(saved.effect_speed, c.saved_speed) << c.speed;
  }
}

// Stretch 5 has no choice of its own, so it shows as "do not change size" centred. Those are the
// same controls as stretch 2, which is why the test above saves it back as 2.
TEST(PanelState, Stretch5ShowsDoNotChangeSizeCentred) {
  Settings s;
  s.stretch = 5;
  PanelState panel;
  panel.Fill(s);
  EXPECT_TRUE(panel.size_checked(SizeChoice::kNone));
  EXPECT_TRUE(panel.position_checked(PositionChoice::kCenter));
  EXPECT_TRUE(panel.position_enabled());
  EXPECT_EQ(panel.size_tag(), 2);
  EXPECT_EQ(panel.position_tag(), 0);
}

// Stretch is derived from both groups: resize gives 0, stretch gives 1, and "do not change size"
// with a random position gives 3. Once another size is chosen, the position choice stays checked
// but no longer feeds the saved value.
TEST(PanelState, PositionCountsOnlyWithDoNotChangeSize) {
  PanelState panel;
  EXPECT_FALSE(panel.position_enabled());
  panel.CheckSize(SizeChoice::kNone);
  panel.CheckPosition(PositionChoice::kRandom);
  EXPECT_EQ(panel.ToSettings().stretch, 3);
  panel.CheckSize(SizeChoice::kResize);
  EXPECT_FALSE(panel.position_enabled());
  EXPECT_TRUE(panel.position_checked(PositionChoice::kRandom));  // kept while disabled
  EXPECT_EQ(panel.ToSettings().stretch, 0);
  panel.CheckSize(SizeChoice::kStretch);
  EXPECT_EQ(panel.ToSettings().stretch, 1);
}

// The exit conditions are turned off one by one, and the call that would leave none on is ignored.
TEST(PanelState, AtLeastOneExitConditionStaysOn) {
  PanelState panel;
  panel.SetCheck(CheckBox::kExitMouseMove, false);
  panel.SetCheck(CheckBox::kExitKeyboard, false);
  panel.SetCheck(CheckBox::kExitMouseButton, false);  // the last one: refused
  EXPECT_TRUE(panel.checked(CheckBox::kExitMouseButton));

  // Stored all off: the filling order leaves the keyboard on, and the
  // settings passed in are not changed.
  Settings all_off;
  all_off.exit_mouse_move = all_off.exit_mouse_button = all_off.exit_keyboard = false;
  PanelState filled;
  filled.Fill(all_off);
  EXPECT_FALSE(filled.checked(CheckBox::kExitMouseMove));
  EXPECT_FALSE(filled.checked(CheckBox::kExitMouseButton));
  EXPECT_TRUE(filled.checked(CheckBox::kExitKeyboard));
  EXPECT_TRUE(filled.ToSettings().exit_keyboard);
  EXPECT_FALSE(all_off.exit_keyboard);
}

TEST(PanelState, EffectSelection) {
  PanelState panel;
  Settings s;
  // Fill takes the effect entries in any order, and saving lists them ascending. Select all yields
  // 116 entries and select none yields an empty string. An entry of 117 makes Fill throw
  // SettingsError.
  s.effect = std::string{static_cast<char>(115), static_cast<char>(1)};
  panel.Fill(s);
  EXPECT_EQ(panel.ToSettings().effect, (std::string{static_cast<char>(1), static_cast<char>(115)}));
  panel.SelectAllEffects();
  EXPECT_EQ(panel.ToSettings().effect.size(), 116u);
  panel.SelectNoEffects();
  EXPECT_EQ(panel.ToSettings().effect, "");
  s.effect = std::string(1, static_cast<char>(117));
  EXPECT_THROW(panel.Fill(s), SettingsError);
}

// Each row gives a payload and the parts expected to be visible. A shown banner moves the controls
// down 69 pixels and grows the client area from 312 to 381. Hiding the shuffle and play-one-random
// boxes shrinks the playlist group from 93 to 47.
TEST(PanelState, PartsShownForThePayload) {
  const struct {
    PanelPayloadInfo info;
    bool website, sound, banner, hand, shuffle;
    int32_t height, group;
  } cases[] = {
      {{false, false, 0, 0, false, false, false, false, false}, false, false, false, false, true, 312, 93},
      {{true, true, 100, 3, false, false, false, true, false}, true, true, true, true, true, 381, 93},
      {{false, true, 0, 1, false, false, false, false, false}, false, true, false, false, false, 312, 47},
      {{false, false, 5, 2, false, false, false, false, false}, false, true, true, false, true, 381, 93},
  };
  for (const auto& c : cases) {
    PanelState panel;
    panel.PrepareFor(c.info);
    EXPECT_EQ(panel.website_button_visible(), c.website);
    EXPECT_EQ(panel.page_visible(Page::kSound), c.sound);
    EXPECT_EQ(panel.banner_visible(), c.banner);
    EXPECT_EQ(panel.banner_hand_cursor(), c.hand);
    EXPECT_EQ(panel.visible(CheckBox::kShuffle), c.shuffle);
    EXPECT_EQ(panel.visible(CheckBox::kPlayOneRandom), c.shuffle);
    EXPECT_EQ(panel.client_height(), c.height);
    EXPECT_EQ(panel.controls_top(), c.banner ? 69 : 0);
    EXPECT_EQ(panel.playlist_group_height(), c.group);
  }
  // Each hide flag removes its own page with every other field left at its default.
  PanelPayloadInfo hidden;
  hidden.hide_general = hidden.hide_position = hidden.hide_effects = hidden.hide_behavior = true;
  PanelState panel;
  panel.PrepareFor(hidden);
  for (const Page p : {Page::kGeneral, Page::kPosition, Page::kEffects, Page::kBehavior}) {
    EXPECT_FALSE(panel.page_visible(p));
  }
}

}  // namespace
}  // namespace lf
