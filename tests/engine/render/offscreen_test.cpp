// Frames drawn offscreen with the software renderer, checked pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <eng/render.h>

#include <filesystem>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using eng::Color;

// Draws small scenes into a memory frame and reads single pixels back to check sprites, UI
// commands, text, particles, letterboxing and PNG output. The fixture builds the art, a renderer
// over an offscreen backend and a camera; a test then adds objects or sets the UI hook, calls Draw
// and samples colours with At. Pixel rows count down from the top while world and UI coordinates
// count up, so expected positions are flipped in y. Sample points keep off the edges of shapes, so
// rounding there does not decide a result.
const Color kSky = Color::FromBytes(10, 20, 30);
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

// A 100x100 frame whose camera shows 2x2 world units (50 pixels per unit),
// with plain test art: 100x100 pixels = 1x1 unit.
class Offscreen : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(art.AddDescriptions(R"({"sprites": {
        "test/red": {"size": [100, 100], "shapes": [{"type": "rect", "fill": "#FF0000"}]},
        "test/green": {"size": [100, 100], "shapes": [{"type": "rect", "fill": "#00FF00"}]},
        "test/white": {"size": [100, 100], "shapes": [{"type": "rect", "fill": "#FFFFFF"}]},
        "test/halves": {"size": [100, 100], "shapes": [{"type": "rect", "rect": [0, 0, 50, 100], "fill": "#FF0000"},
                                                       {"type": "rect", "rect": [50, 0, 50, 100], "fill": "#00FF00"}]},
        "test/bottom": {"size": [100, 100], "pivot": [0.5, 0], "shapes": [{"type": "rect", "fill": "#FF0000"}]}}})",
                                    "art/test.json")
                    .empty());
    Use(std::make_unique<eng::OffscreenRenderBackend>(100, 100));
    auto* go = eng::GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform().SetLocalPosition({0, 0, -10});
    camera = go->AddComponent<eng::Camera>();
    // Half the view height is 1 unit, so world point (x, y) lands on pixel (50 + 50x, 50 - 50y); a
    // sprite at (0.5, 0.5) is centred on (75, 25).
    camera->orthographicSize = 1;
    camera->backgroundColor = kSky;
  }
  void TearDown() override {
    // The renderer goes before the base class resets the engine and restores the log sink. It owns
    // the backend, so the backend pointer must not be used after this.
    renderer.reset();
    RenderTest::TearDown();
  }
  // Replaces the renderer and its backend, also in the middle of a test; the world and the camera
  // stay. The raw pointer has to be taken before the move, which leaves b empty.
  void Use(std::unique_ptr<eng::OffscreenRenderBackend> b) {
    ASSERT_TRUE(b->ok()) << b->error();
    backend = b.get();
    renderer = std::make_unique<eng::Renderer>(std::move(b));
    renderer->SetArtLibrary(art);
  }
  eng::SpriteRenderer* Sprite(const std::string& key, eng::Vector3 at = {}) {
    auto* s = eng::GameObject::Create(key)->AddComponent<eng::SpriteRenderer>(key);
    s->transform().SetLocalPosition(at);
    return s;
  }
  Color At(int x, int y) const { return backend->PixelAt(x, y); }
  void Draw() { renderer->DrawFrame(); }

  // Tests add art after Use has handed this over and expect the next frame to show it. It is
  // declared before the renderer and so is destroyed after it.
  eng::ArtLibrary art;
  std::unique_ptr<eng::Renderer> renderer;
  eng::OffscreenRenderBackend* backend = nullptr;
  eng::Camera* camera = nullptr;
};

TEST_F(Offscreen, ASpriteOfAKnownColourOnAKnownBackground) {
  Sprite("test/red");
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), kRed));
  EXPECT_TRUE(NearColor(At(26, 26), kRed));  // a 1x1 unit sprite covers 25..75
  EXPECT_TRUE(NearColor(At(73, 73), kRed));
  EXPECT_TRUE(NearColor(At(23, 50), kSky));
  EXPECT_TRUE(NearColor(At(5, 5), kSky));
  EXPECT_EQ(renderer->lastFrame().sprites, 1);
}

TEST_F(Offscreen, ChangedArtIsDrawnAnewNotFromAStaleTexture) {
  Sprite("test/red");
  // This first draw gives the renderer a red picture to keep; without it the check after the
  // change could not catch a stale one.
  Draw();
  ASSERT_TRUE(NearColor(At(50, 50), kRed));
  ASSERT_TRUE(
      art.AddDescriptions(
             R"({"sprites": {"test/red": {"size": [100, 100], "shapes": [{"type": "rect", "fill": "#00FF00"}]}}})",
             "art/again.json")
          .empty());
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), kGreen));
}

