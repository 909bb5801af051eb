/*
 * Draws a frame: cameras in depth order, each with the world's sprites and particles, then the UI
 * commands on top. Pictures for sprites, text runs and the round dot are cached between frames,
 * and Paint and PaintEx decide for each one whether the soft compositor writes it into an
 * offscreen surface or SDL draws a texture. Textures belong to one SDL renderer, so DropTextures
 * runs before the backend, fonts or art library change. The last entry in the list of living
 * renderers is the current one, and the UI hooks are handed back to it when another renderer goes.
 */
#include "eng/render/renderer.h"

#include <SDL.h>
#include <eng/gameobject.h>
#include <eng/ui/draw_list.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "eng/render/camera.h"
#include "eng/render/particle_system.h"
#include "eng/render/sorting.h"
#include "eng/render/sprite_renderer.h"
#include "registry.h"
#include "soft_compositor.h"

namespace eng {
namespace {

std::vector<Renderer*>& LiveRenderers() {
  static std::vector<Renderer*> v;
  return v;
}

Uint8 Byte(float v) {
  return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// The modulation stays on the texture after a draw, so it is set again before each use of a cached
// texture.
void Tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(t, Byte(c.a));
}

detail::SoftTint SoftTintOf(Color c) {
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Textures take the scale mode SDL_HINT_RENDER_SCALE_QUALITY names when made.
bool HintSaysNearest() {
  // Predicts the scale mode for glyph runs and the dot, which have no texture to ask yet. As in
  // SDL, an unset hint or the number 0 means nearest.
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
  if (!hint || SDL_strcasecmp(hint, "nearest") == 0) return true;
  if (SDL_strcasecmp(hint, "linear") == 0 || SDL_strcasecmp(hint, "best") == 0) return false;
  return SDL_atoi(hint) == 0;
}

SDL_Color ToSdl(Color c) {
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Rotates an offset in output pixels (y down) counter-clockwise on screen.
SDL_FPoint Rotate(float dx, float dy, float deg) {
  // The signs are those of a counter-clockwise turn with y down: (1, 0) turned by 90 degrees gives
  // (0, -1), one pixel up on screen.
  const float r = deg * std::numbers::pi_v<float> / 180.f;
  const float c = std::cos(r), s = std::sin(r);
  return {dx * c + dy * s, -dx * s + dy * c};
}

SDL_Rect ViewRect(const Letterbox& lb) {
  return {int(std::lround(lb.offsetX)), int(std::lround(lb.offsetY)), int(std::lround(lb.viewWidth())),
          int(std::lround(lb.viewHeight()))};
}

// A UI rectangle in output pixels: top-left corner and size.
SDL_FRect ToOutputRect(const UiRect& r, const Letterbox& lb) {
  // UI rectangles start at the bottom left with y up, so the output's top-left corner comes from y
  // + height.
  const Vector2 tl = lb.ToOutput({r.x, r.y + r.height});
  return {tl.x, tl.y, r.width * lb.scale, r.height * lb.scale};
}

// Strict comparisons: a rectangle that merely touches the edge of the output does not count as
// visible.
bool Overlaps(const SDL_FRect& a, float w, float h) {
  return a.x < w && a.y < h && a.x + a.w > 0 && a.y + a.h > 0;
}

}  // namespace

// --- Renderer ---

Renderer::Renderer(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()),
      art_(&ArtLibrary::Default()),
      soft_(std::make_unique<detail::SoftCompositor>()),
      ui_(std::make_unique<UiDrawList>()) {
  text_.SetFonts(FontSettings::Defaults());
  LiveRenderers().push_back(this);
  InstallUiServices();
}

Renderer::~Renderer() {
  Engine::RemoveSystem(this);
  // Done while backend_ is still alive; destroying the backend first would take the SDL renderer
  // away from under the textures.
  DropTextures();
  auto& live = LiveRenderers();
  // Off the list before the services are settled, so live.back() below cannot be the renderer
  // being destroyed.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (live.empty()) {
    // Back to the fallbacks for what this renderer gave; the camera services stay.
    const UiServices defaults;
    UiServices& s = UiServicesHook();
    s.drawsFrames = defaults.drawsFrames;
    s.screenSize = defaults.screenSize;
    s.measureText = defaults.measureText;
    s.spriteSize = defaults.spriteSize;
    KeepUiServicesAcrossRuns();
  } else {
    live.back()->InstallUiServices();
  }
}

Renderer* Renderer::current() {
  return LiveRenderers().empty() ? nullptr : LiveRenderers().back();
}

// The installed functions capture `this`, which is why the destructor has to replace them. They
// read backend_ and art_ at the time of the call, so a later change of either is seen.
void Renderer::InstallUiServices() {
  InstallCameraServices();
  UiServices& s = UiServicesHook();
  s.drawsFrames = true;
  s.screenSize = [this] { return backend_->logicalSize(); };
  s.measureText = [this](const std::string& text, int fontSize, bool richText, bool bold, float maxWidth) {
    return text_.Measure(text, fontSize, richText, bold, maxWidth);
  };
  s.spriteSize = [this](const std::string& key) { return art_->SizeOf(key); };
  KeepUiServicesAcrossRuns();
}

// Textures go first, as they belong to the old backend's SDL renderer. A null argument becomes a
// NullRenderBackend, so backend_ can be used without a null test.
void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
  DropTextures();
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void Renderer::SetFonts(const FontSettings& fonts) {
  // Cached runs hold glyphs of the old fonts. Sprite entries also point at surfaces of the art
  // library, so they are dropped before its images are cleared.
  DropTextures();
  text_.SetFonts(fonts);
  art_->SetFontPaths(fonts.regularPath, fonts.boldPath);
  art_->ClearImages();
}

void Renderer::SetArtLibrary(ArtLibrary& art) {
  DropTextures();
  // Only the address is kept, so the library must outlive its use by this renderer.
  art_ = &art;
  InstallUiServices();
}

// Sprite surfaces belong to the art library, so only their textures are destroyed here. Runs and
// the dot own their surfaces and lose both. Resetting texturesOf_ makes the next DrawFrame bind
// the cache to its renderer again.
void Renderer::DropTextures() {
  for (auto& [k, t] : textures_) SDL_DestroyTexture(t.picture.texture);
  textures_.clear();
  for (auto& [k, t] : runs_) {
    SDL_DestroyTexture(t.picture.texture);
    SDL_FreeSurface(t.picture.surface);
  }
  runs_.clear();
  SDL_DestroyTexture(dot_.texture);
  SDL_FreeSurface(dot_.surface);
  dot_ = {};
  soft_->Clear();
  texturesOf_ = nullptr;
}

// A cached entry holds as long as the library returns the same surface; another surface replaces
// the entry. Failure is cached as well, so a picture without a texture is not tried again each
// frame. `*image` is set even when the result is null.
Renderer::Picture* Renderer::SpriteTexture(const std::string& key, const ArtImage** image) {
  const ArtImage& img = art_->Get(key);
  *image = &img;
  auto it = textures_.find(key);
  if (it != textures_.end() && it->second.image == img.surface)
    return it->second.picture.texture ? &it->second.picture : nullptr;
  if (it != textures_.end()) SDL_DestroyTexture(it->second.picture.texture);
  TextureEntry& e = textures_[key];
  e = {img.surface, {}};
  e.picture.surface = img.surface;
  // Each newly made picture takes the next id, even when it replaces one under the same key, and
  // the soft compositor receives that id along with the surface.
  e.picture.id = nextPictureId_++;
  e.picture.readable = detail::SoftPicture::Usable(img.surface);
  e.picture.texture = img.surface ? SDL_CreateTextureFromSurface(backend_->sdl(), img.surface) : nullptr;
  if (e.picture.texture) {
    SDL_SetTextureBlendMode(e.picture.texture, SDL_BLENDMODE_BLEND);
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    e.picture.nearest = SDL_GetTextureScaleMode(e.picture.texture, &mode) == 0 && mode == SDL_ScaleModeNearest;
  }
  return e.picture.texture ? &e.picture : nullptr;
}

Renderer::RunTexture* Renderer::TextTexture(const std::string& text, int size, bool bold) {
  // The separator keeps text and size apart: without it "A1" at size 2 and "A" at size 12 would
  // both give the key "A12n".
  std::string key = text;
  key += '\x1f';
  key += std::to_string(size);
  key += bold ? 'b' : 'n';
  auto it = runs_.find(key);
  if (it == runs_.end()) {
    RunTexture rt;
    if (SDL_Surface* s = text_.RenderRun(text, size, bold)) {
      rt.picture.surface = s;
      rt.picture.id = nextPictureId_++;
      rt.picture.readable = detail::SoftPicture::Usable(s);
      rt.picture.nearest = HintSaysNearest();
      // The size is stored apart from the surface because TextureOf may free that surface once a
      // texture exists.
      rt.w = s->w;
      rt.h = s->h;
    }
    // Also stored when rendering produced nothing, so an empty run is not rendered again on every
    // draw.
    it = runs_.emplace(std::move(key), rt).first;
  }
  // Marks the run as in use, which protects it from the sweep at the end of DrawFrame.
  it->second.lastUsed = frames_;
  return it->second.picture.surface || it->second.picture.texture ? &it->second : nullptr;
}

// Builds a white disc once and keeps it until DropTextures. White lets the tint alone decide the
// particle's colour.
Renderer::Picture* Renderer::DotTexture() {
  if (dot_.surface || dot_.texture) return &dot_;
  const int n = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      // `d` is the distance from the centre in radii. Alpha is full up to 0.6, half at 0.8 and
      // zero from 1 outwards, which softens the rim.
      const float a = std::clamp((1 - d) * 2.5f, 0.f, 1.f);
      Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = Byte(a);
    }
  dot_.surface = s;
  dot_.id = nextPictureId_++;
  dot_.readable = detail::SoftPicture::Usable(s);
  dot_.nearest = HintSaysNearest();
  return &dot_;
}

// Pass ownsSurface as true only for runs and the dot. A sprite's surface belongs to the art
// library, and freeing it here would leave the library with a dangling pointer.
SDL_Texture* Renderer::TextureOf(Picture& pic, bool ownsSurface) {
  if (!pic.texture && pic.surface) {
    // Made when SDL first draws it, as it always was.
    pic.texture = SDL_CreateTextureFromSurface(backend_->sdl(), pic.surface);
    if (pic.texture) {
      SDL_SetTextureBlendMode(pic.texture, SDL_BLENDMODE_BLEND);
      SDL_ScaleMode mode = SDL_ScaleModeNearest;
      pic.nearest = SDL_GetTextureScaleMode(pic.texture, &mode) == 0 && mode == SDL_ScaleModeNearest;
      // A window never draws from the pixels: only the texture is kept.
      if (ownsSurface && !backendAs<OffscreenRenderBackend>()) {
        SDL_FreeSurface(pic.surface);
        pic.surface = nullptr;
        // With the pixels gone, PaintsDirectly must not choose this picture again, as the direct
        // path reads pic.surface.
        pic.readable = false;
      }
    }
  }
  return pic.texture;
}

// The direct path needs a frame begun on the offscreen surface, a picture scaled by nearest pixel
// and pixels it can read. If one is lacking, SDL draws the picture instead.
bool Renderer::PaintsDirectly(const Picture& pic) const {
  return directNow_ && pic.nearest && pic.readable;
}

void Renderer::Paint(Picture& pic, const SDL_Rect* src, const SDL_FRect& dst, Color tint, bool ownsSurface) {
  if (PaintsDirectly(pic)) {
    soft_->Copy({pic.surface, detail::SoftPicture::OrderOf(pic.surface), pic.id}, src, dst, SoftTintOf(tint));
    return;
  }
  SDL_Texture* t = TextureOf(pic, ownsSurface);
  if (!t) return;
  Tint(t, tint);
  SDL_RenderCopyF(backend_->sdl(), t, src, &dst);
}

void Renderer::PaintEx(Picture& pic, const SDL_Rect* src, const SDL_FRect& dst, double angle, const SDL_FPoint* centre,
                       int flip, Color tint, bool ownsSurface) {
  if (PaintsDirectly(pic)) {
    soft_->CopyEx({pic.surface, detail::SoftPicture::OrderOf(pic.surface), pic.id}, src, dst, angle, centre,
                  SDL_RendererFlip(flip), SoftTintOf(tint));
    return;
  }
  SDL_Texture* t = TextureOf(pic, ownsSurface);
  if (!t) return;
  Tint(t, tint);
  SDL_RenderCopyExF(backend_->sdl(), t, src, &dst, angle, centre, SDL_RendererFlip(flip));
}

// One frame may mix both paths, so both get the same clip; otherwise a picture's visible part
// would depend on who drew it. Null lifts the clip.
void Renderer::Clip(const SDL_Rect* rect) {
  SDL_RenderSetClipRect(backend_->sdl(), rect);
  if (directNow_) soft_->SetClip(rect);
}

// Leaves out what cannot show: destroyed or inactive objects, sprites without a key, and systems
// with no particles. Particle systems and sprites are sorted together, so either may lie in front.
std::vector<Renderer::WorldItem> Renderer::WorldDrawOrder() {
  std::vector<WorldItem> items;
  for (SpriteRenderer* s : detail::Registry<SpriteRenderer>()) {
    if (s->IsDestroyed() || !s->gameObject() || !s->enabled() || !s->gameObject()->activeInHierarchy() ||
        s->sprite.empty())
      continue;
    items.push_back({s, false, SortingLayers::IndexOf(s->sortingLayerName), s->sortingOrder, s->GetInstanceID()});
  }
  for (ParticleSystem* p : detail::Registry<ParticleSystem>()) {
    if (p->IsDestroyed() || !p->gameObject() || !p->gameObject()->activeInHierarchy() || p->particleCount() == 0)
      continue;
    items.push_back({p, true, SortingLayers::IndexOf(p->sortingLayerName), p->sortingOrder, p->GetInstanceID()});
  }
  // Layer first, then order within the layer. The instance id breaks ties, giving equal items a
  // fixed order from frame to frame although std::sort is not stable.
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.creation < b.creation;
  });
  return items;
}

