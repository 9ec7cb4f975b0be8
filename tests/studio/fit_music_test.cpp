// Fitting the show to its music: the show's clock as the player keeps it,
// whole seconds within the setting's range, and the endpoint's answers.

#include "studio/fit_music.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "author/render.h"
#include "config/settings.h"
#include "gfx/bitmap32.h"
#include "media/track_fixtures.h"
#include "slideshow/run.h"
#include "studio/api.h"
#include "studio/effect_frames.h"
#include "studio/music_api.h"
#include "studio/project.h"
#include "studio/session.h"
#include "support/test_files.h"
#include "trans/catalogue.h"
#include "trans/speed_table.h"

namespace lf::studio {
namespace {

// Parses manifest text into the document type the tests read and edit; malformed text throws
// author::JsonError, as the JSON document test shows.
Json Manifest(const std::string& text) { return ParseJsonText(text); }

// Lists each effect number from 1 through kEffectCount, the set TransitionMs averages over for a
// manifest that names no effects.
std::vector<int32_t> AllEffects() {
  std::vector<int32_t> all;
  for (int32_t n = 1; n <= kEffectCount; ++n) all.push_back(n);
  return all;
}

// Reads each item's "seconds" in order. A plain string item and an object without "seconds" both
// give 0, and a value that is not a whole number gives -1 through the as_int fallback, so an unset
// length can be told from a bad one. The manifest must have an "items" array, because Find's
// result is dereferenced without a check.
std::vector<int64_t> Seconds(const Json& manifest) {
  std::vector<int64_t> out;
  for (const auto& item : manifest.Find("items")->items()) {
    const Json* s = item.is_object() ? item.Find("seconds") : nullptr;
    out.push_back(s ? s->as_int(-1) : 0);
  }
  return out;
}

// Writes three tracks into a scratch folder: 20 s and 47 s, which sum to 67 s, and a 5 s WAV under
// a .wma name, which the refusal test expects to be rejected with 422.
class FitMusic : public testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(dir_ / "song 1.wav", test::Wav(20.0));
    test::WriteFileBytes(dir_ / "song 2.wav", test::Wav(47.0));
    test::WriteFileBytes(dir_ / "odd.wma", test::Wav(5.0));
  }
  // The scratch folder is the base directory that MeasureShow and FitToMusic resolve the
  // manifest's music names against.
  test::ScratchDir dir_;
};

// The engine's frames for `effect` at the player's step count for the
// screen's width and `speed`, a frame delay each.
uint64_t EngineMs(int32_t effect, int32_t width, int32_t height, int32_t speed) {
  Bitmap32 old_picture(width, height), new_picture(width, height);
  // Plays the effect offscreen with a callback that throws each frame away, then multiplies the
  // frames counted by kSlideshowFrameDelay. For example, 50 frames at a delay of 20 would give
  // 1000 ms.
  return uint64_t(author::PlayEffectOffscreen(old_picture, new_picture, effect, SpeedTableSteps(width, speed),
                                              [](int64_t, const Bitmap32&) {})
                      .effect_frames) *
         kSlideshowFrameDelay;
}

// A transition at 1920 × 1080 and the default speed, one of all the effects at random.
uint64_t TransitionMs() {
  // Kept in a static, so it is computed on the first call and reused by every later one. It uses
  // Settings' default effect_speed and is rounded to whole milliseconds with llround, so it
  // compares exactly with transition_ms.
  static const auto ms = static_cast<uint64_t>(
      std::llround(MeanEffectFrames(AllEffects(), 1920, 1080, SpeedTableSteps(1920, Settings{}.effect_speed)) *
                   kSlideshowFrameDelay));
  return ms;
}

