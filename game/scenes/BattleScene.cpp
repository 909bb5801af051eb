/*
 * Builds the battle out of small builders, then opens it for a chosen level. The builders make the
 * field, the heads-up widgets and the rain spawners, and return plain structs of raw pointers;
 * later builders copy those pointers into the manager components and hook up the button clicks.
 * BuildBattleScene fixes the order: content and templates, field, widgets, spawners, managers,
 * result screens, tutorial, and the controller that ties them together last. OpenBattle checks the
 * level number, prepares the game state and loads the scene by its registered name. The loaded
 * content may be null, and then the scene is built without fortresses or levels.
 */
#include "scenes/BattleScene.h"

#include <string>

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/physics2d.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "Game/DisplayFortress.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameAI.h"
#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGamePowerUps.h"
#include "Game/ManageGameTexts.h"
#include "Game/ManageGameTimer.h"
#include "Game/ManageGameTutorial.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Game/RainSpawner.h"
#include "Managers/EstadoJuego.h"
#include "UI/UiKit.h"
#include "content/Startup.h"
#include "scenes/BattleBackgrounds.h"
#include "scenes/BattleCamera.h"
#include "scenes/BattlePieces.h"
#include "scenes/BattleResultScreens.h"
#include "scenes/BattleSounds.h"
#include "scenes/BattleTemplates.h"
#include "scenes/BattleTutorialCanvas.h"
#include "scenes/CountdownBlink.h"
#include "scenes/FortressPicture.h"


