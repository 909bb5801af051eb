#pragma once
#include <eng/component.h>
#include <eng/engine.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/render/art.h"
#include "eng/render/backend.h"
#include "eng/render/text_renderer.h"

struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_FPoint;

namespace eng {

namespace detail {
class SoftCompositor;
}

class UiDrawList;
class Camera;
class SpriteRenderer;
class ParticleSystem;
struct UiDrawCommand;

// What the last frame drew.
struct RenderStats {
  int cameras = 0;
  int sprites = 0;
  int particles = 0;
  int uiCommands = 0;
  int textRuns = 0;
};

// Draws every frame at the end of the frame: cameras by depth (each over the
// world's sprites and particles sorted by sorting layer, sorting order and
// creation order), then the UI draw list. Register it with Engine::AddSystem;
// the newest live renderer is Renderer::current() and gives Screen its size.
class Renderer : public System {
 public:
  // With no backend, draws nothing (NullRenderBackend).
  explicit Renderer(std::unique_ptr<RenderBackend> backend = nullptr);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* current();

  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() const { return *backend_; }
  template <class T>
  T* backendAs() const {
    return dynamic_cast<T*>(backend_.get());
  }

  // Font files (a setting); the DejaVu Sans files by default.
  void SetFonts(const FontSettings& fonts);
  TextRenderer& text() { return text_; }
  ArtLibrary& art() { return *art_; }
  void SetArtLibrary(ArtLibrary& art);

  // Offscreen frames are painted by the engine's own pixel code: the same
  // bytes SDL's software renderer gives, several times faster (pictures are
  // kept ready at the size and angle they are drawn at). Off: every draw goes
  // through SDL. On by default; windows always draw through SDL.
  void SetDirectDrawing(bool on) { direct_ = on; }
  bool directDrawing() const { return direct_; }

  SystemOrder order() const override { return SystemOrder::Drawing; }
  void EndOfFrame() override { DrawFrame(); }
  // Draws one frame now; `present` shows it in a window.
  void DrawFrame(bool present = true);
  long long framesDrawn() const { return frames_; }
  const RenderStats& lastFrame() const { return stats_; }

  // What a camera draws, back to front: sprite renderers and particle
  // systems on active objects, sorted by (sorting layer index, sorting
  // order, creation order).
  struct WorldItem {
    Component* component = nullptr;
    bool particles = false;
    int layer = 0;
    int order = 0;
    std::uint64_t creation = 0;
  };
  static std::vector<WorldItem> WorldDrawOrder();

 private:
  // Something drawn as a texture: the SDL texture (made when SDL draws it)
  // and the pixels it was made from, for direct drawing.
  struct Picture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    std::uint64_t id = 0;   // unique while the pixels live
    bool nearest = true;    // sampled nearest when scaled (SDL's default)
    bool readable = false;  // pixels in a layout direct drawing reads
  };
  struct TextureEntry {
    const SDL_Surface* image = nullptr;  // the art's surface it was made from
    Picture picture;                     // owns the texture, not the surface
  };
  struct RunTexture {
    Picture picture;  // owns both (a window keeps only the texture)
    int w = 0, h = 0;
    long long lastUsed = 0;
  };
  Picture* SpriteTexture(const std::string& key, const ArtImage** image);
  RunTexture* TextTexture(const std::string& text, int size, bool bold);
  Picture* DotTexture();
  // Draws a picture as SDL_RenderCopyF / SDL_RenderCopyExF would, tinted.
  // ownsSurface: the picture's pixels are the renderer's to free once a
  // window's texture holds them.
  void Paint(Picture& pic, const SDL_Rect* src, const SDL_FRect& dst, Color tint, bool ownsSurface = false);
  void PaintEx(Picture& pic, const SDL_Rect* src, const SDL_FRect& dst, double angle, const SDL_FPoint* centre,
               int flip, Color tint, bool ownsSurface = false);
  bool PaintsDirectly(const Picture& pic) const;
  SDL_Texture* TextureOf(Picture& pic, bool ownsSurface);
  void Clip(const SDL_Rect* rect);
  void DropTextures();
  void DrawWorld(const Camera& cam, const std::vector<WorldItem>& items, const Letterbox& lb);
  void DrawSprite(const SpriteRenderer& s, const Camera& cam, const Letterbox& lb, float ppu);
  void DrawParticles(const ParticleSystem& ps, const Camera& cam, const Letterbox& lb, float ppu);
  void DrawUiCommand(const UiDrawCommand& c, const Letterbox& lb);
  void DrawUiBody(const UiDrawCommand& c, const Letterbox& lb);
  void DrawUiSprite(const UiDrawCommand& c, const Letterbox& lb);
  void DrawUiText(const UiDrawCommand& c, const Letterbox& lb);
  void InstallUiServices();

  std::unique_ptr<RenderBackend> backend_;
  TextRenderer text_;
  ArtLibrary* art_;
  std::unordered_map<std::string, TextureEntry> textures_;
  std::unordered_map<std::string, RunTexture> runs_;
  Picture dot_;  // owns both (a window keeps only the texture)
  std::unique_ptr<detail::SoftCompositor> soft_;
  bool direct_ = true;
  bool directNow_ = false;  // this frame is drawn directly
  std::uint64_t nextPictureId_ = 1;
  std::unique_ptr<UiDrawList> ui_;
  long long frames_ = 0;
  RenderStats stats_;
  SDL_Renderer* texturesOf_ = nullptr;
  std::uint64_t artGeneration_ = 0;
};

}  // namespace eng
