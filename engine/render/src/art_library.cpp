// Rasterizing art descriptions, PNG replacements and placeholders.
#include <eng/platform.h>
#include <SDL.h>
#include <SDL_image.h>
#include <eng/log.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "eng/render/art.h"
#include "eng/render/text_renderer.h"

namespace eng {
namespace {

// Premultiplied RGBA, one float per channel.
struct Canvas {
  int w = 0, h = 0;
  std::vector<float> px;  // r, g, b, a
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0.f) {}

  // Source-over blend of a straight-alpha colour into the premultiplied pixel. Pixels off the
  // canvas and coverage of 0 or less are ignored, so callers need not clip exactly. Red with alpha
  // 0.5 at full coverage on an empty pixel stores (0.5, 0, 0, 0.5).
  void Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
    const float a = std::clamp(c.a * coverage, 0.f, 1.f);
    float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }

  // Divides colour by alpha again, since the surface holds straight alpha: a stored (0.5, 0, 0,
  // 0.5) becomes bytes (255, 0, 0, 128). Fully transparent pixels are written as 0 to avoid
  // dividing by zero. The caller owns the surface; null when SDL cannot make one.
  SDL_Surface* ToSurface() const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
      Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        const float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const float a = p[3];
        auto byte = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        row[x * 4 + 0] = a > 0 ? byte(p[0] / a) : 0;
        row[x * 4 + 1] = a > 0 ? byte(p[1] / a) : 0;
        row[x * 4 + 2] = a > 0 ? byte(p[2] / a) : 0;
        row[x * 4 + 3] = byte(a);
      }
    }
    return s;
  }
};

float Length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

