/*
 * Builds the spell cards screen: a scrolling list of all cards on top, and below it the equipped
 * slots beside the detail panel of one card. RegisterCardsScene ties BuildCardsScene to the
 * scene's name; when it runs, it makes one ManageCanvasCards controller, and the Build functions
 * create the widgets and store them in its fields. Taps on the slots and the action buttons go
 * back to that controller. Some widgets are found by child position, so the order in which
 * children are created matters. The canvas stays off until every field is set.
 */
#include "scenes/CardsScene.h"

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyController.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Cards.h"
#include "UI/CardInfoUI.h"
#include "UI/ManageCanvasCards.h"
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


// A list card and a slot card: the card pictures' own proportions (4:5).
constexpr Vector2 kListCardSize{224, 280};
constexpr Vector2 kSlotCardSize{160, 200};
constexpr float kListGap = 24;
constexpr float kTitleBand = 125;
constexpr float kListHeight = 380;
// Below the list, centred: the slots (2 x 2) on the left, the detail panel on
// the right; together they fit a 4:3 screen too.
constexpr Vector2 kSlotsAreaSize{440, 520};
constexpr Vector2 kPanelSize{940, 520};
// 440 + 40 + 940 = 1420, just under the 1440 units that a 4:3 screen has at a height of 1080. The
// slots start at -710 from the centre and the panel ends at 710.
constexpr float kGroupWidth = kSlotsAreaSize.x + 40 + kPanelSize.x;

const Color kWhite{1, 1, 1, 1};
const Color kLockedColor{0.32f, 0.32f, 0.38f, 1};


// A card of the list: its picture, child 0 its copies, child 1 the ready badge.
void BuildListCard(GameObject* content, const Card& card, int index) {
  // The new object joins the scroll content and carries its own CardInfoUI, so each list card
  // knows its card by id, not by its place in the list.
  GameObject* go = eng::CreateUiObject("CardButton_" + std::to_string(card.id), content);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetSizeDelta(kListCardSize);
  // Card 0 is centred at x 24 + 112 = 136 and card 1 at 384, one step of 248 further. The 22
  // upwards makes room for the copies pill that hangs below the picture.
  rt->SetAnchoredPosition({kListGap + kListCardSize.x / 2 + float(index) * (kListCardSize.x + kListGap), 22});
  eng::Image* picture = ui::AddImage(go, kWhite, card.cardSprite);
  go->AddComponent<eng::Button>();
  auto* info = go->AddComponent<CardInfoUI>();
  info->cardId = card.id;
  info->notUnlockedColor = kLockedColor;
  info->buttonImage = picture;

  GameObject* copies = ui::Node("Copies", go, {0, -kListCardSize.y / 2 - 30}, {170, 52});
  ui::AddImage(copies, kWhite, "spellsui/copies_pill")->raycastTarget = false;
  GameObject* count = eng::CreateUiObject("Text", copies);
  ui::Stretch(count, 4);
  // Only a placeholder; cardCollecteds gives CardInfoUI the text to overwrite.
  info->cardCollecteds = Bold(ui::AddText(count, "0/10", 32));

  GameObject* badge = ui::Node("ReadyBadge", go, {kListCardSize.x / 2 - 30, kListCardSize.y / 2 - 34}, {76, 76});
  Picture(badge, "spellsui/ready_badge");
  // Hidden but still child 1, since an inactive child keeps its place.
  badge->SetActive(false);
}

// Makes the list from the game state's card catalog and stores the scroll view in the screen.
GameObject* BuildList(GameObject* canvas, ManageCanvasCards* screen) {
  GameObject* view = eng::CreateUiObject("CardList", canvas);
  auto* rt = eng::RectTransform::Of(view);
  rt->SetAnchors({0, 1}, {1, 1});
  rt->SetPivot({0.5f, 1});
  // Spans y 125 to 505 below the top edge. At a height of 1080 that ends 575 above the bottom, 25
  // clear of the slots and the panel, whose tops are at 30 + 520 = 550.
  rt->SetOffsetMin({40, -kTitleBand - kListHeight});
  rt->SetOffsetMax({-40, -kTitleBand});
  Sliced(view, "ui/panel_dark");
  GameObject* content = ui::MakeScrollView(view, ui::ScrollAxis::Horizontal, 8).content;
  auto* contentRt = eng::RectTransform::Of(content);

  int count = 0;
  // With no game state or no catalog the list stays empty, and the content is just one gap wide.
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (state && state->cards)
    for (const Card& card : state->cards->cards) BuildListCard(content, card, count++);
  // One gap before the first card and one after each: 8 cards need 24 + 8 * 248 = 2008, more than
  // the 1840 of the view at a width of 1920, so the list scrolls.
  contentRt->SetSizeDelta({kListGap + float(count) * (kListCardSize.x + kListGap), 0});
  screen->scrollView = view;
  return view;
}