void Renderer::DrawFrame(bool present) {
  ++frames_;
  // Counters restart even when the backend has no SDL renderer, so the statistics of an earlier
  // frame do not linger.
  stats_ = {};
  SDL_Renderer* r = backend_->sdl();
  if (!r) return;
  // Another SDL renderer cannot use the cached textures, and a new generation of the art library
  // may have replaced the surfaces behind them.
  if (texturesOf_ != r || artGeneration_ != art_->generation()) {
    DropTextures();
    texturesOf_ = r;
    artGeneration_ = art_->generation();
  }
  const Letterbox lb = backend_->letterbox();
  auto* offscreen = backendAs<OffscreenRenderBackend>();
  // Holds for this frame only and is reset below. It needs direct drawing switched on, an
  // offscreen backend and a successful Begin.
  directNow_ = direct_ && offscreen && soft_->Begin(r, offscreen->surface());
  Clip(nullptr);
  const SDL_Rect view = ViewRect(lb);
  const std::vector<Camera*> cameras = Camera::allCamerasInDrawOrder();
  // The first camera's fill covers the whole frame when there are no bars:
  // clearing it first would change nothing.
  const bool filledWhole = !cameras.empty() && cameras.front()->clearFlags == CameraClearFlags::SolidColor &&
                           view.x == 0 && view.y == 0 && float(view.w) == lb.output.x && float(view.h) == lb.output.y;
  // This clear also paints the bars black, which no camera fill reaches. It is skipped only on the
  // direct path when the first camera covers every pixel.
  if (!(directNow_ && filledWhole)) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  // From here on the view is the limit, so sprites reaching past it do not paint over the bars.
  Clip(&view);

  // Built once and shared by the cameras, since the order does not depend on which one is looking.
  const std::vector<WorldItem> items = WorldDrawOrder();
  for (Camera* cam : cameras) {
    ++stats_.cameras;
    // A camera with other clear flags draws over what the cameras before it left.
    if (cam->clearFlags == CameraClearFlags::SolidColor) {
      const SDL_Color c = ToSdl(cam->backgroundColor);
      if (directNow_) {
        soft_->FillOpaque(view, c.r, c.g, c.b, 255);
      } else {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(r, &view);
      }
    }
    DrawWorld(*cam, items, lb);
  }

  if (const UiDrawListBuilder& build = UiDrawListBuilderHook()) {
    ui_->Clear();
    build(*ui_);
    for (const UiDrawCommand& c : ui_->commands) {
      ++stats_.uiCommands;
      DrawUiCommand(c, lb);
    }
  }
  Clip(nullptr);
  // Closes the soft compositor's frame before directNow_ is reset and before the backend presents.
  if (directNow_) soft_->EndFrame();
  directNow_ = false;

  text_.EndFrame();
  // Glyph runs not drawn for a second go (texts that keep changing would pile
  // up); swept now and then, as a sweep walks them all.
  if (runs_.size() > 1024 && frames_ % 16 == 0)
    std::erase_if(runs_, [&](auto& kv) {
      // Runs drawn within the last 60 frames stay. For the others, texture and surface are freed
      // here, because erasing the entry drops the last pointers to them.
      if (kv.second.lastUsed >= frames_ - 60) return false;
      SDL_DestroyTexture(kv.second.picture.texture);
      SDL_FreeSurface(kv.second.picture.surface);
      return true;
    });
  if (present) backend_->Present();
}

