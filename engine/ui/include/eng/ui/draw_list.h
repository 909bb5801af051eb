#pragma once
// What the UI hands to the renderer each drawn frame: a flat, back-to-front
// list of rectangles, sprites and text boxes in screen space. The UI fills it
// (layout, masks, group alpha and sorting are resolved there); the renderer
// only paints it. Neither side needs the other's library: the two meet through
// the hook functions at the end of this header.
//
// Screen space: logical pixels of the screen (1920x1080 in the game, see
// UiServices::screenSize), origin at the bottom-left corner, y up -- the same
// space as Camera::WorldToScreenPoint and the pointer positions below.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eng/math.h"
#include "eng/per_run.h"
#include "eng/ui/text.h"

namespace eng {

struct UiRect {
  float x = 0, y = 0;  // bottom-left corner
  float width = 0, height = 0;
  constexpr bool operator==(const UiRect&) const = default;
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

enum class UiDrawKind {
  Rect,    // a plain rectangle of `color`
  Sprite,  // art `sprite` stretched (or sliced) over the rectangle, tinted by `color`
  Text,    // `text` laid out inside the rectangle
};

enum class UiFillMethod {
  None,        // the whole sprite
  Horizontal,  // fillOrigin 0 = from the left, 1 = from the right
  Vertical,    // fillOrigin 0 = from the bottom, 1 = from the top
  Radial360,   // fillOrigin 0 = bottom, 1 = right, 2 = top, 3 = left; fillClockwise
};

struct UiDrawCommand {
  UiDrawKind kind = UiDrawKind::Rect;
  UiRect rect;
  // Colour or tint; alpha already multiplied by every enclosing group alpha.
  Color color{};
  // Rotation in degrees, counter-clockwise, about `pivot` (0..1 within rect).
  float rotation = 0;
  Vector2 pivot{0.5f, 0.5f};
  // Mirrored drawing (a negative scale on x or y).
  bool flipX = false, flipY = false;
  // Masks and scroll views: nothing outside clipRect is drawn when clip is set.
  bool clip = false;
  UiRect clipRect;

  // --- Sprite ---
  std::string sprite;  // art key ("ui/button_green"); empty draws a plain rect
  bool sliced = false;  // keep the art's border (its "border" in data/art) unstretched
  bool preserveAspect = false;
  UiFillMethod fillMethod = UiFillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;

  // --- Text ---
  std::string text;  // UTF-8
  int fontSize = 14;  // pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;  // <color=#RRGGBB[AA]> / <color=name>, <b>, <i>, <size=N> are markup
  bool bold = false;
  bool wrap = true;      // wrap at the rect's width; otherwise lines run past it
  float lineSpacing = 1;
  // An outline (the UI's outline effect) drawn under the glyphs or the sprite.
  bool outline = false;
  Color outlineColor{0, 0, 0, 0.5f};
  Vector2 outlineDistance{1, -1};

  // A graphic drawn only outside a mask (a highlight's dark veil): nothing
  // inside holeRect is drawn when hole is set.
  bool hole = false;
  UiRect holeRect;
  // The UI element that made the command (for tests and debugging only).
  const void* source = nullptr;
};

class UiDrawList {
 public:
  std::vector<UiDrawCommand> commands;

  void Clear() { commands.clear(); }
  bool empty() const { return commands.empty(); }
  size_t size() const { return commands.size(); }

