#include "Game/ManageGameTexts.h"

#include <iterator>

#include "Game/GameText.h"
#include "Game/PooledObject.h"

void ManageGameTexts::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Destroy(this);
    return;
  }
  Instance = this;
}

void ManageGameTexts::Start() {
  if (Instance.get() != this) return;
  // The root canvas above the container.
  rtGameCanvas.reset();
  for (eng::GameObject* g = gameTextsContainer.get(); g; g = g->parent())
    if (g->GetComponent<eng::Canvas>()) rtGameCanvas = eng::RectTransform::Of(g);
  MakePool();
}

void ManageGameTexts::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void ManageGameTexts::MakePool() {
  PooledObject::Fill(gameTextsPool, gameTextsContainer.get(), gameTextPrefab, NUM_GAME_TEXTS_TO_GENERATE);
}

eng::Vector2 ManageGameTexts::GetWorldRect(eng::Vector2 size) const {
  if (const eng::RectTransform* rt = rtGameCanvas.get()) {
    const eng::Vector3 s = rt->transform().localScale();
    return {size.x * s.x, size.y * s.y};
  }
  return size;
}

void ManageGameTexts::InstantiateGameText(eng::Vector3 position, eng::Vector2 size, const std::string& text,
                                          eng::Color color, int type) {
  if (eng::Engine::nothingDrawn()) return;
  eng::GameObject* obj = PooledObject::HandOut(gameTextsPool, gameTextsHandOut, actualGameTextToGenerate);
  if (!obj) return;
  lastSpawnedGameText = obj;
  eng::RandomStream& jitter = eng::Random::Cosmetic();
  eng::Vector2 screen;
  if (type == 0) {
    // The fortress's rectangle scaled by the canvas is a size on the screen:
    // the spread is taken there, around the point that shows the fortress.
    const eng::Vector2 wh = GetWorldRect(size);
    screen = eng::UiServicesHook().worldToScreen(nullptr, position);
    screen.x += jitter.Range(-wh.x / 5, wh.x / 5);
    screen.y += jitter.Range(0.f, wh.y * 0.25f);
  } else {
    eng::Vector3 at = position;
    at.x += jitter.Range(-0.5f, 0.5f);
    at.y += jitter.Range(0.2f, 0.5f);
    screen = eng::UiServicesHook().worldToScreen(nullptr, at);
  }
  Show(*obj, screen, text, color);
}

eng::Vector2 ManageGameTexts::UnitTextSpread(int n) {
  // Two columns either side of the bar; a column is used every other number,
  // 0.4 s apart at the least (a unit shows a number every 0.2 s at most), by
  // when its last number has risen clear of it (GameText::riseSpeed).
  static constexpr eng::Vector2 kPattern[] = {{-52, 24}, {52, 24}};
  constexpr int kCount = int(std::size(kPattern));
  return kPattern[((n % kCount) + kCount) % kCount];
}

void ManageGameTexts::InstantiateUnitText(eng::Vector3 barPosition, const std::string& text, eng::Color color, int n) {
  if (eng::Engine::nothingDrawn()) return;
  eng::GameObject* obj = PooledObject::HandOut(gameTextsPool, gameTextsHandOut, actualGameTextToGenerate);
  if (!obj) return;
  lastSpawnedGameText = obj;
  Show(*obj, eng::UiServicesHook().worldToScreen(nullptr, barPosition) + UnitTextSpread(n), text, color);
}

void ManageGameTexts::Show(eng::GameObject& obj, eng::Vector2 screen, const std::string& text, eng::Color color) {
  obj.transform().SetPosition({screen.x, screen.y, obj.transform().position().z});
  if (auto* gt = obj.GetComponentInChildren<GameText>(true)) {
    gt->text = text;
    gt->color = color;
  }
  obj.SetActive(true);
}