// Signed distance to a box given by centre and half extents, which must not be negative. Rounding
// shrinks the box by r and then grows it back, so r is held to the smaller half extent. With
// halves 10 and 5 and r 0, a point 13 right of and 9 below the centre gives q = (3, 4) and
// distance 5.
float SdBox(float px, float py, float cx, float cy, float hx, float hy, float r) {
  r = std::clamp(r, 0.f, std::min(hx, hy));
  const float qx = std::fabs(px - cx) - hx + r, qy = std::fabs(py - cy) - hy + r;
  return Length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// An estimate rather than the true distance, good near the edge, where anti-aliasing needs it.
// With radii 10 and 5, a point 12 right of the centre gives k0 = 1.2, k1 = 0.12 and a result of 2.
// Both radii must be non-zero.
float SdEllipse(float px, float py, float cx, float cy, float rx, float ry) {
  const float x = px - cx, y = py - cy;
  const float k0 = Length(x / rx, y / ry);
  const float k1 = Length(x / (rx * rx), y / (ry * ry));
  // At the centre k1 is 0 and the division below would fail, so the depth there is given directly.
  if (k1 < 1e-6f) return -std::min(rx, ry);
  return k0 * (k0 - 1) / k1;
}

float SdSegment(float px, float py, Vector2 a, Vector2 b) {
  const float bax = b.x - a.x, bay = b.y - a.y, pax = px - a.x, pay = py - a.y;
  const float len2 = bax * bax + bay * bay;
  // Clamping t keeps the nearest point on the segment, which gives lines round ends. A segment of
  // no length uses t = 0 and becomes a dot around a.
  const float t = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
  return Length(pax - bax * t, pay - bay * t);
}

float SdPolygon(float px, float py, const std::vector<Vector2>& v) {
  float d = 1e30f;
  bool inside = false;
  // j starts at the last point, so the edge that closes the polygon is measured too.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, SdSegment(px, py, v[j], v[i]));
    // Even-odd test: each edge crossed to the right of the point flips inside. The first half is
    // true only when the ends differ in height, so the division is never by zero, and a corner
    // shared by two edges is not counted twice.
    if ((v[i].y > py) != (v[j].y > py) && px < (v[j].x - v[i].x) * (py - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// Distance from a point to the shape's edge in art pixels, negative inside. The 1e30 results mean
// "far outside" and so paint nothing, as for a polygon with fewer than three points. A Line must
// arrive here with at least two points.
float SignedDistance(const ArtShape& s, float px, float py) {
  switch (s.type) {
    case ArtShapeType::Rect:
      return SdBox(px, py, s.x + s.w / 2, s.y + s.h / 2, s.w / 2, s.h / 2, 0);
    case ArtShapeType::RoundRect:
      return SdBox(px, py, s.x + s.w / 2, s.y + s.h / 2, s.w / 2, s.h / 2, s.radius);
    case ArtShapeType::Circle:
      return Length(px - s.cx, py - s.cy) - s.radius;
    case ArtShapeType::Ellipse:
      return SdEllipse(px, py, s.cx, s.cy, s.rx, s.ry);
    case ArtShapeType::Polygon:
      return s.points.size() >= 3 ? SdPolygon(px, py, s.points) : 1e30f;
    case ArtShapeType::Line:
      return SdSegment(px, py, s.points[0], s.points[1]) - s.width / 2;
  }
  return 1e30f;
}

void Bounds(const ArtShape& s, float& x0, float& y0, float& x1, float& y1) {
  switch (s.type) {
    case ArtShapeType::Rect:
    case ArtShapeType::RoundRect:
      x0 = s.x, y0 = s.y, x1 = s.x + s.w, y1 = s.y + s.h;
      return;
    case ArtShapeType::Circle:
      x0 = s.cx - s.radius, y0 = s.cy - s.radius, x1 = s.cx + s.radius, y1 = s.cy + s.radius;
      return;
    case ArtShapeType::Ellipse:
      x0 = s.cx - s.rx, y0 = s.cy - s.ry, x1 = s.cx + s.rx, y1 = s.cy + s.ry;
      return;
    case ArtShapeType::Polygon:
    case ArtShapeType::Line: {
      x0 = y0 = 1e30f, x1 = y1 = -1e30f;
      for (auto p : s.points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      // Only a line reaches beyond its points; outlines lie inside the edge and need no extra
      // room.
      const float grow = s.type == ArtShapeType::Line ? s.width / 2 : 0;
      x0 -= grow, y0 -= grow, x1 += grow, y1 += grow;
      return;
    }
  }
}

// Fill, then an outline band of outlineWidth just inside the edge; both anti-aliased.
void DrawShape(Canvas& c, const ArtShape& s) {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Bounds(s, x0, y0, x1, y1);
  // One pixel of margin catches the soft edge. Clamping to the canvas leaves the loops empty for a
  // shape wholly outside it.
  const int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
  const int ix1 = std::min(c.w - 1, int(std::ceil(x1)) + 1), iy1 = std::min(c.h - 1, int(std::ceil(y1)) + 1);
  // Lines never take an outline. A shape drawn without one must have a fill, because the loop
  // reads it unchecked in that case.
  const bool outline = s.outline && s.outlineWidth > 0 && s.type != ArtShapeType::Line;
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      const float d = SignedDistance(s, float(x) + 0.5f, float(y) + 0.5f);
      // Coverage falls from 1 to 0 across one pixel around the edge: d = -0.5 gives 1, d = 0 gives
      // 0.5, d = 0.5 gives 0.
      const float inside = std::clamp(0.5f - d, 0.f, 1.f);
      if (inside <= 0) continue;
      if (!outline) {
        c.Blend(x, y, *s.fill, inside);
        continue;
      }
      // The part of the pixel deeper than the outline band; the outline takes the rest. With
      // outlineWidth 2, d = -1 gives core 0 (all outline) and d = -3 gives core 1 (all fill).
      const float core = std::clamp(0.5f - (d + s.outlineWidth), 0.f, 1.f);
      if (s.fill) c.Blend(x, y, *s.fill, core);
      c.Blend(x, y, *s.outline, inside - core);
    }
}

// Blends white-on-transparent glyphs tinted `color`, centred at `at`.
void DrawGlyphs(Canvas& c, SDL_Surface* glyphs, Vector2 at, Color color, float scale) {
  if (!glyphs) return;
  // A fixed layout puts alpha in byte 3 whatever format the glyphs came in. Only that alpha is
  // read below; the glyphs' own colour is ignored.
  SDL_Surface* g = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
  if (!g) return;
  const float w = float(g->w) * scale, h = float(g->h) * scale;
  const float left = at.x - w / 2, top = at.y - h / 2;
  for (int y = std::max(0, int(top)); y < std::min(c.h, int(std::ceil(top + h))); ++y)
    for (int x = std::max(0, int(left)); x < std::min(c.w, int(std::ceil(left + w))); ++x) {
      // Maps the pixel's centre back to the nearest glyph pixel. With left = 10 and scale 0.5, x =
      // 12 reads column 2.5 / 0.5 = 5.
      const int sx = int((float(x) + 0.5f - left) / scale), sy = int((float(y) + 0.5f - top) / scale);
      if (sx < 0 || sy < 0 || sx >= g->w || sy >= g->h) continue;
      const Uint8 a = static_cast<Uint8*>(g->pixels)[sy * g->pitch + sx * 4 + 3];
      c.Blend(x, y, color, float(a) / 255.f);
    }
  // Frees only the converted copy. The glyphs stay the caller's, since DrawArtText draws the same
  // ones several times.
  SDL_FreeSurface(g);
}

void DrawArtText(Canvas& c, TextRenderer& text, const ArtText& t) {
  if (!text.available() || t.text.empty()) return;
  const int size = std::max(1, int(std::lround(t.size)));
  SDL_Surface* glyphs = text.RenderRun(t.text, size, t.bold);
  if (!glyphs) return;
  // Shrink a text wider than the art so it stays inside it.
  const float scale = glyphs->w > c.w - 2 ? float(c.w - 2) / float(glyphs->w) : 1.f;
  if (t.outline) {
    // The outline is eight copies of the text, 45 degrees apart and r pixels out: size 28 gives r
    // = 2, and sizes up to 14 give 1. The text itself must be drawn afterwards to cover their
    // middle.
    const float r = std::max(1.f, t.size / 14.f);
    for (int i = 0; i < 8; ++i) {
      const float a = float(i) * 3.14159265f / 4;
      DrawGlyphs(c, glyphs, {t.at.x + r * std::cos(a), t.at.y + r * std::sin(a)}, *t.outline, scale);
    }
  }
  DrawGlyphs(c, glyphs, t.at, t.color, scale);
  SDL_FreeSurface(glyphs);
}

void EnsureImageInit() {
  static bool done = false;
  if (!done) {
    IMG_Init(IMG_INIT_PNG);
    done = true;
  }
}

}  // namespace

ArtLibrary::ArtLibrary() {
  const FontSettings f = FontSettings::Defaults();
  regularFont_ = f.regularPath;
  boldFont_ = f.boldPath;
}

ArtLibrary::~ArtLibrary() {
  ClearImages();
}

ArtLibrary& ArtLibrary::Default() {
  static ArtLibrary library;
  return library;
}

// Returns the library to its unread state; the next lookup reads the new folder. Descriptions
// given through AddDescriptions are dropped as well, and keys already warned about may be logged
// again.
void ArtLibrary::SetDataDirectory(const std::filesystem::path& dataDir) {
  ClearImages();
  descriptions_.clear();
  problems_.clear();
  warned_.clear();
  dataDir_ = dataDir;
  loaded_ = false;
}

// Takes effect when Text() next opens fonts. Images already drawn keep their old lettering until
// they are cleared.
void ArtLibrary::SetFontPaths(std::string regular, std::string bold) {
  regularFont_ = std::move(regular);
  boldFont_ = std::move(bold);
  text_.reset();
}

// Opens the fonts at first use. A renderer whose font failed is kept, so later calls return null
// without trying again until SetFontPaths.
TextRenderer* ArtLibrary::Text() const {
  if (!text_) {
    text_ = std::make_unique<TextRenderer>();
    text_->SetFonts({regularFont_, boldFont_.empty() ? regularFont_ : boldFont_});
  }
  return text_->available() ? text_.get() : nullptr;
}

// Frees the surfaces that images_ owns, so pointers to them from an earlier Get are dead
// afterwards. The new generation_ number marks that change.
void ArtLibrary::ClearImages() {
  for (auto& [k, img] : images_) SDL_FreeSurface(img.surface);
  images_.clear();
  ++generation_;
}

// Unlike the folder reader, a description here replaces an earlier one with the same key. Its
// cached image is dropped too, or Get would go on returning the old drawing. Errors go to the
// caller and are not added to problems_.
std::vector<std::string> ArtLibrary::AddDescriptions(const std::string& json, const std::string& fileLabel) {
  EnsureLoaded();
  std::vector<std::string> errors;
  for (ArtDescription& d : ParseArtFile(json, fileLabel, errors)) {
    auto old = images_.find(d.key);
    if (old != images_.end()) {
      SDL_FreeSurface(old->second.surface);
      images_.erase(old);
      ++generation_;
    }
    descriptions_[d.key] = std::move(d);
  }
  return errors;
}

ArtFolder ReadArtFolder(const std::filesystem::path& dataDir) {
  ArtFolder folder;
  for (const auto& f : FilesWithExtension(dataDir / "art", ".json")) {
    const FileRead text = ReadRegularFile(f);
    const std::string label = "art/" + f.filename().string();
    if (!text.bytes) {
      // A FIFO, a link that loops or leads nowhere...: reported, never waited on.
      folder.problems.push_back(label + ": cannot be read (" + text.error + ")");
      continue;
    }
    for (ArtDescription& d : ParseArtFile(*text.bytes, label, folder.problems)) {
      // The first file to describe a key wins; try_emplace leaves that entry alone and the repeat
      // is only reported.
      auto [it, fresh] = folder.descriptions.try_emplace(d.key, d);
      if (!fresh) folder.problems.push_back(label + ": " + d.key + ": already described in " + it->second.file);
    }
  }
  return folder;
}

void ArtLibrary::EnsureLoaded() {
  if (loaded_) return;
  // Set before reading, so the folder is read and its problems logged once per SetDataDirectory,
  // even when it is empty.
  loaded_ = true;
  if (dataDir_.empty()) return;
  ArtFolder folder = ReadArtFolder(dataDir_);
  descriptions_.merge(folder.descriptions);
  for (auto& e : folder.problems) {
    Debug::LogError("Art: " + e);
    problems_.push_back(e);
  }
}

const std::vector<std::string>& ArtLibrary::problems() {
  EnsureLoaded();
  return problems_;
}

const ArtDescription* ArtLibrary::Find(const std::string& key) {
  EnsureLoaded();
  auto it = descriptions_.find(key);
  return it == descriptions_.end() ? nullptr : &it->second;
}

bool ArtLibrary::Has(const std::string& key) {
  if (Find(key)) return true;
  std::error_code ec;
  // The error_code form returns false instead of throwing when the path cannot be examined.
  return !dataDir_.empty() && std::filesystem::is_regular_file(dataDir_ / "art" / (key + ".png"), ec);
}

Vector2 ArtLibrary::SizeOf(const std::string& key) {
  auto it = images_.find(key);
  if (it != images_.end()) return {float(it->second.width), float(it->second.height)};
  std::error_code ec;
  // A PNG overrides the description, and its size is known only once decoded, so this loads it
  // through Get. A described size is answered without drawing anything.
  if (!dataDir_.empty() && std::filesystem::is_regular_file(dataDir_ / "art" / (key + ".png"), ec)) {
    const ArtImage& img = Get(key);
    return {float(img.width), float(img.height)};
  }
  if (const ArtDescription* d = Find(key)) return {float(d->width), float(d->height)};
  // The same size as the placeholder Get makes for an unknown key.
  return {100, 100};
}

// Tries the cache, then a PNG, then the description, then a placeholder. Whatever results is
// cached, so a missing picture is not looked for again until its entry is dropped. The library
// keeps ownership of the surface.
const ArtImage& ArtLibrary::Get(const std::string& key) {
  auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  EnsureLoaded();
  ArtImage img;
  const ArtDescription* d = Find(key);
  std::error_code ec;
  const std::filesystem::path png = dataDir_.empty() ? std::filesystem::path() : dataDir_ / "art" / (key + ".png");
  if (!png.empty() && std::filesystem::is_regular_file(png, ec)) {
    EnsureImageInit();
    if (SDL_Surface* loaded = IMG_Load(png.string().c_str())) {
      img.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
      img.fromPng = img.surface != nullptr;
    }
    if (!img.surface && warned_.insert(key).second)
      Debug::LogError("Art: " + png.string() + " cannot be read (" + IMG_GetError() + "); drawing it instead");
  }
  if (!img.surface && d) {
    img.surface = Rasterize(*d);
    ++rasterized_;
  }
  // Applied to a PNG as well, so a picture that replaces a drawing keeps its scale, pivot and
  // border.
  if (d) {
    img.pixelsPerUnit = d->pixelsPerUnit;
    img.pivot = d->pivot;
    img.border = d->border;
  }
  if (!img.surface) {
    // warned_ is shared with the PNG error above, so a key whose PNG failed is not logged a second
    // time here.
    if (!d && warned_.insert(key).second) Debug::LogWarning("Art: no drawing or picture for sprite '" + key + "'");
    img.surface = MakePlaceholder(key, Text(), 100);
    img.placeholder = true;
  }
  if (img.surface) img.width = img.surface->w, img.height = img.surface->h;
  return images_.emplace(key, img).first->second;
}

// Shapes are painted in list order, later ones on top, then the icon, then the label. Without a
// usable font the texts are left out and the shapes still drawn.
SDL_Surface* ArtLibrary::Rasterize(const ArtDescription& d) const {
  Canvas c(d.width, d.height);
  for (const ArtShape& s : d.shapes) DrawShape(c, s);
  if (d.icon || d.label) {
    if (TextRenderer* text = Text()) {
      if (d.icon) DrawArtText(c, *text, *d.icon);
      if (d.label) DrawArtText(c, *text, *d.label);
    }
  }
  return c.ToSurface();
}

SDL_Surface* ArtLibrary::MakePlaceholder(const std::string& key, TextRenderer* text, int size) {
  Canvas c(size, size);
  const Color magenta{1, 0, 1, 1}, dark{0.15f, 0, 0.15f, 1};
  // At size 100 a cell is 12 pixels, so the ninth column and row are only 4 pixels wide.
  const int cell = std::max(1, size / 8);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) c.Blend(x, y, ((x / cell + y / cell) % 2) ? dark : magenta, 1);
  // The part after the last slash: "units/Onager" shows "Onager". A key that is empty or ends in a
  // slash shows "?".
  const std::string name = key.substr(key.find_last_of('/') == std::string::npos ? 0 : key.find_last_of('/') + 1);
  if (text) {
    ArtText t;
    t.text = name.empty() ? "?" : name;
    t.size = float(size) / 6;
    t.at = {float(size) / 2, float(size) / 2};
    t.color = {1, 1, 1, 1};
    t.outline = Color{0, 0, 0, 1};
    DrawArtText(c, *text, t);
  }
  return c.ToSurface();
}

}  // namespace eng
