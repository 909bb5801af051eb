/*
 * Builds the treasure chest screen and connects it to ManageCanvasTreasure. BuildTreasure
 * registers the coin burst, creates the canvas with its manager, and fills a base panel with the
 * chest on the left and two upgrade panels on the right, both made by the same function from
 * different data. The ad popup, the ad message and the first-visit dialog are added after it and
 * lie on top. Buttons call the manager through a checked reference, and the canvas is switched on
 * once the fields are filled.
 */
#include "scenes/TreasureScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/templates.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "UI/ManageCanvasTreasure.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"
#include "scenes/RewardsKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasTreasure>;
using collection::Picture;
using collection::Sliced;

// The key that joins the two ends: the template is registered under it and the manager gets it as
// collectVFX.
constexpr const char* kCollectVfx = "rewards/CollectVFX";

// The bank master's art is 400 x 600; his mouth sits at (200, 258) of it, in his beard.
constexpr Vector2 kMasterArt{400, 600};
// Counted from the top left of the art, y downwards; BuildTutorial turns it into an offset from
// the centre.
constexpr Vector2 kMouthArt{200, 258};

// What the bank master says on the first visit, one bubble per step.
struct Line {
  const char* es;
  const char* en;
};
// The manager's step count sets the length. An extra line would not compile, but a missing one
// would leave null texts that BuildTutorial then reads, so change the count and the lines
// together.
constexpr std::array<Line, ManageCanvasTreasure::kTutorialSteps> kTutorial = {{
    {"¡Bienvenido a la cámara del tesoro! Soy el maestro del banco y guardo tu cofre.",
     "Welcome to the treasure vault! I am the bank master and I keep your chest."},
    {"El cofre se llena de monedas cada 5 segundos, aunque no estés jugando, hasta que está lleno.",
     "The chest fills with coins every 5 seconds, even while you are away, until it is full."},
    {"Recógelo cuando quieras. Cuando esté lleno, mira un anuncio y te pagaré el doble.",
     "Collect it whenever you like. Once it is full, watch an ad and I will pay you double."},
    {"Gasta monedas en mejorar los ingresos y la capacidad: ¡cuanto más crezca, más rico serás!",
     "Spend coins on more income and more capacity: the bigger it grows, the richer you get!"},
}};

// The reference and the operation are copied into the action, because the button keeps it long
// after the builder has returned. Once the manager is gone a press has no effect.
std::function<void()> Call(const Screen& screen, void (ManageCanvasTreasure::*op)()) {
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}

// ---------------------------------------------------------------- the chest

void BuildChest(GameObject* base, ManageCanvasTreasure* manager, const Screen& screen) {
  GameObject* panel = ui::Node("ChestPanel", base, {-440, -20}, {800, 820});
  // The panel is a background and lets taps through; its buttons take their own.
  Sliced(panel, "ui/panel_dark")->raycastTarget = false;
  GameObject* chest = ui::Node("Chest", panel, {0, 170}, {520, 400});
  rewards::ChestPicture* picture = chest->AddComponent<rewards::ChestPicture>();
  // The component needs the image it draws on, so it is set right away, with the filling chest as
  // the first picture.
  picture->image = Picture(chest, rewards::kChestFilling);
  ui::FittedLabel(ui::Node("Caption", panel, {0, -70}, {720, 50}), "Monedas en el cofre", "Coins in the chest", 36);
  GameObject* amount = ui::Node("Accumulated", panel, {0, -140}, {600, 90});
  Picture(ui::Node("Icon", amount, {-170, 0}, {84, 84}), "icons/coin");
  manager->accumulatedText = collection::Bold(
      ui::AddText(ui::Node("Text", amount, {50, 0}, {340, 90}), "0", 68, eng::TextAnchor::MiddleLeft, ui::kAccent));

  // The two collect buttons mirror each other around the panel's middle: at -190 and 190 with a
  // width of 340 they leave a gap of 40.
  eng::Button* collect = ui::AddButton("ButtonCollect", panel, {-190, -260}, {340, 120}, "Recoger", "Collect",
                                       Call(screen, &ManageCanvasTreasure::Button_CollectAccumulated), "ui/button_green",
                                       44);
  manager->collectAccumulatedButton = collect->gameObject();
  eng::Button* twice = ui::AddButton("ButtonCollectDouble", panel, {190, -260}, {340, 120}, "", "",
                                     Call(screen, &ManageCanvasTreasure::Button_CollectDoubleAccumulated_Request),
                                     "ui/button_blue");
  // The label first and the ad mark second: the disabled look greys both
  // (and the enabled one turns the label white).
  GameObject* twiceText = ui::Node("Text", twice->gameObject(), {40, 0}, {230, 90});
  ui::FittedLabel(twiceText, "Recoger x2", "Collect x2", 40);
  ui::DarkRim(twiceText);
  Picture(ui::Node("Icon", twice->gameObject(), {-120, 0}, {80, 80}), "results/ad");
  manager->collectDoubleAccumulatedButton = twice->gameObject();
  ui::FittedLabel(ui::Node("Hint", panel, {0, -360}, {740, 50}),
                  "Cofre lleno: dóblalo con un anuncio", "Chest full: double it with an ad", 30, ui::kAccent);
}

