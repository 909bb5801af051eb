/*
 * Builds the special shop's screen in code and registers the builder with the scene manager.
 * BuildAdShop creates the canvas with its ManageCanvasAdShop, and the Build functions then hang
 * panels below it and hand the manager the texts, buttons and panels it works with. Button presses
 * go the other way, through Call, which runs a manager method by member pointer. The canvas is
 * switched on as the last step, so the manager's fields have to be filled before that.
 */
#include "scenes/AdShopScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Managers/SoundManager.h"
#include "UI/ManageCanvasAdShop.h"
#include "UI/ManageCanvasCoins.h"
#include "UI/UiKit.h"
#include "scenes/CollectionKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using Screen = eng::Ref<ManageCanvasAdShop>;
using collection::Picture;
using collection::Sliced;
using ui::FittedLabel;

const eng::Color kWhite{1, 1, 1, 1};

// Makes a click handler from a manager method. The lambda holds its own copy of the reference and
// tests it when pressed, not when built, so a handler whose reference is empty does nothing.
std::function<void()> Call(const Screen& screen, void (ManageCanvasAdShop::*op)()) {
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}

// An icon and a number side by side.
eng::Text* Amount(const std::string& name, GameObject* parent, Vector2 at, const std::string& icon,
                  const std::string& number, int fontSize = 40, eng::Color color = ui::kInk) {
  // The number starts right beside the icon: the icon ends at -60 + 28 = -32 and the text box
  // begins at 30 - 60 = -30. Left alignment keeps it there as the number gets longer. The returned
  // text lets callers change the number later.
  GameObject* group = ui::Node(name, parent, at, {200, 64});
  Picture(ui::Node("Icon", group, {-60, 0}, {56, 56}), icon);
  return collection::Bold(
      ui::AddText(ui::Node("Text", group, {30, 0}, {120, 60}), number, fontSize, eng::TextAnchor::MiddleLeft, color));
}

// ---------------------------------------------------------------- offers

struct Offer {
  const char* product;  // the object's name after "Offer_" and the analytics product
  const char* es;
  const char* en;
  const char* sprite;
  int price;
  // The method the buy button runs; BuildOffers also compares it to tell the boosts and the unit
  // card from the rest.
  void (ManageCanvasAdShop::*buy)();
};
// The order here is the order on screen, four to a row. The array size has to match the entries: a
// larger size would leave offers with null texts and a null buy method.
const std::array<Offer, 7> kOffers = {{
    {"TimeElixir", "Elixir de tiempo", "Time elixir", "shops/elixir_time", ManageCanvasAdShop::ELIXIR_PRICE,
     &ManageCanvasAdShop::BuyTimeElixir},
    {"HealthElixir", "Elixir de vida", "Health elixir", "shops/elixir_health", ManageCanvasAdShop::ELIXIR_PRICE,
     &ManageCanvasAdShop::BuyHealthElixir},
    {"UnitCard", "Carta de guerrero", "Warrior card", "shops/card_unit", ManageCanvasAdShop::CARD_PRICE,
     &ManageCanvasAdShop::BuyUnitCard},
    {"SpellCard", "Carta de hechizo", "Spell card", "shops/card_spell", ManageCanvasAdShop::CARD_PRICE,
     &ManageCanvasAdShop::BuySpellCard},
    {"Chest", "Cofre de premios", "Prize chest", "shops/chest", ManageCanvasAdShop::CHEST_PRICE,
     &ManageCanvasAdShop::BuyChest},
    {"DoubleCoins", "Monedas dobles", "Double coins", "shops/boost_coins", ManageCanvasAdShop::DOUBLE_PRICE,
     &ManageCanvasAdShop::BuyDoubleCoins},
    {"DoubleExp", "Experiencia +30 %", "Experience +30 %", "shops/boost_exp", ManageCanvasAdShop::DOUBLE_PRICE,
     &ManageCanvasAdShop::BuyDoubleExp},
}};

constexpr Vector2 kOfferSize{300, 400};

// One offer card: its picture, its name, its price in ad coins and the buy
// button. A boost's button reads its duration (or its time left).
eng::Button* BuildOffer(const Offer& offer, GameObject* offers, Vector2 at, const Screen& screen, bool boost) {
  GameObject* card = ui::Node(std::string("Offer_") + offer.product, offers, at, kOfferSize);
  Sliced(card, "ui/panel_dark")->raycastTarget = false;
  Picture(ui::Node("Picture", card, {0, 90}, {190, 190}), offer.sprite);
  FittedLabel(ui::Node("Name", card, {0, -32}, {280, 50}), offer.es, offer.en, 34);
  Amount("Price", card, {10, -88}, "icons/gem", std::to_string(offer.price), 40, ui::kAccent);
  return ui::AddButton("ButtonBuy", card, {0, -156}, {260, 76}, boost ? "10 minutos" : "Comprar",
                       boost ? "10 minutes" : "Buy", Call(screen, offer.buy), boost ? "ui/button_blue" : "ui/button_green",
                       34);
}