void Renderer::DrawWorld(const Camera& cam, const std::vector<WorldItem>& items, const Letterbox& lb) {
  // Computed for the logical height; the letterbox scale is applied separately, when sizes become
  // output pixels.
  const float ppu = cam.PixelsPerUnit(lb.logical.y);
  for (const WorldItem& it : items) {
    if (it.particles)
      DrawParticles(*static_cast<ParticleSystem*>(it.component), cam, lb, ppu);
    else
      DrawSprite(*static_cast<SpriteRenderer*>(it.component), cam, lb, ppu);
  }
}

void Renderer::DrawSprite(const SpriteRenderer& s, const Camera& cam, const Letterbox& lb, float ppu) {
  if (s.color.a <= 0) return;
  const ArtImage* img = nullptr;
  Picture* pic = SpriteTexture(s.sprite, &img);
  if (!pic) return;
  const Transform& t = s.transform();
  const Vector3 sc = t.lossyScale();
  // World size comes from the art's own pixels per unit: 64 pixels at 32 per unit are 2 units, and
  // at 100 screen pixels per unit and letterbox scale 0.5 they cover 100 output pixels.
  const float wOut = float(img->width) / img->pixelsPerUnit * std::fabs(sc.x) * ppu * lb.scale;
  const float hOut = float(img->height) / img->pixelsPerUnit * std::fabs(sc.y) * ppu * lb.scale;
  if (wOut <= 0 || hOut <= 0) return;
  const Vector2 at = lb.ToOutput(cam.WorldToScreenPoint(t.position(), lb.logical).xy());
  // A negative scale mirrors the picture just as the flip flag does, so the two together cancel
  // out.
  const bool fx = s.flipX != (sc.x < 0), fy = s.flipY != (sc.y < 0);
  // The pivot is mirrored with the picture: 0.25 becomes 0.75 when flipped. Without this the
  // flipped sprite would shift away from its position.
  const float px = fx ? 1 - img->pivot.x : img->pivot.x;
  const float py = fy ? 1 - img->pivot.y : img->pivot.y;
  const SDL_FRect dst{at.x - px * wOut, at.y - (1 - py) * hOut, wOut, hOut};
  const float rot = t.eulerZ();
  // For a pivot inside the picture, no corner is farther from it than the diagonal, so this square
  // contains the sprite at any angle. It may keep a sprite just outside the view, but does not
  // drop a visible one.
  const float reach = std::hypot(wOut, hOut);
  const SDL_FRect bounds = rot == 0 ? dst : SDL_FRect{at.x - reach, at.y - reach, 2 * reach, 2 * reach};
  if (!Overlaps(bounds, lb.output.x, lb.output.y)) return;
  const SDL_FPoint centre{px * wOut, (1 - py) * hOut};
  const int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
  // SDL turns clockwise for positive angles, while the engine's rotation is counter-clockwise,
  // hence the minus sign.
  PaintEx(*pic, nullptr, dst, -double(rot), &centre, flip, s.color);
  ++stats_.sprites;
}