TEST_F(FitMusic, TheShowIsCountedAsThePlayerSpendsIt) {
  // a.jpg takes the 6 s default from the settings, b.jpg its own 10 s, and c.jpg's 0 also falls
  // back to the 6 s default, as the show total expects.
  const Json m = Manifest(R"({"music": ["song 1.wav", "song 2.wav"], "settings": {"seconds": 6},
      "items": ["a.jpg", {"file": "b.jpg", "seconds": 10}, {"file": "c.jpg", "seconds": 0}]})");
  const ShowTime t = MeasureShow(m, dir_.path(), {1920, 1080});
  // 20 000 ms plus 47 000 ms, read from the two WAV files.
  EXPECT_EQ(t.music_ms, 67000u);
  EXPECT_EQ(t.transition_ms, TransitionMs());
  EXPECT_EQ(t.transitions, 2u);  // the first item's runs within its time
  // Worked total: 6000 + 10000 + 6000 for the three items, plus two transitions at the 1920 × 1080
  // mean.
  EXPECT_EQ(t.show_ms, 6000 + 10000 + 6000 + 2 * TransitionMs());
  ASSERT_EQ(t.tracks.size(), 2u);
  EXPECT_EQ(t.tracks[1].ms, 47000u);

  struct Case {
    const char* what;
    const char* manifest;
    uint64_t show_ms;
  };
  // Without settings each item lasts 5 s. "none" and an empty list both drop the transitions.
  // desktop_start gives the first item a transition too, so two items have two. A clip of unknown
  // length adds 0 ms and no transition, which leaves only a.jpg's 5 s.
  const Case cases[] = {
      {"no effects", R"({"effects": "none", "items": ["a.jpg", "b.jpg"]})", 10000},
      {"an empty effect list", R"({"effects": [], "items": ["a.jpg", "b.jpg"]})", 10000},
      {"one item has no transition", R"({"items": ["a.jpg"]})", 5000},
      {"from the desktop the first has one", R"({"settings": {"desktop_start": true}, "items": ["a.jpg", "b.jpg"]})",
       10000 + 2 * TransitionMs()},
      {"a clip of unknown length counts nothing and has no transition", R"({"items": ["a.jpg", "c.avi"]})", 5000},
  };
  // Only a width is given, yet the desktop case expects TransitionMs, which was measured at 1920 ×
  // 1080.
  for (const auto& c : cases) EXPECT_EQ(MeasureShow(Manifest(c.manifest), dir_.path(), {1920}).show_ms, c.show_ms) << c.what;
}

// A transition lasts the frames the engine shows, not its steps: effect 14
// shows more than twice as many frames as steps; a random pick of several
// lasts their mean; the screen's size and the speed count.
TEST_F(FitMusic, ATransitionLastsTheFramesTheEngineShows) {
  // Splices the given members into a two-item manifest before its closing brace and keeps only the
  // transition length from the measurement.
  const auto measured = [&](const char* settings, ScreenSize screen) {
    return MeasureShow(Manifest(std::string(R"({"items": ["a.jpg", "b.jpg"], )") + settings + "}"), dir_.path(), screen)
        .transition_ms;
  };
  const uint64_t slow = EngineMs(14, 320, 180, 1);
  // Effect 14 at speed 1 shows at least twice as many frames as the speed table's steps, so it
  // lasts at least 2 × steps × delay.
  EXPECT_GE(slow, 2 * uint64_t(SpeedTableSteps(320, 1)) * kSlideshowFrameDelay);
  EXPECT_EQ(measured(R"("effects": [14], "settings": {"effect_speed": 1})", {320, 180}), slow);
  // With two effects picked at random, the expected length is the mean of the two engine lengths
  // rounded by llround. For example, 1000 and 1501 give 1250.5, which rounds to 1251.
  EXPECT_EQ(measured(R"("effects": [14, 1], "settings": {"effect_speed": 1})", {320, 180}),
            static_cast<uint64_t>(std::llround((slow + EngineMs(1, 320, 180, 1)) / 2.0)));
  // A height of 0 is expected to become 168 for a width of 300: 300 × 9 / 16 is 168.75, taken down
  // to 168.
  EXPECT_EQ(measured(R"("effects": [14], "settings": {"effect_speed": 10})", {300, 0}), EngineMs(14, 300, 168, 10));
}

TEST_F(FitMusic, EvenlyOverTwentyAndFortySevenSecondsTheShowLastsSixtySevenSeconds) {
  // Five default items, and three items with one of them set to 30 s. The even mode must end with
  // every length equal within a second, whatever the lengths were before.
  for (const char* items : {R"(["a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"])",
                            R"(["a.jpg", {"file": "b.jpg", "seconds": 30}, "c.jpg"])"}) {
    Json m = Manifest(std::string(R"({"music": ["song 1.wav", "song 2.wav"], "items": )") + items + "}");
    const size_t n = m.Find("items")->items().size();
    // A default FitRequest fits evenly over every item and writes each item's seconds back into m.
    const FitResult r = FitToMusic(m, dir_.path(), {});
    // The tolerance is 1000 ms per item, because each item's length is a whole number of seconds.
    EXPECT_NEAR(static_cast<double>(r.after.show_ms), 67000.0, 1000.0 * static_cast<double>(n)) << items;
    EXPECT_FALSE(r.clamped);
    const auto s = Seconds(m);
    EXPECT_LE(*std::max_element(s.begin(), s.end()) - *std::min_element(s.begin(), s.end()), 1) << items;
    EXPECT_EQ(r.changed.size(), n);
  }
}