void BuildOffers(GameObject* canvas, ManageCanvasAdShop* manager, const Screen& screen) {
  GameObject* offers = ui::Node("Offers", canvas, {300, -40}, {1280, 840});
  FittedLabel(ui::Node("Heading", offers, {0, 395}, {1200, 56}), "Gasta tus gemas", "Spend your gems", 42,
              ui::kAccent);
  for (std::size_t i = 0; i < kOffers.size(); ++i) {
    const Offer& offer = kOffers[i];
    // Places fill from left to right, then downwards. DoubleCoins, i = 5, gets column 1 and row 1,
    // so x = -480 + 320 = -160 and y = 150 - 420 = -270. The steps of 320 and 420 leave 20 units
    // between cards of 300 by 400.
    const int column = int(i % 4), row = int(i / 4);
    const Vector2 at{-480.f + 320.f * float(column), 150.f - 420.f * float(row)};
    const bool boost = offer.buy == &ManageCanvasAdShop::BuyDoubleCoins || offer.buy == &ManageCanvasAdShop::BuyDoubleExp;
    eng::Button* buy = BuildOffer(offer, offers, at, screen, boost);
    // BuildOffer returns the button, a direct child of the card, so its parent is the whole card;
    // unitCardButton gets that card and not the button alone.
    GameObject* card = buy->gameObject()->parent();
    if (offer.buy == &ManageCanvasAdShop::BuyUnitCard) manager->unitCardButton = card;
    // Only the boosts hand over their button and its label, because that label can change between
    // duration and time left.
    if (!boost) continue;
    // Relies on AddButton naming its label child Text; another name there would break this lookup.
    GameObject* label = buy->gameObject()->FindChild("Text");
    // coins picks the field on the left of each assignment below, so the two boosts share one set
    // of lines.
    const bool coins = offer.buy == &ManageCanvasAdShop::BuyDoubleCoins;
    (coins ? manager->doubleCoinsButton : manager->doubleExpButton) = buy;
    (coins ? manager->doubleCoinsText : manager->doubleExpText) = label->GetComponent<eng::Text>();
    (coins ? manager->doubleCoinsMLText : manager->doubleExpMLText) = label->GetComponent<MultiLangTextController>();
  }
}

// ---------------------------------------------------------------- videos

void BuildVideos(GameObject* canvas, ManageCanvasAdShop* manager, const Screen& screen) {
  GameObject* videos = ui::Node("Videos", canvas, {-650, -40}, {520, 840});
  Sliced(videos, "ui/panel_dark")->raycastTarget = false;
  FittedLabel(ui::Node("Heading", videos, {0, 370}, {480, 60}), "Mira vídeos", "Watch videos", 44, ui::kAccent);
  Picture(ui::Node("Picture", videos, {0, 200}, {280, 240}), "shops/video");
  GameObject* reward = ui::Node("Reward", videos, {0, 50}, {480, 60});
  FittedLabel(ui::Node("Label", reward, {-70, 0}, {300, 56}), "Cada vídeo:", "Each video:", 36);
  Amount("Gems", reward, {150, 0}, "icons/gem", "+40", 40, ui::kAccent);
  GameObject* available = ui::Node("Available", videos, {0, -30}, {480, 60});
  FittedLabel(ui::Node("Label", available, {-50, 0}, {360, 56}), "Vídeos disponibles:", "Videos available:", 36);
  // The 5 here and the 60:00 below are starting texts; the manager receives pointers to both, so
  // it can replace them.
  manager->numAvailableAdsText = collection::Bold(
      ui::AddText(ui::Node("Count", available, {200, 0}, {80, 60}), "5", 44, eng::TextAnchor::MiddleCenter, ui::kAccent));
  GameObject* next = ui::Node("TimeToNext", videos, {0, -120}, {480, 100});
  FittedLabel(ui::Node("Label", next, {0, 22}, {460, 46}), "Siguiente vídeo en", "Next video in", 32);
  manager->timeToOtherAdText =
      collection::Bold(ui::AddText(ui::Node("Time", next, {0, -26}, {300, 54}), "60:00", 46));
  // The manager gets the node that holds both the caption and the time, so the two can be hidden
  // together.
  manager->timeToOtherAdParent = next;
  ui::AddButton("ButtonWatchAd", videos, {0, -300}, {400, 120}, "Ver vídeo", "Watch video",
                Call(screen, &ManageCanvasAdShop::Button_ShowAd), "ui/button_green", 44);
}