namespace scenes {

namespace {

// Field geometry in world units: the summoning points stand on the lanes'
// height; units are built one world unit tall.
constexpr float kFortressY = -1.5f;
// Sideways distance from a fortress to its summoning point: added for the player, subtracted for
// the enemy, so both points lie on the side facing the opponent.
constexpr float kSummonOffsetX = 1.0f;
// A world height, while the point is a child of the variant, so kFortressY is subtracted when it
// is placed: -2.0 - (-1.5) = -0.5 local.
constexpr float kSummonY = -2.0f;
// The size of the trigger box only; the drawing keeps the size of its art.
constexpr eng::Vector2 kFortressSize{2.5f, 4.0f};
// Drawing: the fortresses stand on the ground a little below the lanes, the
// ground strip's top edge lies just above them, the health bars float above
// their fortress.
constexpr float kFortressBaseY = -2.75f;
// Handed to both the camera framing and the background builder, so that the view and the painted
// ground agree on one height.
constexpr float kGroundTop = -1.25f;
constexpr float kFortressPictureHeight = 3.5f;  // when the art is not at hand
constexpr float kFortressBarGap = 0.35f;
const eng::Color kSkyColour = eng::Color::FromBytes(126, 184, 230);
const eng::Color kHudText = eng::Color::FromBytes(255, 250, 235);
constexpr const char* kTimeAlarmClip = "battle/time_alarm";

// Places a UI object on the overlay canvas: `at` is the centre's offset from
// the screen centre, in pixels of the 1920x1080 screen.
using ui::Place;

eng::GameObject* UiObject(const std::string& name, eng::GameObject* parent) {
  return eng::CreateUiObject(name, parent);
}

// Sets nothing but the string; place, size, font and colour are left to the caller.
eng::Text* AddText(const std::string& name, eng::GameObject* parent, const std::string& text = "") {
  eng::GameObject* obj = UiObject(name, parent);
  eng::Text* t = obj->AddComponent<eng::Text>();
  t->text = text;
  return t;
}

eng::Image* AddImage(const std::string& name, eng::GameObject* parent) {
  return UiObject(name, parent)->AddComponent<eng::Image>();
}

// Declared ahead because FortressVariant calls it before its body appears.
void BuildFortressFall(FortressPicture& look, eng::GameObject* variant, eng::Vector3 pictureAt, bool mirrored);

// One fortress variant: picture, health bar, trigger collider, summoning point (child 0).
eng::GameObject* FortressVariant(eng::GameObject* row, const Fortress& fortress, bool player,
                                 const std::string& pictureKey) {
  eng::GameObject* variant = UiObject("Fortress_" + fortress.fortressName, row);
  variant->transform().SetLocalPosition({0, kFortressY, 0});
  // Created before the other children because the summoning point must be child 0; anything new on
  // the variant has to be added after it.
  eng::GameObject* point = eng::GameObject::Create(player ? "SummoningPointPlayer" : "SummoningPointEnemy", variant);
  point->transform().SetLocalPosition({player ? kSummonOffsetX : -kSummonOffsetX, kSummonY - kFortressY, 0});
  variant->AddComponent<eng::Image>();

  // The drawing, its feet on the ground; the enemy's faces the other way.
  eng::GameObject* picture = eng::GameObject::Create("Picture", variant);
  // Local y is -2.75 - (-1.5) = -1.25, which puts the feet at world height -2.75 when the row
  // stands at zero.
  picture->transform().SetLocalPosition({0, kFortressBaseY - kFortressY, 0});
  // Only the drawing is flipped. Flipping the whole variant would also mirror the health bar and
  // move the summoning point to the far side.
  if (!player) picture->transform().SetLocalScale({-1, 1, 1});
  auto* sprite = picture->AddComponent<eng::SpriteRenderer>(pictureKey.empty() ? "fortresses/" + fortress.fortressName
                                                                                : pictureKey);
  sprite->sortingLayerName = "Default";

  // The health bar, on a world-space canvas drawn in field pixels, just over the drawing.
  float pictureHeight = kFortressPictureHeight;
  // The drawn height in world units is pixels divided by pixels per unit: art 400 px tall at 100
  // px per unit gives 4.0. When the library has no entry for the sprite, the fallback of 3.5
  // stays.
  if (const eng::ArtDescription* art = eng::ArtLibrary::Default().Find(sprite->sprite))
    pictureHeight = float(art->height) / art->pixelsPerUnit;
  eng::GameObject* barCanvas = eng::GameObject::Create("HealthBarCanvas", variant);
  // With the fallback height the local y is -2.75 + 3.5 + 0.35 + 1.5 = 2.6, that is 1.1 in the
  // world. Taller art pushes the bar up by the same amount, so the gap above the drawing stays
  // constant.
  barCanvas->transform().SetLocalPosition({0, kFortressBaseY + pictureHeight + kFortressBarGap - kFortressY, 0});
  // Scales the canvas down so that the sizes below can be given in pixels, as on the heads-up
  // canvas.
  barCanvas->transform().SetLocalScale({BattleTemplates::kFieldScale, BattleTemplates::kFieldScale, 1});
  auto* canvas = barCanvas->AddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::WorldSpace;
  canvas->receivesPointer = false;
  eng::RectTransform::Of(barCanvas)->SetSizeDelta({170, 22});
  eng::Image* back = AddImage("HealthBarBack", barCanvas);
  back->sprite = "battle/health_back";
  back->raycastTarget = false;
  eng::RectTransform::Of(back->gameObject())->SetSizeDelta({170, 22});
  eng::Image* bar = AddImage("HealthBar", barCanvas);
  bar->type = eng::Image::Type::Filled;
  bar->fillMethod = eng::Image::FillMethod::Horizontal;
  bar->sprite = "battle/health_green";
  bar->raycastTarget = false;
  // Smaller than the 170x22 back by 8 px each way, which leaves a 4 px frame visible all around
  // the filled bar.
  eng::RectTransform::Of(bar->gameObject())->SetSizeDelta({162, 14});
  auto* body = variant->AddComponent<eng::Rigidbody2D>();
  // A kinematic body is not moved by forces, and a trigger box reports overlaps without blocking,
  // so units cannot push the fortress away.
  body->bodyType = eng::RigidbodyType2D::Kinematic;
  auto* box = variant->AddComponent<eng::BoxCollider2D>();
  box->isTrigger = true;
  box->size = kFortressSize;
  auto* df = variant->AddComponent<DisplayFortress>();
  // Keeps the address of the caller's object, not a copy: the fortress must stay alive and in
  // place as long as the variant does, so never pass a temporary.
  df->fortress = &fortress;
  df->healthBarImage = bar;
  df->playerFortress = player;
  df->normalHealthBar = "battle/health_green";
  df->redHealthBar = "battle/health_red";
  df->destroySFX = "battle/fortress_destroyed";
  // The look sits on the picture but follows the DisplayFortress on the variant. BuildFortressFall
  // then hands it the ruin and the effect, so `look` has to exist before that call.
  auto* look = picture->AddComponent<FortressPicture>();
  look->fortress = df;
  BuildFortressFall(*look, variant, picture->transform().localPosition(), !player);
  // Switched off only when everything is wired. The variants of a row share one place, so leaving
  // them on would draw them over one another.
  variant->SetActive(false);
  return variant;
}

// The smoke and the flying debris of a fallen fortress: one short burst each,
// played whenever `effect` is switched on (particles draw from the cosmetic
// stream only). They move in world units, whatever the variant's scale.
void AddFallParticles(eng::GameObject* effect) {
  eng::GameObject* smoke = eng::GameObject::Create("Smoke", effect);
  smoke->transform().SetLocalPosition({0, 1.2f, 0});
  auto* puffs = smoke->AddComponent<eng::ParticleSystem>();
  puffs->sprite = "ruins/smoke";
  // The burst gives 14 puffs at once, then 6 a second for 2.5 s add about 15 more. The last of
  // them may live 2.6 s, so smoke can hang for roughly 5 s after the fall.
  puffs->loop = false;
  puffs->duration = 2.5f;
  puffs->rateOverTime = 6;
  puffs->bursts = {{0, 14}};
  puffs->startLifetimeMin = 1.6f, puffs->startLifetimeMax = 2.6f;
  puffs->startSpeedMin = 0.3f, puffs->startSpeedMax = 0.9f;
  puffs->startSizeMin = 0.7f, puffs->startSizeMax = 1.3f;
  puffs->shapeRadius = 1.0f;
  puffs->shapeAngle = 90, puffs->shapeSpread = 70;
  puffs->endSize = 2.2f, puffs->endAlpha = 0;
  puffs->startColor = {1, 1, 1, 0.85f};
  puffs->simulationSpace = eng::ParticleSystemSimulationSpace::World;
  eng::GameObject* debris = eng::GameObject::Create("Debris", effect);
  debris->transform().SetLocalPosition({0, 1.0f, 0});
  auto* stones = debris->AddComponent<eng::ParticleSystem>();
  stones->sprite = "ruins/debris";
  stones->loop = false;
  stones->duration = 0.2f;
  // No steady stream here: all 18 stones come from the burst at time 0, and the longest-lived is
  // gone after 1.2 s.
  stones->rateOverTime = 0;
  stones->bursts = {{0, 18}};
  stones->startLifetimeMin = 0.7f, stones->startLifetimeMax = 1.2f;
  stones->startSpeedMin = 2.5f, stones->startSpeedMax = 5.0f;
  stones->startSizeMin = 0.12f, stones->startSizeMax = 0.3f;
  stones->shapeRadius = 0.6f;
  stones->shapeAngle = 90, stones->shapeSpread = 150;
  // Gravity bends the stones' paths back to the ground; the smoke sets none and drifts on.
  stones->gravityModifier = 0.9f;
  stones->endAlpha = 0.2f;
  // Puts the stones in front of the smoke, which keeps the default order.
  stones->sortingOrder = 1;
  stones->simulationSpace = eng::ParticleSystemSimulationSpace::World;
}

// What a fortress leaves when it falls, beside its drawing: the ruin (off
// while the fortress stands) and the smoke and debris effect.
void BuildFortressFall(FortressPicture& look, eng::GameObject* variant, eng::Vector3 pictureAt, bool mirrored) {
  // Ruin and effect hang from the variant, not from the picture, so they do not depend on the
  // drawing being shown. For the same reason the picture's mirroring does not reach them, and the
  // ruin has to repeat the -1 scale itself.
  eng::GameObject* ruin = eng::GameObject::Create("Ruin", variant);
  ruin->transform().SetLocalPosition(pictureAt);
  if (mirrored) ruin->transform().SetLocalScale({-1, 1, 1});
  ruin->AddComponent<eng::SpriteRenderer>("ruins/fortress")->sortingLayerName = "Default";
  ruin->SetActive(false);
  eng::GameObject* effect = eng::GameObject::Create("FallEffect", variant);
  effect->transform().SetLocalPosition(pictureAt);
  AddFallParticles(effect);
  effect->SetActive(false);
  // From here on the FortressPicture holds both objects; they were switched off above, so a
  // standing fortress shows neither.
  look.ruin = ruin;
  look.smoke = effect;
}

// Adds the Image before the Button on the same object. Callers rely on that Image being there:
// they fetch it with GetComponent to set the sprite, without checking for null.
eng::Button* AddButton(const std::string& name, eng::GameObject* parent) {
  eng::GameObject* obj = UiObject(name, parent);
  obj->AddComponent<eng::Image>();
  return obj->AddComponent<eng::Button>();
}

}  // namespace

// The exported door to FortressVariant. An empty `pictureKey`, the default, picks the fortress's
// own art by name; another key replaces the drawing but leaves the DisplayFortress data as it is.
eng::GameObject* BuildFortressVariant(eng::GameObject* row, const Fortress& fortress, bool player,
                                      const std::string& pictureKey) {
  return FortressVariant(row, fortress, player, pictureKey);
}

// Ensures there is a game state, attaches the content to it and registers the templates, which
// have to be known before anything spawns by name. Without content only the pickups are registered
// and null is returned, so callers must test the result before reading it.
Content::GameContent* PrepareBattleContent() {
  Content::GameContent* content = Content::Current();
  if (!EstadoJuego::estadoJuego) {
    // Opened directly (tests, tools): a game state of its own.
    eng::GameObject* stateObject = eng::GameObject::Create("EstadoJuego");
    // The returned component is not used: it is expected to put itself in the static pointer,
    // which is why the next step reads that pointer again and skips the attaching if it is still
    // null.
    stateObject->AddComponent<EstadoJuego>();
  }
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) Content::AttachTo(*state);
  // The units, shots and rains of the catalog the battle plays with.
  if (content)
    BattleTemplates::RegisterAll(content->units);
  else
    BattleTemplates::RegisterPickups();
  return content;
}

