#pragma once
// The media player over MCI: one device at a time, opened from a file name
// with the device Windows associates with its extension, its completions
// posted to a window as MM_MCINOTIFY.
//
// MCI reuses device numbers, so a number does not tell a completion of the
// open device from one of a device closed since whose message still waits
// in the queue (a track's end arriving just after a clip opened). Each
// opening therefore has a message-only window of its own that MCI posts to
// and that hands the completions on; closing destroys it, and with it what
// the queue still held for that opening.

#include <windows.h>
// After windows.h, which leaves it out for lean builds.
#include <mmsystem.h>

#include <filesystem>

#include "media/media_device.h"

namespace lf::win32 {

class MciPlayer final : public MediaDevice {
 public:
  // Completions go to `notify_window`, which hands them to OnNotify.
  explicit MciPlayer(HWND notify_window);
  ~MciPlayer() override;
  MciPlayer(const MciPlayer&) = delete;
  MciPlayer& operator=(const MciPlayer&) = delete;

  void Close() override;
  void SetFileName(const std::filesystem::path& file) override { file_ = file; }
  const std::filesystem::path& file_name() const override { return file_; }
  void Open() override;
  void Play() override;
  void SetNotify(bool notify) override { notify_ = notify; }
  NotifyValue notify_value() const override { return value_; }
  // Applies to the open device. Setting a panel that the device cannot draw
  // into throws; going back to none never does (a sound device has no
  // window at all).
  void SetDisplay(VideoPanel* panel) override;
  void SetDisplayRect(const Rect& r) override;
  // The clip's own rectangle (the device's source rectangle).
  Rect DisplayRect() override;

  // MM_MCINOTIFY: records the result as notify_value() and returns true,
  // unless it comes from a device closed since (or while none is open),
  // which counts as aborted.
  bool OnNotify(WPARAM flags, LPARAM device);

  MCIDEVICEID device() const { return device_; }

 private:
  DWORD_PTR Callback() const { return reinterpret_cast<DWORD_PTR>(opening_window_); }
  static LRESULT CALLBACK OpeningProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void CloseOpeningWindow();
  // MCI_WAIT, or MCI_NOTIFY when Notify is on.
  DWORD WaitOrNotify() const { return notify_ ? MCI_NOTIFY : MCI_WAIT; }

  HWND window_;
  // The current opening's window; null while no device is open.
  HWND opening_window_ = nullptr;
  MCIDEVICEID device_ = 0;
  std::filesystem::path file_;
  bool notify_ = false;
  NotifyValue value_ = NotifyValue::kSuccessful;
};

}  // namespace lf::win32
