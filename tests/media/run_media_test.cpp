/*
 * Drives RunMedia over a real saver written to disk, with fakes in place of the player, the video
 * panel and the host, and checks what the fakes record. FakeDevice reads back the file it was
 * given, so each entry in `played` shows which track or clip was written out, while `log` keeps
 * the order of commands. MediaRig builds the saver, the fakes and RunMedia together. Its Complete
 * stands in for a completion message by setting the device's result and calling MPlayNotify, and
 * TempFiles lists the temporary folder so that tests can see which files are left.
 */
#include "media/run_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "media/media_saver.h"
#include "payload/payload_fixture.h"
#include "slideshow/show_fixture.h"
#include "support/test_files.h"

namespace lf {
namespace {

// A player that records what it is asked: which contents it played, and
// the commands in order.
class FakeDevice final : public MediaDevice {
 public:
  // Logs "close" only when something is open, so closing twice or closing nothing adds no entry.
  void Close() override {
    if (open_) log.push_back("close");
    open_ = false;
  }
  void SetFileName(const std::filesystem::path& file) override { file_ = file; }
  const std::filesystem::path& file_name() const override { return file_; }
  // Contents containing "bad" make Open throw before anything is logged and before open_ changes;
  // this is how tests get a track or clip the device rejects.
  void Open() override {
    const std::string contents = Contents();
    if (contents.find("bad") != std::string::npos) throw MediaError("the device cannot open it");
    open_ = true;
    log.push_back("open " + contents);
  }
  // Playing with nothing open throws instead of recording a play.
  void Play() override {
    if (!open_) throw MediaError("nothing open");
    played.push_back(Contents());
    log.push_back("play");
  }
  void SetNotify(bool on) override { notify = on; }
  NotifyValue notify_value() const override { return value; }
  void SetDisplay(VideoPanel* panel) override {
    display = panel;
    log.push_back(panel != nullptr ? "display panel" : "display none");
  }
  void SetDisplayRect(const Rect& r) override { display_rect = r; }
  Rect DisplayRect() override { return clip_rect; }

  bool is_open() const { return open_; }
  // Read at the moment of the call, so a test sees what RunMedia actually wrote to the file.
  std::string Contents() const {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(file_);
    return std::string(bytes.begin(), bytes.end());
  }

  std::vector<std::string> played;
  std::vector<std::string> log;
  bool notify = false;
  NotifyValue value = NotifyValue::kSuccessful;
  VideoPanel* display = nullptr;
  Rect display_rect;
  // The clip's own size that DisplayRect reports, from which the panel's placement is derived.
  Rect clip_rect{0, 0, 320, 240};

 private:
  std::filesystem::path file_;
  bool open_ = false;
};

class FakePanel final : public VideoPanel {
 public:
  void Place(const Rect& r) override { rect = r; }
  void Show(bool on) override { visible = on; }
  void Enable(bool on) override { enabled = on; }
  // The placed rect moved to the origin: Place({352, 264, 673, 505}) gives {0, 0, 321, 241}.
  Rect ClientRect() const override { return Rect{0, 0, rect.width(), rect.height()}; }
  void* native_handle() const override { return nullptr; }

  Rect rect;
  bool visible = false;
  bool enabled = true;
};

class FakeMediaHost final : public MediaHost {
 public:
  explicit FakeMediaHost(FakeDevice& device) : device_(device) {}
  bool VideoPlaying() override { return video_playing; }
  // Counts each reported end and clears video_playing, which the rig's PlayClip sets.
  void ClipEnded() override {
    ++clip_ends;
    video_playing = false;
  }
  void ShowTaskbar(bool shown) override {
    // The device closes while the taskbar is hidden.
    device_.log.push_back(shown ? "taskbar shown" : "taskbar hidden");
  }

  bool video_playing = false;
  int clip_ends = 0;

