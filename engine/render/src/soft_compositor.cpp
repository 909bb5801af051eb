#include "soft_compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng::detail {
namespace {

// Pictures at most this big are kept ready between frames; bigger ones (a
// sprite zoomed far past the screen) are made anew each time, only where they
// are seen.
constexpr long long kMaxKeptPixels = 4 << 20;
// Prepared pictures kept in all, and how long an unused one stays.
constexpr size_t kBudgetBytes = size_t(96) << 20;
constexpr long long kIdleFrames = 120;
constexpr long long kMaxScale = 65535;  // SDL refuses to scale past 16-bit sizes

// ABGR to ARGB and back: red and blue change places.
inline Uint32 SwapRedBlue(Uint32 p) {
  return (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
}

// Prepared pixels are kept in the target's layout (ABGR8888: red in the low
// byte, alpha in the high one), whatever the layout of the picture they came
// from; each blend formula below reads them so.
inline Uint32 PackTarget(Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
  return (a << 24) | (b << 16) | (g << 8) | r;
}

// SDL's generic blitter: a tinted (or scaled) blended pixel.
inline Uint32 BlendSlow(Uint32 s, Uint32 d, SoftTint t) {
  Uint32 r = (s & 0xff) * t.r / 255, g = ((s >> 8) & 0xff) * t.g / 255, b = ((s >> 16) & 0xff) * t.b / 255;
  const Uint32 a = (s >> 24) * t.a / 255;
  if (a == 0) return d;
  if (a < 255) {
    r = r * a / 255;
    g = g * a / 255;
    b = b * a / 255;
  }
  const Uint32 k = 255 - a;
  const Uint32 dr = d & 0xff, dg = (d >> 8) & 0xff, db = (d >> 16) & 0xff, da = d >> 24;
  return PackTarget(r + k * dr / 255, g + k * dg / 255, b + k * db / 255, a + k * da / 255);
}

// SDL's per-pixel alpha blitter between surfaces of the same layout (the MMX
// one on x86): each term shifted down on its own.
inline Uint32 BlendSameOrder(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24, k = 255 - a;
  const Uint32 r = (((s & 0xff) * a) >> 8) + (((d & 0xff) * k) >> 8);
  const Uint32 g = ((((s >> 8) & 0xff) * a) >> 8) + ((((d >> 8) & 0xff) * k) >> 8);
  const Uint32 b = ((((s >> 16) & 0xff) * a) >> 8) + ((((d >> 16) & 0xff) * k) >> 8);
  const Uint32 al = ((a * 255) >> 8) + (((d >> 24) * k) >> 8);
  return (al << 24) | (b << 16) | (g << 8) | r;
}

// SDL's per-pixel alpha blitter from ARGB onto ABGR: red and blue worked
// together in one word, green alone (the source already turned to ABGR).
inline Uint32 BlendSwapped(Uint32 s, Uint32 d) {
  const Uint32 alpha = s >> 24;
  const Uint32 s1 = s & 0xff00ff;
  s &= 0xff00;
  Uint32 dalpha = d >> 24;
  Uint32 d1 = d & 0xff00ff;
  d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
  d &= 0xff00;
  d = (d + ((s - d) * alpha >> 8)) & 0xff00;
  dalpha = alpha + (dalpha * (alpha ^ 0xFF) >> 8);
  return d1 | d | (dalpha << 24);
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

// The source column (or row) of each output one when `srcN` pixels are
// stretched over `dstN`: SDL's 16.16 stepping from the middle of a pixel.
void NearestSteps(int srcN, int dstN, int first, int count, std::vector<int>& out) {
  const int inc = (srcN << 16) / dstN;
  out.resize(size_t(count));
  Uint32 pos = Uint32(inc / 2) + Uint32(first) * Uint32(inc);
  for (int i = 0; i < count; ++i, pos += Uint32(inc)) out[size_t(i)] = int(pos >> 16);
}

const Uint32* Row(const SDL_Surface* s, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + ptrdiff_t(y) * s->pitch);
}

// Where and how big a turned picture comes out, relative to the corner of its
// rectangle, and the sine and cosine the turning uses (SDL's sizing).
struct TurnFrame {
  SDL_Rect rect{};
  double cangle = 1, sangle = 0;
};
TurnFrame FrameOfTurn(int width, int height, double angle, SDL_FPoint center) {
  TurnFrame f;
  const double radangle = angle * (3.14159265358979323846 / 180.0);
  const double sinangle = std::sin(radangle), cosangle = std::cos(radangle);
  auto turn = [&](double sx, double sy, double& dx, double& dy) {
    sx -= center.x;
    sy -= center.y;
    dx = cosangle * sx - sinangle * sy;
    dy = sinangle * sx + cosangle * sy;
    dx += center.x;
    dy += center.y;
  };
  double x0, x1, x2, x3, y0, y1, y2, y3;
  turn(0.5, 0.5, x0, y0);
  turn(width - 0.5, 0.5, x1, y1);
  turn(0.5, height - 0.5, x2, y2);
  turn(width - 0.5, height - 0.5, x3, y3);
  auto lo = [](double a, double b) { return a < b ? a : b; };
  auto hi = [](double a, double b) { return a > b ? a : b; };
  const int minx = int(std::floor(lo(lo(x0, x1), lo(x2, x3))));
  const int maxx = int(std::ceil(hi(hi(x0, x1), hi(x2, x3))));
  const int miny = int(std::floor(lo(lo(y0, y1), lo(y2, y3))));
  const int maxy = int(std::ceil(hi(hi(y0, y1), hi(y2, y3))));
  f.rect = {minx, miny, maxx - minx, maxy - miny};
  f.sangle = -sinangle;
  f.cangle = cosangle;
  int angle90 = int(angle / 90);
  if (angle90 == angle / 90) {
    angle90 %= 4;
    if (angle90 < 0) angle90 += 4;
    if (angle90 & 1) {
      f.rect.w = height;
      f.rect.h = width;
      f.cangle = 0;
      f.sangle = angle90 == 1 ? -1 : 1;
    } else {
      f.rect.w = width;
      f.rect.h = height;
      f.cangle = angle90 == 0 ? 1 : -1;
      f.sangle = 0;
    }
  }
  return f;
}

// Splits each row into what needs drawing: long stretches of opaque pixels
// (copied whole when untinted) and mixed stretches (done pixel by pixel);
// fully transparent stretches are left out.
void FindRuns(SoftCompositor::Prepared& p, const Uint32* pixels, size_t stride) {
  constexpr int kGap = 4;          // transparent pixels kept inside a mixed stretch
  constexpr int kLongOpaque = 16;  // opaque pixels worth a run of their own
  p.runs.clear();
  p.rowStart.assign(size_t(p.h) + 1, 0);
  auto add = [&](int x, int e, bool opaque) {
    if (e > x) p.runs.push_back({x, e - x, opaque});
  };
  for (int y = 0; y < p.h; ++y) {
    p.rowStart[size_t(y)] = Uint32(p.runs.size());
    const Uint32* row = pixels + size_t(y) * stride;
    int x = 0;
    while (x < p.w) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      // A stretch of drawn pixels with short transparent gaps inside.
      int e = x + 1, lastDrawn = x;
      while (e < p.w && e - lastDrawn <= kGap) {
        if ((row[e] >> 24) != 0) lastDrawn = e;
        ++e;
      }
      e = lastDrawn + 1;
      // Long opaque stretches inside it get runs of their own.
      int from = x;
      for (int i = x; i < e;) {
        if ((row[i] >> 24) != 255) {
          ++i;
          continue;
        }
        int j = i + 1;
        while (j < e && (row[j] >> 24) == 255) ++j;
        if (j - i >= kLongOpaque) {
          add(from, i, false);
          add(i, j, true);
          from = j;
        }
        i = j;
      }
      add(from, e, false);
      x = e;
    }
  }
  p.rowStart[size_t(p.h)] = Uint32(p.runs.size());
}

void FindRuns(SoftCompositor::Prepared& p) {
  FindRuns(p, p.pixels.data(), size_t(p.w));
}

}  // namespace