void Renderer::DrawParticles(const ParticleSystem& ps, const Camera& cam, const Letterbox& lb, float ppu) {
  Picture* pic = nullptr;
  float aspect = 1;
  if (!ps.sprite.empty()) {
    const ArtImage* img = nullptr;
    pic = SpriteTexture(ps.sprite, &img);
    if (img && img->width > 0) aspect = float(img->height) / float(img->width);
  } else {
    pic = DotTexture();
  }
  if (!pic) return;
  for (const Particle& p : ps.particles()) {
    if (p.remainingLifetime <= 0) continue;
    // Runs from 0 at birth to 1 at the end: a lifetime of 2 with 0.5 left gives 0.75. With endSize
    // 0 the particle is then drawn at a quarter of its start size.
    const float age = p.startLifetime > 0 ? std::clamp(1 - p.remainingLifetime / p.startLifetime, 0.f, 1.f) : 0.f;
    const float size = p.startSize * Lerp(1, ps.endSize, age) * ppu * lb.scale;
    Color c = p.startColor;
    c.a *= Lerp(1, ps.endAlpha, age);
    if (size <= 0 || c.a <= 0) continue;
    const Vector2 at = lb.ToOutput(cam.WorldToScreenPoint(ps.ParticleWorldPosition(p), lb.logical).xy());
    const SDL_FRect dst{at.x - size / 2, at.y - size * aspect / 2, size, size * aspect};
    if (!Overlaps(dst, lb.output.x, lb.output.y)) continue;
    // The comparison passes ownership of the surface for the dot only; a sprite's picture stays
    // with the art library.
    PaintEx(*pic, nullptr, dst, -double(p.rotation), nullptr, SDL_FLIP_NONE, c, pic == &dot_);
    ++stats_.particles;
  }
}

