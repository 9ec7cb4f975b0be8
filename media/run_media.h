#pragma once
// The media of a full-screen run, over one player device: the music
// playlist (LoadMelody, MPlayNotify), the video clips among the items (the
// video branch of the slideshow's LoadImage and the clip's end), and
// stopping it all when the run ends.
//
// Plain logic on the GUI thread. The window supplies the device (MCI), the
// panel clips are drawn in, and what the slideshow must hear of a clip's
// end; tests supply fakes.

#include <cstdint>
#include <filesystem>

#include "base/random.h"
#include "media/media_device.h"
#include "media/track_order.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"
#include "slideshow/clip_player.h"

namespace lf {

// What the media need of the window around them.
class MediaHost {
 public:
  virtual ~MediaHost() = default;
  // VideoPlaying: a clip occupies the player.
  virtual bool VideoPlaying() = 0;
  // The slideshow's part of a clip's end: its next step at once (timer at
  // 1 ms, switched on) and VideoPlaying false.
  virtual void ClipEnded() = 0;
  // The taskbar, hidden while a clip's device closes and shown again
  // without being activated.
  virtual void ShowTaskbar(bool shown) = 0;
};

struct RunMediaSetup {
  // The program file that carries the payload; items are read from it.
  std::filesystem::path program;
  // The run's payload: the image and music tables and the effective
  // settings (Mute, ShuffleMelody, Loop; PlayOneRandom has already cut the
  // music table down to one track).
  const Payload* payload = nullptr;
  // The run's private folder, where tracks and clips are written out.
  const TempFolder* temp = nullptr;
  // The primary screen, which clip panels are placed on.
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  // False: no track plays, as when muted (the hack instances of the other
  // monitors leave the music to the primary one's).
  bool music = true;
};

class RunMedia final : public ClipPlayer {
 public:
  // Device, panel, host and generator must outlive this object.
  RunMedia(const RunMediaSetup& setup, MediaDevice& device, VideoPanel& panel, MediaHost& host, Random& random);

  // The music step of the start: nothing when Mute is on; the first
  // shuffled track with ShuffleMelody, else track CurrentMusic. A track that
  // cannot be written out ends the playlist, as later tracks do.
  void StartPlaylist();

  // Plays track `index` (nothing past the table's end): written out as
  // "SSSND" + its extension, then opened and played with the player's
  // errors ignored. Throws ExtractError when it cannot be written out.
  void LoadMelody(int32_t index);

  // The player's completion: after a successful one, the clip's end when a
  // clip played, the finished track's file deleted and the next track
  // started. A muted run never starts a track here either. Aborted,
  // superseded or failed completions change nothing.
  void MPlayNotify();

  // ClipPlayer: the video branch. LoadClip writes item `index` out as
  // "SSIMG" + its extension (clips are never cached); PlayClip stops what
  // plays, opens the clip, places the panel and plays the clip in it. The
  // interrupted track is not resumed; a clip that cannot be opened throws
  // MediaError and its file stays until the run's end.
  void LoadClip(int32_t index) override;
  void PlayClip(int32_t index, int32_t size_mode) override;

  // The primary screen has a new size (a resized window's run starts
  // again): later clips are placed on it. A clip that plays is stopped, its
  // panel hidden and its file deleted, and the playlist goes on as after a
  // clip's end; a track plays on.
  void SetScreenSize(int32_t width, int32_t height);

  // The run's end (FinishScreenSaver): notifications off, the device
  // closed and its file deleted.
  void StopMedia();
  // The run's close (FormClose): the file of track CurrentMusic deleted.
  void DeleteTrackFile();

  int32_t current_music() const { return order_.current(); }
  const TrackOrder& track_order() const { return order_; }

 private:
  void ClipEnd();
  // The clip's device closed, its panel hidden and its file deleted.
  void CloseClip();
  // The finished track's file deleted and the next one started.
  void NextTrack();
  bool Muted() const;
  std::filesystem::path TrackFile(int32_t index) const;

  RunMediaSetup setup_;
  MediaDevice& device_;
  VideoPanel& panel_;
  MediaHost& host_;
  Random& random_;
  TrackOrder order_;
  bool clip_open_ = false;
};

}  // namespace lf
