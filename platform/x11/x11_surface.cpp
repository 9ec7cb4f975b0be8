/*
 * Shows frames in an X window. It keeps a full 32-bit picture of the window and puts changed
 * rectangles of it to the server. There are three paths: an X shared-memory segment when the
 * extension works and the visual's layout matches the picture's, a per-rectangle conversion
 * through a PixelPacker when a usable layout differs, and otherwise an XImage over the picture's
 * own memory. ShowComposedFrame writes a whole frame straight into the segment and leaves the
 * picture stale. Each call that reads the picture, writes only part of it or lends it settles
 * first by copying the segment back.
 */
#include "platform/x11/x11_surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/x11/x11_errors.h"
#include "present/frame_bounds.h"
#include "present/frame_recipe.h"
#include "present/lent_frame.h"

namespace lf::x11 {
namespace {

bool LittleEndianHost() {
  const uint16_t probe = 1;
  uint8_t first = 0;
  // The first byte of the value 1 is 1 only on a little-endian host.
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An image over `data` (the server reads it as it is), `width` x `height`.
XImage* MakeImage(Display* display, Visual* visual, int depth, char* data, int32_t width, int32_t height) {
  // Rows are exactly width * 4 bytes, for example 3200 for a width of 800, so the image lies over
  // the picture's memory without copying.
  return XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 32, width * 4);
}

}  // namespace

// Refuses visuals that are not TrueColor and pixel sizes other than 16, 24 or 32 bits. The last
// pixmap format with a matching depth wins, and bits stays 0 when none matches. msb_first comes
// from the server's image byte order.
std::optional<PixelLayout> VisualLayout(Display* display, const Visual* visual, int depth, std::string* why) {
  const auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (visual == nullptr) return refuse("the window has no visual");
  if (visual->c_class != TrueColor) return refuse("the display's visual is not TrueColor");
  // The server's pixel size for this depth.
  int bits = 0;
  int count = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
    for (int i = 0; i < count; ++i) {
      if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    }
    XFree(formats);
  }
  if (bits != 16 && bits != 24 && bits != 32) {
    return refuse("the display's depth " + std::to_string(depth) + " has " + std::to_string(bits) +
                  "-bit pixels, not 16, 24 or 32");
  }
  PixelLayout layout{static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
                     static_cast<uint32_t>(visual->blue_mask), bits / 8, ImageByteOrder(display) == MSBFirst};
  try {
    // Building a packer checks the masks. It throws std::invalid_argument for masks it cannot use,
    // and the packer itself is discarded.
    PixelPacker check(layout);
  } catch (const std::invalid_argument& e) {
    return refuse(std::string("the display's colour masks cannot be used: ") + e.what());
  }
  return layout;
}

std::string UnsupportedVisual(Display* display, const Visual* visual, int depth) {
  std::string why;
  // An empty string means the visual can be used.
  return VisualLayout(display, visual, depth, &why) ? std::string() : why;
}

// True when the visual's pixels are the picture's own 32-bit pixels in host byte order, so rows
// can go to the server without conversion.
bool IsKeptLayout(const PixelLayout& layout) {
  return layout.red_mask == 0xFF0000 && layout.green_mask == 0xFF00 && layout.blue_mask == 0xFF &&
         layout.bytes_per_pixel == 4 && layout.msb_first == !LittleEndianHost();
}

bool SharedMemoryDisabledByEnvironment() {
  const char* value = std::getenv("LF_X11_NO_SHM");
  // For example, "1" or "yes" disables shared memory, while an unset variable, an empty value or
  // "0" does not.
  return value != nullptr && *value != 0 && std::string_view(value) != "0";
}

// Shared memory needs the caller's consent and the extension on the server.
X11Surface::X11Surface(Display* display, Window window, Visual* visual, int depth, bool allow_shm)
    : display_(display),
      window_(window),
      visual_(visual),
      depth_(depth),
      allow_shm_(allow_shm && XShmQueryExtension(display) != False),
      gc_(XCreateGC(display, window, 0, nullptr)) {
  const std::optional<PixelLayout> layout = VisualLayout(display, visual, depth, nullptr);
  if (layout && !IsKeptLayout(*layout)) {
    // Converted parts go by the plain path only.
    packer_.emplace(*layout);
    allow_shm_ = false;
  }
}

X11Surface::~X11Surface() {
  DetachSharedMemory();
  XFreeGC(display_, gc_);
}