bool SoftPicture::Usable(const SDL_Surface* s) {
  if (!s || !s->pixels || !s->format || (s->flags & SDL_RLEACCEL)) return false;
  if (SDL_HasColorKey(const_cast<SDL_Surface*>(s))) return false;
  return s->format->format == SDL_PIXELFORMAT_ABGR8888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

PixelOrder SoftPicture::OrderOf(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? PixelOrder::Argb : PixelOrder::Abgr;
}

size_t SoftCompositor::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = k.id * 0x9E3779B97F4A7C15ull;
  auto mix = [&](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull + (h >> 29); };
  mix(std::uint64_t(k.kind));
  mix((std::uint64_t(std::uint32_t(k.sx)) << 32) | std::uint32_t(k.sy));
  mix((std::uint64_t(std::uint32_t(k.sw)) << 32) | std::uint32_t(k.sh));
  mix((std::uint64_t(std::uint32_t(k.dw)) << 32) | std::uint32_t(k.dh));
  mix(k.angleBits);
  mix((std::uint64_t(k.cxBits) << 32) | k.cyBits);
  mix(std::uint64_t(k.flip));
  return size_t(h);
}

SoftCompositor::SoftCompositor() = default;
SoftCompositor::~SoftCompositor() = default;

bool SoftCompositor::Begin(SDL_Renderer* renderer, SDL_Surface* target) {
  renderer_ = nullptr;
  target_ = nullptr;
  if (!renderer || !target || !target->pixels || target->format->format != SDL_PIXELFORMAT_ABGR8888) return false;
  if (SDL_GetRenderTarget(renderer)) return false;
  float sx = 0, sy = 0;
  SDL_RenderGetScale(renderer, &sx, &sy);
  if (sx != 1 || sy != 1) return false;
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer, &viewport);
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != target->w || viewport.h != target->h) return false;
  renderer_ = renderer;
  target_ = target;
  SetClip(nullptr);
  return true;
}

