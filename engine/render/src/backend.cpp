/*
 * Provides the places a frame can be drawn to, a surface in memory or a window, together with the
 * mapping between logical screen points and output pixels and a PNG writer for captured frames.
 * Screen points have y going up and output pixels have y going down; Letterbox converts between
 * them, centring the logical area at one scale. Both backends own raw SDL handles and release the
 * renderer before the surface or window under it. CaptureFrame returns a new surface that the
 * caller must free, and SaveSurfacePng does not free the one it is given.
 */
#include "eng/render/backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace eng {

// Takes the smaller of the two ratios so the whole logical area fits, and splits the rest into
// equal bars. Logical 1920 x 1080 in 1280 x 1024 gives scale 2/3, a picture 720 high and offsetY
// (1024 - 720) / 2 = 152.
Letterbox Letterbox::Fit(Vector2 logical, Vector2 output) {
  Letterbox l;
  l.logical = logical;
  l.output = output;
  if (logical.x <= 0 || logical.y <= 0 || output.x <= 0 || output.y <= 0) {
    // An empty size on either side would give a zero or undefined ratio, and ToScreen divides by
    // the scale.
    l.scale = 1;
    return l;
  }
  l.scale = std::min(output.x / logical.x, output.y / logical.y);
  l.offsetX = (output.x - logical.x * l.scale) / 2;
  l.offsetY = (output.y - logical.y * l.scale) / 2;
  return l;
}

// The flip uses the logical height: in the 1280 x 1024 example the screen point (0, 1080), the top
// left, lands on output (0, 152).
Vector2 Letterbox::ToOutput(Vector2 screen) const {
  return {offsetX + screen.x * scale, offsetY + (logical.y - screen.y) * scale};
}

// Undoes ToOutput. A pixel in a bar maps outside the logical area: output y 0 in the same example
// gives 1080 + 152 / (2/3) = 1308.
Vector2 Letterbox::ToScreen(Vector2 outputPixel) const {
  return {(outputPixel.x - offsetX) / scale, logical.y - (outputPixel.y - offsetY) / scale};
}

// Window points and output pixels differ on high-density displays: a window 800 wide with 1600
// output pixels has a ratio of 2, applied before the letterbox is undone. An empty window size
// counts as ratio 1.
Vector2 WindowToScreenPoint(Vector2 windowPoint, Vector2 windowSize, Vector2 outputSize, Vector2 logicalSize) {
  const float sx = windowSize.x > 0 ? outputSize.x / windowSize.x : 1;
  const float sy = windowSize.y > 0 ? outputSize.y / windowSize.y : 1;
  return Letterbox::Fit(logicalSize, outputSize).ToScreen({windowPoint.x * sx, windowPoint.y * sy});
}

// --- offscreen ---

OffscreenRenderBackend::OffscreenRenderBackend(int width, int height, Vector2 logical) {
  logical_ = (logical.x > 0 && logical.y > 0) ? logical : Vector2{float(width), float(height)};
  if (width <= 0 || height <= 0) {
    error_ = "the frame needs a width and height above 0";
    return;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    error_ = std::string("cannot make a frame surface: ") + SDL_GetError();
    return;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) error_ = std::string("cannot make a software renderer: ") + SDL_GetError();
}

OffscreenRenderBackend::~OffscreenRenderBackend() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

Vector2 OffscreenRenderBackend::outputSize() const {
  return surface_ ? Vector2{float(surface_->w), float(surface_->h)} : logical_;
}

SDL_Surface* OffscreenRenderBackend::CaptureFrame() {
  if (!surface_) return nullptr;
  // SDL may hold draw commands back in a batch; without the flush the copy could lack the latest
  // ones.
  if (renderer_) SDL_RenderFlush(renderer_);
  return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
}

Color OffscreenRenderBackend::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  if (renderer_) SDL_RenderFlush(renderer_);
  // RGBA32 means the bytes lie in the order r, g, b, a on any machine. Rows are stepped by pitch,
  // which may be larger than width * 4.
  const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// --- window ---

