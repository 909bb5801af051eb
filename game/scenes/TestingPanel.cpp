/*
 * Builds the tester's panel under the menu's interface from a table of operations, and can have it
 * opened whenever the main menu loads. BuildTestingPanel turns the table rows into buttons that
 * call ManageCanvasTesting through a checked reference, and returns the root still hidden.
 * Automatic opening goes through a notification: a scene-loaded handler creates a short-lived
 * object, which posts the message from its first update.
 */
#include "scenes/TestingPanel.h"

#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "UI/ManageCanvasTesting.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RewardsKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using Panel = eng::Ref<ManageCanvasTesting>;

// The amounts bound to the two add buttons.
constexpr int kCoinsPerPress = 100000;
// The button captions in Operations() spell both amounts out as text, so a new amount has to be
// changed there too.
constexpr int kAdsCoinsPerPress = 1000;

struct Operation {
  const char* name;
  const char* es;
  const char* en;
  const char* face;
  // Takes the manager as an argument, so the shared table holds no reference to a particular
  // panel.
  std::function<void(ManageCanvasTesting&)> run;
};

// The table is made on the first call and lives until the program ends, so the returned reference
// stays valid across menu reloads.
const std::array<Operation, 9>& Operations() {
  static const std::array<Operation, 9> operations = {{
      {"ButtonReset", "Borrar todo", "Reset everything", "ui/button_red", [](ManageCanvasTesting& p) { p.Button_Reset(); }},
      {"ButtonAddCoins", "+100000 monedas", "+100000 coins", "ui/button_yellow",
       [](ManageCanvasTesting& p) { p.Button_AddCoins(kCoinsPerPress); }},
      {"ButtonAddAdsCoins", "+1000 gemas", "+1000 gems", "ui/button_yellow",
       [](ManageCanvasTesting& p) { p.Button_AddAdsCoins(kAdsCoinsPerPress); }},
      {"ButtonUnlockUnits", "Guerreros listos", "Warriors ready", "ui/button_blue",
       [](ManageCanvasTesting& p) { p.Button_UnlockUnits(); }},
      {"ButtonUnlockCards", "Hechizos listos", "Spells ready", "ui/button_blue",
       [](ManageCanvasTesting& p) { p.Button_UnlockCards(); }},
      {"ButtonGetRelics", "+2 reliquias", "+2 relics", "ui/button_blue",
       [](ManageCanvasTesting& p) { p.Button_GetRelics(); }},
      {"ButtonLastLevelSuccess", "Ganar un nivel", "Win a level", "ui/button_green",
       [](ManageCanvasTesting& p) { p.Button_LastLevelSuccess(); }},
      {"ButtonBulkLevelSuccess", "Ganar 20 niveles", "Win 20 levels", "ui/button_green",
       [](ManageCanvasTesting& p) { p.Button_BulkLevelSuccess(); }},
      {"ButtonLevelUpBattlePass", "Pase de batalla +1", "Battle pass +1", "ui/button_green",
       [](ManageCanvasTesting& p) { p.Button_LevelUpBattlePass(); }},
  }};
  return operations;
}

// Sends the menu "OpenCanvasTesting" in its first frame, once it has started.
class TestingPanelOpener : public eng::Component {
 public:
  void Update() override {
    NotificationCenter::DefaultCenter()->PostNotification(this, Msg::OpenCanvasTesting);
    // One post is enough: left alive, the opener would send the message again every frame.
    eng::Destroy(gameObject());
  }
};

}  // namespace

GameObject* BuildTestingPanel(GameObject* canvasUI) {
  GameObject* root = ui::Node("CanvasTesting", canvasUI);
  ui::Stretch(root);
  root->SetActive(false);
  auto* manager = root->AddComponent<ManageCanvasTesting>();
  const Panel panel(manager);
  GameObject* veil = ui::Node("Veil", root);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);
  // Below the currency bar, which the menu draws over its own interface.
  GameObject* box = ui::Node("Panel", root, {0, -20}, {1400, 780});
  collection::Sliced(box, "ui/panel_dark");
  ui::FittedLabel(ui::Node("Title", box, {0, 320}, {1200, 80}), "Panel de pruebas", "Testing panel", 60);
  manager->serverTimeText = ui::AddText(ui::Node("ServerTime", box, {0, 225}, {1200, 110}), "Server Time\n-", 40,
                                        eng::TextAnchor::MiddleCenter, ui::kAccent);
  GameObject* buttons = ui::Node("Buttons", box, {0, -30}, {1320, 420});
  for (std::size_t i = 0; i < Operations().size(); ++i) {
    const Operation& op = Operations()[i];
    // Three columns, filled row by row, with (0, 0) in the middle. For i = 5 the column is 2 and
    // the row 5 / 3 = 1, giving (440, 0); i = 6 starts the last row at (-440, -140). A tenth
    // operation would land on a fourth row at y = -280.
    const float x = (float(i % 3) - 1) * 440;
    const float y = (1 - float(i / 3)) * 140;
    ui::AddButton(op.name, buttons, {x, y}, {410, 115}, op.es, op.en,
                  [panel, run = op.run] {
                    ui::ClickSound();
                    if (panel) run(*panel);
                  },
                  op.face, 36);
  }
  // The close action outlives this function, so it keeps a checked reference instead of the raw
  // root pointer.
  const eng::Ref<GameObject> self(root);
  ui::AsBack(ui::AddButton("ButtonClose", box, {0, -315}, {320, 100}, "Cerrar", "Close",
                           [self] {
                             ui::ClickSound();
                             if (self) self->SetActive(false);
                           },
                           "ui/button_red", 40));
  return root;
}

void OpenTestingPanelOnMenu() {
  // Nothing here removes the handler, so one call covers the whole run; a second call would add a
  // second handler.
  eng::SceneManager::sceneLoaded().Add([](eng::Scene& scene, eng::LoadSceneMode) {
    if (scene.name() == kMainScene) eng::GameObject::Create("TestingPanelOpener")->AddComponent<TestingPanelOpener>();
  });
}

}  // namespace scenes