// Without content both rows stay empty but still exist, so the managers and spawners can be given
// them either way. The field and the camera are made in every case.
BattleStage BuildBattleStage(const Content::GameContent* content, bool enemyFortresses) {
  BattleStage stage;
  stage.field = eng::GameObject::Create("Battlefield");
  stage.playerRow = eng::GameObject::Create("PlayerFortresses", stage.field);
  stage.enemyRow = eng::GameObject::Create("EnemyFortresses", stage.field);
  if (content) {
    // Children are appended in catalog order, which is what makes a child's index match the
    // fortress id. Skipping or sorting entries here would make an index point at the wrong
    // fortress.
    for (const Fortress& f : content->fortresses.fortresses) BuildFortressVariant(stage.playerRow, f, true);
    if (enemyFortresses)
      for (const Fortress& f : content->fortresses.fortresses) BuildFortressVariant(stage.enemyRow, f, false);
  }

  // ---- the view: the camera framing the field (backgrounds and scroll view below) ----
  eng::GameObject* cameraObject = eng::GameObject::Create("MainCamera");
  cameraObject->tag = "MainCamera";
  auto* camera = cameraObject->AddComponent<eng::Camera>();
  camera->backgroundColor = kSkyColour;
  auto* framing = cameraObject->AddComponent<BattleCamera>();
  // Set before Frame() so that the first framing already works with this height.
  framing->groundTop = kGroundTop;
  framing->Frame();
  stage.camera = cameraObject;
  return stage;
}

eng::GameObject* BuildHudCanvas() {
  // An overlay canvas over the whole 1920x1080 screen; every widget is placed
  // from the screen centre.
  eng::GameObject* canvasObject = UiObject("CanvasGame", nullptr);
  auto* hudCanvas = canvasObject->AddComponent<eng::Canvas>();
  hudCanvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
  // Below the boss announcement's 31, so that screen covers the widgets.
  hudCanvas->sortingOrder = 10;
  return canvasObject;
}

// The plate is made first because later siblings are drawn over earlier ones; built after the
// texts, it would cover them.
ProfileStrip BuildProfileStrip(eng::GameObject* canvasObject) {
  // The player's name and title stand on a dark plate: the sky behind them may be white cloud.
  ui::AddImage(ui::Node("PlayerNamePlate", canvasObject, {-555, 479}, {550, 100}), eng::Color{1, 1, 1, 0.85f},
               "ui/panel_dark")
      ->raycastTarget = false;
  eng::Text* playerName = AddText("PlayerName", canvasObject);
  // The name spans y 476 to 524 and the title 440 to 476, so the two lines meet without
  // overlapping inside the plate's 429 to 529. Both begin at x -820, just where the avatar's right
  // edge ends.
  Place(playerName->gameObject(), {-560, 500}, {520, 48});
  playerName->fontSize = 34;
  playerName->fontStyle = eng::FontStyle::Bold;
  playerName->color = kHudText;
  playerName->alignment = eng::TextAnchor::MiddleLeft;
  playerName->richText = false;  // a typed name shows as typed
  eng::Text* playerSubname = AddText("PlayerSubname", canvasObject);
  Place(playerSubname->gameObject(), {-560, 458}, {520, 36});
  playerSubname->fontSize = 26;
  playerSubname->color = kHudText;
  playerSubname->alignment = eng::TextAnchor::MiddleLeft;
  eng::Image* avatar = AddImage("PlayerAvatar", canvasObject);
  Place(avatar->gameObject(), {-880, 470}, {120, 120});
  avatar->raycastTarget = false;

  // Filled by position: name and subname have the same type, so swapping them would compile and
  // show each in the other's place.
  return {playerName, playerSubname, avatar};
}