void SoftCompositor::SetClip(const SDL_Rect* rect) {
  if (!target_) return;
  const SDL_Rect whole{0, 0, target_->w, target_->h};
  clip_ = whole;
  if (rect && !Intersect(whole, *rect, clip_)) clip_ = {0, 0, 0, 0};
}

SoftCompositor::Prepared& SoftCompositor::Insert(const Key& key, Prepared&& p) {
  FindRuns(p);
  p.lastUsed = frame_;
  auto owned = std::make_unique<Prepared>(std::move(p));
  bytes_ += owned->pixels.size() * sizeof(Uint32) + owned->runs.size() * sizeof(Run);
  Prepared& ref = *owned;
  prepared_[key] = std::move(owned);
  return ref;
}

const SoftCompositor::Prepared& SoftCompositor::Scaled(const SoftPicture& pic, const SDL_Rect& src, int dw, int dh) {
  Key key;
  key.id = pic.id;
  key.kind = 1;
  key.sx = src.x, key.sy = src.y, key.sw = src.w, key.sh = src.h;
  key.dw = dw, key.dh = dh;
  auto it = prepared_.find(key);
  if (it != prepared_.end()) {
    it->second->lastUsed = frame_;
    return *it->second;
  }
  Prepared p;
  p.w = dw, p.h = dh;
  p.order = pic.order;
  p.pixels.resize(size_t(dw) * size_t(dh));
  std::vector<int> cols, rows;
  NearestSteps(src.w, dw, 0, dw, cols);
  NearestSteps(src.h, dh, 0, dh, rows);
  for (int y = 0; y < dh; ++y) {
    const Uint32* s = Row(pic.surface, src.y + rows[size_t(y)]) + src.x;
    Uint32* d = p.pixels.data() + size_t(y) * size_t(dw);
    if (pic.order == PixelOrder::Abgr)
      for (int x = 0; x < dw; ++x) d[x] = s[cols[size_t(x)]];
    else
      for (int x = 0; x < dw; ++x) d[x] = SwapRedBlue(s[cols[size_t(x)]]);
  }
  return Insert(key, std::move(p));
}