// The segment is about to go, so the composed-frame flag is dropped first. The resized picture
// starts black, and a new segment is attached at the new size.
void X11Surface::SetSize(int32_t width, int32_t height) {
  segment_ahead_ = false;
  DetachSharedMemory();
  picture_.SetSize(width, height);
  picture_.Fill(kBlack32);
  lent_.Clear();
  if (allow_shm_ && !picture_.empty()) AttachSharedMemory();
}

// A shared-memory image of the picture's size; without one (no extension,
// a remote server, no segment), presents take the plain path.
void X11Surface::AttachSharedMemory() {
  const int32_t w = picture_.width();
  const int32_t h = picture_.height();
  // The data pointer is filled in after shmat.
  XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                                  static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image == nullptr) return;
  // Put copies rows straight across, so rows must match the picture's exactly. For example, w =
  // 800 needs 3200 bytes per line and 32-bit pixels.
  if (image->bytes_per_line != w * 4 || image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return;
  }
  // The size is computed in size_t, for example 3200 * 600 = 1,920,000 bytes.
  shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), IPC_CREAT | 0600);
  if (shm_.shmid < 0) {
    XDestroyImage(image);
    return;
  }
  shm_.shmaddr = image->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
  shm_.readOnly = False;
  bool attached = false;
  // shmat returns (void*)-1 on failure.
  if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
    // A server that cannot reach the segment answers with an X error. The installed handler
    // records it, and the trap's sync makes it arrive before Failed reads the count.
    ErrorTrap trap(display_);
    attached = XShmAttach(display_, &shm_) != False && !trap.Failed();
  }
  // Gone once both sides have let go of it.
  shmctl(shm_.shmid, IPC_RMID, nullptr);
  // allow_shm_ stays false from here on, so later SetSize calls do not try again.
  if (!attached) {
    if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
    // Cleared so that XDestroyImage does not free memory it does not own.
    image->data = nullptr;
    XDestroyImage(image);
    shm_ = {};
    allow_shm_ = false;
    return;
  }
  shm_image_ = image;
}

void X11Surface::DetachSharedMemory() {
  if (shm_image_ == nullptr) return;
  // The server must let go of the segment before this side detaches, hence the sync between the
  // two steps.
  XShmDetach(display_, &shm_);
  XSync(display_, False);
  shmdt(shm_.shmaddr);
  shm_image_->data = nullptr;
  XDestroyImage(shm_image_);
  shm_image_ = nullptr;
  shm_ = {};
}

// Only the clipped rectangle's rows are copied into the segment, at the same offsets, and then
// that rectangle is put.
void X11Surface::Put(const Rect& r) {
  const Rect clip = Intersect(r, picture_.bounds());
  if (clip.empty()) return;
  const int32_t w = clip.width();
  const int32_t h = clip.height();
  if (shm_image_ != nullptr) {
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
      std::memcpy(shm_image_->data + static_cast<ptrdiff_t>(y) * shm_image_->bytes_per_line + clip.left * 4,
                  picture_.row(y) + clip.left, static_cast<size_t>(w) * 4);
    }
    XShmPutImage(display_, window_, gc_, shm_image_, clip.left, clip.top, clip.left, clip.top,
                 static_cast<unsigned>(w), static_cast<unsigned>(h), False);
    // The next present writes the segment again: the server must be done with it.
    XSync(display_, False);
    return;
  }
  if (packer_) {
    PutConverted(clip);
    return;
  }
  // The plain path sends the pixels straight from the kept picture.
  XImage* image = MakeImage(display_, visual_, depth_, reinterpret_cast<char*>(picture_.bits()), picture_.width(),
                            picture_.height());
  if (image == nullptr) return;
  XPutImage(display_, window_, gc_, image, clip.left, clip.top, clip.left, clip.top, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  // Cleared so that XDestroyImage leaves the picture's memory alone.
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display_);
}

// The part converted into a buffer of its own size, in the visual's layout.
void X11Surface::PutConverted(const Rect& clip) {
  const int32_t w = clip.width();
  const int32_t h = clip.height();
  // With null data and 0 bytes per line, Xlib computes the row length. The buffer is then sized to
  // fit, and the image's origin is drawn at the clip's corner.
  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 8, 0);
  if (image == nullptr) return;
  // The image's pixel size must equal the packer's, for example 24 bits for 3 bytes, or nothing is
  // drawn.
  if (image->bits_per_pixel != packer_->layout().bytes_per_pixel * 8) {
    XDestroyImage(image);
    return;
  }
  // The buffer is written in the packer's byte order, and the image says so.
  image->byte_order = packer_->layout().msb_first ? MSBFirst : LSBFirst;
  converted_.resize(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h));
  image->data = reinterpret_cast<char*>(converted_.data());
  packer_->PackRows(picture_, clip, converted_.data(), image->bytes_per_line);
  XPutImage(display_, window_, gc_, image, 0, 0, clip.left, clip.top, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(display_);
}

