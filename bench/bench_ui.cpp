// Cost of the UI's per-frame work on a scrolling grid of 500 labelled buttons:
// layout refresh, the draw list and a pointer hit-test.
#include <benchmark/benchmark.h>

#include <string>

#include <eng/core.h>
#include <eng/ui.h>

namespace {

using namespace eng;

// Resets the engine, then builds canvas, view, content and buttons, and returns the content object
// so the caller can scroll it. Pointers from an earlier grid must not be used after this call.
GameObject* BuildGrid(int buttons) {
  Engine::Reset();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* view = CreateUiObject("View", canvas);
  view->GetComponent<RectTransform>()->SetSizeDelta({800, 400});
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = CreateUiObject("Content", view);
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  // Ten columns, so 500 buttons make 50 rows; the fitter below takes the content's height from its
  // preferred size.
  grid->constraintCount = 10;
  content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content->GetComponent<RectTransform>();
  for (int i = 0; i < buttons; ++i) {
    GameObject* b = CreateUiObject("Button", content);
    b->AddComponent<Image>();
    b->AddComponent<Button>();
    CreateUiObject("Label", b)->AddComponent<Text>()->text = "Item " + std::to_string(i);
  }
  return content;
}

void BM_UiFrame(benchmark::State& state) {
  GameObject* content = BuildGrid(int(state.range(0)));
  UiDrawList list;
  float x = 0;
  for (auto _ : state) {
    // The offset runs 0, 1, up to 101 and then returns to 0, so it differs from the previous one
    // in each iteration after the first.
    content->GetComponent<RectTransform>()->SetAnchoredPosition({x, 0});  // scrolled a little
    x = x > 100 ? 0 : x + 1;
    Engine::Step(1.0 / 60);
    // Without this the list would carry over the previous frame's commands, and the counter after
    // the loop would not be the size of one frame.
    list.Clear();
    Ui::BuildDrawList(list);
    benchmark::DoNotOptimize(EventSystem::Raycast({500, 250}));
  }
  state.counters["commands"] = double(list.size());
  Engine::Reset();
}
BENCHMARK(BM_UiFrame)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