const SoftCompositor::Prepared& SoftCompositor::Turned(const SoftPicture& pic, const SDL_Rect& src, SDL_Point at,
                                                       int dw, int dh, double angle, SDL_FPoint center, int flip) {
  Key key;
  key.id = pic.id;
  key.kind = 2;
  key.sx = src.x, key.sy = src.y, key.sw = src.w, key.sh = src.h;
  key.dw = dw, key.dh = dh;
  std::memcpy(&key.angleBits, &angle, sizeof angle);
  std::memcpy(&key.cxBits, &center.x, sizeof center.x);
  std::memcpy(&key.cyBits, &center.y, sizeof center.y);
  key.flip = flip;
  auto it = prepared_.find(key);
  if (it != prepared_.end()) {
    it->second->lastUsed = frame_;
    return *it->second;
  }

  // The renderer first brings the picture to the drawn size (and to ARGB
  // order) unless it is drawn whole at its own size, then turns that.
  const bool whole = src.x == 0 && src.y == 0 && src.w == pic.surface->w && src.h == pic.surface->h;
  const bool resized = !(whole && dw == src.w && dh == src.h);
  const int sw = resized ? dw : src.w, sh = resized ? dh : src.h;
  std::vector<int> cols(static_cast<size_t>(sw)), rows(static_cast<size_t>(sh));
  if (resized) {
    NearestSteps(src.w, dw, 0, dw, cols);
    NearestSteps(src.h, dh, 0, dh, rows);
  } else {
    for (int i = 0; i < sw; ++i) cols[size_t(i)] = i;
    for (int i = 0; i < sh; ++i) rows[size_t(i)] = i;
  }
  const bool swap = pic.order == PixelOrder::Argb;
  auto sample = [&](int x, int y) {
    const Uint32 v = Row(pic.surface, src.y + rows[size_t(y)])[src.x + cols[size_t(x)]];
    return swap ? SwapRedBlue(v) : v;
  };

  const TurnFrame tf = FrameOfTurn(sw, sh, angle, center);
  const SDL_Rect full{0, 0, std::max(0, tf.rect.w), std::max(0, tf.rect.h)};
  const bool keep = (long long)full.w * full.h <= kMaxKeptPixels;
  // The part made: all of it, or what falls in the clip.
  SDL_Rect part = full;
  if (!keep) {
    const SDL_Rect placed{at.x + tf.rect.x, at.y + tf.rect.y, full.w, full.h};
    SDL_Rect vis;
    if (!Intersect(clip_, placed, vis)) vis = {placed.x, placed.y, 0, 0};
    part = {vis.x - placed.x, vis.y - placed.y, vis.w, vis.h};
  }
  Prepared p;
  p.w = part.w, p.h = part.h;
  p.offsetX = tf.rect.x + part.x, p.offsetY = tf.rect.y + part.y;
  p.order = resized ? PixelOrder::Argb : pic.order;
  p.pixels.assign(size_t(p.w) * size_t(p.h), 0);
  const bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;

  int angle90 = int(angle / 90);
  if (angle90 == angle / 90) {
    // Quarter turns and mirror images: a plain reordering of pixels.
    angle90 %= 4;
    if (angle90 < 0) angle90 += 4;
    for (int row = 0; row < p.h; ++row) {
      const int y = part.y + row;
      Uint32* d = p.pixels.data() + size_t(row) * size_t(p.w);
      for (int col = 0; col < p.w; ++col) {
        const int x = part.x + col;
        int c = 0, r = 0;
        switch (angle90) {
          case 0:
            c = x, r = y;
            break;
          case 1:
            c = y, r = sh - 1 - x;
            break;
          case 2:
            c = sw - 1 - x, r = sh - 1 - y;
            break;
          default:
            c = sw - 1 - y, r = x;
            break;
        }
        if (fx) c = sw - 1 - c;
        if (fy) r = sh - 1 - r;
        d[col] = sample(c, r);
      }
    }
  } else {
    // Any other angle: each output pixel looks up its source through the
    // inverse turn, in 16.16 fixed point from the pixel's centre, stepping
    // along the row (the steps wrap like the renderer's int arithmetic).
    const int isin = int(tf.sangle * 65536.0), icos = int(tf.cangle * 65536.0);
    const int cx = int(center.x * 65536.0), cy = int(center.y * 65536.0);
    const int fpHalf = 1 << 15;
    for (int row = 0; row < p.h; ++row) {
      const int y = part.y + row;
      const double srcX = (tf.rect.x + 0 + 0.5 - center.x);
      const double srcY = (tf.rect.y + y + 0.5 - center.y);
      Uint32 sdx = Uint32(int((icos * srcX - isin * srcY) + cx - fpHalf)) + Uint32(part.x) * Uint32(icos);
      Uint32 sdy = Uint32(int((isin * srcX + icos * srcY) + cy - fpHalf)) + Uint32(part.x) * Uint32(isin);
      Uint32* d = p.pixels.data() + size_t(row) * size_t(p.w);
      for (int col = 0; col < p.w; ++col) {
        int dx = std::int32_t(sdx) >> 16, dy = std::int32_t(sdy) >> 16;
        if (unsigned(dx) < unsigned(sw) && unsigned(dy) < unsigned(sh)) {
          if (fx) dx = sw - 1 - dx;
          if (fy) dy = sh - 1 - dy;
          d[col] = sample(dx, dy);
        }
        sdx += Uint32(icos);
        sdy += Uint32(isin);
      }
    }
  }
  if (keep) return Insert(key, std::move(p));
  once_ = std::move(p);
  FindRuns(once_);
  return once_;
}