std::unique_ptr<WindowRenderBackend> WindowRenderBackend::Create(const Options& o, std::string& error) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Textures take this hint when they are made, so it is set before the renderer exists and can
  // make one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Owned from here on, so the early returns below also destroy whatever window was already made.
  std::unique_ptr<WindowRenderBackend> b(new WindowRenderBackend());
  b->logical_ = o.logical;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  b->window_ =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!b->window_) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    return nullptr;
  }
  b->fullscreen_ = o.fullscreen;
  b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
  if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!b->renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(b->window_, 320, 180);
  return b;
}

WindowRenderBackend::~WindowRenderBackend() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

Vector2 WindowRenderBackend::outputSize() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {float(w), float(h)};
}

void WindowRenderBackend::Present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

// Reads the back buffer, which SDL treats as invalid after a present, so capture before calling
// Present.
SDL_Surface* WindowRenderBackend::CaptureFrame() {
  if (!renderer_) return nullptr;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

void WindowRenderBackend::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  // The flag follows only a successful switch, so a failed request can be tried again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

Vector2 WindowRenderBackend::WindowToScreen(Vector2 windowPoint) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return WindowToScreenPoint(windowPoint, {float(ww), float(wh)}, outputSize(), logical_);
}

namespace {

// An SDL stream that keeps what is written to it in memory.
struct MemoryStream {
  std::vector<unsigned char> bytes;
  std::size_t at = 0;

  // SaveSurfacePng stores the stream's address in data1 before SDL calls any of these functions.
  static MemoryStream& Of(SDL_RWops* rw) { return *static_cast<MemoryStream*>(rw->hidden.unknown.data1); }
  static Sint64 Size(SDL_RWops* rw) { return Sint64(Of(rw).bytes.size()); }
  static Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
    MemoryStream& m = Of(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(m.at) : Sint64(m.bytes.size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    m.at = std::size_t(base + offset);
    return Sint64(m.at);
  }
  static size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
  static size_t Write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    MemoryStream& m = Of(rw);
    const std::size_t n = size * count;
    // Grows only when the write passes the end, so writing after a seek back overwrites in place:
    // with 10 bytes held and at = 8, writing 4 grows the buffer to 12.
    if (m.bytes.size() < m.at + n) m.bytes.resize(m.at + n);
    std::memcpy(m.bytes.data() + m.at, data, n);
    m.at += n;
    return count;
  }
  static int Close(SDL_RWops*) { return 0; }
};

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Writes `bytes` to `file`; "" or why not.
std::string WriteFile(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return Reason("cannot open it for writing");
  struct stat st {};
  // Only a regular file is flushed to disk, and removed after a failure; a device or pipe given as
  // the target stays where it is.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string failure;
  // write may take fewer bytes than asked, so the loop goes on from `done`. An interrupted call is
  // repeated with the same range.
  for (std::size_t done = 0; done < bytes.size() && failure.empty();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? Reason("cannot write it") : "cannot write it: nothing was taken";
      break;
    }
    done += std::size_t(n);
  }
  // A full disk may only show when the data reach it.
  if (failure.empty() && regular && ::fsync(fd) != 0) failure = Reason("cannot flush it to disk");
  if (::close(fd) != 0 && failure.empty()) failure = Reason("cannot close it");
  // Removes a partly written file, so a failed save does not leave a broken picture behind.
  if (!failure.empty() && regular) ::unlink(file.c_str());
  return failure;
}

}  // namespace

bool SaveSurfacePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
  if (!surface) {
    error = "there is no frame to write";
    return false;
  }
  static bool imgInit = false;
  if (!imgInit) {
    IMG_Init(IMG_INIT_PNG);
    imgInit = true;
  }
  // Encoded in memory first: SDL_image does not report a failed write or close.
  MemoryStream png;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  rw->size = MemoryStream::Size;
  rw->seek = MemoryStream::Seek;
  rw->read = MemoryStream::Read;
  rw->write = MemoryStream::Write;
  rw->close = MemoryStream::Close;
  rw->hidden.unknown.data1 = &png;
  // The 0 leaves the stream open for SDL_FreeRW below, while `png` keeps the bytes for WriteFile.
  const int encoded = IMG_SavePNG_RW(surface, rw, 0);
  SDL_FreeRW(rw);
  if (encoded != 0 || png.bytes.empty()) {
    error = IMG_GetError();
    if (error.empty()) error = "the picture cannot be encoded as PNG";
    return false;
  }
  error = WriteFile(file, png.bytes);
  return error.empty();
}

}  // namespace eng