TEST_F(FitMusic, WeightedKeepsTheProportionsAndOnlyTheChosenChange) {
  // "none" leaves no transitions. c.jpg has no seconds, so it plays the 5 s default.
  Json m = Manifest(R"({"music": ["song 2.wav"], "effects": "none",
      "items": [{"file": "a.jpg", "seconds": 2}, {"file": "b.jpg", "seconds": 4}, "c.jpg", {"file": "d.jpg", "seconds": 8}]})");
  FitRequest request;
  request.weighted = true;
  // Index 2, c.jpg, is left out, so its 5 s stays fixed and only the other three share the music.
  request.items = std::vector<size_t>{0, 1, 3};
  const FitResult r = FitToMusic(m, dir_.path(), request);
  // 47 s less c's 5 s, in the ratio 2 : 4 : 8.
  EXPECT_EQ(Seconds(m), (std::vector<int64_t>{6, 12, 0, 24}));
  // 6 + 12 + 24 + 5 is exactly 47 s, the one track's length.
  EXPECT_EQ(r.after.show_ms, 47000u);
  EXPECT_EQ(r.changed, (std::vector<size_t>{0, 1, 3}));
  EXPECT_TRUE(m.Find("items")->items()[2].is_string());  // untouched
}

TEST_F(FitMusic, TheSettingsRangeBoundsEveryItem) {
  Json one = Manifest(R"({"music": ["song 1.wav", "song 2.wav"], "items": ["a.jpg"]})");
  // A single item would need 67 s, above the 60 s ceiling, so it is clamped to 60 and the result
  // says so.
  const FitResult r = FitToMusic(one, dir_.path(), {});
  EXPECT_EQ(Seconds(one), std::vector<int64_t>{60});
  EXPECT_TRUE(r.clamped);

  // Too many pictures for 20 s: each at the least, 1 s.
  Json many = Manifest(R"({"music": ["song 1.wav"], "effects": "none", "items": ["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q","r","s","t","u","v","w","x","y"]})");
  // 25 items sharing 20 s would get 0.8 s each, below the floor, so the fit reports clamped.
  EXPECT_TRUE(FitToMusic(many, dir_.path(), {}).clamped);
  for (int64_t s : Seconds(many)) EXPECT_EQ(s, 1);

  // One weight far above the rest: it stops at 60 and the others share the rest.
  Json heavy = Manifest(R"({"music": ["song 1.wav", "song 2.wav"], "effects": "none",
      "items": [{"file": "a", "seconds": 50}, {"file": "b", "seconds": 1}, {"file": "c", "seconds": 1}]})");
  FitRequest weighted;
  weighted.weighted = true;
  // a stops at its 60 s cap, yet the total still reaches 67 s because b and c absorb the other 7
  // s, so nothing is reported clamped.
  EXPECT_FALSE(FitToMusic(heavy, dir_.path(), weighted).clamped);
  // b and c weigh 1 : 1, so 7 s splits into 3.5 and 3.5. These round to 4 and 3, which keeps the
  // sum at 67.
  EXPECT_EQ(Seconds(heavy), (std::vector<int64_t>{60, 4, 3}));
}