namespace {

// Blends n pixels of a row onto the target with one of SDL's formulas:
// transparent pixels are left alone, opaque ones copied when untinted. kSwap:
// the row is in ARGB layout (turned to ABGR pixel by pixel).
template <bool kSwap, int kFormula, bool kPlain>
inline void BlendPixel(Uint32 v, Uint32& d, SoftTint tint) {
  if (kSwap) v = SwapRedBlue(v);
  if (v < 0x01000000u) return;
  if (kPlain && v >= 0xff000000u) {
    d = v;
    return;
  }
  if constexpr (kFormula == 0)
    d = BlendSlow(v, d, tint);
  else if constexpr (kFormula == 1)
    d = BlendSameOrder(v, d);
  else
    d = BlendSwapped(v, d);
}

template <bool kSwap, int kFormula, bool kPlain>
void BlendRowWith(const Uint32* s, Uint32* d, int n, SoftTint tint) {
  int i = 0;
#ifdef __SSE2__
  // Four at a time when they are all transparent, or all opaque and untinted.
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
  const __m128i low = _mm_set1_epi32(0xff), middle = _mm_set1_epi32(int(0xff00ff00u));
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i alpha = _mm_srli_epi32(v, 24);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
    if (kPlain && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xffff) {
      if (kSwap)
        v = _mm_or_si128(_mm_and_si128(v, middle), _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16),
                                                                _mm_and_si128(_mm_srli_epi32(v, 16), low)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
      continue;
    }
    for (int k = i; k < i + 4; ++k) BlendPixel<kSwap, kFormula, kPlain>(s[k], d[k], tint);
  }
#endif
  for (; i < n; ++i) BlendPixel<kSwap, kFormula, kPlain>(s[i], d[i], tint);
}

template <bool kSwap>
void BlendRow(const Uint32* s, Uint32* d, int n, int formula, SoftTint tint) {
  if (tint.any()) {
    BlendRowWith<kSwap, 0, false>(s, d, n, tint);  // a tint always takes the generic blitter
    return;
  }
  switch (formula) {
    case 0:
      BlendRowWith<kSwap, 0, true>(s, d, n, tint);
      break;
    case 1:
      BlendRowWith<kSwap, 1, true>(s, d, n, tint);
      break;
    default:
      BlendRowWith<kSwap, 2, true>(s, d, n, tint);
      break;
  }
}

}  // namespace

