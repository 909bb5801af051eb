#pragma once
// Where frames are drawn: a window (SDL_Renderer on an SDL_Window), an
// offscreen surface drawn by SDL's software renderer (no display needed), or
// nowhere at all.
#include <eng/math.h>

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace eng {

// How the logical screen (the reference resolution) sits in the output: the
// largest uniform scale that fits, centred, with bars on the two other sides.
// Screen space is y up from the bottom-left; output pixels are y down.
struct Letterbox {
  Vector2 logical{1920, 1080};
  Vector2 output{1920, 1080};
  float scale = 1;
  float offsetX = 0, offsetY = 0;  // output pixels of the bars left and above

  static Letterbox Fit(Vector2 logical, Vector2 output);
  Vector2 ToOutput(Vector2 screen) const;
  Vector2 ToScreen(Vector2 outputPixel) const;
  // The drawn area in output pixels: x, y (top-left), width, height.
  float viewWidth() const { return logical.x * scale; }
  float viewHeight() const { return logical.y * scale; }
};

// Maps a window position (as SDL reports pointer events: window coordinates,
// which differ from output pixels on high-density screens) to screen space.
// Points in the bars map outside [0, logical size].
Vector2 WindowToScreenPoint(Vector2 windowPoint, Vector2 windowSize, Vector2 outputSize, Vector2 logicalSize);

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Null when this backend draws nothing.
  virtual SDL_Renderer* sdl() = 0;
  virtual Vector2 logicalSize() const = 0;
  virtual Vector2 outputSize() const = 0;
  // Shows the frame (windows); offscreen frames simply stay in their surface.
  virtual void Present() {}
  // The frame drawn so far, as a new RGBA surface the caller frees; null when
  // this backend keeps no pixels.
  virtual SDL_Surface* CaptureFrame() { return nullptr; }
  virtual const char* kind() const = 0;
  Letterbox letterbox() const { return Letterbox::Fit(logicalSize(), outputSize()); }
};

// Draws nothing: headless runs that need no picture.
class NullRenderBackend : public RenderBackend {
 public:
  explicit NullRenderBackend(Vector2 logical = {1920, 1080}) : logical_(logical) {}
  SDL_Renderer* sdl() override { return nullptr; }
  Vector2 logicalSize() const override { return logical_; }
  Vector2 outputSize() const override { return logical_; }
  const char* kind() const override { return "none"; }

 private:
  Vector2 logical_;
};

// Draws into an RGBA surface with SDL's software renderer. Needs no display.
class OffscreenRenderBackend : public RenderBackend {
 public:
  // An output of width x height pixels; the logical screen is the same size
  // unless given (then letterboxed into the output like a window).
  OffscreenRenderBackend(int width, int height, Vector2 logical = {0, 0});
  ~OffscreenRenderBackend() override;
  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }

  SDL_Renderer* sdl() override { return renderer_; }
  Vector2 logicalSize() const override { return logical_; }
  Vector2 outputSize() const override;
  SDL_Surface* CaptureFrame() override;
  const char* kind() const override { return "offscreen"; }

  SDL_Surface* surface() const { return surface_; }
  // The colour of an output pixel (x right, y down from the top-left).
  Color PixelAt(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Vector2 logical_;
  std::string error_;
};

// A desktop window letterboxing the logical screen at any size.
class WindowRenderBackend : public RenderBackend {
 public:
  struct Options {
    std::string title = "Vellmora";
    int width = 1280, height = 720;
    bool fullscreen = false;
    Vector2 logical{1920, 1080};
  };
  // Null with `error` filled when no window can be opened.
  static std::unique_ptr<WindowRenderBackend> Create(const Options& options, std::string& error);
  ~WindowRenderBackend() override;

  SDL_Renderer* sdl() override { return renderer_; }
  Vector2 logicalSize() const override { return logical_; }
  Vector2 outputSize() const override;
  void Present() override;
  SDL_Surface* CaptureFrame() override;
  const char* kind() const override { return "window"; }

  SDL_Window* window() const { return window_; }
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  // Pointer positions of SDL events to screen space.
  Vector2 WindowToScreen(Vector2 windowPoint) const;

 private:
  WindowRenderBackend() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Vector2 logical_;
  bool fullscreen_ = false;
};

// Writes a surface as PNG to `file` (made or truncated; a device or link is
// written through, not replaced). True only when every byte was written and
// the file was flushed to disk and closed: a full disk, /dev/full or a file
// that takes no writes (/proc/version) gives false with `error` naming the
// reason, and a partly written regular file is removed.
bool SaveSurfacePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace eng