// ---------------------------------------------------------------- upgrades

struct UpgradeLook {
  // Used for object names and not shown to the player: "Income" gives "IncomePanel" and
  // "ButtonIncomeUp".
  const char* name;
  const char* icon;
  const char* titleES;
  const char* titleEN;
  const char* unitES;  // what the number counts
  const char* unitEN;
};
constexpr UpgradeLook kIncome{"Income", "rewards/income", "Ingresos", "Income", "monedas cada 5 segundos",
                              "coins every 5 seconds"};
constexpr UpgradeLook kCapacity{"Capacity", "rewards/capacity", "Capacidad", "Capacity", "monedas como máximo",
                                "coins at most"};

// What BuildUpgrade hands back, so that one function can serve both upgrades and the caller
// decides which manager fields the parts go to. The pointers refer to objects in the scene and own
// nothing.
struct UpgradeParts {
  eng::Text* value;
  eng::Text* price;
  GameObject* button;
  std::vector<eng::Ref<GameObject>> buttonChilds;
};

// Builds one upgrade panel centred at the given place; the buy action is moved into the button.
// The value and price start as "0" until they are given real numbers.
UpgradeParts BuildUpgrade(const UpgradeLook& look, GameObject* base, Vector2 at, std::function<void()> onBuy) {
  GameObject* panel = ui::Node(std::string(look.name) + "Panel", base, at, {860, 380});
  Sliced(panel, "ui/panel_dark")->raycastTarget = false;
  Picture(ui::Node("Icon", panel, {-300, 20}, {220, 220}), look.icon);
  ui::FittedLabel(ui::Node("Title", panel, {90, 130}, {560, 70}), look.titleES, look.titleEN, 52);
  UpgradeParts parts{};
  parts.value = collection::Bold(
      ui::AddText(ui::Node("Value", panel, {90, 55}, {560, 80}), "0", 64, eng::TextAnchor::MiddleCenter, ui::kAccent));
  ui::FittedLabel(ui::Node("Unit", panel, {90, -5}, {560, 44}), look.unitES, look.unitEN, 32);

  eng::Button* buy = ui::AddButton(std::string("Button") + look.name + "Up", panel, {90, -110}, {500, 110}, "", "",
                                   std::move(onBuy), "ui/button_green");
  // Fills the button apart from a margin of 8, in the same area as the caption, coin and price. It
  // starts hidden so the two looks don't overlap.
  GameObject* max = ui::Node("MaxMark", buy->gameObject());
  ui::Stretch(max, 8);
  ui::FittedLabel(max, "NIVEL MÁXIMO", "MAX LEVEL", 44);
  ui::DarkRim(max);
  max->SetActive(false);
  GameObject* caption = ui::Node("Caption", buy->gameObject(), {-110, 0}, {240, 80});
  ui::FittedLabel(caption, "Mejorar", "Upgrade", 42);
  ui::DarkRim(caption);
  GameObject* coin = ui::Node("Coin", buy->gameObject(), {50, 0}, {64, 64});
  Picture(coin, "icons/coin");
  parts.price = ui::AddText(ui::Node("Price", buy->gameObject(), {160, 0}, {150, 80}), "0", 40,
                            eng::TextAnchor::MiddleLeft);
  // A long price shrinks from 40 down to 24 at the least, to fit the 150 wide box beside the coin.
  parts.price->resizeTextForBestFit = true;
  parts.price->resizeTextMinSize = 24;
  parts.price->resizeTextMaxSize = 40;
  ui::DarkRim(parts.price->gameObject());
  parts.button = buy->gameObject();
  // The order is part of the result: the maximum mark is at index 0, followed by the three parts
  // of the normal look. The manager receives the list as it is, so append new parts at the end.
  parts.buttonChilds = {max, caption, coin, parts.price->gameObject()};
  return parts;
}

