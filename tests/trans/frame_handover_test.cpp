// Every effect's frames are the same whichever way they reach the target:
// each present handed over at once (the reference), a frame's presents in
// one hand-over, and whole frames made by the target from their recipe.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "trans/catalogue.h"
#include "trans/effect_frames.h"
#include "trans/effect_run.h"

namespace lf::test {
namespace {

// One frame end as reported to on_frame_end; the test compares these in order, field by field,
// against the reference run.
struct FrameEnd {
  PresentKind kind;
  uint32_t frame;
  Bitmap32 picture;
};

// The two flags are copied into EffectRunOptions; kReference leaves both false, so each present is
// handed over at once.
struct Way {
  const char* name;
  bool one_present_per_frame;
  bool target_composes;
};

constexpr Way kReference{"each present at once, copied", false, false};
constexpr Way kWays[] = {
    {"one hand-over a frame, copied", true, false},
    {"one hand-over a frame, made from recipes", true, true},
};

struct Played {
  std::vector<FrameEnd> frames;
  EffectRun run;
};

// Every run uses 30 steps. The callback captures played by reference, so the frame ends gathered
// during RunEffect go into the value that is returned.
Played Play(int32_t effect, PictureSize size, const Way& way) {
  Played played;
  EffectRunOptions options;
  options.effect = effect;
  options.width = size.width;
  options.height = size.height;
  options.steps = 30;
  options.one_present_per_frame = way.one_present_per_frame;
  options.target_composes = way.target_composes;
  options.on_frame_end = [&](const PresentInfo& info, const Bitmap32& picture) {
    played.frames.push_back(FrameEnd{info.kind, info.frame, picture});
  };
  played.run = RunEffect(options);
  return played;
}

class FrameHandover : public testing::TestWithParam<std::tuple<int32_t, PictureSize>> {};

TEST_P(FrameHandover, EveryFrameEndsAsWhenEachPresentWentAtOnce) {
  const auto& [effect, size] = GetParam();
  const Played reference = Play(effect, size, kReference);
  // An empty reference would make every comparison below pass without checking anything.
  ASSERT_FALSE(reference.frames.empty());
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    const Played played = Play(effect, size, way);
    // The counts must match before frames are paired by index.
    ASSERT_EQ(played.frames.size(), reference.frames.size());
    for (size_t i = 0; i < played.frames.size(); ++i) {
      const FrameEnd& got = played.frames[i];
      const FrameEnd& want = reference.frames[i];
      ASSERT_EQ(got.kind, want.kind) << "frame end " << i;
      ASSERT_EQ(got.frame, want.frame) << "frame end " << i;
      ASSERT_TRUE(got.picture == want.picture) << "frame " << want.frame << " differs";
    }
    // One hand-over per frame: every effect frame came in a hand-over of
    // its own, holding all of that frame's presents.
    std::map<uint32_t, uint64_t> handover_of_frame;
    // The two maps together demand a one-to-one pairing of frames and hand-overs. emplace keeps
    // the first value it stored, so a clash shows up as a mismatch. For example, if frame 3 was
    // recorded with hand-over 7 and later with hand-over 8, f->second stays 7 and the assert
    // fails.
    std::map<uint64_t, uint32_t> frame_of_handover;
    for (const PresentRecord& r : played.run.records) {
      if (r.info.kind != PresentKind::kEffect) continue;
      const auto [f, new_frame] = handover_of_frame.emplace(r.info.frame, r.handover);
      ASSERT_EQ(f->second, r.handover) << "frame " << r.info.frame << " came in two hand-overs";
      const auto [h, new_handover] = frame_of_handover.emplace(r.handover, r.info.frame);
      ASSERT_EQ(h->second, r.info.frame) << "one hand-over held frames " << h->second << " and " << r.info.frame;
    }
  }
}

// Effects are numbered from 1 through kEffectCount inclusive.
std::vector<int32_t> EveryEffect() {
  std::vector<int32_t> effects;
  for (int32_t e = 1; e <= kEffectCount; ++e) effects.push_back(e);
  return effects;
}

// Gives test names such as effect65_101x77, built only from letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<std::tuple<int32_t, PictureSize>>& param) {
  const auto& [effect, size] = param.param;
  return "effect" + std::to_string(effect) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Each effect runs at an even size and at an odd size, 101 x 77.
INSTANTIATE_TEST_SUITE_P(AllEffects, FrameHandover,
                         testing::Combine(testing::ValuesIn(EveryEffect()),
                                          testing::Values(PictureSize{160, 120}, PictureSize{101, 77})),
                         CaseName);

}  // namespace
}  // namespace lf::test