TEST_F(Offscreen, WorldYIsUpAndTheCameraFollowsItsTransform) {
  Sprite("test/red", {0.5f, 0.5f, 0});  // upper-right quarter of the frame
  Draw();
  EXPECT_TRUE(NearColor(At(75, 25), kRed));
  EXPECT_TRUE(NearColor(At(25, 75), kSky));
  // The camera moves onto the sprite, whose centre goes from pixel (75, 25) to (50, 50).
  camera->transform().SetLocalPosition({0.5f, 0.5f, -10});
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), kRed));
}

TEST_F(Offscreen, HigherSortingOrderDrawsOnTop) {
  auto* red = Sprite("test/red");
  auto* green = Sprite("test/green");
  // Both sprites cover the same pixels and green was created later, so it takes the higher order
  // to bring red to the front.
  red->sortingOrder = 1;
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), kRed));
  green->sortingLayerName = "Units";  // a later layer wins over any order
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), kGreen));
}

TEST_F(Offscreen, TintAlphaScaleFlipAndPivot) {
  auto* s = Sprite("test/white");
  s->color = {0, 0, 1, 1};
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), {0, 0, 1, 1}));
  s->color = {1, 1, 1, 0.5f};
  Draw();
  // Half of white over half of the sky: red is (1 + 10 / 255) / 2, about 0.52, and blue (1 + 30 /
  // 255) / 2, about 0.56.
  const Color half = At(50, 50);
  EXPECT_NEAR(half.r, (1 + kSky.r) / 2, 0.02);
  EXPECT_NEAR(half.b, (1 + kSky.b) / 2, 0.02);

  s->color = {};
  s->sprite = "test/halves";
  Draw();
  EXPECT_TRUE(NearColor(At(35, 50), kRed));
  EXPECT_TRUE(NearColor(At(65, 50), kGreen));
  s->flipX = true;
  Draw();
  EXPECT_TRUE(NearColor(At(35, 50), kGreen));
  // The flip is cleared first, since it would cancel the mirroring of the negative scale below.
  s->flipX = false;
  s->transform().SetLocalScale({-2, 2, 1});  // mirrored and twice as large: 0..100
  Draw();
  EXPECT_TRUE(NearColor(At(5, 50), kGreen));
  EXPECT_TRUE(NearColor(At(95, 50), kRed));

  s->transform().SetLocalScale({1, 1, 1});
  s->sprite = "test/bottom";  // pivot at the bottom middle: stands on its position
  Draw();
  EXPECT_TRUE(NearColor(At(50, 45), kRed));
  EXPECT_TRUE(NearColor(At(50, 55), kSky));
}

TEST_F(Offscreen, UiDrawListRectsAreInScreenSpaceYUpAndClipped) {
  eng::UiDrawListBuilderHook() = [](eng::UiDrawList& ui) {
    ui.AddRect({0, 0, 20, 10}, kRed);  // the bottom-left corner
    auto& clipped = ui.AddRect({60, 60, 40, 40}, kGreen);
    clipped.clip = true;
    clipped.clipRect = {80, 80, 20, 20};
  };
  Draw();
  // UI rows 0..10 are pixel rows 90..100, so (5, 95) lies in the rectangle and (5, 85) above it.
  // The clip at 80..100 keeps only pixel rows 0..20 of the green one.
  EXPECT_TRUE(NearColor(At(5, 95), kRed));
  EXPECT_TRUE(NearColor(At(5, 85), kSky));
  EXPECT_TRUE(NearColor(At(90, 10), kGreen));
  EXPECT_TRUE(NearColor(At(70, 30), kSky));  // inside the rect, outside its clip
  EXPECT_EQ(renderer->lastFrame().uiCommands, 2);
}

TEST_F(Offscreen, AHoledCommandDrawsEverywhereButItsHole) {
  eng::UiDrawListBuilderHook() = [](eng::UiDrawList& ui) {
    auto& veil = ui.AddRect({0, 0, 100, 100}, kRed);
    veil.hole = true;
    veil.holeRect = {40, 40, 20, 20};
  };
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), kSky));  // the highlighted spot stays clear
  // One point on each side of the hole and two far corners, so a missing band around it is
  // noticed.
  for (auto [x, y] : {std::pair{50, 20}, {50, 80}, {20, 50}, {80, 50}, {5, 5}, {95, 95}})
    EXPECT_TRUE(NearColor(At(x, y), kRed)) << x << "," << y;
}

TEST_F(Offscreen, UiSpritesFillHorizontally) {
  eng::UiDrawListBuilderHook() = [](eng::UiDrawList& ui) {
    auto& bar = ui.AddSprite({0, 0, 100, 100}, "test/white", kGreen);
    bar.fillMethod = eng::UiFillMethod::Horizontal;
    // 0.3 of a width of 100 fills x = 0..30 from the left; the rest is not painted and shows the
    // sky.
    bar.fillAmount = 0.3f;
  };
  Draw();
  EXPECT_TRUE(NearColor(At(20, 50), kGreen));
  EXPECT_TRUE(NearColor(At(40, 50), kSky));
}