// ---------------------------------------------------------------- the ad's reply and its failure

void BuildAdCoins(GameObject* canvas, ManageCanvasTreasure* manager) {
  GameObject* popup = ui::Node("AdCoinsReward", canvas, {0, 380}, {420, 130});
  // The amount shown comes from the manager's constant, so the two can't drift apart.
  manager->adCoinsReward =
      rewards::AdCoinsPopup(popup, "+" + std::to_string(ManageCanvasTreasure::kDoubleCollectAdCoins));
}

void BuildNoAds(GameObject* canvas, ManageCanvasTreasure* manager) {
  manager->noAdsAvailablePanel = collection::MessagePanel(
      "NoAdsAvailablePanel", canvas, "Sin anuncios", "No ads",
      "Ahora mismo no hay ningún anuncio disponible. Inténtalo más tarde: tu cofre sigue a salvo.",
      "No ad is available right now. Try again later: your chest stays safe.");
}

// ---------------------------------------------------------------- first visit

void BuildTutorial(GameObject* canvas, ManageCanvasTreasure* manager, const Screen& screen) {
  GameObject* panel = ui::Node("PanelTutorial", canvas);
  ui::Stretch(panel);
  GameObject* veil = ui::Node("Veil", panel);
  ui::Stretch(veil);
  ui::AddImage(veil, eng::Color{0, 0, 0, 0.7f});
  const float height = 760;
  // The same factor serves the body and the mouth: 760 / 600 = 1.267 makes him about 507 wide and
  // puts the mouth (300 - 258) * 1.267 = 53 above his centre.
  const float scale = height / kMasterArt.y;
  GameObject* master = ui::Node("BankMaster", panel, {-560, -90}, {kMasterArt.x * scale, height});
  Picture(master, "rewards/bank_master");
  GameObject* mouth =
      ui::Node("Mouth", master, {(kMouthArt.x - kMasterArt.x / 2) * scale, (kMasterArt.y / 2 - kMouthArt.y) * scale},
               {70 * scale, 36 * scale});
  Picture(mouth, "rewards/bank_master_mouth");
  mouth->SetActive(false);
  manager->bankMasterMouth = mouth;
  for (std::size_t i = 0; i < kTutorial.size(); ++i) {
    GameObject* bubble = ui::Node("Bubble_" + std::to_string(i), panel, {300, 160}, {1080, 420});
    ui::AddImage(bubble, eng::Color{1, 1, 1, 1}, "rewards/bubble")->raycastTarget = false;
    MultiLangTextController* text = ui::FittedLabel(ui::Node("Text", bubble, {0, 10}, {980, 340}),
                                                         kTutorial[i].es, kTutorial[i].en, 46, ui::kDarkInk);
    bubble->SetActive(i == 0);
    // Bubble and text go in together, so index i is the same step in both lists; only bubble 0
    // starts visible.
    manager->textParents.emplace_back(bubble);
    manager->tutorialTexts.emplace_back(text);
  }
  eng::Button* next = ui::AddButton("ButtonNext", panel, {560, -300}, {380, 110}, "Siguiente", "Next",
                                    Call(screen, &ManageCanvasTreasure::NextStep), "ui/button_green", 40);
  // The button and the whole panel start hidden, each with its own switch: showing the panel does
  // not bring the button with it.
  next->gameObject()->SetActive(false);
  panel->SetActive(false);
  manager->panelTutorial = panel;
  manager->nextButton = next->gameObject();
}