// Makes one button per army slot, with its cost text and a hidden veil, and stores them all under
// the slot's index. AddFieldManagers and WireArmyButtons later use that same index, so the arrays
// must stay in step.
ArmyRow BuildArmyRow(eng::GameObject* canvasObject) {
  ArmyRow row;
  auto& unitButtons = row.buttons;
  auto& covers = row.covers;
  auto& costs = row.costs;
  auto& bars = row.bars;
  eng::GameObject* army = UiObject("Army", canvasObject);
  Place(army, {0, -450}, {400, 120});
  for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i) {
    unitButtons[i] = AddButton("UnitButton" + std::to_string(i), army);
    // Slot 0 stands at x -135, slot 1 at -45, and so on in steps of 90, which leaves 6 px between
    // buttons 84 wide. The start value centres a row of four; another slot count needs another
    // start.
    unitButtons[i]->transform().SetLocalPosition({-135.f + 90.f * float(i), 6, 0});
    eng::RectTransform::Of(unitButtons[i]->gameObject())->SetSizeDelta({84, 96});
    // The cover is the button's own picture, not a child laid over it, so a sprite set on the
    // cover changes the face of the button.
    covers[i] = unitButtons[i]->GetComponent<eng::Image>();
    covers[i]->sprite = "hud/unit_slot";
    costs[i] = AddText("ManaCost", unitButtons[i]->gameObject());
    // Hangs under the button, whose lower edge is at -48. On the screen the text ends at -450 + 6
    // - 60 - 15 = -519, still inside the bottom edge at -540.
    Place(costs[i]->gameObject(), {0, -60}, {84, 30});
    costs[i]->fontSize = 24;
    costs[i]->fontStyle = eng::FontStyle::Bold;
    costs[i]->color = eng::Color::FromBytes(150, 210, 255);
    costs[i]->alignment = eng::TextAnchor::MiddleCenter;
    costs[i]->raycastTarget = false;
    // The stored object is the parent of the fill image, not the image itself: switching it on or
    // off hides the veil, while its level is set on the "Fill" child.
    bars[i] = UiObject("ManaBar", unitButtons[i]->gameObject());
    Place(bars[i], {0, 0}, {84, 96});
    eng::Image* fill = AddImage("Fill", bars[i]);
    fill->type = eng::Image::Type::Filled;
    fill->fillMethod = eng::Image::FillMethod::Vertical;
    fill->sprite = "hud/slot_veil";
    fill->raycastTarget = false;
    Place(fill->gameObject(), {0, 0}, {84, 96});
    bars[i]->SetActive(false);
  }

  return row;
}

// Stacks the ball from back to front: button, fill, numbers, then the cost plate and its text.
// Everything over the button has raycastTarget off, since otherwise it would catch the touches
// meant for the button.
ManaBallWidgets BuildManaBall(eng::GameObject* canvasObject) {
  eng::GameObject* manaBall = UiObject("ManaBall", canvasObject);
  Place(manaBall, {-820, -420}, {170, 170});
  eng::Button* manaButton = AddButton("ManaBallButton", manaBall);
  Place(manaButton->gameObject(), {0, 0}, {170, 170});
  manaButton->GetComponent<eng::Image>()->sprite = "hud/mana_ball";
  eng::Image* manaFill = AddImage("ManaBallFill", manaBall);
  manaFill->type = eng::Image::Type::Filled;
  manaFill->fillMethod = eng::Image::FillMethod::Vertical;
  manaFill->sprite = "hud/mana_fill";
  manaFill->raycastTarget = false;
  // At 140 against the ball's 170, a 15 px rim of the ball stays visible around the mana level.
  Place(manaFill->gameObject(), {0, 0}, {140, 140});
  eng::Text* manaMax = AddText("ManaBallMax", manaBall);
  Place(manaMax->gameObject(), {0, -28}, {150, 34});
  manaMax->fontSize = 24;
  eng::Text* manaCurrent = AddText("ManaBallCurrent", manaBall);
  Place(manaCurrent->gameObject(), {0, 10}, {150, 50});
  manaCurrent->fontSize = 40;
  manaCurrent->fontStyle = eng::FontStyle::Bold;
  for (eng::Text* t : {manaMax, manaCurrent}) {
    t->color = kHudText;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
  }
  // Plate and text share one rectangle but are siblings, so hiding the cost takes both objects;
  // switching off the plate alone leaves the number standing.
  eng::GameObject* costBg = UiObject("ManaBallCostBg", manaBall);
  Place(costBg, {0, 100}, {110, 40});
  eng::Image* costBgImage = costBg->AddComponent<eng::Image>();
  costBgImage->sprite = "ui/panel_dark";
  costBgImage->raycastTarget = false;
  eng::Text* manaCost = AddText("ManaBallCost", manaBall);
  Place(manaCost->gameObject(), {0, 100}, {110, 40});
  manaCost->fontSize = 26;
  manaCost->color = kHudText;
  manaCost->alignment = eng::TextAnchor::MiddleCenter;
  manaCost->raycastTarget = false;
  eng::GameObject* manaEffect = UiObject("ManaEffect", manaBall);
  manaEffect->SetActive(false);

  // The order must follow the fields of ManaBallWidgets; `max` comes before `current` and both are
  // texts, so a swap would go unnoticed by the compiler.
  return {manaButton, manaFill, manaMax, manaCurrent, costBg, manaCost, manaEffect};
}