// The four slots: each its card's picture and tap area, with a remove button.
void BuildSlots(GameObject* canvas, ManageCanvasCards* screen) {
  // The callbacks capture this Ref instead of the raw pointer and test it first, so a tap does
  // nothing once the Ref is empty.
  const eng::Ref<ManageCanvasCards> ref(screen);
  GameObject* area = Anchored("SlotsArea", canvas, {0.5f, 0}, {-kGroupWidth / 2, 30}, kSlotsAreaSize, Vector2{0, 0});
  Sliced(area, "ui/panel_dark");
  ui::AddLabel(ui::Node("Caption", area, {0, 218}, {420, 56}), "Hechizos equipados", "Equipped spells", 36)
      ->GetComponent<eng::Text>()
      ->fontStyle = eng::FontStyle::Bold;
  GameObject* slots = ui::Node("CardSlots", area, {0, -28}, {400, 440});
  for (int n = 0; n < Equipment::NUM_SLOTS; ++n) {
    // Slots run left to right, then down: 0 is top left, 1 top right, 2 bottom left, 3 bottom
    // right.
    const Vector2 at{n % 2 == 0 ? -95.f : 95.f, n < 2 ? 108.f : -108.f};
    GameObject* slot = ui::Node("Slot" + std::to_string(n), slots, at, kSlotCardSize);
    // Set explicitly because this picture is the slot's tap area.
    Picture(slot, "spellsui/empty_slot")->raycastTarget = true;
    slot->AddComponent<eng::Button>()->onClick.AddListener([ref, n] {
      if (ref) ref->Button_ShowInfoCardEquipped(n);
    });
    // Centred 8 inside the slot's top right corner, so it sticks out 21 to the side, within the 30
    // between the two columns.
    ui::AddButton("ButtonRemove", slot, {kSlotCardSize.x / 2 - 8, kSlotCardSize.y / 2 - 8}, {58, 58}, "", "",
                  [ref, n] {
                    if (ref) ref->Button_RemoveCard(n);
                  },
                  "ui/close");
  }
  // Holds nothing but the slots, so child n is slot n; the caption sits one level up for that
  // reason.
  screen->equipedCardsContainer = slots;
  // The same art the slots are built with, so a slot without a card looks as it did at the start.
  screen->noCardSprite = "spellsui/empty_slot";
}

// The value of a box of the attribute panel, under its caption.
GameObject* ValueText(GameObject* parent) {
  // Call it before adding other children to `parent`: the value has to be child 0.
  GameObject* value = ui::Node("Value", parent, {0, -20}, {280, 60});
  Bold(ui::AddText(value, "---", 44, eng::TextAnchor::MiddleCenter, ui::kAccent));
  return value;
}

// The screen gets only the outer box and finds the texts by position, so reordering these lines
// would put values in the wrong places.
void BuildAttributes(GameObject* panel, ManageCanvasCards* screen) {
  GameObject* box = ui::Node("Attributes", panel, {150, -55}, {600, 120});
  Sliced(box, "ui/panel_dark")->raycastTarget = false;
  // Child 0: the duration; its child 0 the value.
  GameObject* duration = ui::Node("Duration", box, {-150, 0}, {290, 110});
  // Before the caption, which thereby becomes child 1.
  ValueText(duration);
  ui::AddLabel(ui::Node("Caption", duration, {0, 33}, {280, 44}), "Duración", "Duration", 26, eng::TextAnchor::UpperCenter);
  // Child 1: the property's name; its child 0 the amount.
  GameObject* property = ui::Node("Property", box, {150, 0}, {290, 110});
  // The label goes on the box itself, not on a caption child as in the duration box, because the
  // property's name changes with the card.
  ui::AddLabel(property, "", "", 26, eng::TextAnchor::UpperCenter);
  ValueText(property);
  screen->baseCardAttributes = box;
}