TEST_F(FitMusic, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* manifest;
    std::optional<std::vector<size_t>> items;
    int status;
  };
  // No music, a track that cannot be read and a missing track are refused with 422. An index
  // beyond the list, or one that picks a clip of unknown length, is refused with 400.
  const Case cases[] = {
      {R"({"items": ["a.jpg"]})", std::nullopt, 422},
      {R"({"music": ["odd.wma"], "items": ["a.jpg"]})", std::nullopt, 422},
      {R"({"music": ["gone.wav"], "items": ["a.jpg"]})", std::nullopt, 422},
      {R"({"music": ["song 1.wav"], "items": ["a.jpg"]})", std::vector<size_t>{1}, 400},
      {R"({"music": ["song 1.wav"], "items": ["a.jpg", "c.avi"]})", std::vector<size_t>{1}, 400},
  };
  for (const auto& c : cases) {
    Json m = Manifest(c.manifest);
    // A copy taken before the call, to prove that a refusal leaves the manifest exactly as it was.
    const Json before = m;
    FitRequest request;
    request.items = c.items;
    try {
      FitToMusic(m, dir_.path(), request);
      // Reaching this line means FitToMusic returned instead of throwing StudioError.
      ADD_FAILURE() << c.manifest << " was fitted";
    } catch (const StudioError& e) {
      EXPECT_EQ(e.status(), c.status) << c.manifest;
    }
    EXPECT_EQ(m, before);
  }
}

TEST_F(FitMusic, TheEndpointIsOneUndoableStep) {
  // The session loads this lumaframer.json from the folder given as its source.
  test::WriteFileBytes(dir_ / "lumaframer.json",
                       [] {
                         const std::string t = R"({"music": ["song 1.wav", "song 2.wav"], "items": ["a.jpg", "b.jpg"]})";
                         return std::vector<uint8_t>(t.begin(), t.end());
                       }());
  SessionOptions options;
  options.source = dir_.path();
  options.thumb_workers = 1;
  Session session(options);
  const auto call = [&](const char* method, const char* path, const std::string& body = "{}") {
    ApiRequest r;
    r.method = method;
    r.path = path;
    r.body = body;
    return HandleApi(session, r);
  };
  // The effects' frames are counted on the session's workers: until they
  // are, the lengths say so and a fit is refused for the moment.
  const auto music_at = [&](const char* width) {
    ApiRequest r;
    r.method = "GET";
    r.path = "/api/music";
    r.params["screen_width"] = width;
    ApiResponse answer = HandleApi(session, r);
    // Asks again every 10 ms, up to 6000 times (about a minute), while the answer is 200 and still
    // carries "counting". Any other status ends the wait at once.
    for (int tries = 0; tries < 6000 && answer.status == 200 && ParseJsonText(answer.body).Find("counting"); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      answer = HandleApi(session, r);
    }
    return answer;
  };
  // The same width's effect counts have not been made yet, so the fit answers 503 rather than
  // guess.
  EXPECT_EQ(call("POST", "/api/fit_music", R"({"mode": "even", "screen_width": 1024})").status, 503);
  // One screen's counts, for the lengths and the fit alike.
  const ApiResponse music = music_at("1024");
  ASSERT_EQ(music.status, 200) << music.body;
  ASSERT_NE(ParseJsonText(music.body).Find("music_ms"), nullptr) << music.body;
  EXPECT_EQ(ParseJsonText(music.body).Find("music_ms")->as_int(0), 67000);

  const ApiResponse fitted = call("POST", "/api/fit_music", R"({"mode": "even", "screen_width": 1024})");
  ASSERT_EQ(fitted.status, 200) << fitted.body;
  const Json answer = ParseJsonText(fitted.body);
  const Json* after = answer.Find("fit")->Find("after");
  // Two items of whole seconds can miss the 67 s by up to a second each.
  EXPECT_NEAR(static_cast<double>(after->Find("show_ms")->as_int(0)), 67000.0, 2000.0);
  EXPECT_TRUE(answer.Find("can_undo")->as_bool());
  const auto fitted_seconds = Seconds(*answer.Find("manifest"));
  EXPECT_LE(std::abs(fitted_seconds[0] - fitted_seconds[1]), 1);

  // Undo restores the manifest from before the fit. Its items are plain strings again, so Seconds
  // reads 0 for both.
  const Json undone = ParseJsonText(call("POST", "/api/undo").body);
  EXPECT_EQ(Seconds(*undone.Find("manifest")), (std::vector<int64_t>{0, 0}));

  // An unknown mode, "items" that is not a list, a zero width, a height that is not a number, and
  // a body that is an array rather than an object are each refused with 400.
  for (const char* bad : {R"({"mode": "fast"})", R"({"mode": "even", "items": "all"})",
                          R"({"mode": "even", "screen_width": 0})", R"({"mode": "even", "screen_height": "tall"})",
                          "[1]"}) {
    EXPECT_EQ(call("POST", "/api/fit_music", bad).status, 400) << bad;
  }
}

}  // namespace
}  // namespace lf::studio
