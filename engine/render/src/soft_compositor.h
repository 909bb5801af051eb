#pragma once
// Draws textured quads straight into the pixels of an offscreen frame, giving
// exactly the bytes SDL's software renderer gives for the same calls
// (SDL_RenderCopyF / SDL_RenderCopyExF of a blended, nearest-sampled texture
// onto a 32-bit RGBA surface), only faster: scaled and turned pictures are
// kept ready at the size and angle they are drawn at, the fully transparent
// parts of a picture are skipped and its opaque parts copied.
//
// Why the results match: the software renderer samples the nearest source
// pixel on a 16.16 fixed-point grid, turns pictures with a fixed-point inverse
// mapping, and blends with one of three integer formulas (chosen by the
// picture's pixel order and whether a tint is set). The same steps are done
// here in the same arithmetic, so a frame is the same, byte for byte, whichever
// way it is drawn (Renderer::SetDirectDrawing switches between the two).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng::detail {

// The two layouts textures are made in: SDL_PIXELFORMAT_ABGR8888 (the art,
// RGBA bytes) and SDL_PIXELFORMAT_ARGB8888 (the glyph runs of SDL_ttf).
enum class PixelOrder : std::uint8_t { Abgr, Argb };

// A picture drawn as a texture would be: its pixels and a key that stays
// unique for as long as the pixels do.
struct SoftPicture {
  const SDL_Surface* surface = nullptr;
  PixelOrder order = PixelOrder::Abgr;
  std::uint64_t id = 0;
  // A surface the compositor can read (a 32-bit layout above, no colour key).
  static bool Usable(const SDL_Surface* s);
  static PixelOrder OrderOf(const SDL_Surface* s);
};

// Tint and alpha, as SDL_SetTextureColorMod / SDL_SetTextureAlphaMod bytes.
struct SoftTint {
  Uint8 r = 255, g = 255, b = 255, a = 255;
  bool any() const { return (r & g & b & a) != 255; }
};

class SoftCompositor {
 public:
  SoftCompositor();
  ~SoftCompositor();
  SoftCompositor(const SoftCompositor&) = delete;
  SoftCompositor& operator=(const SoftCompositor&) = delete;

  // Draws into `target` from now on, after what `renderer` (the software
  // renderer of that surface) has drawn. False when the target is not a
  // 32-bit RGBA surface drawn at scale 1 over its whole area.
  bool Begin(SDL_Renderer* renderer, SDL_Surface* target);
  // What SDL_RenderSetClipRect(renderer, rect) set (null: no clipping).
  void SetClip(const SDL_Rect* rect);

  // SDL_RenderCopyF(renderer, texture, src, &dst) of a texture made from the
  // picture, blend mode BLEND, nearest sampling, tinted `tint`.
  void Copy(const SoftPicture& pic, const SDL_Rect* src, const SDL_FRect& dst, SoftTint tint);
  // SDL_RenderCopyExF(renderer, texture, src, &dst, angle, center, flip).
  void CopyEx(const SoftPicture& pic, const SDL_Rect* src, const SDL_FRect& dst, double angle, const SDL_FPoint* center,
              SDL_RendererFlip flip, SoftTint tint);

  // SDL_RenderFillRect(renderer, &rect) with blend mode NONE: every pixel of
  // the rectangle (within the clip) set to the colour. Plain stores, so the
  // frame stays in the cache for what is drawn over it.
  void FillOpaque(const SDL_Rect& rect, Uint8 r, Uint8 g, Uint8 b, Uint8 a);

  // Forgets prepared pictures not used for a while (call once per frame).
  void EndFrame();
  // Forgets every prepared picture (the pictures they came from are gone).
  void Clear();
  size_t preparedCount() const { return prepared_.size(); }
  size_t preparedBytes() const { return bytes_; }

  // A picture made ready to blend: its pixels in the target's layout, and
  // for each row the runs of pixels that are not fully transparent. (An
  // unscaled picture keeps only the runs; its own pixels are read.)
  struct Run {
    int x = 0, len = 0;
    bool opaque = false;  // every pixel opaque; otherwise some may be transparent
  };
  struct Prepared {
    int w = 0, h = 0;
    int offsetX = 0, offsetY = 0;         // where it sits from the drawn rectangle's corner
    PixelOrder order = PixelOrder::Abgr;  // of the picture SDL would blend (picks the formula)
    std::vector<Uint32> pixels;           // w * h, ABGR8888
    std::vector<Run> runs;                // row by row
    std::vector<Uint32> rowStart;         // h + 1 indices into runs
    long long lastUsed = 0;
  };
  struct Key {
    std::uint64_t id = 0;
    int kind = 0;  // 0 unscaled (runs only), 1 scaled, 2 turned
    int sx = 0, sy = 0, sw = 0, sh = 0;
    int dw = 0, dh = 0;
    std::uint64_t angleBits = 0;
    std::uint32_t cxBits = 0, cyBits = 0;
    int flip = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };

 private:
  enum class Formula : std::uint8_t { Slow, SameOrder, Swapped };
  const Prepared& Scaled(const SoftPicture& pic, const SDL_Rect& src, int dw, int dh);
  // `at`: where the drawn rectangle's corner lands (only the part of a
  // picture too big to keep that falls in the clip is made).
  const Prepared& Turned(const SoftPicture& pic, const SDL_Rect& src, SDL_Point at, int dw, int dh, double angle,
                         SDL_FPoint center, int flip);
  Prepared& Insert(const Key& key, Prepared&& p);
  void Blend(const Prepared& p, int x, int y, Formula f, SoftTint tint);
  // The same over pixels kept elsewhere (`argb`: in that layout).
  void Blend(const Prepared& p, const Uint32* pixels, size_t stride, bool argb, int x, int y, Formula f, SoftTint tint);
  // An unscaled picture needs no preparing: it is blended from its own pixels.
  void BlendUnscaled(const SoftPicture& pic, const SDL_Rect& src, int x, int y, SoftTint tint);
  void BlendScaledClipped(const SoftPicture& pic, const SDL_Rect& src, const SDL_Rect& dst, SoftTint tint);
  static Formula PlainFormula(PixelOrder order, SoftTint tint) {
    return tint.any() ? Formula::Slow : order == PixelOrder::Abgr ? Formula::SameOrder : Formula::Swapped;
  }

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;
  SDL_Rect clip_{0, 0, 0, 0};  // on the target, already within it
  std::unordered_map<Key, std::unique_ptr<Prepared>, KeyHash> prepared_;
  Prepared once_;  // a picture made for one draw only
  size_t bytes_ = 0;
  long long frame_ = 0;
};

}  // namespace eng::detail
