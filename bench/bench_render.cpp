// One offscreen frame at 1920x1080 with SDL's software renderer: 300 world
// sprites, 100 texts and 50 widget rectangles (sliced button and panel art).
// Offscreen frames are drawn directly into the frame's pixels (the same bytes
// SDL gives); BM_OffscreenFrameThroughSdl draws the same frame through SDL.
#include <benchmark/benchmark.h>
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui/draw_list.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kSprites[] = {"icons/coin", "icons/gem", "icons/star", "ui/arrow_right", "ui/close", "ui/circle"};
const char* kWidgets[] = {"ui/button_green", "ui/button_blue", "ui/panel", "ui/button_red", "ui/bar_back"};

struct Scene {
  std::unique_ptr<eng::Renderer> renderer;
  std::vector<eng::Transform*> sprites;
  bool changingTexts = false;
  long long frame = 0;

  explicit Scene(bool direct = true) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::Engine::Reset();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_BENCH_DATA_DIR);
    renderer = std::make_unique<eng::Renderer>(std::make_unique<eng::OffscreenRenderBackend>(1920, 1080));
    renderer->SetDirectDrawing(direct);
    auto* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<eng::Camera>();
    for (int i = 0; i < 300; ++i) {
      auto* go = eng::GameObject::Create("sprite");
      auto* s = go->AddComponent<eng::SpriteRenderer>(kSprites[i % 6]);
      s->sortingOrder = i % 7;
      go->transform().SetLocalPosition({-8.5f + float(i % 20) * 0.9f, -4.5f + float(i / 20) * 0.6f, 0});
      go->transform().SetLocalEulerZ(float(i % 4) * 15);
      go->transform().SetLocalScale({0.6f, 0.6f, 1});
      sprites.push_back(&go->transform());
    }
    eng::UiDrawListBuilderHook() = [this](eng::UiDrawList& ui) {
      for (int i = 0; i < 50; ++i) {
        auto& w = ui.AddSprite({float(i % 10) * 190 + 5, float(i / 10) * 110 + 400, 180, 90}, kWidgets[i % 5]);
        w.sliced = true;
      }
      for (int i = 0; i < 100; ++i) {
        std::string text = i % 3 ? "Torre " : "Oro: <color=#FFD700>";
        text.append(std::to_string(i % 3 ? i : i * 10));
        if (i % 3 == 0) text.append("</color>");
        if (changingTexts) text.append(" ").append(std::to_string(frame));
        ui.AddText({float(i % 10) * 190 + 5, float(i / 10) * 36 + 20, 180, 32}, std::move(text), 24, {1, 1, 1, 1},
                   eng::TextAnchor::MiddleCenter);
      }
    };
    renderer->DrawFrame();  // art rasterized and textures made once, outside the timing
  }
  ~Scene() {
    eng::UiDrawListBuilderHook() = nullptr;
    renderer.reset();
    eng::Engine::Reset();
  }
};

void BM_OffscreenFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.renderer->DrawFrame();
  state.counters["sprites"] = scene.renderer->lastFrame().sprites;
  state.counters["uiCommands"] = scene.renderer->lastFrame().uiCommands;
}
BENCHMARK(BM_OffscreenFrame)->Unit(benchmark::kMillisecond);

// Every text changes every frame (counters, timers): no glyph run is reused.
void BM_OffscreenFrameChangingTexts(benchmark::State& state) {
  Scene scene;
  scene.changingTexts = true;
  for (auto _ : state) {
    ++scene.frame;
    scene.renderer->DrawFrame();
  }
}
BENCHMARK(BM_OffscreenFrameChangingTexts)->Unit(benchmark::kMillisecond);

// Every sprite turns a little every frame: no turned picture is reused.
void BM_OffscreenFrameTurningSprites(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (eng::Transform* t : scene.sprites) t->Rotate(1.7f);
    scene.renderer->DrawFrame();
  }
}
BENCHMARK(BM_OffscreenFrameTurningSprites)->Unit(benchmark::kMillisecond);

// The static frame drawn through SDL's software renderer (the same pixels).
void BM_OffscreenFrameThroughSdl(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.renderer->DrawFrame();
}
BENCHMARK(BM_OffscreenFrameThroughSdl)->Unit(benchmark::kMillisecond);

}  // namespace
