#include "scenes/BattleBackgrounds.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "Game/ManageGameBackgrounds.h"
#include "Scriptables/Backgrounds.h"
#include "Scriptables/Levels.h"

namespace scenes {

namespace {

// The layers' feet lie a little under the top of the floor, which hides them.
constexpr float kLayerBelowGround = 0.5f;
// The floor reaches this far below the top of the ground strip (past the
// view's bottom edge) and spreads this wide (past both ends of any field).
constexpr float kFloorDepth = 8;
constexpr float kFloorWidth = 200;
constexpr int kFloorOrder = 10;
constexpr int kParticlesOrder = 5;

// The battlefield's scroll view. Its own per-frame work (a layout pass over
// the whole interface, inertia, keeping the content in bounds) runs only while
// the player drags or the field glides; at rest, and while the battle's pans
// move it, the content is only kept between the field's two ends (it sits at
// the view's left edge, pivot there). A battle spends most of its frames so.
class BattlefieldScrollRect : public eng::ScrollRect {
 public:
  void LateUpdate() override {
    const bool gliding = velocity.x != 0 || velocity.y != 0;
    if (isDragging() || gliding) {
      eng::ScrollRect::LateUpdate();
      return;
    }
    eng::RectTransform* c = content.get();
    if (!c) return;
    // (Raw reads: they do not bring the layout up to date.)
    const float view = eng::RectTransform::Of(gameObject())->RawRect().width;
    const eng::Vector2 at = c->RawAnchoredPosition();
    const float x = std::clamp(at.x, std::min(0.f, view - c->RawRect().width), 0.f);
    if (x != at.x) c->SetAnchoredPosition({x, at.y});
  }
};

eng::SpriteRenderer* Picture(const std::string& name, eng::GameObject* parent, const std::string& key, int order) {
  eng::GameObject* obj = eng::GameObject::Create(name, parent);
  auto* sprite = obj->AddComponent<eng::SpriteRenderer>(key);
  sprite->sortingLayerName = "Background";
  sprite->sortingOrder = order;
  return sprite;
}

eng::GameObject* BuildBackground(const BattleBackground& look, eng::GameObject* parent, float groundTop) {
  eng::GameObject* background = eng::GameObject::Create("Background_" + std::to_string(look.background), parent);
  const float baseY = groundTop - kLayerBelowGround;
  for (int row = 0; row < 2; ++row) {
    eng::GameObject* rowObject = eng::GameObject::Create(row == 0 ? "Row1" : "Row2", background);
    for (std::size_t i = 0; i < look.layers.size() && i < std::size_t(BattleBackground::MAX_LAYERS); ++i) {
      eng::SpriteRenderer* layer = Picture("Layer" + std::to_string(i), rowObject, look.layers[i], int(i));
      const float x = row * ManageGameBackgrounds::OFFSET_BG2 - ManageGameBackgrounds::OFFSET;
      layer->transform().SetLocalPosition({x, baseY, 0});
    }
  }
  background->SetActive(false);
  return background;
}

eng::GameObject* BuildFloor(const BattleBackground& look, eng::GameObject* parent, float groundTop) {
  eng::SpriteRenderer* floor = Picture("Floor_" + std::to_string(look.background), parent, look.floor, kFloorOrder);
  floor->transform().SetLocalPosition({0, groundTop - kFloorDepth / 2, 0});
  floor->transform().SetLocalScale({kFloorWidth, kFloorDepth, 1});
  floor->gameObject()->SetActive(false);
  return floor->gameObject();
}

eng::GameObject* BuildLapParticles(eng::GameObject* cameraObject) {
  eng::GameObject* obj = eng::GameObject::Create("EpicModeParticles", cameraObject);
  // Embers rising from below the lanes over the whole width of the view.
  obj->transform().SetLocalPosition({0, -9, 10});
  auto* ps = obj->AddComponent<eng::ParticleSystem>();
  ps->rateOverTime = 14;
  ps->startLifetimeMin = 5;
  ps->startLifetimeMax = 8;
  ps->startSpeedMin = 0.8f;
  ps->startSpeedMax = 1.8f;
  ps->startSizeMin = 0.1f;
  ps->startSizeMax = 0.28f;
  ps->startColor = eng::Color{1, 0.55f, 0.2f, 0.85f};
  ps->shapeRadius = 24;
  ps->shapeAngle = 90;
  ps->shapeSpread = 40;
  ps->endAlpha = 0;
  ps->endSize = 0.5f;
  ps->maxParticles = 200;
  ps->simulationSpace = eng::ParticleSystemSimulationSpace::World;
  ps->sortingLayerName = "Background";
  ps->sortingOrder = kParticlesOrder;
  obj->SetActive(false);
  return obj;
}

}  // namespace

void BuildBattleBackgrounds(ManageGameBackgrounds& backgrounds, const Backgrounds* catalog, eng::GameObject* field,
                            eng::GameObject* cameraObject, float groundTop) {
  std::vector<BattleBackground> looks;
  if (catalog) looks = catalog->backgrounds;
  for (int i = 0; i < Levels::NUM_BACKGROUNDS; ++i) {
    bool found = false;
    for (const BattleBackground& b : looks) found = found || b.background == i;
    if (found) continue;
    BattleBackground plain;
    plain.background = i;
    plain.layers = {"battle/sky"};
    plain.floor = "battle/ground";
    looks.push_back(plain);
  }
  int count = 0;
  for (const BattleBackground& b : looks) count = std::max(count, b.background + 1);
  backgrounds.backgrounds.assign(std::size_t(count), {});
  backgrounds.floors.assign(std::size_t(count), {});

  eng::GameObject* root = eng::GameObject::Create("Backgrounds", field);
  for (const BattleBackground& look : looks) {
    if (look.background < 0) continue;
    backgrounds.backgrounds[std::size_t(look.background)] = BuildBackground(look, root, groundTop);
  }
  for (const BattleBackground& look : looks) {
    if (look.background < 0) continue;
    backgrounds.floors[std::size_t(look.background)] = BuildFloor(look, root, groundTop);
  }
  if (cameraObject) {
    backgrounds.epicModeParticles = BuildLapParticles(cameraObject);
    backgrounds.fieldCamera = cameraObject->GetComponent<eng::Camera>();
  }

  // The scroll view over the whole screen, under the heads-up widgets.
  eng::GameObject* canvasObject = eng::CreateUiObject("CanvasGameScroll", nullptr);
  auto* canvas = canvasObject->AddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
  canvas->sortingOrder = 0;
  auto* scaler = canvasObject->AddComponent<eng::CanvasScaler>();
  scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1920, 1080};
  scaler->matchWidthOrHeight = 1;
  eng::GameObject* view = eng::CreateUiObject("ScrollView", canvasObject);
  eng::RectTransform* viewRect = eng::RectTransform::Of(view);
  viewRect->SetAnchors({0, 0}, {1, 1});
  viewRect->SetOffsetMin({0, 0});
  viewRect->SetOffsetMax({0, 0});
  auto* touch = view->AddComponent<eng::Image>();
  touch->color = eng::Color{1, 1, 1, 0};
  // Drags are taken once the opening pan has ended.
  touch->raycastTarget = false;
  eng::GameObject* content = eng::CreateUiObject("Content", view);
  eng::RectTransform* contentRect = eng::RectTransform::Of(content);
  contentRect->SetAnchors({0, 0}, {0, 1});
  contentRect->SetPivot({0, 0.5f});
  contentRect->SetSizeDelta({1920, 0});
  contentRect->SetAnchoredPosition({0, 0});
  auto* scroll = view->AddComponent<BattlefieldScrollRect>();
  scroll->content = contentRect;
  scroll->horizontal = true;
  scroll->vertical = false;
  scroll->movementType = eng::ScrollRect::MovementType::Clamped;
  scroll->SetEnabled(false);

  backgrounds.canvasGameScrollRect = scroll;
  backgrounds.canvasGameContent = contentRect;
}

}  // namespace scenes
