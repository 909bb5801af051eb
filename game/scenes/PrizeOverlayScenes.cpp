/*
 * Builds the overlay that shows won prizes, and the cards it shows them on. Two scene names share
 * one builder, which creates the canvas with its coins, cards and chest views and hands those
 * objects to ManageCanvasGotPrize on the same canvas. Control then comes back through the Skip and
 * Next buttons, the events of the chest animation and the buildCard pointer, which leads to
 * BuildPrizeCard. RegisterPrizeOverlayScenes has to run before either scene is opened by name,
 * since it also registers the badge templates whose keys the manager is given.
 */
#include "scenes/PrizeOverlayScenes.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/render.h>
#include <eng/ui.h>

#include <array>
#include <memory>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/Relic.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Unit.h"
#include "UI/ManageCanvasGotPrize.h"
#include "UI/UiKit.h"
#include "scenes/MainMenuScene.h"
#include "Utils/ManagePrizes.h"

namespace scenes {

namespace {

// Over every menu and the battle's result screen.
constexpr int kOverlayOrder = 200;

const eng::Color kWhite{1, 1, 1, 1};

// Forwards the chest animation's events to the overlay.
class GotPrizeChestEvents : public eng::Component {
 public:
  // Assigned by BuildGotPrize after AddComponent has returned. The handlers therefore read it when
  // an event arrives, not when they are registered, and do nothing while it is empty.
  eng::Ref<ManageCanvasGotPrize> overlay;

