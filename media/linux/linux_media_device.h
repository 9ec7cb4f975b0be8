#pragma once
// The media player of the Linux player: tracks through SDL2_mixer, clips
// (the video extensions of the image table) decoded by FFmpeg on a worker
// thread, drawn into a FramePanel, their sound played through SDL. The
// device is chosen from the file's extension, as MCI chooses it.
//
// Every MediaDevice call comes on the GUI thread. The end of a track or
// clip is handed to the GUI thread (GuiThread::Post), where the device
// records it as notify_value() and calls `on_notify`, as the window's
// completion message does under MCI; the handler may close the device. A
// clip whose worker ran out of memory ends with that error rethrown on the
// GUI thread, where it reaches whoever services the queue. Closing stops
// the playback and waits for the clip's worker; nothing of a closed file
// reaches the panel or the handler afterwards.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/gui_thread.h"
#include "media/media_device.h"

namespace lf {

class ClipPlayback;
class FramePanel;
class SdlTrack;

class LinuxMediaDevice final : public MediaDevice {
 public:
  // `gui` must outlive the device, and its queue must be serviced by the
  // thread that makes the device's calls.
  LinuxMediaDevice(GuiThread& gui, std::function<void()> on_notify);
  ~LinuxMediaDevice() override;
  LinuxMediaDevice(const LinuxMediaDevice&) = delete;
  LinuxMediaDevice& operator=(const LinuxMediaDevice&) = delete;

  void Close() override;
  void SetFileName(const std::filesystem::path& file) override { file_ = file; }
  const std::filesystem::path& file_name() const override { return file_; }
  void Open() override;
  // Plays from the start; a clip plays once per Open, a track again after
  // its end.
  void Play() override;
  // Only Play asks for a completion here: the other commands finish at once.
  void SetNotify(bool notify) override { notify_ = notify; }
  NotifyValue notify_value() const override { return value_; }
  // A clip draws only into a FramePanel; any other panel throws for a clip,
  // and a panel for a track throws as it has no picture. None never throws:
  // the clip then plays unseen.
  void SetDisplay(VideoPanel* panel) override;
  // The part of the panel the clip's frames fill. Throws when no clip is
  // open.
  void SetDisplayRect(const Rect& r) override;
  // The clip's own rectangle: 0, 0, its width and height.
  Rect DisplayRect() override;

 private:
  // What posted work of one opened file checks before it touches the
  // device: gone once that file is closed. GUI thread only.
  struct Session {
    bool closed = false;
  };

  void Ended(const std::shared_ptr<Session>& session, const std::exception_ptr& error);
  ClipPlayback& OpenClip(const char* command);

  GuiThread& gui_;
  std::function<void()> on_notify_;
  std::filesystem::path file_;
  bool notify_ = false;
  NotifyValue value_ = NotifyValue::kSuccessful;
  bool playing_ = false;
  FramePanel* panel_ = nullptr;
  Rect display_rect_;
  std::shared_ptr<Session> session_;
  std::unique_ptr<SdlTrack> track_;
  std::unique_ptr<ClipPlayback> clip_;
};

}  // namespace lf