void SoftCompositor::Blend(const Prepared& p, int x, int y, Formula f, SoftTint tint) {
  Blend(p, p.pixels.data(), size_t(p.w), false, x, y, f, tint);
}

void SoftCompositor::Blend(const Prepared& p, const Uint32* pixels, size_t stride, bool argb, int x, int y, Formula f,
                           SoftTint tint) {
  // The picture's rectangle on the target, cut to the clip.
  const SDL_Rect at{x, y, p.w, p.h};
  SDL_Rect vis;
  if (p.w <= 0 || p.h <= 0 || !Intersect(clip_, at, vis)) return;
  const int cx0 = vis.x - x, cx1 = vis.x + vis.w - x;
  Uint8* base = static_cast<Uint8*>(target_->pixels);
  const bool plain = !tint.any();
  for (int row = vis.y - y; row < vis.y + vis.h - y; ++row) {
    const Uint32* s = pixels + size_t(row) * stride;
    Uint32* d = reinterpret_cast<Uint32*>(base + ptrdiff_t(y + row) * target_->pitch) + x;
    const Run* run = p.runs.data() + p.rowStart[size_t(row)];
    const Run* end = p.runs.data() + p.rowStart[size_t(row) + 1];
    for (; run != end; ++run) {
      const int a = std::max(run->x, cx0), b = std::min(run->x + run->len, cx1);
      if (a >= b) continue;
      if (argb)
        BlendRow<true>(s + a, d + a, b - a, int(f), tint);
      else if (run->opaque && plain)
        std::memcpy(d + a, s + a, size_t(b - a) * sizeof(Uint32));
      else
        BlendRow<false>(s + a, d + a, b - a, int(f), tint);
    }
  }
}

void SoftCompositor::BlendUnscaled(const SoftPicture& pic, const SDL_Rect& src, int x, int y, SoftTint tint) {
  const SDL_Rect at{x, y, src.w, src.h};
  SDL_Rect vis;
  if (src.w <= 0 || src.h <= 0 || !Intersect(clip_, at, vis)) return;
  const Formula f = PlainFormula(pic.order, tint);
  const Uint32* pixels = Row(pic.surface, src.y) + src.x;
  const size_t stride = size_t(pic.surface->pitch) / sizeof(Uint32);
  const bool argb = pic.order == PixelOrder::Argb;
  // Drawn again: where its transparent parts are is worth knowing (no copy
  // of the pixels is kept; they are read from the picture each time).
  Key key;
  key.id = pic.id;
  key.kind = 0;
  key.sx = src.x, key.sy = src.y, key.sw = src.w, key.sh = src.h;
  auto it = prepared_.find(key);
  if (it != prepared_.end()) {
    Prepared& p = *it->second;
    p.lastUsed = frame_;
    if (p.rowStart.empty()) {
      FindRuns(p, pixels, stride);
      bytes_ += p.runs.size() * sizeof(Run);
    }
    Blend(p, pixels, stride, argb, x, y, f, tint);
    return;
  }
  auto first = std::make_unique<Prepared>();
  first->w = src.w, first->h = src.h;
  first->order = pic.order;
  first->lastUsed = frame_;
  prepared_[key] = std::move(first);
  Uint8* base = static_cast<Uint8*>(target_->pixels);
  for (int row = vis.y - y; row < vis.y + vis.h - y; ++row) {
    const Uint32* s = pixels + size_t(row) * stride + (vis.x - x);
    Uint32* d = reinterpret_cast<Uint32*>(base + ptrdiff_t(y + row) * target_->pitch) + vis.x;
    if (argb)
      BlendRow<true>(s, d, vis.w, int(f), tint);
    else
      BlendRow<false>(s, d, vis.w, int(f), tint);
  }
}

