/*
 * Assembles the spin wheel overlay: the ring with its lights and turning face, the buttons, the
 * confetti, the ad-coin popup, the no-ads message and the opening reveal. BuildSpinWheel adds the
 * SpinWheel component to an inactive canvas and passes it through the helper builders, which store
 * what they make in its fields. Presses come back to the component through Call. Later children
 * draw over earlier ones, so the order of the helper calls also decides what covers what.
 */
#include "scenes/SpinWheelScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Minigames/FerianteMessageManager.h"
#include "Minigames/SpinWheel.h"
#include "Minigames/UiConfetti.h"
#include "UI/UiKit.h"
#include "Utils/SceneRevealEffect.h"
#include "scenes/CollectionKit.h"
#include "scenes/FairgroundHost.h"
#include "scenes/RewardsKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using collection::Picture;

constexpr int kSortingOrder = 100;
constexpr Vector2 kWheelAt{110, -40};
constexpr float kRingSize = 820;
constexpr float kWheelSize = 700;
constexpr int kLights = 16;
constexpr float kLightRadius = 383;
const eng::Color kWhite{1, 1, 1, 1};

// What each sector shows, in sector order (the wheel's prize table).
struct SectorLook {
  const char* icon;
  const char* amount;  // coins only
};
// Drawing only: the order has to follow the wheel's prize table, or the pointer would stop on a
// picture that differs from the prize given.
constexpr std::array<SectorLook, 8> kSectors = {{
    {"rewards/day_coins_small", "5000"},
    {"rewards/day_cards_2", ""},
    {"rewards/day_chest", ""},
    {"rewards/day_coins_large", "10000"},
    {"rewards/day_coins_large", "10000"},
    {"rewards/day_cards_2", ""},
    {"rewards/day_chest", ""},
    {"rewards/day_coins_small", "5000"},
}};

// The confetti: where each stream starts and where it flies.
struct ConfettiLook {
  const char* name;
  Vector2 at;
  float direction, spread;
  // The SpinWheel field that receives this stream, which lets one loop fill five different fields.
  eng::Ref<UiConfetti> SpinWheel::*field;
};
// The two side streams start at the lower corners and mirror each other: 62 and 118 lie 28 to
// either side of 90. The three centre streams share the wheel's x and widen with height, from a
// spread of 70 to 200.
const std::array<ConfettiLook, 5> kConfetti = {{
    {"ConfettiLeft", {-940, -520}, 62, 24, &SpinWheel::conffetiParticlesLeft},
    {"ConfettiRight", {940, -520}, 118, 24, &SpinWheel::conffetiParticlesRight},
    {"ConfettiCenterDown", {kWheelAt.x, -400}, 90, 70, &SpinWheel::conffetiParticlesCenterDown},
    {"ConfettiCenter", {kWheelAt.x, -40}, 90, 140, &SpinWheel::conffetiParticlesCenter},
    {"ConfettiCenterUp", {kWheelAt.x, 300}, 90, 200, &SpinWheel::conffetiParticlesCenterUp},
}};
const std::array<eng::Color, 5> kConfettiColours = {
    eng::Color::FromBytes(245, 197, 24), eng::Color::FromBytes(206, 44, 52), eng::Color::FromBytes(40, 92, 180),
    eng::Color::FromBytes(70, 170, 90), eng::Color::FromBytes(250, 236, 206)};

std::function<void()> Call(const eng::Ref<SpinWheel>& wheel, void (SpinWheel::*op)()) {
  // Wraps a member function as a button action. The reference is tested at press time, so a press
  // that outlives the wheel is ignored.
  return [wheel, op] {
    if (wheel) (wheel.get()->*op)();
  };
}

GameObject* Stretched(const std::string& name, GameObject* parent) {
  GameObject* go = ui::Node(name, parent);
  ui::Stretch(go);
  return go;
}

// ---------------------------------------------------------------- the wheel

