// Direct drawing paints offscreen frames with the engine's own pixel code; it
// must give the very bytes SDL's software renderer gives for the same frame.
#include <SDL.h>
#include <eng/render.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using eng::Color;

// Draws one crowded scene twice, once through SDL's software renderer and once through the
// engine's direct pixel path, and demands identical bytes. Draw rebuilds the world, the renderer
// and the UI hook from nothing on each call, so two calls can differ only in their arguments and
// in the shared art library. SetUp fills that library, and one test changes it between draws to
// check that old pictures are not reused.
class DirectDrawing : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(art.AddDescriptions(R"({"sprites": {
        "t/ring": {"size": [64, 48], "pivot": [0.3, 0.2], "shapes": [
            {"type": "ellipse", "center": [32, 24], "radii": [30, 22], "fill": "#40C0FFA0",
             "outline": "#102030", "outlineWidth": 3}]},
        "t/box": {"size": [40, 40], "border": 10, "shapes": [
            {"type": "roundrect", "rect": [0, 0, 40, 40], "radius": 9, "fill": "#F0A030",
             "outline": "#503010", "outlineWidth": 2},
            {"type": "rect", "rect": [12, 12, 16, 16], "fill": "#FFFFFF80"}]}}})",
                                    "art/test.json")
                    .empty());
  }

  // Builds the same world and UI, draws it `frames` times and returns the last frame's bytes.
  std::vector<Uint8> Draw(bool direct, int w, int h, eng::Vector2 logical, int frames = 2) {
    eng::Engine::Reset();
    auto backend = std::make_unique<eng::OffscreenRenderBackend>(w, h, logical);
    // The renderer takes ownership of the backend, so this pointer is good only while the renderer
    // lives; the capture below happens before it goes out of scope.
    eng::OffscreenRenderBackend* out = backend.get();
    eng::Renderer renderer(std::move(backend));
    renderer.SetArtLibrary(art);
    renderer.SetDirectDrawing(direct);
    auto* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 2;
    const float angles[] = {0, 12.5f, 90, 180, -37, 360, 270, 0};
    const Color tints[] = {{1, 1, 1, 1}, {1, 0.4f, 0.2f, 1}, {1, 1, 1, 0.45f}, {0.3f, 1, 0.6f, 0.8f}};
    // The different periods mix art, tint, flips, angle and scale. For i = 4 that gives a ring at
    // x = -4.1 + 4 * 1.15 = 0.5, turned by -37 degrees, with scale 0.4 + 4 * 0.35 = 1.8 and its x
    // scale negated because 4 % 9 == 4.
    for (int i = 0; i < 48; ++i) {
      auto* s = eng::GameObject::Create("s")->AddComponent<eng::SpriteRenderer>(i % 3 ? "t/ring" : "t/box");
      s->color = tints[i % 4];
      s->flipX = i % 5 == 1;
      s->flipY = i % 7 == 2;
      auto& t = s->transform();
      t.SetLocalPosition({-4.1f + float(i % 8) * 1.15f, -2.3f + float(i / 8) * 0.9f, 0});  // past every edge
      t.SetLocalEulerZ(angles[i % 8]);
      const float sc = 0.4f + float(i % 6) * 0.35f;
      t.SetLocalScale({i % 9 == 4 ? -sc : sc, sc, 1});
    }
    eng::UiDrawListBuilderHook() = [](eng::UiDrawList& ui) {
      for (int i = 0; i < 6; ++i) {
        // Widths shrink from 70 to 25, so the last box leaves only 5 between its two borders of
        // 10, and the first starts left of the screen at x = -20.
        auto& b = ui.AddSprite({float(i) * 60 - 20, 20, 70 - float(i) * 9, 40}, "t/box");
        b.sliced = true;
        b.color = i % 2 ? Color{1, 1, 1, 1} : Color{0.6f, 0.8f, 1, 0.7f};
      }
      auto& turned = ui.AddSprite({150, 120, 80, 50}, "t/ring");
      turned.rotation = 21;
      turned.clip = true;
      turned.clipRect = {160, 125, 50, 30};
      auto& text = ui.AddText({10, 150, 200, 60}, "Oro: <color=#FFD70080>125</color> <b>hoy</b>", 18,
                              {1, 1, 1, 0.9f}, eng::TextAnchor::MiddleCenter);
      text.outline = true;
      auto& tilted = ui.AddText({60, 60, 160, 40}, "Torre 7", 16, {1, 1, 0.6f, 1});
      tilted.rotation = -15;
    };
    for (int f = 0; f < frames; ++f) renderer.DrawFrame();
    SDL_Surface* s = out->CaptureFrame();
    std::vector<Uint8> bytes;
    if (!s) return bytes;
    for (int y = 0; y < s->h; ++y) {
      // Rows are copied one by one because the pitch may be larger than w * 4; padding bytes would
      // otherwise enter the comparison.
      const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
      bytes.insert(bytes.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
    return bytes;
  }

  eng::ArtLibrary art;
};

TEST_F(DirectDrawing, GivesTheBytesOfSdlsSoftwareRenderer) {
  // In the 200x200 case the 320x180 screen scales by 200 / 320 = 0.625 to a height of 112.5, which
  // leaves the bars above and below.
  struct Case {
    int w, h;
    eng::Vector2 logical;
  };
  // The frame at its own size, letterboxed smaller, and with bars on two sides.
  for (const Case& c : {Case{320, 200, {0, 0}}, Case{213, 120, {320, 180}}, Case{200, 200, {320, 180}}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::vector<Uint8> sdl = Draw(false, c.w, c.h, c.logical);
    const std::vector<Uint8> direct = Draw(true, c.w, c.h, c.logical);
    ASSERT_EQ(direct.size(), sdl.size());
    // The count rises only on a mismatch, and the post-increment lets just the first one set the
    // index. Index 650 in a 320 wide frame is reported as (10, 2).
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < sdl.size(); i += 4)
      if (std::memcmp(&sdl[i], &direct[i], 4) != 0 && differing++ == 0) first = i / 4;
    EXPECT_EQ(differing, 0u) << "first differing pixel: (" << first % size_t(c.w) << ", " << first / size_t(c.w)
                             << ")";
  }
}

TEST_F(DirectDrawing, KeptPicturesDoNotOutliveTheirArt) {
  // The first frame fills the kept pictures; new art under the same key must show on the next.
  const std::vector<Uint8> before = Draw(true, 160, 100, {0, 0}, 1);
  ASSERT_TRUE(art.AddDescriptions(R"({"sprites": {"t/ring": {"size": [64, 48], "pivot": [0.3, 0.2],
      "shapes": [{"type": "rect", "fill": "#FF00FF"}]}}})",
                                  "art/test2.json")
                  .empty());
  // This shows that the new art reached the frame; the next check shows that both paths agree on
  // it.
  EXPECT_NE(Draw(true, 160, 100, {0, 0}, 1), before);
  EXPECT_EQ(Draw(true, 160, 100, {0, 0}, 1), Draw(false, 160, 100, {0, 0}, 1));
}

}  // namespace