// While the segment holds a composed frame newer than the picture, it repaints from the segment
// without settling.
void X11Surface::Repaint(const Rect& r) {
  const Rect clip = Intersect(r, picture_.bounds());
  if (segment_ahead_ && !clip.empty()) {
    XShmPutImage(display_, window_, gc_, shm_image_, clip.left, clip.top, clip.left, clip.top,
                 static_cast<unsigned>(clip.width()), static_cast<unsigned>(clip.height()), False);
    XFlush(display_);
    return;
  }
  Put(r);
}

bool X11Surface::ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) {
  // False tells the caller to take another path. That happens without a segment, when conversion
  // is needed, or when the frame's bounds differ from the picture's.
  if (shm_image_ == nullptr || packer_ || recipe.bounds() != picture_.bounds()) return false;
  const int32_t w = picture_.width();
  for (int32_t y = 0; y < picture_.height(); ++y) {
    char* row = shm_image_->data + static_cast<ptrdiff_t>(y) * shm_image_->bytes_per_line;
    recipe.MakeRow(reinterpret_cast<Color32*>(row), y, w);
  }
  // The picture is now stale until SettleComposedFrame copies the segment back.
  segment_ahead_ = true;
  XShmPutImage(display_, window_, gc_, shm_image_, 0, 0, 0, 0, static_cast<unsigned>(w),
               static_cast<unsigned>(picture_.height()), False);
  // The next frame writes the segment again: the server must be done with it.
  XSync(display_, False);
  NoteFrame(info);
  return true;
}

void X11Surface::SettleComposedFrame() {
  // The flag is cleared here, so each composed frame is copied back at most once.
  if (!segment_ahead_) return;
  segment_ahead_ = false;
  for (int32_t y = 0; y < picture_.height(); ++y) {
    std::memcpy(picture_.row(y), shm_image_->data + static_cast<ptrdiff_t>(y) * shm_image_->bytes_per_line,
                static_cast<size_t>(picture_.width()) * 4);
  }
}

void X11Surface::Capture(Bitmap32& into) {
  SettleComposedFrame();
  into.Fill(kBlack32);
  into.CopyRect(picture_, picture_.bounds(), 0, 0);
}

void X11Surface::NoteFrame(const PresentInfo& info) {
  // Counts only effect frames, and only once per frame number, while timing_ is set.
  if (!timing_ || info.kind != PresentKind::kEffect || info.frame == last_frame_) return;
  const double now = NowMs();
  // An interval is kept only between consecutive frames: frame 5 then frame 6 records the time
  // between them, while 5 then 7 only restarts the clock. A last_frame_ of 0 means no frame yet.
  if (info.frame == last_frame_ + 1 && last_frame_ != 0) intervals_.push_back(now - last_time_);
  last_frame_ = info.frame;
  last_time_ = now;
}

void X11Surface::Present(const Bitmap32& bitmap, const PresentInfo& info) {
  if (info.src.empty() || info.dst.empty()) return;
  // A present over the whole picture leaves nothing of the composed frame.
  if (Intersect(info.dst, picture_.bounds()) == picture_.bounds()) {
    segment_ahead_ = false;
  } else {
    SettleComposedFrame();
  }
  StretchNearest(picture_, info.dst, bitmap, info.src);
  Put(info.dst);
  NoteFrame(info);
}

void X11Surface::PresentFrame(std::span<const PresentCall> frame) {
  SettleComposedFrame();
  for (const PresentCall& call : frame) {
    if (call.info.src.empty() || call.info.dst.empty()) continue;
    // The calls are stretched into the picture in order, so later calls draw over earlier ones.
    StretchNearest(picture_, call.info.dst, *call.bitmap, call.info.src);
  }
  // A single Put sends the area the frame covers. The timing uses the first call's info.
  Put(FrameBounds(frame, picture_.bounds()));
  if (!frame.empty()) NoteFrame(frame.front().info);
}

Bitmap32* X11Surface::LendFrame() {
  // Settles first, so the picture is current when the lent frame is handed out.
  SettleComposedFrame();
  return LendLike(lent_, picture_);
}

void X11Surface::ShowLentFrame(const PresentInfo& info) {
  ShowLent(picture_, lent_, info);
  // The whole picture is put after the lent frame is shown.
  Put(picture_.bounds());
  NoteFrame(info);
}

}  // namespace lf::x11