void BuildWheel(GameObject* canvas, SpinWheel* wheel) {
  GameObject* outer = ui::Node("WheelOuter", canvas, kWheelAt, {kRingSize, kRingSize});
  Picture(outer, "fairground/wheel_ring");
  wheel->wheelOuterTransform = outer;
  for (int i = 0; i < kLights; ++i) {
    // Lights stand 360 / 16 = 22.5 degrees apart. Taking the sine for x and the cosine for y puts
    // light 0 at the top, (0, 383), and runs clockwise: light 4, at 90 degrees, lands at (383, 0).
    const float a = float(i) * 360.f / kLights * 3.14159265f / 180.f;
    GameObject* light = ui::Node("Light_" + std::to_string(i), outer,
                                 {kLightRadius * std::sin(a), kLightRadius * std::cos(a)}, {44, 44});
    Picture(light, "fairground/bulb_off");
    eng::Image* cover = Picture(Stretched("Cover", light), "fairground/bulb_on");
    // The lit picture is switched off as a component while its object stays active, so a light is
    // lit by enabling the image. The list keeps the clockwise order of the lights.
    cover->SetEnabled(false);
    wheel->lightCovers.emplace_back(cover);
  }

  // The face is a child of the ring, and the hub and pointer are its siblings: turning the face
  // leaves those two still, while scaling the ring carries everything along.
  GameObject* face = ui::Node("Wheel", outer, {}, {kWheelSize, kWheelSize});
  Picture(face, "fairground/wheel");
  wheel->wheelTransform = face;
  for (std::size_t k = 0; k < kSectors.size(); ++k) {
    // Sector k spans k x 45 to (k + 1) x 45 degrees clockwise from the top.
    GameObject* sector = Stretched("Sector_" + std::to_string(k), face);
    // A negative angle turns clockwise, and the extra 22.5 aims at the sector's middle: sector 0
    // sits at -22.5 and sector 7 at -337.5. The icon and amount can then use plain upward offsets,
    // because the sector's own rotation carries them into place.
    sector->transform().SetLocalEulerZ(-(45.f * float(k) + 22.5f));
    // The glow starts fully transparent instead of disabled, so raising its alpha is enough to
    // show it.
    Picture(sector, "fairground/sector_glow")->color.a = 0;
    Picture(ui::Node("Icon", sector, {0, 235}, {140, 140}), kSectors[k].icon);
    // Card and chest sectors have no amount and get no text node, so code that looks for one must
    // allow for its absence.
    if (*kSectors[k].amount) {
      GameObject* amount = ui::Node("Amount", sector, {0, 150}, {116, 44});
      // Dark on the cream sectors (the odd ones), light with a dark rim on the coloured ones.
      const bool cream = k % 2 == 1;
      eng::Text* text = collection::Bold(ui::AddText(amount, kSectors[k].amount, 36, eng::TextAnchor::MiddleCenter,
                                                     cream ? ui::kDarkInk : ui::kInk));
      // The text shrinks from 36 down to 20 if needed to stay inside its 116 by 44 box.
      text->resizeTextForBestFit = true;
      text->resizeTextMinSize = 20;
      text->resizeTextMaxSize = 36;
      if (!cream) ui::DarkRim(amount);
    }
  }
  Picture(ui::Node("Hub", outer, {}, {170, 170}), "fairground/hub");
  // The pointer's centre is at 820 / 2 - 20 = 390, just inside the ring's edge at 410. Being added
  // last, it draws over the face and hub.
  Picture(ui::Node("Pointer", outer, {0, kRingSize / 2 - 20}, {96, 120}), "fairground/pointer");
}

// ---------------------------------------------------------------- buttons

eng::Button* WheelButton(const std::string& name, GameObject* canvas, Vector2 at, const char* es, const char* en,
                         std::function<void()> onClick, const std::string& face) {
  eng::Button* button = ui::AddButton(name, canvas, at, {400, 130}, es, en, std::move(onClick), face, 50);
  // The wheel greys and whitens the label itself (SpinWheel::ChangeButtonState).
  button->gameObject()->Find("Text")->GetComponent<eng::Text>()->color = kWhite;
  return button;
}

void BuildButtons(GameObject* canvas, SpinWheel* wheel, const eng::Ref<SpinWheel>& ref) {
  // Four buttons share two places. Boost and extra round are both at y -80, stop and exit both at
  // y -250; the extra round and exit buttons start hidden, so the screen opens with the spinning
  // pair.
  wheel->boostButton = WheelButton("ButtonBoost", canvas, {730, -80}, "¡Impulsar!", "Boost!",
                                   Call(ref, &SpinWheel::BoostWheel_Button), "ui/button_green");
  eng::Button* stop = WheelButton("ButtonStop", canvas, {730, -250}, "¡Parar!", "Stop!",
                                  Call(ref, &SpinWheel::StopWheel_Button), "ui/button_red");
  // Stop begins in its disabled state, set through the wheel's own helper so that its look matches
  // later changes.
  SpinWheel::ChangeButtonState(stop, false);
  wheel->stopButton = stop;
  eng::Button* exit =
      WheelButton("ButtonExit", canvas, {730, -250}, "Salir", "Exit", Call(ref, &SpinWheel::Exit_Button), "ui/button_red");
  exit->gameObject()->SetActive(false);
  wheel->exitButton = exit;
  // The label is left empty and built by hand to make room for the ad icon: the text spans -105 to
  // 185 and the icon -190 to -110, so they do not overlap.
  eng::Button* extra = ui::AddButton("ButtonExtraRound", canvas, {730, -80}, {400, 130}, "", "",
                                     Call(ref, &SpinWheel::ExtraRoundRequest_Button), "ui/button_blue");
  GameObject* text = ui::Node("Text", extra->gameObject(), {40, 0}, {290, 100});
  ui::FittedLabel(text, "Ronda extra", "Extra round", 46);
  ui::DarkRim(text);
  Picture(ui::Node("Icon", extra->gameObject(), {-150, 0}, {80, 80}), "results/ad");
  extra->gameObject()->SetActive(false);
  wheel->extraRoundButton = extra;
}