// A burst of coins over the chest that clears itself.
void RegisterCollectVfx() {
  eng::Templates::Register(kCollectVfx, "CollectVFX", [](GameObject& root) {
    eng::RectTransform* rt = eng::RectTransform::Of(&root);
    rt->SetSizeDelta({640, 640});
    // The chest's centre on the screen: its panel is at (-440, -20) and the chest at (0, 170)
    // inside it. Moving either one means moving this too.
    rt->SetAnchoredPosition({-440, 150});
    Picture(&root, "rewards/coin_burst");
    // The removal is scheduled here, 1.2 seconds ahead, so whoever creates a burst has nothing to
    // clean up.
    eng::Destroy(&root, 1.2f);
  });
}

// ---------------------------------------------------------------- the screen

void BuildTreasure(eng::Scene&) {
  collection::PrepareScreen();
  // Done before the canvas goes live, so the key given to the manager already has a template
  // behind it.
  RegisterCollectVfx();

  GameObject* canvas = collection::ScreenCanvas("CanvasTreasure");  // starts once every field is set
  auto* manager = canvas->AddComponent<ManageCanvasTreasure>();
  const Screen screen(manager);
  manager->canvasComp = canvas->GetComponent<eng::Canvas>();

  collection::ScreenFrame(canvas, "Cofre del tesoro", "Treasure chest", Call(screen, &ManageCanvasTreasure::UnloadScene));
  GameObject* base = ui::Node("BasePanel", canvas);
  ui::Stretch(base);
  manager->basePanel = base;
  BuildChest(base, manager, screen);
  // The upgrades stand 440 apart, at 215 and -225; with a height of 380 that leaves 60 between
  // them. Their left edge is at 40, clear of the chest panel, which ends at -40.
  UpgradeParts income = BuildUpgrade(kIncome, base, {470, 215}, Call(screen, &ManageCanvasTreasure::Button_IncomeLevelUp));
  manager->incomeText = income.value;
  manager->incomePriceText = income.price;
  manager->incomeButton = income.button;
  manager->incomeButtonChilds = income.buttonChilds;
  UpgradeParts capacity =
      BuildUpgrade(kCapacity, base, {470, -225}, Call(screen, &ManageCanvasTreasure::Button_CapacityLevelUp));
  manager->capacityText = capacity.value;
  manager->capacityPriceText = capacity.price;
  manager->capacityButton = capacity.button;
  manager->capacityButtonChilds = capacity.buttonChilds;

  // These follow the base panel so that they are drawn over it, the tutorial on top.
  BuildAdCoins(canvas, manager);
  BuildNoAds(canvas, manager);
  BuildTutorial(canvas, manager, screen);

  manager->collectVFX = kCollectVfx;
  manager->successBuySFX = eng::AudioClip::Load("rewards/upgrade_bought");
  manager->failedBuySFX = eng::AudioClip::Load("rewards/upgrade_refused");
  manager->treasureSFX = eng::AudioClip::Load("rewards/chest_collected");
  // Must stay the last step, since the manager starts here and needs its parts, sounds and effect
  // key in place.
  canvas->SetActive(true);
}

}  // namespace

// The name comes from the manager's own constant, so there is one place to change it.
void RegisterTreasureScene() { eng::SceneManager::Register(ManageCanvasTreasure::kSceneName, BuildTreasure); }

}  // namespace scenes
