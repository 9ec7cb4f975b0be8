#pragma once
// The preview run: the window, a child of the display settings' preview,
// shows the payload's preview picture stretched over itself, or black. It
// watches its parent and ends with it: nothing in the preview protocol
// would end it otherwise.

#include <windows.h>

#include <optional>

#include "gfx/bitmap32.h"
#include "host/win32/saver_form.h"

namespace lf::win32 {

class PreviewWindow final : public SaverForm {
 public:
  using SaverForm::SaverForm;

 protected:
  void FormCreate() override;
  void FormClose() override;
  bool OnEraseBackground(HDC dc) override;
  void OnPaint(HDC dc, const RECT& dirty) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void WatchPreviewParent();
  void LoadPreviewImage();

  std::optional<Bitmap32> picture_;
  Bitmap32 stretched_;  // the picture at the window's size
};

}  // namespace lf::win32