// ---------------------------------------------------------------- confetti, ad coins, no ads

void BuildConfetti(GameObject* canvas, SpinWheel* wheel) {
  for (const ConfettiLook& look : kConfetti) {
    GameObject* group = ui::Node(look.name, canvas, look.at, {10, 10});
    auto* confetti = group->AddComponent<UiConfetti>();
    confetti->direction = look.direction;
    confetti->spread = look.spread;
    // Pieces are made once and kept hidden for reuse. Colours repeat every five pieces, so piece 7
    // takes colour 2. They ignore taps, as they may fly over the buttons.
    for (int i = 0; i < 24; ++i) {
      GameObject* piece = ui::Node("Piece" + std::to_string(i), group, {}, {20, 20});
      ui::AddImage(piece, kConfettiColours[std::size_t(i) % kConfettiColours.size()], "results/confetti")
          ->raycastTarget = false;
      piece->SetActive(false);
    }
    // Stores the stream in the field named by its table row.
    wheel->*look.field = confetti;
  }
}

void BuildAdCoins(GameObject* canvas, SpinWheel* wheel) {
  GameObject* popup = ui::Node("AdCoinsReward", canvas, {730, 120}, {420, 130});
  // The text is made from the wheel's constant, so the number shown follows it when the constant
  // changes.
  wheel->adCoinsReward = rewards::AdCoinsPopup(popup, "+" + std::to_string(SpinWheel::kExtraRoundAdCoins));
}

void BuildNoAds(GameObject* canvas, SpinWheel* wheel) {
  wheel->noAdsAvailablePanel = collection::MessagePanel(
      "NoAdsAvailablePanel", canvas, "Sin anuncios", "No ads",
      "Ahora mismo no hay ningún anuncio disponible. Inténtalo más tarde.",
      "No ad is available right now. Try again later.");
}

// ---------------------------------------------------------------- the scene

void BuildSpinWheel(eng::Scene&) {
  collection::PrepareScreen();

  GameObject* canvas = ui::OverlayCanvas("CanvasSpinWheel", kSortingOrder);
  canvas->SetActive(false);  // starts once every field is set
  auto* wheel = canvas->AddComponent<SpinWheel>();
  // The reference the button actions capture; the helpers use the raw pointer, which is enough
  // while the canvas is being built.
  const eng::Ref<SpinWheel> ref(wheel);
  wheel->canvasMiniGame = canvas->GetComponent<eng::Canvas>();

  // The tent, swept in by the reveal; it takes the taps meant for the map.
  eng::Image* backdrop = ui::AddImage(Stretched("Backdrop", canvas), kWhite, "fairground/tent");
  // A radially filled image can be drawn as a growing sweep, which the reveal needs from its mask.
  // It is the first child, so everything else lies over it.
  backdrop->type = eng::Image::Type::Filled;
  backdrop->fillMethod = eng::Image::FillMethod::Radial360;
  GameObject* title = ui::Node("Title", canvas, {kWheelAt.x, 490}, {900, 80});
  ui::FittedLabel(title, "La rueda de la fortuna", "The wheel of fortune", 60, ui::kAccent);
  ui::DarkRim(title);

  BuildWheel(canvas, wheel);
  wheel->ferianteMessageManager = BuildFairgroundHost(canvas, {{-760, -190}, 600, {130, 445}});
  BuildButtons(canvas, wheel, ref);
  BuildConfetti(canvas, wheel);
  BuildAdCoins(canvas, wheel);
  BuildNoAds(canvas, wheel);

  // Added after all other children, so its black covers the whole screen at first. It must not
  // take taps, or it would block the buttons even once faded.
  eng::Image* veil = ui::AddImage(Stretched("FadeOverlay", canvas), eng::Color{0, 0, 0, 1});
  veil->raycastTarget = false;
  auto* reveal = canvas->AddComponent<SceneRevealEffect>();
  reveal->maskImage = backdrop;
  reveal->fadeOverlay = veil;
  reveal->duration = 1;
  wheel->sceneRevealEffect = reveal;

  wheel->circusBGMClip = eng::AudioClip::Load("music/circus");
  wheel->tickClip = eng::AudioClip::Load("fairground/tick");
  wheel->tadaaClip = eng::AudioClip::Load("fairground/tadaa");
  wheel->buttonClip = eng::AudioClip::Load("ui/click");
  // Activation comes last so that the component wakes with its references, reveal and clips
  // already set.
  canvas->SetActive(true);
}

}  // namespace

void RegisterSpinWheelScene() { eng::SceneManager::Register(SpinWheel::kSceneName, BuildSpinWheel); }

}  // namespace scenes