 private:
  FakeDevice& device_;
};

using Settings = test::MediaSettings;

// A saver with tracks "T0", "T1"... (".wav") and clip items whose contents
// are their names, played by a fake device.
class MediaRig {
 public:
  // Without `music`, as in the hack instances that leave the music to another.
  MediaRig(const std::vector<std::string>& tracks, Settings s, const std::vector<std::string>& clips = {},
           bool music = true)
      : saver_(Tracks(tracks), Clips(clips), s) {
    // A copy of the saver's setup, so that music can be switched off for this rig alone.
    RunMediaSetup setup = saver_.setup();
    setup.music = music;
    media_.emplace(setup, device, panel, host, random_);
  }

  RunMedia& media() { return *media_; }
  // A completion with this result arrives.
  void Complete(NotifyValue v = NotifyValue::kSuccessful) {
    device.value = v;
    media_->MPlayNotify();
  }
  // Plays clip item `index` as the slideshow does.
  void PlayClip(int32_t index, int32_t size_mode) {
    // LoadClip comes before PlayClip, and video_playing is set only once both have returned.
    media_->LoadClip(index);
    media_->PlayClip(index, size_mode);
    host.video_playing = true;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(saver_.temp().path())) {
      names.push_back(e.path().filename().string());
    }
    // Sorted so that comparisons do not depend on the order in which the directory is listed.
    std::sort(names.begin(), names.end());
    return names;
  }

  FakeDevice device;
  FakePanel panel;
  FakeMediaHost host{device};

 private:
  static std::vector<PayloadSpec::Media> Tracks(const std::vector<std::string>& tracks) {
    std::vector<PayloadSpec::Media> out;
    for (size_t j = 0; j < tracks.size(); ++j) {
      // Each track's stored contents are its given string, so the fake device's `played` names the
      // track.
      const std::string label = "track" + std::to_string(j) + ".wav";
      // "damaged": stored bytes that are no zlib stream.
      out.push_back(test::MediaEntry(".wav", tracks[j] == "damaged"
                                                 ? ItemData::Stored(test::Bytes("not a stream"), 10, label)
                                                 : ItemData::FromBytes(test::Bytes(tracks[j]), label)));
    }
    return out;
  }
  static std::vector<PayloadSpec::Media> Clips(const std::vector<std::string>& clips) {
    std::vector<PayloadSpec::Media> out;
    for (const std::string& clip : clips) {
      out.push_back(test::MediaEntry(".AVI", ItemData::FromBytes(test::Bytes(clip), clip + ".avi")));
    }
    return out;
  }