// Each card is a button with two children: a reload button, hidden at first, and a time veil above
// it. As children they vanish with the card when it is switched off.
CardRow BuildCardRow(eng::GameObject* canvasObject) {
  CardRow row;
  auto& cardButtons = row.buttons;
  auto& cardReloads = row.reloads;
  auto& cardTimes = row.times;
  eng::GameObject* cardsRow = UiObject("Cards", canvasObject);
  Place(cardsRow, {650, -440}, {480, 140});
  for (int i = 0; i < ManageGameCards::NUM_SLOTS; ++i) {
    cardButtons[i] = AddButton("CardButton" + std::to_string(i), cardsRow);
    // Cards stand 110 px apart from x -165, so 96 px buttons have 14 px between them. As in the
    // army row, the start value centres four slots.
    Place(cardButtons[i]->gameObject(), {-165.f + 110.f * float(i), 0}, {96, 120});
    cardReloads[i] = AddButton("CardReload", cardButtons[i]->gameObject());
    Place(cardReloads[i]->gameObject(), {0, 0}, {56, 56});
    cardReloads[i]->GetComponent<eng::Image>()->sprite = "ui/button_yellow";
    cardReloads[i]->gameObject()->SetActive(false);
    // Made after the reload button and therefore drawn over it. With raycastTarget off a touch
    // goes through the veil to the button beneath.
    cardTimes[i] = AddImage("CardTime", cardButtons[i]->gameObject());
    cardTimes[i]->type = eng::Image::Type::Filled;
    cardTimes[i]->fillMethod = eng::Image::FillMethod::Vertical;
    cardTimes[i]->color = {1, 1, 1, 0.45f};
    cardTimes[i]->raycastTarget = false;
    Place(cardTimes[i]->gameObject(), {0, 0}, {96, 120});
  }

  row.row = cardsRow;
  return row;
}

ElixirWidgets BuildElixirs(eng::GameObject* canvasObject) {
  eng::GameObject* elixirs = UiObject("Elixirs", canvasObject);
  Place(elixirs, {-610, -450}, {200, 90});
  // Both elixirs share this recipe and differ in name, icon and side. The reference capture is
  // fine because the lambda is used only inside this function.
  auto elixirButton = [&](const std::string& name, const char* icon, float x) {
    eng::Button* b = AddButton(name, elixirs);
    Place(b->gameObject(), {x, 0}, {84, 84});
    b->GetComponent<eng::Image>()->sprite = "ui/button_grey";
    eng::GameObject* iconObject = UiObject("Icon", b->gameObject());
    Place(iconObject, {0, 4}, {64, 64});
    eng::Image* iconImage = iconObject->AddComponent<eng::Image>();
    iconImage->sprite = icon;
    iconImage->raycastTarget = false;
    // This has to stay the first Text under the button: AddPowerUps finds the stock label by
    // searching the button's children for a Text, not by name.
    eng::Text* stock = AddText("Stock", b->gameObject());
    Place(stock->gameObject(), {28, -30}, {40, 30});
    stock->fontSize = 24;
    stock->fontStyle = eng::FontStyle::Bold;
    stock->color = kHudText;
    stock->alignment = eng::TextAnchor::MiddleCenter;
    stock->raycastTarget = false;
    UiObject("Used", b->gameObject())->SetActive(false);
    return b;
  };
  // Centres at -45 and 45 leave 6 px between the two 84 px buttons, the same gap as in the army
  // row.
  eng::Button* timeElixir = elixirButton("TimeElixir", "hud/elixir_time", -45);
  eng::Button* healthElixir = elixirButton("HealthElixir", "hud/elixir_health", 45);
  eng::GameObject* healthEffect = UiObject("HealthElixirEffect", elixirs);
  healthEffect->SetActive(false);

  return {timeElixir, healthElixir, healthEffect};
}

// Makes four spawners, one for each pairing of effect and side. Each gets both fortress rows;
// `isPlayer` tells which side it works for.
RainSpawners BuildRainSpawners(const BattleStage& stage) {
  eng::GameObject* field = stage.field;
  eng::GameObject* playerRow = stage.playerRow;
  eng::GameObject* enemyRow = stage.enemyRow;
  auto spawner = [&](const std::string& name, bool player) {
    eng::GameObject* obj = eng::GameObject::Create(name, field);
    // Switched off before the component is added, so the spawner's fields are all set by the time
    // the object is first switched on.
    obj->SetActive(false);
    auto* rs = obj->AddComponent<RainSpawner>();
    rs->isPlayer = player;
    rs->playerFortress = playerRow;
    rs->enemyFortress = enemyRow;
    // Drops come down about 1.5 units in their life: start them that far above the lanes.
    rs->dropHeight = kSummonY + 1.5f;
    return rs;
  };
  RainSpawner* arrowsPlayer = spawner("ArrowRainSpawner_Player", true);
  RainSpawner* arrowsEnemy = spawner("ArrowRainSpawner_Enemy", false);
  RainSpawner* stormPlayer = spawner("FireStormSpawner_Player", true);
  RainSpawner* stormEnemy = spawner("FireStormSpawner_Enemy", false);
  // Both sides share a drop template, so a change to the template shows in the player's and the
  // enemy's rain alike.
  arrowsPlayer->rainPrefab = arrowsEnemy->rainPrefab = BattleTemplates::kArrowRainDrop;
  stormPlayer->rainPrefab = stormEnemy->rainPrefab = BattleTemplates::kFireStormDrop;
  for (RainSpawner* s : {arrowsPlayer, arrowsEnemy, stormPlayer, stormEnemy}) BattleSounds::SetRainSpawnerSound(*s);

  return {arrowsPlayer, arrowsEnemy, stormPlayer, stormEnemy};
}