void Renderer::DrawUiCommand(const UiDrawCommand& c, const Letterbox& lb) {
  SDL_Rect clip = ViewRect(lb);
  auto toPixels = [&](const UiRect& ur) {
    const SDL_FRect f = ToOutputRect(ur, lb);
    const int x0 = int(std::lround(f.x)), y0 = int(std::lround(f.y));
    // Rounds both edges and subtracts, so rectangles sharing an edge leave no gap or overlap: from
    // 0.4 to 10.6 gives x 0 and width 11, where rounding the width 10.2 alone would give 10.
    return SDL_Rect{x0, y0, int(std::lround(f.x + f.w)) - x0, int(std::lround(f.y + f.h)) - y0};
  };
  if (c.clip) {
    const SDL_Rect want = toPixels(c.clipRect);
    SDL_Rect both;
    if (!SDL_IntersectRect(&clip, &want, &both)) return;
    clip = both;
  }
  if (!c.hole) {
    Clip(&clip);
    DrawUiBody(c, lb);
    return;
  }
  // Everywhere in the clip but the hole: the bands above, below, left and right of it.
  SDL_Rect hole = toPixels(c.holeRect), h;
  // The hole misses the visible part, so one pass with the plain clip is enough.
  if (!SDL_IntersectRect(&clip, &hole, &h)) {
    Clip(&clip);
    DrawUiBody(c, lb);
    return;
  }
  // The bands do not overlap, so a translucent body is not blended twice. Clip 0, 0, 100 x 100
  // with hole 20, 30, 40 x 10 gives 100 x 30 above, 100 x 60 below, 20 x 10 left and 40 x 10
  // right.
  const SDL_Rect bands[4] = {{clip.x, clip.y, clip.w, h.y - clip.y},
                             {clip.x, h.y + h.h, clip.w, clip.y + clip.h - (h.y + h.h)},
                             {clip.x, h.y, h.x - clip.x, h.h},
                             {h.x + h.w, h.y, clip.x + clip.w - (h.x + h.w), h.h}};
  for (const SDL_Rect& band : bands) {
    if (band.w <= 0 || band.h <= 0) continue;
    Clip(&band);
    DrawUiBody(c, lb);
  }
}