// Shows the ad coins a video paid, with a coin's ring, while its animation plays.
class AdCoinsPopup : public eng::Component {
 public:
  // The child that is shown and hidden. The component sits on its parent, which is not switched
  // off here, so hiding the picture leaves the handlers and the animation alone.
  eng::Ref<GameObject> content;
  std::shared_ptr<eng::AudioClip> coinSFX;
  void Awake() override {
    // The message names must match the event names of the clip in BuildAdCoinsReward, or the popup
    // neither opens nor closes.
    RegisterMessage("ShowAdCoins", [this] {
      if (content) content->SetActive(true);
      // Without a sound manager the popup still shows, only silently.
      if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(coinSFX, 0.5f);
    });
    RegisterMessage("HideAdCoins", [this] {
      if (content) content->SetActive(false);
    });
  }
};

void BuildAdCoinsReward(GameObject* canvas, ManageCanvasAdShop* manager) {
  GameObject* popup = ui::Node("AdCoinsReward", canvas, {-640, 100}, {420, 130});
  GameObject* content = ui::Node("Content", popup);
  ui::Stretch(content);
  ui::AddImage(content, kWhite, "ui/panel")->raycastTarget = false;
  Picture(ui::Node("Icon", content, {-100, 0}, {96, 96}), "icons/gem");
  collection::Bold(ui::AddText(ui::Node("Amount", content, {60, 0}, {220, 100}),
                               "+" + std::to_string(AdShop::ADS_COINS_PER_VIDEO), 64, eng::TextAnchor::MiddleCenter,
                               ui::kDarkInk));
  content->SetActive(false);
  auto* shown = popup->AddComponent<AdCoinsPopup>();
  shown->content = content;
  shown->coinSFX = eng::AudioClip::Load("ui/coin");
  auto* animation = popup->AddComponent<eng::Animation>();
  eng::AnimationClip clip;
  clip.name = "AdCoinsReward";
  clip.length = 1.5f;
  // The hide event sits at the clip's end, 1.5, so a change of length has to move the event too.
  clip.events = {{0, "ShowAdCoins"}, {1.5f, "HideAdCoins"}};
  animation->AddClip(clip);
  manager->adCoinsReward = animation;
}

void BuildNoAds(GameObject* canvas, ManageCanvasAdShop* manager) {
  manager->noAdsAvailablePanel = collection::MessagePanel(
      "NoAdsAvailablePanel", canvas, "Sin vídeos", "No videos",
      "Ahora mismo no hay ningún vídeo disponible. Inténtalo más tarde: no has gastado nada.",
      "No video is available right now. Try again later: nothing was spent.");
}

// The shop's own purse: the ad coins and the elixirs they buy.
void BuildPurse(GameObject* canvas) {
  GameObject* purse = collection::Anchored("Purse", canvas, {0.5f, 1}, {260, -30}, {700, 90}, Vector2{0.5f, 1});
  Sliced(purse, "ui/panel_dark")->raycastTarget = false;
  // The purse has its own ManageCanvasCoins to hold these three texts, so BuildPurse does not need
  // the shop's manager.
  auto* coins = purse->AddComponent<ManageCanvasCoins>();
  coins->adsCoinsText = Amount("AdsCoins", purse, {-220, 0}, "icons/gem", "0");
  coins->timeElixirText = Amount("TimeElixir", purse, {10, 0}, "hud/elixir_time", "0");
  coins->healthElixirText = Amount("HealthElixir", purse, {240, 0}, "hud/elixir_health", "0");
}

void BuildAdShop(eng::Scene&) {
  collection::PrepareScreen();

  GameObject* canvas = collection::ScreenCanvas("CanvasAdShop");  // starts once every field is set
  auto* manager = canvas->AddComponent<ManageCanvasAdShop>();
  const Screen screen(manager);
  manager->canvasComp = canvas->GetComponent<eng::Canvas>();

  collection::ScreenFrame(canvas, "Tienda especial", "Special shop", Call(screen, &ManageCanvasAdShop::UnloadScene));
  BuildPurse(canvas);
  BuildVideos(canvas, manager, screen);
  BuildOffers(canvas, manager, screen);
  BuildAdCoinsReward(canvas, manager);
  BuildNoAds(canvas, manager);

  manager->successBuySFX = eng::AudioClip::Load("shops/bought");
  manager->failedBuySFX = eng::AudioClip::Load("shops/refused");
  canvas->SetActive(true);
}

}  // namespace

void RegisterAdShopScene() { eng::SceneManager::Register(kAdShopScene, BuildAdShop); }

}  // namespace scenes