void BuildPanel(GameObject* canvas, ManageCanvasCards* screen) {
  const eng::Ref<ManageCanvasCards> ref(screen);
  // Shown where the panel opens while no card is open.
  GameObject* hint = Anchored("PanelHint", canvas, {0.5f, 0}, {kGroupWidth / 2, 30}, kPanelSize, Vector2{1, 0});
  Sliced(hint, "ui/panel_dark")->raycastTarget = false;
  ui::AddLabel(ui::Node("Text", hint, {0, 0}, {820, 200}), "Toca una carta para ver sus detalles",
        "Tap a card to see its details", 40);

  // Same anchor, pivot, position and size as the hint, so the open panel covers it exactly.
  GameObject* panel = Anchored("CardPanel", canvas, {0.5f, 0}, {kGroupWidth / 2, 30}, kPanelSize, Vector2{1, 0});
  Sliced(panel, "ui/panel");
  GameObject* picture = ui::Node("CardImage", panel, {-300, 40}, {240, 300});
  // No art yet; the picture depends on the card that is opened.
  screen->baseCardImage = Picture(picture, "");

  GameObject* effect = ui::Node("UpgradeEffect", panel, {-300, 40}, {420, 420});
  Picture(effect, "spellsui/upgrade_burst");
  auto* tween = effect->AddComponent<TweenyController>();
  tween->tweenyEffectsName = TweenyEffectsName::SCALE;
  tween->commonEffectProps.onEnable = true;
  // At a size of 420 the burst goes from 168, hidden within the 240 x 300 card picture, to 504,
  // well past its edges. Both are centred on (-300, 40).
  tween->scaleEffectProps.minScale = {0.4f, 0.4f};
  tween->scaleEffectProps.maxScale = {1.2f, 1.2f};
  tween->scaleEffectProps.speed = 1.0f;
  effect->SetActive(false);
  screen->upgradeVFX = effect;

  GameObject* copies = ui::Node("Copies", panel, {-300, -172}, {200, 56});
  ui::AddImage(copies, kWhite, "spellsui/copies_pill")->raycastTarget = false;
  GameObject* count = eng::CreateUiObject("Text", copies);
  ui::Stretch(count, 4);
  screen->baseCollectedCards = Bold(ui::AddText(count, "0/10", 34));

  screen->baseTypeDescription =
      ui::AddLabel(ui::Node("Header", panel, {40, 200}, {380, 56}), "", "", 36, eng::TextAnchor::MiddleLeft, ui::kDarkInk);
  Bold(screen->baseTypeDescription->GetComponent<eng::Text>());
  screen->baseCardLevel = Bold(ui::AddText(ui::Node("Level", panel, {340, 200}, {200, 56}), "LEVEL 1", 34,
                                           eng::TextAnchor::MiddleRight, ui::kDarkInk));
  screen->baseDescription = ui::AddLabel(ui::Node("Description", panel, {150, 95}, {600, 150}), "", "", 30,
                                  eng::TextAnchor::UpperLeft, ui::kDarkInk);
  BuildAttributes(panel, screen);

  // Unlock and upgrade share one position and size, so only one of them may be active at a time;
  // equip has its own place to the right.
  eng::Button* unlock = ui::AddButton("ButtonUnlockCard", panel, {0, -190}, {300, 100}, "Desbloquear", "Unlock",
                                      [ref] {
                                        if (ref) ref->Button_UnlockCard();
                                      },
                                      "ui/button_green", 36);
  eng::Button* upgrade = ui::AddButton("ButtonUpgradeCard", panel, {0, -190}, {300, 100}, "Mejorar", "Upgrade",
                                       [ref] {
                                         if (ref) ref->Button_UpgradeCard();
                                       },
                                       "ui/button_green", 36);
  eng::Button* equip = ui::AddButton("ButtonEquipCard", panel, {310, -190}, {260, 100}, "Equipar", "Equip",
                                     [ref] {
                                       if (ref) ref->Button_EquipsCard();
                                     },
                                     "ui/button_blue", 36);
  // Unlock and upgrade are stored as game objects, to be shown or hidden whole, while equip is
  // stored as its Button.
  screen->baseUnlockButton = unlock->gameObject();
  screen->baseUpgradeButton = upgrade->gameObject();
  screen->baseSelectButton = equip;
  screen->baseCard = panel;
}

void BuildCardsScene(eng::Scene&) {
  // Has to come before BuildList, which reads the cards from this state.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Opened on its own (tools, tests): a camera to draw on.
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();

  GameObject* canvas = ui::OverlayCanvas("CanvasCards", collection::kScreenSortingOrder);
  // The whole 1920x1080 layout always fits: on a window wider than 16:9 the
  // list would otherwise grow taller than its band and cover the panel.
  canvas->GetComponent<eng::CanvasScaler>()->screenMatchMode = eng::CanvasScaler::ScreenMatchMode::Expand;
  canvas->SetActive(false);  // starts once every field is set
  // The controller is the canvas's last child: shown again, the screen
  // redraws once everything it redraws is active.
  GameObject* controller = eng::CreateUiObject("ManageCanvasCards", canvas);
  // Created before the widgets because every Build function writes into it, and while the canvas
  // is off, so it doesn't start with empty fields.
  auto* screen = controller->AddComponent<ManageCanvasCards>();
  const eng::Ref<ManageCanvasCards> ref(screen);
  screen->canvasComp = canvas->GetComponent<eng::Canvas>();

  // Covers the menu below and takes its taps.
  collection::ScreenFrame(canvas, "Hechizos", "Spell cards", [ref] {
    if (ref) ref->UnloadScene();
  });

  BuildList(canvas, screen);
  BuildSlots(canvas, screen);
  BuildPanel(canvas, screen);

  // The sounds are fields too, so they are loaded before the canvas goes on.
  screen->upgradeSFX = eng::AudioClip::Load("spellsui/upgrade");
  screen->cardSFX = eng::AudioClip::Load("spellsui/card");
  screen->wrongSFX = eng::AudioClip::Load("ui/error");
  // Needed because the frame, list, slots and panel were all added after the controller.
  controller->SetAsLastSibling();
  canvas->SetActive(true);
}

}  // namespace

// Only stores the builder under the name; nothing is built until that scene is loaded, so this
// must run before the first load.
void RegisterCardsScene() { eng::SceneManager::Register(ManageCanvasCards::kSceneName, BuildCardsScene); }

}  // namespace scenes
