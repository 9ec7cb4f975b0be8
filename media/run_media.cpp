/*
 * Drives the music playlist and the video clips over the one shared player device. StartPlaylist
 * and each successful MPlayNotify write a track out, play it and advance the TrackOrder. PlayClip
 * takes the device over for a clip, and its end hands control to the host before the playlist goes
 * on. clip_open_ records whether a clip holds the device; track and clip files are deleted from
 * the temporary folder once done with.
 */
#include "media/run_media.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "media/video_panel.h"
#include "payload/extract.h"

namespace lf {

namespace {

// An empty path is skipped and a failed removal is ignored.
void RemoveFile(const std::filesystem::path& file) {
  if (file.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

void Extract(const std::filesystem::path& program, const ItemLocation& where, const std::filesystem::path& file) {
  ExtractItem(program, file, true, where.position, where.stored_size, where.uncompressed_size);
}

}  // namespace

RunMedia::RunMedia(const RunMediaSetup& setup, MediaDevice& device, VideoPanel& panel, MediaHost& host,
                   Random& random)
    : setup_(setup),
      device_(device),
      panel_(panel),
      host_(host),
      random_(random),
      order_(setup.payload != nullptr ? static_cast<int32_t>(setup.payload->music.size()) : 0,
             setup.payload != nullptr && setup.payload->header.shuffle_melody,
             setup.payload != nullptr && setup.payload->header.loop, random) {
  // order_ is already built by now, and its initializer guards against a null payload itself.
  if (setup_.payload == nullptr || setup_.temp == nullptr) {
    throw std::invalid_argument("the run's media need a payload and a temporary folder");
  }
}

bool RunMedia::Muted() const { return setup_.payload->header.mute || !setup_.music; }

std::filesystem::path RunMedia::TrackFile(int32_t index) const {
  return setup_.temp->ItemFile("SSSND", setup_.payload->music[static_cast<size_t>(index)].ext);
}

void RunMedia::StartPlaylist() {
  if (Muted()) return;
  // Write-out failures end the playlist silently; a MediaError never gets here, because LoadMelody
  // catches it.
  try {
    if (setup_.payload->header.shuffle_melody) {
      // A left-over file of the current track goes, as after any track.
      DeleteTrackFile();
      // Shuffled, the first track comes from Advance rather than the current index; false leaves
      // the run silent.
      if (order_.Advance()) LoadMelody(order_.current());
    } else {
      LoadMelody(order_.current());
    }
  } catch (const ExtractError&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
}

void RunMedia::LoadMelody(int32_t index) {
  if (!order_.IsValidTrack(index)) return;
  const std::filesystem::path file = TrackFile(index);
  // Extraction sits outside the try, so an ExtractError reaches the caller while a MediaError only
  // drops this track.
  Extract(setup_.program, setup_.payload->MusicLocation(static_cast<size_t>(index)), file);
  try {
    device_.Close();
    device_.SetFileName(file);
    device_.Open();
    device_.Play();
    device_.SetNotify(true);
  } catch (const MediaError&) {
    // A track the player cannot play ends the playlist: no completion comes.
  }
}

void RunMedia::MPlayNotify() {
  if (device_.notify_value() != NotifyValue::kSuccessful) return;
  // Notification is switched off before the Close below, which would otherwise ask for another
  // completion.
  device_.SetNotify(false);
  if (host_.VideoPlaying()) {
    ClipEnd();
  } else {
    device_.Close();
  }
  NextTrack();
}

void RunMedia::NextTrack() {
  DeleteTrackFile();
  if (Muted()) return;
  try {
    if (order_.Advance()) LoadMelody(order_.current());
  } catch (const ExtractError&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
}

void RunMedia::CloseClip() {
  // Taken before Close, while it still names the open clip's file.
  const std::filesystem::path file = device_.file_name();
  host_.ShowTaskbar(false);
  device_.Close();
  host_.ShowTaskbar(true);
  panel_.Show(false);
  RemoveFile(file);
  clip_open_ = false;
}

void RunMedia::ClipEnd() {
  CloseClip();
  host_.ClipEnded();
}

void RunMedia::SetScreenSize(int32_t width, int32_t height) {
  setup_.screen_width = width;
  setup_.screen_height = height;
  if (!clip_open_) return;
  // Notify off so the clip's Close asks for no completion; the playlist then resumes as after a
  // clip's end, but the host hears no ClipEnded.
  device_.SetNotify(false);
  CloseClip();
  NextTrack();
}

void RunMedia::LoadClip(int32_t index) {
  const auto i = static_cast<size_t>(index);
  const std::filesystem::path file = setup_.temp->ItemFile("SSIMG", setup_.payload->images.at(i).ext);
  Extract(setup_.program, setup_.payload->ImageLocation(i), file);
}

void RunMedia::PlayClip(int32_t index, int32_t size_mode) {
  device_.SetNotify(false);
  device_.SetDisplay(nullptr);
  device_.Close();
  device_.SetFileName(setup_.temp->ItemFile("SSIMG", setup_.payload->images.at(static_cast<size_t>(index)).ext));
  device_.Open();
  // Read just after Open, this is 0, 0 and the clip's own size, which PlaceVideoPanel combines
  // with the size mode and the screen.
  const Rect clip = device_.DisplayRect();
  panel_.Enable(false);
  panel_.Place(PlaceVideoPanel(size_mode, clip, setup_.screen_width, setup_.screen_height, random_));
  device_.SetDisplay(&panel_);
  device_.SetDisplayRect(panel_.ClientRect());
  device_.Play();
  clip_open_ = true;
  panel_.Show(true);
  device_.SetNotify(true);
}

void RunMedia::StopMedia() {
  device_.SetNotify(false);
  device_.Close();
  // file_name still names whatever played, a track or a clip, so that file is deleted.
  RemoveFile(device_.file_name());
  clip_open_ = false;
}

void RunMedia::DeleteTrackFile() {
  const int32_t current = order_.current();
  // A track whose extension cannot be a file name never had a file.
  if (order_.IsValidTrack(current) && IsSafeItemExtension(setup_.payload->music[static_cast<size_t>(current)].ext)) {
    RemoveFile(TrackFile(current));
  }
}

}  // namespace lf