  // These message names must match the event names in ChestController letter for letter; they are
  // joined by nothing but the strings.
  void Awake() override {
    RegisterMessage("ShowChestCoins", [this] {
      if (overlay) overlay->RevealChestCoins();
    });
    RegisterMessage("ShowChestCards", [this] {
      if (overlay) overlay->RevealChestCards();
    });
    RegisterMessage("OpenChest", [this] {
      if (overlay) overlay->OpenChest();
    });
  }
};

// The chest opening: the coins come out, then the two cards; the chest opens
// at the end.
std::shared_ptr<const eng::AnimatorController> ChestController() {
  // Built on the first call and shared by later ones. Idle is the default and loops, so the coins
  // do not come out until something switches the animator to GotCoinsAnim. OpenChest sits at 1.5
  // s, the full length of that state: shorten the state and the event has to move with it.
  static const std::shared_ptr<const eng::AnimatorController> controller = eng::AnimatorController::Builder()
                                                                               .State("Idle", 1)
                                                                               .Loop()
                                                                               .State("GotCoinsAnim", 1.5f)
                                                                               .Event(0.4f, "ShowChestCoins")
                                                                               .Event(0.9f, "ShowChestCards")
                                                                               .Event(1.5f, "OpenChest")
                                                                               .Default("Idle")
                                                                               .Build();
  return controller;
}

// Anchors over a part of the parent, given as fractions of its size.
void Cover(eng::GameObject* go, eng::Vector2 min, eng::Vector2 max) {
  // With both offsets at zero the edges lie exactly on the anchors, so the area scales with the
  // parent. On a card of 300 by 400, {0.08, 0.27} to {0.92, 0.94} covers x from 24 to 276 and y
  // from 108 to 376, measured from the lower left corner.
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(min, max);
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
}

// Both anchors sit on one point, so the size delta is the whole size and the position counts from
// that point. Unlike with Cover, the object keeps its size when the parent's changes.
void Anchor(eng::GameObject* go, eng::Vector2 anchor, eng::Vector2 at, eng::Vector2 size) {
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
}

eng::Image* Picture(eng::GameObject* card, const std::string& sprite) {
  // The frame's window: its upper three quarters.
  eng::GameObject* picture = eng::CreateUiObject("Picture", card);
  // The window starts at 0.27 of the height, just above the 0.24 where the name's strip ends, so
  // picture and name do not overlap.
  Cover(picture, {0.08f, 0.27f}, {0.92f, 0.94f});
  eng::Image* image = ui::AddImage(picture, kWhite, sprite);
  // Pictures of other proportions are fitted into the window instead of being stretched to it.
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

void NameLabel(eng::GameObject* card, const std::string& spanish, const std::string& english) {
  eng::GameObject* name = eng::CreateUiObject("Name", card);
  Cover(name, {0.04f, 0.03f}, {0.96f, 0.24f});
  ui::AddLabel(name, spanish, english, 30, eng::TextAnchor::MiddleCenter, ui::kInk);
  // AddLabel has to come first, because it supplies the Text fetched here. Best fit then lets a
  // long name shrink from 30 down to 14 to stay within its strip.
  auto* text = name->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 14;
  text->resizeTextMaxSize = 30;
}

// A card of a prize with no picture: a plain frame with the prize's kind.
void UnknownCard(eng::GameObject& root) {
  // BuildPrizeCard comes here when the prize has no unit, card or relic behind it, or when its
  // type has no case there.
  ui::AddImage(&root, kWhite, "prizes/card_unit")->raycastTarget = false;
  Picture(&root, "ui/circle");
  NameLabel(&root, "Premio", "Prize");
}

void BuildBadge(eng::GameObject& root, const std::string& spanish, const std::string& english) {
  // Hangs the badge from the middle of the parent's top edge, 6 units down, so its place does not
  // depend on the card's size.
  Anchor(&root, {0.5f, 1}, {0, -6}, {280, 64});
  ui::AddImage(&root, kWhite, "prizes/badge")->raycastTarget = false;
  eng::GameObject* label = eng::CreateUiObject("Text", &root);
  ui::Stretch(label, 6);
  ui::AddLabel(label, spanish, english, 26, eng::TextAnchor::MiddleCenter, ui::kInk);
}

void RegisterBadges() {
  // The keys are the same constants BuildGotPrize stores in unitBadgePrefab and spellBadgePrefab.
  // The manager gets just the key, so the template behind it must be registered before a badge is
  // made from it.
  eng::Templates::Register(kUnitBadge, "UnitReadyBadge", [](eng::GameObject& root) {
    BuildBadge(root, "¡Listo para reclutar!", "Ready to recruit!");
  });
  eng::Templates::Register(kSpellBadge, "SpellReadyBadge", [](eng::GameObject& root) {
    BuildBadge(root, "¡Lista para mejorar!", "Ready to upgrade!");
  });
}

// A card slot: a shine behind the card and the holder the card goes in.
eng::GameObject* CardSlot(const std::string& name, eng::GameObject* parent, eng::Vector2 at, eng::Vector2 size) {
  eng::GameObject* slot = ui::Node(name, parent, at, size);
  // A square sized from the slot's width: a slot of 240 by 320 gets a shine of 408, which shows 84
  // units past the left and right edges and 44 past the top and bottom. It is created before the
  // holder so that it draws behind the card.
  eng::GameObject* shine = ui::Node("Shine", slot, {0, 0}, {size.x * 1.7f, size.x * 1.7f});
  ui::AddImage(shine, kWhite, "prizes/shine")->raycastTarget = false;
  // Starts empty. BuildPrizeCard stretches a card over its parent, so the holder's size decides
  // how large the card is.
  eng::GameObject* holder = ui::Node("Holder", slot, {0, 0}, size);
  (void)holder;
  return slot;
}

eng::GameObject* CoinsLine(const std::string& name, eng::GameObject* parent, eng::Vector2 at, float iconSize,
                           int fontSize) {
  // All measures derive from iconSize. With 90 the line is 360 wide, the icon covers x from -135
  // to -45 and the amount starts at -36, which leaves a gap of 9 between them.
  eng::GameObject* line = ui::Node(name, parent, at, {iconSize * 4, iconSize});
  ui::AddImage(ui::Node("Icon", line, {-iconSize, 0}, {iconSize, iconSize}), kWhite, "icons/coin")->raycastTarget =
      false;
  ui::AddText(ui::Node("Amount", line, {iconSize * 0.9f, 0}, {iconSize * 2.6f, iconSize}), "0", fontSize,
              eng::TextAnchor::MiddleLeft, ui::kAccent);
  return line;
}

void BuildGotPrize(eng::Scene&) {
  // The game state is created here just when none exists yet, so a scene opened after normal
  // startup keeps the state it has.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Opened on its own (tools, tests): a camera to draw on.
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();

  eng::GameObject* canvasObject = ui::OverlayCanvas("CanvasGotPrize", kOverlayOrder);
  auto* manager = canvasObject->AddComponent<ManageCanvasGotPrize>();
  // The button and chest callbacks hold this reference instead of the raw pointer and test it
  // before they call, so a press with no overlay behind it does nothing.
  const eng::Ref<ManageCanvasGotPrize> overlay(manager);
  manager->canvasPrize = canvasObject->GetComponent<eng::Canvas>();

  // 0: the veil, which also takes the taps meant for what lies below.
  eng::GameObject* backdrop = ui::Node("Backdrop", canvasObject);
  // Created before the other children, so it is child 0 and draws beneath them.
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, eng::Color{0, 0, 0, 0.4f});

  // The celebration stars.
  eng::GameObject* particles = ui::Node("Particles", canvasObject);
  ui::Stretch(particles);
  // x and y are the star's place and z is its size. The second five mirror the first five across
  // the vertical axis, so a star moved on one side needs its twin moved too.
  const std::array<eng::Vector3, 10> stars{{{-640, 300, 70},
                                            {-520, -180, 46},
                                            {-760, 40, 38},
                                            {-420, 390, 34},
                                            {-300, -380, 40},
                                            {640, 300, 70},
                                            {520, -180, 46},
                                            {760, 40, 38},
                                            {420, 390, 34},
                                            {300, -380, 40}}};
  for (std::size_t i = 0; i < stars.size(); ++i) {
    eng::GameObject* star =
        ui::Node("Star_" + std::to_string(i + 1), particles, {stars[i].x, stars[i].y}, {stars[i].z, stars[i].z});
    ui::AddImage(star, kWhite, "icons/star")->raycastTarget = false;
  }
  particles->SetActive(false);

  // The coins.
  eng::GameObject* coinsView = ui::Node("GotCoins", canvasObject, {0, 40}, {900, 560});
  ui::AddLabel(ui::Node("Title", coinsView, {0, 220}, {900, 90}), "¡Has ganado monedas!", "You won coins!", 64,
               eng::TextAnchor::MiddleCenter, ui::kInk);
  ui::AddImage(ui::Node("Icon", coinsView, {0, 20}, {240, 240}), kWhite, "icons/coin")->raycastTarget = false;
  ui::AddText(ui::Node("Amount", coinsView, {0, -190}, {900, 120}), "0", 96, eng::TextAnchor::MiddleCenter,
              ui::kAccent);

  // One group of like prizes.
  eng::GameObject* cardsView = ui::Node("GotCards", canvasObject, {0, 40}, {900, 760});
  CardSlot("Card", cardsView, {0, 10}, {300, 400});
  eng::GameObject* cardsTitle = ui::Node("Title", cardsView, {0, 330}, {900, 90});
  ui::AddLabel(cardsTitle, "¡Nuevas cartas!", "New cards!", 60, eng::TextAnchor::MiddleCenter, ui::kInk);
  eng::GameObject* count = ui::Node("Count", cardsView, {0, -260}, {600, 90});
  ui::AddText(count, "x 1", 64, eng::TextAnchor::MiddleCenter, ui::kAccent);

  // The chest.
  eng::GameObject* chestView = ui::Node("GotChest", canvasObject, {0, 0}, {1400, 1000});
  eng::GameObject* chestAnim = ui::Node("ChestAnim", chestView, {0, -300}, {360, 260});
  eng::GameObject* glow = ui::Node("Glow", chestAnim, {0, 0}, {620, 310});
  ui::AddImage(glow, kWhite, "prizes/chest_glow")->raycastTarget = false;
  eng::GameObject* box = ui::Node("Box", chestAnim, {0, 0}, {360, 260});
  ui::AddImage(box, kWhite, "prizes/chest")->raycastTarget = false;
  glow->SetActive(false);
  box->SetActive(false);
  // The animator and the event receiver share one object, which is how the events of the animation
  // reach the handlers registered in Awake.
  chestAnim->AddComponent<eng::Animator>()->controller = ChestController();
  chestAnim->AddComponent<GotPrizeChestEvents>()->overlay = overlay;
  ui::AddLabel(ui::Node("Title", chestView, {0, 440}, {1200, 90}), "¡Has abierto un cofre!", "You opened a chest!",
               60, eng::TextAnchor::MiddleCenter, ui::kInk);
  eng::GameObject* chestCoins = CoinsLine("ChestCoins", chestView, {0, 330}, 90, 64);
  eng::GameObject* chestCards1 = CardSlot("ChestCards1", chestView, {-300, 20}, {240, 320});
  eng::GameObject* chestCards2 = CardSlot("ChestCards2", chestView, {300, 20}, {240, 320});
  // The count hangs below its card: the slot's lower edge is at -160 and the text spans -165 to
  // -235.
  eng::Text* chestCount1 = ui::AddText(ui::Node("Count", chestCards1, {0, -200}, {300, 70}), "x 1", 48,
                                       eng::TextAnchor::MiddleCenter, ui::kAccent);
  eng::Text* chestCount2 = ui::AddText(ui::Node("Count", chestCards2, {0, -200}, {300, 70}), "x 1", 48,
                                       eng::TextAnchor::MiddleCenter, ui::kAccent);

  // Manual stepping.
  eng::Button* skip = ui::AddButton(
      "ButtonSkip", canvasObject, {-230, -440}, {340, 110}, "Saltar", "Skip",
      [overlay] {
        if (overlay) overlay->Button_Skip();
      },
      "ui/button_grey");
  eng::Button* next = ui::AddButton(
      "ButtonNext", canvasObject, {230, -440}, {340, 110}, "Siguiente", "Next",
      [overlay] {
        if (overlay) overlay->Button_Next();
      },
      "ui/button_green");

  // The manager works through these fields, so a piece added above has to be assigned here or be
  // reachable from one of these objects. This builder hides the particles, the glow and the box;
  // which view shows is left to the manager.
  manager->baseGotCoins = coinsView;
  manager->baseGotCards = cardsView;
  manager->baseGotChest = chestView;
  manager->baseGotCoinsChest = chestCoins;
  manager->baseGotCards1Chest = chestCards1;
  manager->baseGotCards2Chest = chestCards2;
  manager->baseGotCardsText = count->GetComponent<eng::Text>();
  manager->baseGotCards1ChestText = chestCount1;
  manager->baseGotCards2ChestText = chestCount2;
  manager->baseGotCardsTitle = cardsTitle->GetComponent<MultiLangTextController>();
  manager->unitBadgePrefab = kUnitBadge;
  manager->spellBadgePrefab = kSpellBadge;
  manager->buttonSkip = skip->gameObject();
  manager->buttonNext = next->gameObject();
  manager->baseParticles = particles;
  manager->prizeSFX = eng::AudioClip::Load("ui/prize");
  manager->chestSFX = eng::AudioClip::Load("ui/chest");
  // Passed as a function pointer, so the manager can fill a card without naming the function that
  // builds it.
  manager->buildCard = &BuildPrizeCard;
}

}  // namespace

std::string RelicSprite(int relicType) {
  // The relic type is the index, so the order here must follow Relic's numbering: 2 gives
  // "relics/fire" and 6 "relics/fire_defense". If NUM_TYPES grows, add a key as well. The array
  // would still compile with a null last entry, and a std::string must not be built from null.
  static const std::array<const char*, Relic::NUM_TYPES> keys{
      "relics/stunt",         "relics/poison",         "relics/fire",         "relics/frozen",
      "relics/stunt_defense", "relics/poison_defense", "relics/fire_defense", "relics/frozen_defense",
  };
  // Checked before the cast, since a negative int turned into size_t becomes a huge index.
  if (relicType < 0 || relicType >= Relic::NUM_TYPES) return {};
  return keys[std::size_t(relicType)];
}

void BuildPrizeCard(eng::GameObject& root, const PrizeUnit& prize) {
  ui::Stretch(&root);
  switch (prize.type) {
    case PrizeTypes::UNIT_CARD: {
      const Unit* unit = prize.UnitPrize();
      if (!unit) return UnknownCard(root);
      ui::AddImage(&root, kWhite, "prizes/card_unit")->raycastTarget = false;
      // The army icon is preferred; a unit without one shows its unit prefab reference instead.
      Picture(&root, unit->icoPrefabRef.empty() ? unit->unitPrefabRef : unit->icoPrefabRef);
      NameLabel(&root, unit->unitName, unit->unitNameEN);
      return;
    }
    case PrizeTypes::SPELL_CARD: {
      const Card* card = prize.CardPrize();
      if (!card) return UnknownCard(root);
      ui::AddImage(&root, kWhite, "prizes/card_spell")->raycastTarget = false;
      Picture(&root, card->cardSprite);
      // Spanish goes first, as NameLabel expects. For spells the plain cardName is the English
      // one, while for units the plain unitName is the Spanish one.
      NameLabel(&root, card->cardNameES, card->cardName);
      return;
    }
    case PrizeTypes::RELICS: {
      const std::shared_ptr<Relic> relic = prize.RelicPrize();
      if (!relic) return UnknownCard(root);
      ui::AddImage(&root, kWhite, "prizes/card_relic")->raycastTarget = false;
      Picture(&root, RelicSprite(int(relic->relicType)));
      eng::GameObject* amount = eng::CreateUiObject("Amount", &root);
      // The amount takes the strip where the other cards have their name, so a relic worth 5 reads
      // "+5" there.
      Cover(amount, {0.04f, 0.03f}, {0.96f, 0.24f});
      ui::AddText(amount, "+" + std::to_string(relic->amount), 56, eng::TextAnchor::MiddleCenter, ui::kAccent);
      return;
    }
    default:
      // Coins also end here, as PrizeTypes::COINS has no case above.
      return UnknownCard(root);
  }
}

bool OpenPrizeOverlayOverTheMenu(const std::string& scene) {
  const bool battle = scene == ManagePrizes::GOT_PRIZE_GAME_SCENE;
  // Rejected before anything is loaded, so an unrelated name leaves the current scene alone.
  if (!battle && scene != ManagePrizes::GOT_PRIZE_SCENE) return false;
  if (!eng::SceneManager::LoadScene(kMainScene)) return false;
  // The menu is loaded first because the overlay goes on top of it. Nothing is read back from this
  // call, so true means that the name matched and the menu load was accepted.
  ManagePrizes::LoadGotPrize({PrizeUnit(PrizeTypes::COINS, kSamplePrizeCoins)},
                             battle ? PrizeOriginTypes::ON_GAME : PrizeOriginTypes::DAILY_REWARDS, false);
  return true;
}

void RegisterPrizeOverlayScenes() {
  RegisterBadges();
  // One builder serves both names; it ignores its scene argument, so the two overlays are built
  // alike.
  eng::SceneManager::Register(ManagePrizes::GOT_PRIZE_GAME_SCENE, BuildGotPrize);
  eng::SceneManager::Register(ManagePrizes::GOT_PRIZE_SCENE, BuildGotPrize);
}

}  // namespace scenes