void Renderer::DrawUiBody(const UiDrawCommand& c, const Letterbox& lb) {
  SDL_Renderer* r = backend_->sdl();
  // A sprite command without a key falls through to the plain rectangle below.
  switch (c.kind) {
    case UiDrawKind::Rect:
      break;
    case UiDrawKind::Sprite:
      if (!c.sprite.empty()) {
        DrawUiSprite(c, lb);
        return;
      }
      break;
    case UiDrawKind::Text:
      DrawUiText(c, lb);
      return;
  }
  // A plain rectangle.
  if (c.color.a <= 0) return;
  const SDL_FRect d = ToOutputRect(c.rect, lb);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  const SDL_Color col = ToSdl(c.color);
  if (c.rotation == 0) {
    SDL_SetRenderDrawColor(r, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectF(r, &d);
    return;
  }
  // The pivot as an offset from the top-left corner in output pixels; the y part is flipped
  // because the pivot counts from the bottom.
  const float pxo = c.pivot.x * d.w, pyo = (1 - c.pivot.y) * d.h;
  SDL_Vertex v[4];
  const float cx[4] = {0, d.w, d.w, 0}, cy[4] = {0, 0, d.h, d.h};
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint o = Rotate(cx[i] - pxo, cy[i] - pyo, c.rotation);
    v[i] = {{d.x + pxo + o.x, d.y + pyo + o.y}, col, {0, 0}};
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
}

void Renderer::DrawUiSprite(const UiDrawCommand& c, const Letterbox& lb) {
  SDL_Renderer* r = backend_->sdl();
  const ArtImage* img = nullptr;
  Picture* pic = SpriteTexture(c.sprite, &img);
  if (!pic || img->width <= 0 || img->height <= 0) return;
  SDL_Texture* tex = pic->texture;
  SDL_FRect d = ToOutputRect(c.rect, lb);
  if (c.preserveAspect) {
    const float aspect = float(img->width) / float(img->height);
    // A wider rectangle loses width, a taller one height, and the pivot places what is left: a
    // square picture in 200 x 100 becomes 100 wide and moves right by 50 with pivot 0.5.
    if (d.w / d.h > aspect) {
      const float w = d.h * aspect;
      d.x += (d.w - w) * c.pivot.x;
      d.w = w;
    } else {
      const float h = d.w / aspect;
      d.y += (d.h - h) * (1 - c.pivot.y);
      d.h = h;
    }
  }
  // Only an unrotated command is dropped here, since `d` does not show where the turned picture
  // reaches.
  if (!Overlaps(d, lb.output.x, lb.output.y) && c.rotation == 0) return;
  const float fill = std::clamp(c.fillAmount, 0.f, 1.f);
  if (c.fillMethod != UiFillMethod::None && fill <= 0) return;
  const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);

  // Draws the picture once with a tint and an offset in output pixels, shared by the outline
  // copies and the body. The first case that applies wins: sliced, then a straight partial fill,
  // then a radial one, then the whole picture.
  auto pass = [&](Color tint, float ox, float oy) {
    if (tint.a <= 0) return;
    SDL_FRect dst{d.x + ox, d.y + oy, d.w, d.h};
    const float iw = float(img->width), ih = float(img->height);
    if (c.sliced && img->border.any() && c.rotation == 0) {
      const ArtBorder& b = img->border;
      // Border pixels at the UI's scale, shrunk when the rectangle is smaller than both borders.
      float fx = lb.scale, fy = lb.scale;
      // Borders of 10 and 10 at scale 2 need 40 pixels; in a width of 30 the factor drops to 30 /
      // 20 = 1.5 and each takes 15, so the corners meet instead of crossing.
      if ((b.left + b.right) * fx > dst.w) fx = dst.w / (b.left + b.right);
      if ((b.top + b.bottom) * fy > dst.h) fy = dst.h / (b.top + b.bottom);
      const float sx[4] = {0, b.left, iw - b.right, iw}, sy[4] = {0, b.top, ih - b.bottom, ih};
      // Whole output pixels, so neighbouring pieces meet without a seam.
      float dx[4] = {dst.x, dst.x + b.left * fx, dst.x + dst.w - b.right * fx, dst.x + dst.w};
      float dy[4] = {dst.y, dst.y + b.top * fy, dst.y + dst.h - b.bottom * fy, dst.y + dst.h};
      for (float& v : dx) v = std::round(v);
      for (float& v : dy) v = std::round(v);
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          const SDL_Rect src{int(sx[i]), int(sy[j]), int(sx[i + 1] - sx[i]), int(sy[j + 1] - sy[j])};
          const SDL_FRect to{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
          // A border of zero, or a middle squeezed to nothing, makes an empty piece; those are
          // skipped.
          if (src.w > 0 && src.h > 0 && to.w > 0 && to.h > 0) Paint(*pic, &src, to, tint);
        }
      return;
    }
    if ((c.fillMethod == UiFillMethod::Horizontal || c.fillMethod == UiFillMethod::Vertical) && fill < 1) {
      SDL_Rect src{0, 0, img->width, img->height};
      SDL_FRect to = dst;
      if (c.fillMethod == UiFillMethod::Horizontal) {
        // Source and target are cut by the same fraction, so the picture is revealed and not
        // squeezed: at 0.25 a 64 pixel wide picture shows 16 of its columns.
        src.w = int(std::lround(iw * fill));
        to.w = dst.w * fill;
        if (c.fillOrigin == 1) src.x = img->width - src.w, to.x = dst.x + dst.w - to.w;
      } else {
        src.h = int(std::lround(ih * fill));
        to.h = dst.h * fill;
        if (c.fillOrigin != 1) src.y = img->height - src.h, to.y = dst.y + dst.h - to.h;  // from the bottom
      }
      if (src.w > 0 && src.h > 0) Paint(*pic, &src, to, tint);
      return;
    }
    if (c.fillMethod == UiFillMethod::Radial360 && fill < 1) {
      // A fan from the centre over the swept part of the rectangle, with a
      // vertex at every corner crossed so the edges stay straight.
      Tint(tex, Color{1, 1, 1, 1});
      const float pi = std::numbers::pi_v<float>;
      // Start directions with y up, by fillOrigin: 0 is the bottom, 1 the right, 2 the top, 3 the
      // left. A clockwise sweep is therefore negative.
      const float starts[4] = {-pi / 2, 0, pi / 2, pi};
      const float start = starts[std::clamp(c.fillOrigin, 0, 3)];
      const float sweep = 2 * pi * fill * (c.fillClockwise ? -1.f : 1.f);
      std::vector<float> angles{start};
      for (int k = -8; k <= 8; ++k) {
        // Corners sit at odd multiples of 45 degrees because the fan is laid out in a unit square
        // and stretched to the rectangle afterwards. The range of k covers more than a full turn
        // either way from any start.
        const float corner = pi / 4 + float(k) * pi / 2;
        const float rel = corner - start;
        // Keeps corners strictly inside the sweep. From the top, clockwise at 0.25, the sweep is
        // -90 degrees and just the 45 degree corner is added, giving 90, 45 and 0.
        if ((sweep > 0 && rel > 0 && rel < sweep) || (sweep < 0 && rel < 0 && rel > sweep)) angles.push_back(corner);
      }
      // Sorted in the direction of the sweep from the second entry on, as the start angle must
      // stay first.
      std::sort(angles.begin() + 1, angles.end(), [&](float a, float b) { return sweep > 0 ? a < b : a > b; });
      angles.push_back(start + sweep);
      const SDL_Color col = ToSdl(tint);
      auto vertexAt = [&](float ux, float uy) {  // ux, uy in 0..1, y up
        return SDL_Vertex{{dst.x + ux * dst.w, dst.y + (1 - uy) * dst.h}, col, {ux, 1 - uy}};
      };
      std::vector<SDL_Vertex> verts{vertexAt(0.5f, 0.5f)};
      for (float a : angles) {
        const float dxn = std::cos(a), dyn = std::sin(a);
        // Stretches the direction until it meets the edge of the unit square: at 45 degrees both
        // parts are about 0.707, k is about 0.707, and the vertex lands on the corner (1, 1).
        const float k = 0.5f / std::max(std::fabs(dxn), std::fabs(dyn));
        verts.push_back(vertexAt(0.5f + dxn * k, 0.5f + dyn * k));
      }
      std::vector<int> idx;
      for (size_t i = 1; i + 1 < verts.size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
      SDL_RenderGeometry(r, tex, verts.data(), int(verts.size()), idx.data(), int(idx.size()));
      return;
    }
    const SDL_FPoint centre{c.pivot.x * dst.w, (1 - c.pivot.y) * dst.h};
    PaintEx(*pic, nullptr, dst, -double(c.rotation), &centre, flip, tint);
  };

  // Four diagonal copies go under the body. Their alpha is multiplied by the body's, so the
  // outline fades along with the picture.
  if (c.outline) {
    Color oc = c.outlineColor;
    oc.a *= c.color.a;
    const float ox = c.outlineDistance.x * lb.scale, oy = c.outlineDistance.y * lb.scale;
    pass(oc, ox, -oy);
    pass(oc, -ox, -oy);
    pass(oc, ox, oy);
    pass(oc, -ox, oy);
  }
  pass(c.color, 0, 0);
}

void Renderer::DrawUiText(const UiDrawCommand& c, const Letterbox& lb) {
  if (c.text.empty() || !text_.available()) return;
  const SDL_FRect d = ToOutputRect(c.rect, lb);
  // Laid out at the letterbox scale, so run sizes and positions are already in output pixels. A
  // font size below 1 is raised to 1, and the width passed is 0 when wrapping is off.
  const TextLayout& L =
      text_.Layout(c.text, std::max(1, c.fontSize), c.richText, c.bold, c.wrap ? d.w : 0, c.lineSpacing, lb.scale);
  // The alignment counts row by row, three columns each: 5 gives row 1 and column 2, the middle
  // right.
  const int a = int(c.alignment);
  const float colF[3] = {0, 0.5f, 1}, rowF[3] = {0, 0.5f, 1};
  const float top = d.y + (d.h - L.height) * rowF[std::clamp(a / 3, 0, 2)];
  const float col = colF[std::clamp(a % 3, 0, 2)];
  const SDL_FPoint pivot{d.x + c.pivot.x * d.w, d.y + (1 - c.pivot.y) * d.h};

  // A forced colour replaces the runs' own colours, which keeps the outline in one colour under
  // rich text.
  auto pass = [&](std::optional<Color> forced, float ox, float oy) {
    for (const LayoutRun& run : L.runs) {
      Color tint = forced ? *forced : (run.color ? *run.color : c.color);
      // A run's own colour takes on the element's alpha; the element's colour carries it already.
      if (!forced && run.color) tint.a *= c.color.a;
      if (tint.a <= 0) continue;
      RunTexture* rt = TextTexture(run.text, run.size, run.bold);
      if (!rt) continue;
      // Each line is aligned by its own width, so centred lines of different length are centred
      // one by one.
      const float lineW = size_t(run.line) < L.lineWidths.size() ? L.lineWidths[size_t(run.line)] : L.width;
      float x = d.x + (d.w - lineW) * col + run.x + ox, y = top + run.y + oy;
      // Whole pixels keep unturned glyphs crisp; a rotated run keeps its exact place.
      if (c.rotation == 0) x = std::round(x), y = std::round(y);
      SDL_FRect dst{x, y, float(rt->w), float(rt->h)};
      if (c.rotation == 0) {
        Paint(rt->picture, nullptr, dst, tint, true);
      } else {
        // Turn the run about the element's pivot.
        const SDL_FPoint o = Rotate(dst.x + dst.w / 2 - pivot.x, dst.y + dst.h / 2 - pivot.y, c.rotation);
        // Moves the run's centre around the pivot; PaintEx then turns it about that centre.
        // Together this equals turning the whole text about the pivot, so the runs stay lined up.
        dst.x = pivot.x + o.x - dst.w / 2;
        dst.y = pivot.y + o.y - dst.h / 2;
        PaintEx(rt->picture, nullptr, dst, -double(c.rotation), nullptr, SDL_FLIP_NONE, tint, true);
      }
      // Outline passes are left out, so a run counts once per drawn body.
      if (!forced) ++stats_.textRuns;
    }
  };
  if (c.outline) {
    Color oc = c.outlineColor;
    oc.a *= c.color.a;
    const float ox = c.outlineDistance.x * lb.scale, oy = c.outlineDistance.y * lb.scale;
    pass(oc, ox, -oy);
    pass(oc, -ox, -oy);
    pass(oc, ox, oy);
    pass(oc, -ox, oy);
  }
  pass(std::nullopt, 0, 0);
}

}  // namespace eng
