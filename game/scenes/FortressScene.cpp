/*
 * Builds the fortress upgrade screen: the fortress pictures on the left, three attribute rows on
 * the right and the button to the next fortress below them. BuildFortressScene makes sure the
 * game's state exists, creates a hidden canvas with a ManageCanvasFortress on its own child
 * object, and lets the Build functions store what they create in that component's fields. The rows
 * come from one table whose member pointers say which fields to fill and which operation to call.
 * Activating the canvas is the last step, so the component starts with its fields in place.
 */
#include "scenes/FortressScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyController.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Fortresses.h"
#include "UI/ManageCanvasFortress.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"

namespace scenes {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vector2;
using collection::Anchored;
using collection::Bold;
using collection::Picture;
using collection::Sliced;

// Rows are placed 210 apart, which leaves a gap of 10 between them; a taller row would overlap its
// neighbours.
constexpr Vector2 kRowSize{940, 200};
constexpr Vector2 kAreaSize{580, 760};
constexpr Vector2 kPictureSize{500, 500};
// The picture on the left, the rows on the right, centred together; they fit a 4:3 screen too.
constexpr float kGroupWidth = kAreaSize.x + 30 + kRowSize.x;

const Color kWhite{1, 1, 1, 1};


// One attribute row, described once for the three.
struct Row {
  // Name of the row's object; es and en are the caption in the two languages and icon is a sprite
  // path.
  const char* name;
  const char* es;
  const char* en;
  const char* icon;
  // Height of the row's centre, measured from the canvas's centre.
  float y;
  // Pointers to members rather than to objects: they pick the screen's fields for this attribute,
  // so BuildRow can fill any row with the same code and the table can be constant.
  eng::Ref<eng::GameObject> ManageCanvasFortress::*values;
  eng::Ref<eng::GameObject> ManageCanvasFortress::*button;
  eng::Ref<eng::Text> ManageCanvasFortress::*current;
  // The screen's operation that the row's price button runs.
  void (ManageCanvasFortress::*upgrade)();
};
// A row's four member pointers must belong to the same attribute. The compiler cannot catch a
// mix-up, because the fields of the different attributes have the same types.
constexpr std::array<Row, 3> kRows = {{
    {"HealthRow", "SALUD", "HEALTH", "fortressui/icon_health", 230, &ManageCanvasFortress::lifeValues,
     &ManageCanvasFortress::lifeButton, &ManageCanvasFortress::currentLife, &ManageCanvasFortress::UpgradeLifeButton},
    {"DefenseRow", "DEFENSA", "DEFENSE", "fortressui/icon_defense", 20, &ManageCanvasFortress::defenseValues,
     &ManageCanvasFortress::defenseButton, &ManageCanvasFortress::currentDefense,
     &ManageCanvasFortress::UpgradeDefenseButton},
    {"ManaRow", "MANÁ", "MANA", "fortressui/icon_mana", -190, &ManageCanvasFortress::manaValues,
     &ManageCanvasFortress::manaButton, &ManageCanvasFortress::currentMana, &ManageCanvasFortress::UpgradeManaButton},
}};

// A coin-priced button: its first image after its own is the coin, its
// first text the price (the shared greyed-out and "MAX" looks rely on both).
GameObject* PriceButton(GameObject* parent, Vector2 at, std::function<void()> onClick) {
  // The caption is left empty so that the price added below is the button's text, placed to the
  // right of the coin.
  eng::Button* button = ui::AddButton("ButtonUpgrade", parent, at, {220, 112}, "", "", std::move(onClick),
                                      "ui/button_green");
  GameObject* go = button->gameObject();
  Picture(ui::Node("Icon", go, {-70, 0}, {56, 56}), "icons/coin");
  GameObject* price = ui::Node("Text", go, {28, 0}, {140, 80});
  Bold(ui::AddText(price, "0", 40));
  return go;
}

// Builds one row from its table entry and writes the three objects that the screen updates: the
// value's text, the level marks and the price button.
void BuildRow(GameObject* canvas, ManageCanvasFortress* screen, const Row& row) {
  const eng::Ref<ManageCanvasFortress> ref(screen);
  // The pivot on the right edge lines the rows up with the right end of the group: the group is
  // 580 + 30 + 940 = 1550 wide, so a row spans from -165 to 775.
  GameObject* go = Anchored(row.name, canvas, {0.5f, 0.5f}, {kGroupWidth / 2, row.y}, kRowSize, Vector2{1, 0.5f});
  Sliced(go, "ui/panel_dark")->raycastTarget = false;
  Picture(ui::Node("Icon", go, {-390, 0}, {120, 120}), row.icon);
  Bold(ui::AddLabel(ui::Node("Caption", go, {-170, 40}, {270, 56}), row.es, row.en, 38, eng::TextAnchor::MiddleLeft)
           ->GetComponent<eng::Text>());
  // For the first row this sets screen->currentLife; the entry decides the field.
  screen->*row.current = Bold(ui::AddText(ui::Node("Value", go, {-170, -32}, {270, 64}), "0", 50,
                                          eng::TextAnchor::MiddleLeft, ui::kAccent));
  GameObject* bar = ui::Node("Values", go, {85, 0}, {280, 84});
  // Includes MAX_LEVEL itself, so there is one mark more than that number, from Level0 up. The
  // marks are stretched over the same area and begin hidden; child k stands for level k, so the
  // order matters.
  for (int k = 0; k <= Fortress::MAX_LEVEL; ++k) {
    GameObject* mark = eng::CreateUiObject("Level" + std::to_string(k), bar);
    ui::Stretch(mark);
    Picture(mark, "fortressui/level_" + std::to_string(k));
    mark->SetActive(false);
  }
  screen->*row.values = bar;
  // Copied out of the entry so that the action keeps the operation itself and not a reference to
  // the row.
  const auto upgrade = row.upgrade;
  // The centre is at 470 - 125 = 345, which leaves the 220 wide button 15 short of the row's right
  // edge.
  screen->*row.button = PriceButton(go, {kRowSize.x / 2 - 125, 0}, [ref, upgrade] {
    if (ref) (ref.get()->*upgrade)();
  });
}

// The fortresses' pictures, one per fortress named after it, with its name under it.
void BuildPictures(GameObject* canvas, ManageCanvasFortress* screen) {
  // Pivoted on its left edge, the area runs from -775 to -195, which leaves the gap of 30 before
  // the rows.
  GameObject* area = Anchored("FortressArea", canvas, {0.5f, 0.5f}, {-kGroupWidth / 2, -30}, kAreaSize, Vector2{0, 0.5f});
  Sliced(area, "ui/panel_dark")->raycastTarget = false;

  // Created before the pictures, so that it comes behind them as a halo, slightly larger than they
  // are.
  GameObject* glow = ui::Node("UpgradeGlow", area, {0, 60}, {580, 580});
  Picture(glow, "fortressui/upgrade_glow");
  auto* pulse = glow->AddComponent<TweenyController>();
  pulse->tweenyEffectsName = TweenyEffectsName::SCALE;
  // The pulse runs whenever the glow is activated, so showing the object is all it takes to start
  // it.
  pulse->commonEffectProps.onEnable = true;
  pulse->commonEffectProps.loop = true;
  pulse->scaleEffectProps.minScale = {0.85f, 0.85f};
  pulse->scaleEffectProps.maxScale = {1.1f, 1.1f};
  pulse->scaleEffectProps.speed = 0.8f;
  pulse->scaleEffectProps.returnToMinScale = true;
  glow->SetActive(false);

  GameObject* pictures = ui::Node("BaseFortress", area, {0, 60}, kPictureSize);
  // Read while building, which is why the scene's builder has to make the state before calling
  // this. Without a state or its fortresses the area simply gets no pictures.
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (state && state->fortresses)
    for (const Fortress& fortress : state->fortresses->fortresses) {
      // fortressName serves both as the object's name and as the sprite's file name, so renaming a
      // fortress means renaming its drawing as well.
      GameObject* picture = eng::CreateUiObject(fortress.fortressName, pictures);
      ui::Stretch(picture);
      Picture(picture, "fortresses/" + fortress.fortressName);
      // Sits 60 below the picture's lower edge: -250 - 60 = -310 from its centre. As a child of
      // the picture, it is shown and hidden with it.
      GameObject* name = ui::Node("Name", picture, {0, -kPictureSize.y / 2 - 60}, {580, 70});
      eng::Text* nameText = Bold(ui::AddLabel(name, fortress.fortressNameES, fortress.fortressNameEN, 44)
                                     ->GetComponent<eng::Text>());
      // Long names shrink to fit the width, down to 28, instead of being cut or wrapped at full
      // size.
      nameText->resizeTextForBestFit = true;
      nameText->resizeTextMinSize = 28;
      nameText->resizeTextMaxSize = 44;
      // All pictures lie on the same spot and begin hidden; the screen receives their parent and
      // shows the one it needs.
      picture->SetActive(false);
    }
  screen->baseFortress = pictures;

  GameObject* banner = ui::Node("UpgradeBanner", area, {0, 300}, {540, 100});
  ui::AddImage(banner, kWhite, "fortressui/banner")->raycastTarget = false;
  GameObject* bannerText = eng::CreateUiObject("Text", banner);
  ui::Stretch(bannerText, 10);
  Bold(ui::AddLabel(bannerText, "¡Nueva fortaleza!", "New fortress!", 46, eng::TextAnchor::MiddleCenter,
                    ui::kDarkInk)
           ->GetComponent<eng::Text>());
  banner->SetActive(false);
  // The extra objects of the upgrade effect, both inactive until then and handed over together.
  screen->animationEffects = {eng::Ref<GameObject>(glow), eng::Ref<GameObject>(banner)};
}

void BuildNextFortress(GameObject* canvas, ManageCanvasFortress* screen) {
  const eng::Ref<ManageCanvasFortress> ref(screen);
  // Its top edge is at -375 + 65 = -310, which is 20 below the mana row's lower edge at -290.
  GameObject* area = Anchored("NextFortressArea", canvas, {0.5f, 0.5f}, {kGroupWidth / 2, -375}, {kRowSize.x, 130}, Vector2{1, 0.5f});
  eng::Button* next = ui::AddButton("ButtonNextFortress", area, {270, 0}, {420, 116}, "Siguiente fortaleza",
                                    "Next fortress",
                                    [ref] {
                                      if (ref) ref->NextLevelButton();
                                    },
                                    "ui/button_blue", 38);
  screen->nextLevelButton = next;
  ui::AddLabel(ui::Node("Hint", area, {-205, 0}, {510, 130}),
               "Sube los tres atributos al nivel 6 para pasar a la siguiente fortaleza.",
               "Raise all three attributes to level 6 to move on to the next fortress.", 30,
               eng::TextAnchor::MiddleLeft, ui::kInk);
}

void BuildFortressScene(eng::Scene&) {
  // Has to come before BuildPictures, which reads the fortresses from this state.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Opened on its own (tools, tests): a camera to draw on.
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();

  GameObject* canvas = ui::OverlayCanvas("CanvasFortress", collection::kScreenSortingOrder);
  canvas->SetActive(false);  // starts once every field is set
  // The controller is the canvas's last child: shown again, the screen
  // redraws once everything it redraws is active.
  GameObject* controller = eng::CreateUiObject("ManageCanvasFortress", canvas);
  // The Animator goes on the same object as the component and plays the controller that the
  // component's class supplies.
  controller->AddComponent<eng::Animator>()->controller = ManageCanvasFortress::Controller();
  auto* screen = controller->AddComponent<ManageCanvasFortress>();
  // The buttons' actions hold this Ref instead of the raw pointer, so they do nothing once the
  // screen is gone.
  const eng::Ref<ManageCanvasFortress> ref(screen);
  screen->canvasComp = canvas->GetComponent<eng::Canvas>();

  // Covers the menu below and takes its taps.
  collection::ScreenFrame(canvas, "Fortaleza", "Fortress", [ref] {
    if (ref) ref->UnloadScene();
  });
  // Placed 200 from the right edge to clear the close button, which takes up the part from 40 to
  // 140.
  GameObject* coins = Anchored("Coins", canvas, {1, 1}, {-200, -30}, {360, 100});
  Sliced(coins, "ui/panel_dark")->raycastTarget = false;
  Picture(ui::Node("Icon", coins, {-130, 0}, {70, 70}), "icons/coin");
  screen->coinsText = Bold(ui::AddText(ui::Node("Text", coins, {40, 0}, {250, 70}), "0", 44,
                                       eng::TextAnchor::MiddleLeft, ui::kAccent));

  BuildPictures(canvas, screen);
  for (const Row& row : kRows) BuildRow(canvas, screen, row);
  BuildNextFortress(canvas, screen);

  screen->upgradeButtonSFX = eng::AudioClip::Load("fortressui/upgrade");
  screen->failButtonSFX = eng::AudioClip::Load("ui/error");
  // The frame, pictures and rows were added after the controller, so it has to be moved to the end
  // again. Keep this after the last Build call.
  controller->SetAsLastSibling();
  canvas->SetActive(true);
}

}  // namespace

void RegisterFortressScene() { eng::SceneManager::Register(ManageCanvasFortress::kSceneName, BuildFortressScene); }

}  // namespace scenes
