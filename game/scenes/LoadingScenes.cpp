/*
 * Builds the two loading screens, which share one layout: a title, a progress bar and a
 * ManageLoadingGameScene that does the loading. The start screen also creates the long-lived
 * services and goes without tips, while the one before a battle has them. Unit templates are
 * registered first, because the manager preloads them. A small component then copies the manager's
 * progress into the bar on each update.
 */
#include "scenes/LoadingScenes.h"

#include <eng/core.h>
#include <eng/ui.h>

#include "Game/ManageGame.h"
#include "Managers/EstadoJuego.h"
#include "Managers/ManageLoadingGameScene.h"
#include "Services/AnalyticsInitializer.h"
#include "Services/AssetLoader.h"
#include "UI/GameFont.h"
#include "UI/UiKit.h"
#include "content/Startup.h"
#include "scenes/BattleTemplates.h"
#include "scenes/Scenes.h"

namespace scenes {

namespace {

constexpr eng::Vector2 kBarSize{900, 44};

// Fills the loading bar with how far the loading has come.
class LoadingProgressBar : public eng::Component {
 public:
  eng::Ref<ManageLoadingGameScene> manager;
  eng::Image* fill = nullptr;
  // Polls the manager instead of being told, and does nothing once the manager is gone. `fill` is
  // a plain pointer without that protection, so the bar's picture has to live as long as this
  // component.
  void Update() override {
    if (ManageLoadingGameScene* m = manager.get(); m && fill) fill->fillAmount = m->Progress();
  }
};

// One tip: a panel with its two-language text; hidden until the manager shows it.
void AddTip(eng::GameObject* tips, int index, const LoadingTip& tip) {
  // The tips all take the same place, so just one should be visible at a time. The index goes into
  // the name, giving Tip0, Tip1 and so on in the content's order.
  eng::GameObject* panel = ui::Node("Tip" + std::to_string(index), tips, {0, 0}, {1400, 200});
  ui::AddImage(panel, eng::Color{}, "ui/panel_dark")->type = eng::Image::Type::Sliced;
  ui::AddLabel(ui::Node("Header", panel, {0, 55}, {1300, 50}), "Consejo", "Tip", 34, eng::TextAnchor::MiddleCenter,
               ui::kAccent);
  ui::AddLabel(ui::Node("Text", panel, {0, -25}, {1300, 110}), tip.es, tip.en, 32);
  panel->SetActive(false);
}

void BuildLoadingScene(eng::Scene& scene, bool withTips) {
  Content::GameContent* content = Content::Current();
  // The units' templates and icons are the assets the loading preloads.
  if (content) BattleTemplates::RegisterUnits(content->units);

  ui::MenuCamera();
  eng::GameObject* canvas = ui::OverlayCanvas("CanvasLoading");
  eng::GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, ui::kBackdrop);
  ui::AddText(ui::Node("Title", canvas, {0, 260}, {1400, 180}), "Vellmora", 150, eng::TextAnchor::MiddleCenter,
              ui::kAccent);
  ui::AddLabel(ui::Node("LoadingText", canvas, {0, -250}, {900, 60}), "Cargando...", "Loading...", 40);
  eng::GameObject* bar = ui::Node("ProgressBar", canvas, {0, -330}, kBarSize);
  ui::AddImage(bar, eng::Color{}, "ui/bar_back")->type = eng::Image::Type::Sliced;
  // Leaves a rim inside the bar's back: 900 - 24 = 876 by 44 - 16 = 28 pixels, so 12 at each end
  // and 8 above and below.
  eng::GameObject* fillObject = ui::Node("Fill", bar, {0, 0}, {kBarSize.x - 24, kBarSize.y - 16});
  eng::Image* fill = ui::AddImage(fillObject, ui::kAccent, "ui/white");
  // The horizontal fill shows a share of the picture from 0 to 1, so progress is drawn without
  // resizing the object.
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->fillAmount = 0;
  fill->raycastTarget = false;

  eng::GameObject* managerObject = eng::GameObject::Create("ManageLoadingGameScene");
  auto* manager = managerObject->AddComponent<ManageLoadingGameScene>();
  manager->font = &TextFont();
  if (content) {
    // The manager gets pointers into the loaded content, not copies, so the content must stay in
    // place while loading runs. Units and levels that are absent leave the manager's fields as
    // they were.
    if (content->units.unitMinionOne) manager->unitMinionOne = &*content->units.unitMinionOne;
    if (content->units.unitMinionTwo) manager->unitMinionTwo = &*content->units.unitMinionTwo;
    // The loop variable must be a reference: taking the address of a copy would leave each entry
    // dangling after its turn.
    for (const Level& level : content->levels.bonusLevels) manager->bonusLevels.push_back(&level);
    if (content->levels.tutorialLevel) manager->tutorialLevel = &*content->levels.tutorialLevel;
  }
  // Without tips the manager's `tips` field is left alone. With tips but no content it gets an
  // empty holder.
  if (withTips) {
    eng::GameObject* tips = ui::Node("Tips", canvas, {0, -20}, {1400, 200});
    if (content)
      for (std::size_t i = 0; i < content->loadingTips.size(); ++i) AddTip(tips, int(i), content->loadingTips[i]);
    manager->tips = tips;
  }
  auto* progress = managerObject->AddComponent<LoadingProgressBar>();
  progress->manager = manager;
  progress->fill = fill;
  (void)scene;
}

}  // namespace

// The font is a single static object, made on the first call and kept until the program ends, so
// the address given to each loading manager stays valid.
GameFont& TextFont() {
  static GameFont font;
  return font;
}

void RegisterLoadingScenes() {
  // Leaving a battle releases its preloaded assets from the store.
  if (!ManageGame::onReleaseAsset) ManageGame::onReleaseAsset = &AssetLoader::Release;
  eng::SceneManager::Register(kLoadingMainScene, [](eng::Scene& scene) {
    // Runs before the screen is built, so the manager and the screen's objects are created with
    // the services already there.
    CreateLongLivedServices();
    // The analytics service starts with the first scene, once per start of it.
    eng::GameObject::Create("AnalyticsInitializer")->AddComponent<AnalyticsInitializer>();
    BuildLoadingScene(scene, false);
  });
  eng::SceneManager::Register(kLoadingGameScene, [](eng::Scene& scene) {
    // Opened directly (tests, tools): a game state of its own.
    if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    BuildLoadingScene(scene, true);
  });
}

}  // namespace scenes