  test::MediaSaver saver_;
  // The fixed seed makes the shuffled order the same on each run.
  Random random_{9};
  std::optional<RunMedia> media_;
};

using Strings = std::vector<std::string>;

TEST(RunMedia, TracksPlayInOrderOneFileAtATimeThenSilence) {
  MediaRig rig({"T0", "T1", "T2"}, Settings{});
  rig.media().StartPlaylist();
  EXPECT_EQ(rig.device.played, Strings{"T0"});
  // Only the current track is written out, as SSSND with the track's extension.
  EXPECT_EQ(rig.TempFiles(), Strings{"SSSND.wav"});
  EXPECT_TRUE(rig.device.notify);
  // The third completion ends T2 and the fourth arrives with nothing playing; without loop,
  // neither starts a track.
  for (int i = 0; i < 4; ++i) rig.Complete();
  EXPECT_EQ(rig.device.played, (Strings{"T0", "T1", "T2"}));
  EXPECT_FALSE(rig.device.is_open());
  EXPECT_TRUE(rig.TempFiles().empty()) << "each finished track's file goes";
}

TEST(RunMedia, OneTrackWithLoopIsWrittenOutAndPlayedAgainAfterEachEnd) {
  MediaRig rig({"T0"}, Settings{false, true, false});
  rig.media().StartPlaylist();
  // Three ends of the one looped track give four plays, and the same file stays in place.
  for (int i = 0; i < 3; ++i) rig.Complete();
  EXPECT_EQ(rig.device.played, (Strings{"T0", "T0", "T0", "T0"}));
  EXPECT_EQ(rig.TempFiles(), Strings{"SSSND.wav"});
}

TEST(RunMedia, ThreeShuffledTracksWithoutLoopPlayOnceEachThenNothing) {
  MediaRig rig({"T0", "T1", "T2"}, Settings{true, false, false});
  rig.media().StartPlaylist();
  // Three completions end the tracks and two more find nothing playing; each track plays once, in
  // the order the seeded random gives.
  for (int i = 0; i < 5; ++i) rig.Complete();
  Strings played = rig.device.played;
  std::sort(played.begin(), played.end());
  EXPECT_EQ(played, (Strings{"T0", "T1", "T2"}));
  EXPECT_EQ(rig.media().current_music(), -1);
  EXPECT_TRUE(rig.TempFiles().empty());
}

TEST(RunMedia, AnAbortedSupersededOrFailedCompletionDoesNotAdvance) {
  // Each result other than success leaves track 0 current and open, even with loop on.
  for (const NotifyValue v : {NotifyValue::kAborted, NotifyValue::kSuperseded, NotifyValue::kFailure}) {
    MediaRig rig({"T0", "T1"}, Settings{false, true, false});
    rig.media().StartPlaylist();
    rig.Complete(v);
    EXPECT_EQ(rig.device.played, Strings{"T0"});
    EXPECT_EQ(rig.media().current_music(), 0);
    EXPECT_TRUE(rig.device.is_open());
    EXPECT_EQ(rig.TempFiles(), Strings{"SSSND.wav"});
  }
}

TEST(RunMedia, MutedOrWithoutMusicNothingPlaysWithOrWithoutClips) {
  // Muted by the setting, or a run that leaves the music to another.
  for (const bool muted : {true, false}) {
    // `music` equals `muted`, so one run is muted by the setting with music allowed, and the other
    // is unmuted with the music left to another.
    MediaRig rig({"T0", "T1"}, Settings{false, true, muted}, {"C1"}, /*music=*/muted);
    rig.media().StartPlaylist();
    EXPECT_TRUE(rig.device.played.empty());
    // A clip plays with its own sound; its end starts no track.
    rig.PlayClip(1, 0);
    rig.Complete();
    EXPECT_EQ(rig.device.played, Strings{"C1"});
    EXPECT_EQ(rig.host.clip_ends, 1);
    // No file remains: the clip's file is gone after its end, and no track file was ever written.
    EXPECT_TRUE(rig.TempFiles().empty());
  }
}

TEST(RunMedia, AClipInterruptsTheTrackPlaysInItsPanelAndTheNextTrackFollowsItsEnd) {
  MediaRig rig({"T0", "T1"}, Settings{}, {"C1"});
  rig.media().StartPlaylist();
  rig.device.log.clear();
  rig.PlayClip(1, 2);
  // The track is closed for the clip, and the display is cleared before the clip opens and set to
  // the panel only afterwards.
  EXPECT_EQ(rig.device.log, (Strings{"display none", "close", "open C1", "display panel", "play"}));
  EXPECT_EQ(rig.device.display, &rig.panel);
  // 320 x 240 centred on 1024 x 768, one pixel larger each way.
  EXPECT_EQ(rig.panel.rect, (Rect{352, 264, 352 + 321, 264 + 241}));
  // The device draws over the panel's whole client area, 321 x 241; the offsets come from (1024 -
  // 320) / 2 = 352 and (768 - 240) / 2 = 264.
  EXPECT_EQ(rig.device.display_rect, (Rect{0, 0, 321, 241}));
  EXPECT_TRUE(rig.panel.visible);
  EXPECT_FALSE(rig.panel.enabled) << "the panel takes no input";
  EXPECT_TRUE(rig.device.notify);
  // While the clip plays, both its file and the interrupted track's file exist.
  EXPECT_EQ(rig.TempFiles(), (Strings{"SSIMG.AVI", "SSSND.wav"}));

  rig.device.log.clear();
  rig.Complete();
  EXPECT_EQ(rig.host.clip_ends, 1);
  EXPECT_FALSE(rig.panel.visible);
  // The clip's device closes between hiding and showing the taskbar, and then T1 opens.
  EXPECT_EQ(rig.device.log, (Strings{"taskbar hidden", "close", "taskbar shown", "open T1", "play"}))
      << "the interrupted track is not resumed";
  EXPECT_EQ(rig.TempFiles(), Strings{"SSSND.wav"});
}

// A resized window's run starts again at the new size, with a new slideshow
// that knows nothing of the clip the old one started.
TEST(RunMedia, ANewScreenSizeEndsAPlayingClipAndPlacesTheNextOnTheNewScreen) {
  MediaRig rig({"T0", "T1", "T2"}, Settings{}, {"C1"});
  rig.media().StartPlaylist();
  rig.PlayClip(1, 2);
  // Resizing during the clip hides the panel and moves the music on to T1 without calling
  // ClipEnded.
  rig.media().SetScreenSize(640, 480);
  EXPECT_FALSE(rig.panel.visible);
  EXPECT_EQ(rig.host.clip_ends, 0) << "no slideshow hears of it";
  EXPECT_EQ(rig.device.played, (Strings{"T0", "C1", "T1"})) << "the music goes on as after the clip's end";
  EXPECT_EQ(rig.TempFiles(), Strings{"SSSND.wav"});

  // A track playing plays on.
  rig.media().SetScreenSize(800, 600);
  EXPECT_EQ(rig.device.played, (Strings{"T0", "C1", "T1"}));
  EXPECT_TRUE(rig.device.is_open());

  rig.PlayClip(1, 2);
  // 320 x 240 centred on 800 x 600, one pixel larger each way.
  EXPECT_EQ(rig.panel.rect, (Rect{240, 180, 240 + 321, 180 + 241}));
  // This completion ends the clip, counts once, and starts T2, the track after T1.
  rig.Complete();
  EXPECT_EQ(rig.host.clip_ends, 1);
  EXPECT_EQ(rig.device.played.back(), "T2");
}

TEST(RunMedia, AClipThatCannotBeOpenedThrowsAndLeavesThePanelHidden) {
  MediaRig rig({"T0"}, Settings{}, {"bad clip"});
  rig.media().StartPlaylist();
  // The clip's file is written, since SSIMG.AVI is still there below; the error comes from the
  // device's Open when PlayClip runs.
  rig.media().LoadClip(1);
  EXPECT_THROW(rig.media().PlayClip(1, 0), MediaError);
  EXPECT_FALSE(rig.panel.visible);
  EXPECT_FALSE(rig.device.is_open()) << "the track was stopped for the clip";
  EXPECT_EQ(rig.TempFiles(), (Strings{"SSIMG.AVI", "SSSND.wav"})) << "the clip's file stays for the run's end";
}

TEST(RunMedia, ATrackThatCannotBePlayedOrWrittenOutEndsThePlaylistQuietly) {
  // The first track fails to open and the playlist stops there, without trying T1.
  MediaRig unplayable({"bad", "T1"}, Settings{});
  unplayable.media().StartPlaylist();
  EXPECT_TRUE(unplayable.device.played.empty());
  EXPECT_FALSE(unplayable.device.is_open());

  MediaRig damaged({"damaged", "T1"}, Settings{});
  // Its bytes cannot be unpacked, so the track is never written out, no exception escapes, and
  // nothing is left in the folder.
  EXPECT_NO_THROW(damaged.media().StartPlaylist());
  EXPECT_TRUE(damaged.device.played.empty());
  EXPECT_TRUE(damaged.TempFiles().empty());
}

TEST(RunMedia, TheRunsEndClosesThePlayerAndLeavesNoFile) {
  for (const bool during_clip : {false, true}) {
    MediaRig rig({"T0", "T1"}, Settings{}, {"C1"});
    rig.media().StartPlaylist();
    if (during_clip) rig.PlayClip(1, 1);
    // StopMedia followed by DeleteTrackFile ends the run: notifications are turned off, the device
    // is closed and the folder is emptied, whether or not a clip was playing.
    rig.media().StopMedia();
    rig.media().DeleteTrackFile();
    EXPECT_FALSE(rig.device.notify);
    EXPECT_FALSE(rig.device.is_open());
    EXPECT_TRUE(rig.TempFiles().empty()) << "during a clip: " << during_clip;
  }
}

}  // namespace
}  // namespace lf