TEST_F(Offscreen, TheLogicalScreenIsLetterboxedIntoTheFrame) {
  // The scale is the smaller of 200 / 100 and 100 / 100, so the picture stays 100 wide, sits at x
  // = 50..150 and leaves a bar of 50 on either side.
  Use(std::make_unique<eng::OffscreenRenderBackend>(200, 100, eng::Vector2{100, 100}));
  eng::UiDrawListBuilderHook() = [](eng::UiDrawList& ui) { ui.AddRect({0, 0, 100, 100}, kRed); };
  Draw();
  EXPECT_TRUE(NearColor(At(10, 50), {0, 0, 0, 1}));  // bar
  EXPECT_TRUE(NearColor(At(190, 50), {0, 0, 0, 1}));
  EXPECT_TRUE(NearColor(At(60, 50), kRed));
  EXPECT_TRUE(NearColor(At(140, 50), kRed));
}

TEST_F(Offscreen, TextIsDrawnInsideItsRectangle) {
  if (!renderer->text().available()) GTEST_SKIP() << "no font installed";
  // On black, a bright red channel can only come from the white text. Its rectangle spans UI rows
  // 50..100, which are pixel rows 0..49.
  camera->backgroundColor = {0, 0, 0, 1};
  eng::UiDrawListBuilderHook() = [](eng::UiDrawList& ui) {
    ui.AddText({0, 50, 100, 50}, "¡Ñandú!", 20, {1, 1, 1, 1}, eng::TextAnchor::MiddleCenter);
  };
  Draw();
  int lit = 0, litOutside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (At(x, y).r > 0.5f) ++(y < 50 ? lit : litOutside);
  EXPECT_GT(lit, 20);
  EXPECT_EQ(litOutside, 0);
  EXPECT_GE(renderer->lastFrame().textRuns, 1);
}

TEST_F(Offscreen, TheFrameIsWrittenAsAPngThatReadsBack) {
  Sprite("test/red", {0.5f, 0.5f, 0});
  Draw();
  const fs::path file = fs::path(ScratchDir("offscreen")).concat(".png");
  // A file left from an earlier run must not stand in for the one saved here.
  fs::remove(file);
  SDL_Surface* frame = backend->CaptureFrame();
  std::string error;
  ASSERT_TRUE(eng::SaveSurfacePng(frame, file, error)) << error;
  SDL_FreeSurface(frame);
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // RGBA32 puts the bytes in the order r, g, b, a on any machine, which the lookup below relies on
  // whatever format the loader chose.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(rgba->w, 100);
  EXPECT_EQ(rgba->h, 100);
  auto px = [&](int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
  };
  EXPECT_TRUE(NearColor(px(75, 25), kRed));
  EXPECT_TRUE(NearColor(px(25, 75), kSky));
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  fs::remove(file);

  EXPECT_FALSE(eng::SaveSurfacePng(backend->surface(), "/nonexistent-dir/frame.png", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(Offscreen, NoCameraLeavesTheFrameBlackAndOffscreenSpritesAreSkipped) {
  Sprite("test/red", {30, 0, 0});
  Draw();
  EXPECT_EQ(renderer->lastFrame().sprites, 0);
  // The camera member dangles from here on. Without a camera the frame is black, not sky, even
  // with a sprite at the origin.
  eng::DestroyImmediate(camera->gameObject());
  Sprite("test/red");
  Draw();
  EXPECT_TRUE(NearColor(At(50, 50), {0, 0, 0, 1}));
}

TEST_F(Offscreen, ParticlesAreDrawnWhereTheyLive) {
  auto* ps = eng::GameObject::Create("fx")->AddComponent<eng::ParticleSystem>();
  ps->sprite = "test/red";
  // With no speed the particle stays at its birthplace, (-0.5, -0.5), which is pixel (25, 75).
  ps->startSpeedMin = ps->startSpeedMax = 0;
  ps->startSizeMin = ps->startSizeMax = 0.5f;
  ps->simulationSpace = eng::ParticleSystemSimulationSpace::World;
  ps->transform().SetLocalPosition({-0.5f, -0.5f, 0});
  ps->Emit(1);
  Draw();
  EXPECT_TRUE(NearColor(At(25, 75), kRed));
  EXPECT_TRUE(NearColor(At(75, 25), kSky));
  EXPECT_EQ(renderer->lastFrame().particles, 1);
}

TEST_F(Offscreen, TheRendererDrawsAtTheEndOfEveryEngineFrame) {
  // From here the engine step draws, so the test never calls Draw; the fixture still owns the
  // renderer.
  eng::Engine::AddSystem(renderer.get());
  Sprite("test/red");
  Frame();
  Frame();
  EXPECT_EQ(renderer->framesDrawn(), 2);
  EXPECT_TRUE(NearColor(At(50, 50), kRed));
}

}  // namespace