void SoftCompositor::BlendScaledClipped(const SoftPicture& pic, const SDL_Rect& src, const SDL_Rect& dst,
                                        SoftTint tint) {
  // SDL's scaled blit onto a clipped surface: the rectangles are cut in
  // floating point, rounded, and the stepping starts over in the cut ones.
  const double scalingW = double(dst.w) / src.w, scalingH = double(dst.h) / src.h;
  double dstX0 = dst.x, dstY0 = dst.y, dstX1 = dstX0 + dst.w, dstY1 = dstY0 + dst.h;
  double srcX0 = src.x, srcY0 = src.y, srcX1 = srcX0 + src.w, srcY1 = srcY0 + src.h;
  dstX0 -= clip_.x, dstX1 -= clip_.x, dstY0 -= clip_.y, dstY1 -= clip_.y;
  if (dstX0 < 0) {
    srcX0 -= dstX0 / scalingW;
    dstX0 = 0;
  }
  if (dstX1 > clip_.w) {
    srcX1 -= (dstX1 - clip_.w) / scalingW;
    dstX1 = clip_.w;
  }
  if (dstY0 < 0) {
    srcY0 -= dstY0 / scalingH;
    dstY0 = 0;
  }
  if (dstY1 > clip_.h) {
    srcY1 -= (dstY1 - clip_.h) / scalingH;
    dstY1 = clip_.h;
  }
  dstX0 += clip_.x, dstX1 += clip_.x, dstY0 += clip_.y, dstY1 += clip_.y;
  SDL_Rect fs{int(std::round(srcX0)), int(std::round(srcY0)), int(std::round(srcX1 - srcX0)),
              int(std::round(srcY1 - srcY0))};
  SDL_Rect fd{int(std::round(dstX0)), int(std::round(dstY0)), int(std::round(dstX1 - dstX0)),
              int(std::round(dstY1 - dstY0))};
  const SDL_Rect whole{0, 0, pic.surface->w, pic.surface->h};
  Intersect(whole, fs, fs);
  Intersect(clip_, fd, fd);
  if (fd.w <= 0 || fd.h <= 0 || fs.w <= 0 || fs.h <= 0) return;
  std::vector<int> cols, rows;
  NearestSteps(fs.w, fd.w, 0, fd.w, cols);
  NearestSteps(fs.h, fd.h, 0, fd.h, rows);
  Uint8* base = static_cast<Uint8*>(target_->pixels);
  for (int y = 0; y < fd.h; ++y) {
    const Uint32* s = Row(pic.surface, fs.y + rows[size_t(y)]) + fs.x;
    Uint32* d = reinterpret_cast<Uint32*>(base + ptrdiff_t(fd.y + y) * target_->pitch) + fd.x;
    for (int x = 0; x < fd.w; ++x) {
      const Uint32 v = s[cols[size_t(x)]];
      d[x] = BlendSlow(pic.order == PixelOrder::Abgr ? v : SwapRedBlue(v), d[x], tint);
    }
  }
}