  UiDrawCommand& AddRect(UiRect r, Color c) {
    UiDrawCommand& d = commands.emplace_back();
    d.kind = UiDrawKind::Rect;
    d.rect = r;
    d.color = c;
    return d;
  }
  UiDrawCommand& AddSprite(UiRect r, std::string key, Color tint = {}) {
    UiDrawCommand& d = commands.emplace_back();
    d.kind = UiDrawKind::Sprite;
    d.rect = r;
    d.sprite = std::move(key);
    d.color = tint;
    return d;
  }
  UiDrawCommand& AddText(UiRect r, std::string text, int fontSize, Color c,
                         TextAnchor alignment = TextAnchor::UpperLeft) {
    UiDrawCommand& d = commands.emplace_back();
    d.kind = UiDrawKind::Text;
    d.rect = r;
    d.text = std::move(text);
    d.fontSize = fontSize;
    d.color = c;
    d.alignment = alignment;
    return d;
  }
};

// --- The hooks where the UI and the renderer meet -------------------------
// Each hook is a per-run slot: what the UI and the renderer install becomes its
// fresh value (kept by Engine::Reset); what a run or a test assigns lasts one run.

// Set by the UI: fills `out` (already cleared) with every enabled canvas of
// the frame, back to front. Called by the renderer once per drawn frame, after
// the world has been drawn. Unset: no UI is drawn.
using UiDrawListBuilder = std::function<void(UiDrawList& out)>;
inline PerRun<UiDrawListBuilder>& UiDrawListBuilderSlot() {
  static PerRun<UiDrawListBuilder> hook;
  return hook;
}
inline UiDrawListBuilder& UiDrawListBuilderHook() { return UiDrawListBuilderSlot(); }

// Set by the renderer: what the UI may ask about drawing. Every member has a
// headless fallback, so the UI never has to test for them.
struct UiServices {
  // True while a renderer draws frames: every frame then ends with every
  // canvas laid out. False (headless): layout is brought up to date only where
  // something reads it, and a frame where nothing does lays nothing out.
  bool drawsFrames = false;
  // Logical screen size in pixels (the reference resolution).
  std::function<Vector2()> screenSize = [] { return Vector2{1920, 1080}; };
  // Size in pixels of `text` set at `fontSize` (rich-text markup removed),
  // wrapped at maxWidth when maxWidth > 0.
  std::function<Vector2(const std::string& text, int fontSize, bool richText, bool bold, float maxWidth)>
      measureText = [](const std::string& text, int fontSize, bool, bool, float) {
        return Vector2{0.55f * float(fontSize) * float(text.size()), 1.2f * float(fontSize)};
      };
  // Size in pixels of a sprite's art (Image.SetNativeSize); 100x100 when unknown.
  std::function<Vector2(const std::string& key)> spriteSize = [](const std::string&) { return Vector2{100, 100}; };
  // Camera mapping for camera and world-space canvases. `camera` is the
  // canvas's camera component (an eng::Camera); null means the main camera.
  // Without a renderer the world is taken as screen pixels.
  std::function<Vector2(Component* camera, Vector3 world)> worldToScreen = [](Component*, Vector3 world) {
    return Vector2{world.x, world.y};
  };
  std::function<Vector3(Component* camera, Vector2 screen)> screenToWorld = [](Component*, Vector2 screen) {
    return Vector3{screen.x, screen.y, 0};
  };
  // Drawing order of a sorting layer (lower first); by default the game's
  // layers Background, Default, Units, Effects, UI, unknown names as Default.
  std::function<int(const std::string& name)> sortingLayerIndex = [](const std::string& name) {
    static const char* const kLayers[] = {"Background", "Default", "Units", "Effects", "UI"};
    for (int i = 0; i < 5; ++i)
      if (name == kLayers[i]) return i;
    return 1;
  };
};
inline PerRun<UiServices>& UiServicesSlot() {
  static PerRun<UiServices> services;
  return services;
}
inline UiServices& UiServicesHook() { return UiServicesSlot(); }
// Makes the services as they are now the ones every run starts with (for
// the renderer and the cameras, which install them for as long as they live).
inline void KeepUiServicesAcrossRuns() { UiServicesSlot().SetFresh(UiServicesSlot().value()); }

// Pointer input for the UI, in screen space. The window loop maps window
// pixels to screen space (letterbox included) and calls this hook, set by the UI.
enum class UiPointerPhase { Down, Move, Up };
struct UiPointerEvent {
  UiPointerPhase phase = UiPointerPhase::Down;
  Vector2 position;  // screen space
  int button = 0;    // 0 = primary
};
using UiPointerHandler = std::function<void(const UiPointerEvent&)>;
inline PerRun<UiPointerHandler>& UiPointerSlot() {
  static PerRun<UiPointerHandler> hook;
  return hook;
}
inline UiPointerHandler& UiPointerHook() { return UiPointerSlot(); }

}  // namespace eng
