// Closing while an item is being prepared: the preparation is abandoned
// where it is, and nothing of it is kept or reported.

#include "slideshow/preparer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "codec/fixtures.h"
#include "payload/byte_source.h"
#include "payload/writer.h"
#include "slideshow/prepare_item.h"
#include "slideshow/show_fixture.h"
#include "support/cancel_tokens.h"
#include "support/test_files.h"

namespace lf {
namespace {

using namespace std::chrono_literals;

// A screen saver of one masked JPEG, prepared for a 64 × 48 screen: read,
// decoded at a reduced scale, scaled, and its mask decoded and stretched.
class MaskedJpegSaver {
 public:
  MaskedJpegSaver() {
    test::TestItem item;
    item.ext = ".jpg";
    item.bytes = test::EncodeJpeg(test::PhotoPicture(400, 300), 90, true);
    PayloadSpec spec = test::PlainSpec({item});
    spec.images[0].record.mask_index = 0;
    PayloadSpec::Mask mask;
    mask.data = ItemData::FromBytes(test::WriteBmp(test::PhotoPicture(200, 150), test::BmpSpec(24)), "mask.bmp");
    spec.masks.push_back(std::move(mask));
    saver_ = test::WritePlainSaver(dir_.path(), spec);
    payload_ = ReadPayloadFile(saver_);
  }

  std::shared_ptr<const PreparedPicture> Prepare(const CancelToken* cancel) const {
    FileSource program(saver_);
    PrepareSettings settings;
    settings.frame_width = 64;
    settings.frame_height = 48;
    settings.cancel = cancel;
    return PrepareItem(program, payload_, 0, settings);
  }

 private:
  test::ScratchDir dir_;
  std::filesystem::path saver_;
  Payload payload_;
};

TEST(PrepareItem, IsAbandonedWhereverItsTokenTurnsCancelled) {
  const MaskedJpegSaver saver;
  const auto plain = saver.Prepare(nullptr);
  ASSERT_TRUE(plain->mask.has_value());
  ASSERT_FALSE(plain->mask->empty());

  test::CountingToken clear;
  const auto same = saver.Prepare(&clear);
  EXPECT_EQ(same->picture.pixels, plain->picture.pixels);
  EXPECT_EQ(*same->mask, *plain->mask);

  // Never a picture with an empty mask: abandoning the mask is no failure
  // of the mask.
  const uint64_t looks = clear.looks();
  for (uint64_t at = 1; at <= looks; at += std::max<uint64_t>(1, looks / 60)) {
    test::CountingToken stop(at);
    EXPECT_THROW(saver.Prepare(&stop), Abandoned) << "cancelled at look " << at << " of " << looks;
  }
}

// Waits (at most 30 s) until `flag` is set.
bool WaitFor(const std::atomic<bool>& flag) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  return flag;
}

TEST(Preparer, AbandonEndsTheItemInPreparationWithoutKeepingOrReportingIt) {
  ImageCache cache;
  std::atomic<bool> started{false};
  std::atomic<int> calls{0};
  // Works until it is cancelled (or 30 s have passed, and it finishes).
  Preparer preparer(cache, [&](int32_t, const CancelToken& cancel) {
    ++calls;
    started = true;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
      ThrowIfCancelled(&cancel);
      std::this_thread::sleep_for(1ms);
    }
    return std::make_shared<const PreparedPicture>();
  });
  preparer.Request(3);
  ASSERT_TRUE(WaitFor(started));
  preparer.Abandon();
  preparer.WaitIdle();
  EXPECT_EQ(preparer.abandoned(), 1u);
  EXPECT_EQ(preparer.prepared_in_background(), 0u);
  EXPECT_FALSE(cache.Contains(3));
  // Closed: further requests are not taken up.
  preparer.Request(4);
  preparer.WaitIdle();
  EXPECT_EQ(calls, 1);
}

TEST(Preparer, ClosingAbandonsAPreparationHalfWayThroughItsDecode) {
  const MaskedJpegSaver saver;
  ImageCache cache;
  // The worker is held inside the decode until the preparer's own token is
  // cancelled: only closing can let it go on.
  test::HoldingToken hold(6);
  std::atomic<bool> abandoned{false};
  auto preparer = std::make_unique<Preparer>(cache, [&](int32_t, const CancelToken& cancel) {
    hold.Follow(cancel);
    try {
      return saver.Prepare(&hold);
    } catch (const Abandoned&) {
      abandoned = true;
      throw;
    }
  });
  preparer->Request(0);
  ASSERT_TRUE(hold.WaitHeld());
  preparer.reset();
  EXPECT_TRUE(abandoned);
  EXPECT_FALSE(cache.Contains(0));
}

}  // namespace
}  // namespace lf
