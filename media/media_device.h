#pragma once
// What the run's media logic needs of the media player: one device at a
// time, opened by file name (the device chosen from the file's extension),
// played with a completion notification, and for clips drawn into a panel.
//
// On Windows this is MCI (media/win32/mci_player.h); tests and the off-screen
// render supply their own.

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "gfx/rect.h"

namespace lf {

// A player command failed (the device's own message).
class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The result of the last completion notification (NotifyValue).
enum class NotifyValue : uint8_t { kSuccessful, kSuperseded, kAborted, kFailure };

// The window a clip is drawn in (PanelDisplay): a borderless black panel of
// the main window, placed and shown by the clip's steps.
class VideoPanel {
 public:
  virtual ~VideoPanel() = default;
  // Left, top, width and height on the screen.
  virtual void Place(const Rect& r) = 0;
  virtual void Show(bool visible) = 0;
  // A disabled panel takes no input: keys and clicks go to the main window.
  virtual void Enable(bool enabled) = 0;
  virtual Rect ClientRect() const = 0;
  // The platform's window, which the player draws the clip into (opaque here).
  virtual void* native_handle() const = 0;
};

class MediaDevice {
 public:
  virtual ~MediaDevice() = default;
  // Closes the open device; nothing happens when none is open.
  virtual void Close() = 0;
  // FileName: what Open opens, and, while open, the open file.
  virtual void SetFileName(const std::filesystem::path& file) = 0;
  virtual const std::filesystem::path& file_name() const = 0;
  // Opens FileName with the device its extension names; throws MediaError.
  virtual void Open() = 0;
  // Plays from the start; the end is notified. Throws MediaError.
  virtual void Play() = 0;
  // Whether commands other than Play ask for a completion notification.
  virtual void SetNotify(bool notify) = 0;
  // The last notification's result; kSuccessful before any.
  virtual NotifyValue notify_value() const = 0;
  // Display: the panel a clip draws in, or none (the device's own window).
  virtual void SetDisplay(VideoPanel* panel) = 0;
  // DisplayRect: set, the part of the panel the clip fills; read, the
  // clip's rectangle (for a clip just opened, 0, 0, its width and height).
  // Throws MediaError.
  virtual void SetDisplayRect(const Rect& r) = 0;
  virtual Rect DisplayRect() = 0;
};

}  // namespace lf
