// The UI library's widgets drawn through the draw-list seam: what a canvas
// lays out lands on the right pixels of the frame.
#include <eng/render.h>
#include <eng/ui.h>

#include "fixture.h"

namespace {

using eng::Color;

// Each test gets a 200x100 offscreen frame, one small blue sprite, a black-clearing main camera
// and an empty canvas.
class UiSeam : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    auto b = std::make_unique<eng::OffscreenRenderBackend>(200, 100);
    // The raw pointer is taken before the move because b is null afterwards. The renderer owns the
    // backend, so this pointer is good for reading pixels until renderer.reset().
    backend = b.get();
    renderer = std::make_unique<eng::Renderer>(std::move(b));
    ASSERT_TRUE(
        art.AddDescriptions(
               R"({"sprites": {"test/blue": {"size": [10, 10], "shapes": [{"type": "rect", "fill": "#0000FF"}]}}})",
               "art/t.json")
            .empty());
    renderer->SetArtLibrary(art);
    auto* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<eng::Camera>()->backgroundColor = {0, 0, 0, 1};
    canvas = eng::CreateUiObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    // The lambda captures nothing, so it may stay installed after the fixture is gone.
    eng::UiDrawListBuilderHook() = [](eng::UiDrawList& out) { eng::Ui::BuildDrawList(out); };
  }
  void TearDown() override {
    renderer.reset();
    RenderTest::TearDown();
  }
  eng::GameObject* Element(const char* name, eng::Vector2 at, eng::Vector2 size) {
    eng::GameObject* go = eng::CreateUiObject(name, canvas);
    auto* rt = eng::RectTransform::Of(go);
    rt->SetAnchoredPosition(at);
    rt->SetSizeDelta(size);
    return go;
  }
  Color At(int x, int y) const { return backend->PixelAt(x, y); }

  eng::ArtLibrary art;
  std::unique_ptr<eng::Renderer> renderer;
  eng::OffscreenRenderBackend* backend = nullptr;
  eng::GameObject* canvas = nullptr;
};

TEST_F(UiSeam, ImagesAppearWhereTheirRectanglesAre) {
  // Centred on the screen, 40x20, and a sprite image up and to the right of it.
  Element("Panel", {0, 0}, {40, 20})->AddComponent<eng::Image>()->color = {1, 0, 0, 1};
  // Canvas offsets run from the centre with y up, pixels from the top: the centre lands at (100 +
  // 60, 50 - 30) = (160, 20).
  Element("Icon", {60, 30}, {20, 20})->AddComponent<eng::Image>()->sprite = "test/blue";
  renderer->DrawFrame();
  // The panel covers x 80..120 and y 40..60, so (85, 45) lies just inside a corner and (70, 50)
  // just left of it.
  EXPECT_TRUE(NearColor(At(100, 50), {1, 0, 0, 1}));
  EXPECT_TRUE(NearColor(At(85, 45), {1, 0, 0, 1}));
  EXPECT_TRUE(NearColor(At(70, 50), {0, 0, 0, 1}));
  EXPECT_TRUE(NearColor(At(160, 20), {0, 0, 1, 1}));  // y up: above the middle is nearer the top
  // The same spot mirrored top to bottom, which would be blue if y were not turned over.
  EXPECT_TRUE(NearColor(At(160, 80), {0, 0, 0, 1}));
  EXPECT_GE(renderer->lastFrame().uiCommands, 2);
}

TEST_F(UiSeam, TextLabelsAreDrawn) {
  if (!renderer->text().available()) GTEST_SKIP() << "no font installed";
  auto* label = Element("Label", {0, 0}, {200, 100})->AddComponent<eng::Text>();
  label->text = "¡Vamos!";
  label->fontSize = 30;
  label->alignment = eng::TextAnchor::MiddleCenter;
  label->color = {1, 1, 1, 1};
  renderer->DrawFrame();
  int lit = 0;
  // Counts bright pixels instead of comparing shapes, so the result does not hang on the installed
  // font.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) lit += At(x, y).r > 0.5f;
  EXPECT_GT(lit, 50);
  EXPECT_GE(renderer->lastFrame().textRuns, 1);
}

}  // namespace