void SoftCompositor::Copy(const SoftPicture& pic, const SDL_Rect* src, const SDL_FRect& dst, SoftTint tint) {
  if (!target_ || !pic.surface) return;
  SDL_RenderFlush(renderer_);
  SDL_Rect s{0, 0, pic.surface->w, pic.surface->h};
  if (src && !Intersect(*src, s, s)) return;
  const SDL_FRect view{0, 0, float(target_->w), float(target_->h)};
  if (!SDL_HasIntersectionF(&dst, &view)) return;
  const SDL_Rect d{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
  if (s.w == d.w && s.h == d.h) {
    BlendUnscaled(pic, s, d.x, d.y, tint);
    return;
  }
  if (d.w <= 0 || d.h <= 0 || d.w > kMaxScale || d.h > kMaxScale) return;
  const bool inside = d.x >= 0 && d.y >= 0 && d.x + d.w <= target_->w && d.y + d.h <= target_->h;
  const bool big = (long long)d.w * d.h > kMaxKeptPixels;
  if (!inside) {
    // Scaled into a picture of its own first, then blended like an unscaled one.
    if (!big) {
      Blend(Scaled(pic, s, d.w, d.h), d.x, d.y, PlainFormula(pic.order, tint), tint);
      return;
    }
    // Too big to keep: make only the part that shows.
    SDL_Rect vis;
    if (!Intersect(clip_, d, vis)) return;
    Prepared part;
    part.w = vis.w, part.h = vis.h;
    part.order = pic.order;
    part.pixels.resize(size_t(vis.w) * size_t(vis.h));
    std::vector<int> cols, rows;
    NearestSteps(s.w, d.w, vis.x - d.x, vis.w, cols);
    NearestSteps(s.h, d.h, vis.y - d.y, vis.h, rows);
    for (int y = 0; y < vis.h; ++y) {
      const Uint32* sp = Row(pic.surface, s.y + rows[size_t(y)]) + s.x;
      Uint32* dp = part.pixels.data() + size_t(y) * size_t(vis.w);
      for (int x = 0; x < vis.w; ++x)
        dp[x] = pic.order == PixelOrder::Abgr ? sp[cols[size_t(x)]] : SwapRedBlue(sp[cols[size_t(x)]]);
    }
    FindRuns(part);
    Blend(part, vis.x, vis.y, PlainFormula(pic.order, tint), tint);
    return;
  }
  // Within the frame: SDL samples and blends in one pass with its generic blitter.
  const bool withinClip =
      d.x >= clip_.x && d.y >= clip_.y && d.x + d.w <= clip_.x + clip_.w && d.y + d.h <= clip_.y + clip_.h;
  if (withinClip && !big)
    Blend(Scaled(pic, s, d.w, d.h), d.x, d.y, Formula::Slow, tint);
  else
    BlendScaledClipped(pic, s, d, tint);
}

void SoftCompositor::CopyEx(const SoftPicture& pic, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                            const SDL_FPoint* center, SDL_RendererFlip flip, SoftTint tint) {
  if (!target_ || !pic.surface) return;
  if (flip == SDL_FLIP_NONE && int(angle / 360) == angle / 360) {
    Copy(pic, src, dst, tint);
    return;
  }
  SDL_RenderFlush(renderer_);
  SDL_Rect s{0, 0, pic.surface->w, pic.surface->h};
  if (src && !Intersect(*src, s, s)) return;
  const SDL_FPoint c = center ? *center : SDL_FPoint{dst.w / 2.0f, dst.h / 2.0f};
  const SDL_Rect d{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
  if (d.w <= 0 || d.h <= 0 || d.w > kMaxScale || d.h > kMaxScale) return;
  const Prepared& p = Turned(pic, s, {d.x, d.y}, d.w, d.h, angle, c, int(flip));
  Blend(p, d.x + p.offsetX, d.y + p.offsetY, PlainFormula(p.order, tint), tint);
}

void SoftCompositor::FillOpaque(const SDL_Rect& rect, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (!target_) return;
  SDL_RenderFlush(renderer_);
  SDL_Rect vis;
  const SDL_Rect want{rect.x, rect.y, std::max(rect.w, 1), std::max(rect.h, 1)};
  if (!Intersect(clip_, want, vis)) return;
  const Uint32 colour = PackTarget(r, g, b, a);
  Uint8* base = static_cast<Uint8*>(target_->pixels);
  for (int y = vis.y; y < vis.y + vis.h; ++y) {
    Uint32* d = reinterpret_cast<Uint32*>(base + ptrdiff_t(y) * target_->pitch) + vis.x;
    std::fill(d, d + vis.w, colour);
  }
}

void SoftCompositor::EndFrame() {
  ++frame_;
  if (bytes_ <= kBudgetBytes && frame_ % 32 != 0) return;
  const long long keepAfter = bytes_ > kBudgetBytes ? frame_ - 1 : frame_ - kIdleFrames;
  for (auto it = prepared_.begin(); it != prepared_.end();) {
    if (it->second->lastUsed < keepAfter) {
      bytes_ -= it->second->pixels.size() * sizeof(Uint32) + it->second->runs.size() * sizeof(Run);
      it = prepared_.erase(it);
    } else {
      ++it;
    }
  }
}

void SoftCompositor::Clear() {
  prepared_.clear();
  bytes_ = 0;
}

}  // namespace eng::detail