// Makes three containers on the canvas and one manager for each. Call it after the other widgets
// are built, since the containers lie over whatever is already on the canvas.
void AddPickupManagers(eng::GameObject* managers, eng::GameObject* canvasObject) {
  // Floating texts and coin pickups lie over the HUD, the coins on top (they are touched).
  eng::GameObject* textsContainer = UiObject("GameTextsContainer", canvasObject);
  eng::GameObject* coinsContainer = UiObject("GameCoinsContainer", canvasObject);
  // Its origin lies 200 px above the bottom edge: a coin rising from the lanes
  // passes its local y 300 (where it is hidden) around the middle of the screen.
  Place(coinsContainer, {0, -340}, {0, 0});
  auto* coins = managers->AddComponent<ManageGameCoins>();
  coins->gameCoinsContainer = coinsContainer;
  coins->gameCoinPrefab = BattleTemplates::kGameCoin;
  // Card pickups rise from the same place as the coins, under them.
  eng::GameObject* cardsContainer = UiObject("GameCardsContainer", canvasObject);
  // Taking the coins' index pushes the coins one place up: if they were at 8, the cards are now at
  // 8 and the coins at 9. The final order is texts, cards, coins.
  cardsContainer->SetSiblingIndex(coinsContainer->GetSiblingIndex());
  Place(cardsContainer, {0, -340}, {0, 0});
  auto* cardsDrop = managers->AddComponent<ManageGameCardsDrop>();
  cardsDrop->gameCardsContainer = cardsContainer;
  cardsDrop->gameCardPrefab = BattleTemplates::kGameCard;
  auto* texts = managers->AddComponent<ManageGameTexts>();
  texts->gameTextsContainer = textsContainer;
  texts->gameTextPrefab = BattleTemplates::kGameText;

}

// Adds the five managers in the order the caller relies on and copies the widget pointers into
// them. The widget structs must be completely filled: the mana and card buttons are used without a
// null check. `content` may be null; then the backgrounds get a null catalog and the minions are
// left unset.
FieldManagers AddFieldManagers(eng::GameObject* managers, const Content::GameContent* content,
                               const BattleStage& stage, const ArmyRow& army, const ManaBallWidgets& ball,
                               const CardRow& row, const RainSpawners& rains) {
  eng::GameObject* field = stage.field;
  eng::GameObject* cameraObject = stage.camera;
  eng::GameObject* playerRow = stage.playerRow;
  eng::GameObject* enemyRow = stage.enemyRow;
  const auto& unitButtons = army.buttons;
  const auto& covers = army.covers;
  const auto& costs = army.costs;
  const auto& bars = army.bars;
  eng::Button* manaButton = ball.button;
  eng::Image* manaFill = ball.fill;
  eng::Text* manaMax = ball.max;
  eng::Text* manaCurrent = ball.current;
  eng::GameObject* costBg = ball.costBg;
  eng::Text* manaCost = ball.cost;
  eng::GameObject* manaEffect = ball.effect;
  const auto& cardButtons = row.buttons;
  const auto& cardReloads = row.reloads;
  const auto& cardTimes = row.times;
  RainSpawner* arrowsPlayer = rains.arrowsPlayer;
  RainSpawner* arrowsEnemy = rains.arrowsEnemy;
  RainSpawner* stormPlayer = rains.stormPlayer;
  RainSpawner* stormEnemy = rains.stormEnemy;
  auto* backgrounds = managers->AddComponent<ManageGameBackgrounds>();
  backgrounds->playerSide = playerRow;
  backgrounds->enemySide = enemyRow;
  BuildBattleBackgrounds(*backgrounds, content ? &content->backgrounds : nullptr, field, cameraObject, kGroundTop);

  auto* fortress = managers->AddComponent<ManageGameFortress>();
  fortress->playerFortress = playerRow;
  fortress->enemyFortress = enemyRow;

  auto* units = managers->AddComponent<ManageGameUnits>();
  for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i) {
    // Slot i of each array describes the same button, so the four copies have to use one index.
    units->unitsButtons[i] = unitButtons[i];
    units->unitsCovers[i] = covers[i];
    units->unitsManaCosts[i] = costs[i];
    units->unitsManaBar[i] = bars[i];
  }
  units->efectoInvocacion = "SummonEffect";
  units->efectoInvocacionEnemy = "SummonEffectEnemy";
  units->summonSfx = "battle/summon";
  if (content) {
    // These point into the content's optional values instead of copying them, so the content must
    // outlive the battle. A missing minion leaves the manager's field untouched.
    if (content->units.unitMinionOne) units->unitMinionOne = &*content->units.unitMinionOne;
    if (content->units.unitMinionTwo) units->unitMinionTwo = &*content->units.unitMinionTwo;
  }

  auto* mana = managers->AddComponent<ManageGameMana>();
  mana->manaBallButton = manaButton;
  mana->manaBallFill = manaFill;
  mana->manaBallMaxText = manaMax;
  mana->manaBallCurrentText = manaCurrent;
  mana->manaBallCostBg = costBg;
  mana->manaBallCostText = manaCost;
  mana->manaPaticleEffect = manaEffect;
  mana->manaUpgradeSFX = "battle/mana_upgrade";
  // The handler holds the raw manager pointer, so the button must not be pressed once the manager
  // is gone.
  manaButton->onClick.AddListener([mana] { mana->ManaBallButton_Player(); });

  auto* cards = managers->AddComponent<ManageGameCards>();
  cards->fireCatapultPrefab = BattleTemplates::kCatapultFireball;
  BattleSounds::SetCardSounds(*cards);
  for (int i = 0; i < ManageGameCards::NUM_SLOTS; ++i) {
    cards->cardsButtons[i] = cardButtons[i];
    cards->cardsReloadButtons[i] = cardReloads[i];
    cards->timeImgCards[i] = cardTimes[i];
    // `i` is captured by value so that each button remembers its own slot; a reference would
    // outlive the loop variable. The reload buttons are only stored here and get no handler.
    cardButtons[i]->onClick.AddListener([cards, i] { cards->InstantiateCardButton_Player(i); });
  }
  cards->arrowRainSpawner_Player = arrowsPlayer;
  cards->arrowRainSpawner_Enemy = arrowsEnemy;
  cards->fireStormSpawner_Player = stormPlayer;
  cards->fireStormSpawner_Enemy = stormEnemy;

  return {backgrounds, fortress, units, mana, cards};
}

// Needs both elixir buttons to be non-null. The handlers pass the pressed button along, so the
// manager receives the button together with the use.
ManageGamePowerUps* AddPowerUps(eng::GameObject* managers, const ElixirWidgets& elixirs) {
  eng::Button* timeElixir = elixirs.time;
  eng::Button* healthElixir = elixirs.health;
  eng::GameObject* healthEffect = elixirs.healthEffect;
  auto* powerUps = managers->AddComponent<ManageGamePowerUps>();
  // The `true` includes inactive children, so the stock label is found even if it is hidden at
  // this moment.
  powerUps->timeElixirText = timeElixir->GetComponentInChildren<eng::Text>(true);
  powerUps->healthElixirText = healthElixir->GetComponentInChildren<eng::Text>(true);
  powerUps->healthElixirEffect = healthEffect;
  powerUps->timeElixirSFX = "battle/time_elixir";
  powerUps->healthElixirSFX = "battle/health_elixir";
  timeElixir->onClick.AddListener([powerUps, timeElixir] { powerUps->UseTimeElixir(timeElixir); });
  healthElixir->onClick.AddListener([powerUps, healthElixir] { powerUps->UseHealthElixir(healthElixir); });

  return powerUps;
}

// Call it once per set of buttons: AddListener adds to the handlers already there, so a second
// call would make one press summon twice.
void WireArmyButtons(const ArmyRow& army, ManageGameUnits* units) {
  for (int i = 0; i < ManageGameUnits::NUM_SLOTS; ++i)
    army.buttons[i]->onClick.AddListener([units, i] { units->InstantiateUnitButton_Player(i); });
}

namespace {

// The campaign's countdown over the field: its text (blinking in the last
// 30 s), the warning under it and the looping alarm.
struct CampaignTimer {
  eng::Text* text = nullptr;
  eng::GameObject* secondsLeft = nullptr;
  eng::GameObject* alarm = nullptr;
};

// Builds the countdown plate at the top centre with the number, the warning and the alarm under
// it. Warning and alarm start hidden and the blinking is disabled; the pointers returned let the
// timer switch them on.
CampaignTimer BuildCampaignTimer(eng::GameObject* canvasObject) {
  eng::GameObject* timerObject = UiObject("Timer", canvasObject);
  Place(timerObject, {0, 490}, {220, 70});
  eng::Image* timerBack = timerObject->AddComponent<eng::Image>();
  timerBack->sprite = "ui/panel_dark";
  timerBack->raycastTarget = false;
  eng::Text* timerText = AddText("TimerText", timerObject);
  Place(timerText->gameObject(), {0, 0}, {220, 70});
  timerText->fontSize = 42;
  timerText->fontStyle = eng::FontStyle::Bold;
  timerText->color = kHudText;
  timerText->alignment = eng::TextAnchor::MiddleCenter;
  timerText->raycastTarget = false;
  // Blinks in the last 30 s (the countdown switches its Animator on and off).
  auto* blinkAnimator = timerText->gameObject()->AddComponent<eng::Animator>();
  blinkAnimator->controller = CountdownBlink::Controller();
  // Disabled at once, so the number stays steady until the countdown enables the blinking.
  blinkAnimator->SetEnabled(false);
  timerText->gameObject()->AddComponent<CountdownBlink>();
  // The warning under the countdown, shown between 30 s and 27 s.
  eng::GameObject* secondsLeft = ui::Node("SecondsLeft", timerObject, {0, -78}, {560, 60});
  ui::AddImage(secondsLeft, {1, 1, 1, 1}, "ui/panel_dark")->raycastTarget = false;
  eng::GameObject* secondsLeftLabel = ui::Node("Text", secondsLeft, {}, {540, 56});
  ui::AddLabel(secondsLeftLabel, "¡Quedan 30 segundos!", "30 seconds left!", 36, eng::TextAnchor::MiddleCenter,
               CountdownBlink::kWarning);
  secondsLeft->SetActive(false);
  // The alarm: loops while the countdown keeps this object switched on.
  eng::GameObject* alarm = UiObject("TimeOutSfx", timerObject);
  auto* alarmSource = alarm->AddComponent<eng::AudioSource>();
  alarmSource->loop = true;
  alarmSource->volume = 0.6f;
  // The source itself gets only loop and volume; the clip's key goes to the CountdownAlarm beside
  // it.
  alarm->AddComponent<CountdownAlarm>()->clip = kTimeAlarmClip;
  alarm->SetActive(false);
  return {timerText, secondsLeft, alarm};
}

}  // namespace

// Runs the builders in an order that later steps depend on. Widgets come before the managers that
// take their pointers, the result screens before the tutorial that borrows their buttons, and the
// controller after everything it refers to. On the canvas the order also decides what is drawn on
// top. The scene argument is not needed, so it has no name.
void BuildBattleScene(eng::Scene&) {
  Content::GameContent* content = PrepareBattleContent();
  const BattleStage stage = BuildBattleStage(content, true);

  // ---- heads-up widgets ----
  eng::GameObject* canvasObject = BuildHudCanvas();
  const ProfileStrip profile = BuildProfileStrip(canvasObject);
  const ArmyRow army = BuildArmyRow(canvasObject);
  const ManaBallWidgets ball = BuildManaBall(canvasObject);
  const CardRow cardRow = BuildCardRow(canvasObject);

  const CampaignTimer countdown = BuildCampaignTimer(canvasObject);

  const ElixirWidgets elixirs = BuildElixirs(canvasObject);

  // ---- card effects on the field ----
  const RainSpawners rains = BuildRainSpawners(stage);

  // ---- managers (the controller last: it sets the battle up) ----
  eng::GameObject* managers = eng::GameObject::Create("GameManagers");
  // Added first among the managers but filled only further down, since BuildBattleResultScreens
  // also needs the AI component.
  auto* ui = managers->AddComponent<ManageGameUI>();
  AddPickupManagers(managers, canvasObject);

  // Placed ahead of the field managers on purpose: the order of components on one object is the
  // order in which they wake and update.
  auto* timer = managers->AddComponent<ManageGameTimer>();
  timer->_timerText = countdown.text;
  timer->secondsLeftText = countdown.secondsLeft;
  timer->timeOutSfx = countdown.alarm;

  const FieldManagers shared = AddFieldManagers(managers, content, stage, army, ball, cardRow, rains);
  ManageGameBackgrounds* backgrounds = shared.backgrounds;
  ManageGameUnits* units = shared.units;
  ManageGameMana* mana = shared.mana;
  ManageGameCards* cards = shared.cards;
  ManageGameFortress* fortress = shared.fortress;

  auto* ai = managers->AddComponent<ManageGameAI>();
  // Must run before the tutorial is wired, because it fills the pause and speed button fields of
  // `ui` that are read there.
  BuildBattleResultScreens(ui, canvasObject, ai);

  AddPowerUps(managers, elixirs);
  WireArmyButtons(army, units);

  // May return null, and then the heads-up buttons stay under normal control.
  ManageGameTutorial* tutorial = BuildBattleTutorialCanvas(backgrounds, units, cards, mana);
  if (tutorial) {
    // The tutorial hides the heads-up's pause and speed buttons while it runs.
    ui->tutorialManager = tutorial;
    // The speed button is known to `ui` by its image, so its object is reached through that image,
    // if there is one.
    tutorial->pauseButton = ui->buttonPause;
    if (ui->speedButtonImage) tutorial->speedButton = ui->speedButtonImage->gameObject();
  }

  // The controller gets an object of its own, made after the managers, so that every reference it
  // is given below already exists.
  eng::GameObject* controllerObject = eng::GameObject::Create("ManageGame");
  auto* game = controllerObject->AddComponent<ManageGame>();
  game->onlineAssets = content ? &content->onlineAssets : nullptr;
  game->playerName = profile.name;
  game->playerSubname = profile.subname;
  game->playerAvatarImage = profile.avatar;
  game->manageGameTimer = timer;
  game->manageGameBackgrounds = backgrounds;
  game->manageGameFortress = fortress;
  game->manageGameUnits = units;
  game->manageGameMana = mana;
  game->manageGameCards = cards;
  game->manageGameAI = ai;
  if (content) {
    // Stores addresses of the levels inside the content, so the catalog must not be changed or
    // released while this battle runs. Without content the list gains nothing and the tutorial
    // level stays unset.
    for (const Level& l : content->levels.bonusLevels) game->bonusLevels.push_back(&l);
    if (content->levels.tutorialLevel) game->tutorialLevel = &*content->levels.tutorialLevel;
  }
}

// Opens one campaign level directly. Missing content, a number out of range or a game state that
// cannot be made each return false with the reason in `error`, before any scene is loaded. The
// result of the final load is passed on as it is, without a text, so a caller may see false with
// `error` unchanged.
bool OpenBattle(int levelNumber, std::string& error) {
  Content::GameContent* content = Content::Current();
  if (!content) {
    error = "no game data loaded";
    return false;
  }
  // Levels count from zero: with 100 levels, 0 to 99 pass and 100 is refused. The cast to int
  // keeps the comparison signed, so a negative number is caught as well.
  const int count = int(content->levels.levels.size());
  if (levelNumber < 0 || levelNumber >= count) {
    error = "there is no level " + std::to_string(levelNumber) + " (levels 0 to " + std::to_string(count - 1) + ")";
    return false;
  }
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Read again because the static pointer may have been filled only by the line above.
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) {
    error = "the game state could not be made";
    return false;
  }
  Content::AttachTo(*state);
  // Clears the flags for first start, bonus level and survival, so that a state left from another
  // mode does not carry over into this battle.
  state->isFirstTime = false;
  state->bonusLevel = false;
  state->survivalMode = false;
  // Overwrites the current level in the game state itself, not a temporary choice for this battle,
  // so the former value is lost unless the caller keeps it.
  state->levelsProgress.indexCurrentGameLevel = levelNumber;
  // Registers just before loading, so the caller need not have done so; the name must be known
  // when LoadScene looks it up.
  RegisterBattleScene();
  return eng::SceneManager::LoadScene(kBattleScene);
}

// Ties the name to the builder only; nothing is created until the scene is loaded.
void RegisterBattleScene() { eng::SceneManager::Register(kBattleScene, BuildBattleScene); }

}  // namespace scenes
