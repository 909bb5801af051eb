/*
 * Builds the knife-throwing screen in code and wires its parts into one KnifeGameController. The
 * build first registers templates for the effects, the knife and each target under string keys,
 * then creates the canvas and gives the controller those same keys, so both sides must form keys
 * through the same helpers. Play-field objects are laid out in field units below a scaled "Field"
 * node, while the heads-up pieces use screen pixels. Siblings are created from back to front,
 * which makes the order of the build steps the drawing order. The canvas is switched on last, when
 * the controller has all its references.
 */
#include "scenes/KnifeStrikeScene.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/physics2d.h>
#include <eng/templates.h>
#include <eng/ui.h>

#include <cmath>
#include <vector>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Minigames/KnifeGameController.h"
#include "Minigames/KnifeObject.h"
#include "Minigames/KnifeTarget.h"
#include "Minigames/UiBurst.h"
#include "UI/UiKit.h"
#include "Utils/SceneRevealEffect.h"
#include "content/Startup.h"
#include "scenes/CollectionKit.h"
#include "Minigames/FerianteMessageManager.h"
#include "scenes/FairgroundHost.h"
#include "scenes/RewardsKit.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using collection::Picture;

// One play-field unit is this many pixels of the reference screen.
constexpr float kFieldScale = 100;
// The target and the knife share x = 1, so a knife thrown straight up meets the target's middle.
// Their centres lie 1.2 - (-3.9) = 5.1 units apart; move both x values together.
constexpr Vector2 kTargetAt{1.0f, 1.2f};  // field units from the screen's centre
constexpr Vector2 kKnifeAt{1.0f, -3.9f};
// The knife is drawn lying, blade to the left, and made turned -90 degrees:
// its blade points up. Its box is given upright, as the knife then stands.
constexpr Vector2 kKnifeArt{2.0f, 0.3f};
// As long as the picture but narrower, 0.22 against 0.3 units, so the drawn edges of two knives
// can overlap slightly before their boxes touch.
constexpr Vector2 kKnifeBox{0.22f, 2.0f};
constexpr float kTomatoRadius = 0.3f;
constexpr float kTomatoInset = 0.12f;  // how far a tomato's centre sits inside the rim

const eng::Color kWhite{1, 1, 1, 1};
const std::vector<eng::Color> kConfettiColours = {
    eng::Color::FromBytes(240, 70, 70),  eng::Color::FromBytes(250, 200, 60), eng::Color::FromBytes(80, 190, 110),
    eng::Color::FromBytes(70, 150, 240), eng::Color::FromBytes(230, 110, 220), eng::Color::FromBytes(255, 255, 255)};

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// Position and size are in field units and become pixels only through the scale of the "Field"
// node above. Pixel values given here would come out 100 times too large; ui::Node is the one to
// use for pixels.
GameObject* FieldNode(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
  GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
  return go;
}

// Field pictures let taps through, so a tap on the target or the stand reaches the backdrop behind
// them.
eng::Image* FieldPicture(GameObject* go, const std::string& sprite) {
  eng::Image* image = ui::AddImage(go, kWhite, sprite);
  image->raycastTarget = false;
  return image;
}

std::shared_ptr<eng::AudioClip> Sound(const std::string& key) { return eng::AudioClip::Load(key); }

// ---------------------------------------------------------------- effects

std::string SplinterTemplate(const std::string& targetName) { return "knife/fx/burst/" + targetName; }

// The effects' templates, named "knife/fx/<name>"; the target burst has one
// per target, in its splinters.
std::string EffectTemplate(const std::string& name) { return std::string("knife/fx/") + name; }

// The look and the sprite are captured by value because the template outlives the loaded data,
// which is a local of BuildKnifeStrike. The sprite is passed apart from the look since several
// target bursts share one look but differ in their splinters.
void RegisterBurst(const std::string& key, const KnifeEffectData& look, const std::string& sprite) {
  eng::Templates::Register(key, "Burst", [look, sprite](GameObject& root) {
    eng::RectTransform::Of(&root)->SetSizeDelta({0, 0});
    auto* burst = root.AddComponent<UiBurst>();
    burst->sprite = sprite;
    burst->count = look.count;
    burst->size = look.size;
    burst->speedMin = look.speedMin;
    burst->speedMax = look.speedMax;
    burst->gravity = look.gravity;
    burst->lifetime = look.lifetime;
    burst->holdForMagnet = look.coins;
  });
}

void RegisterEffects(const KnifeGameData& data) {
  for (const KnifeEffectData& e : data.effects) {
    // The target burst's own sprite is not used: each target's splinter takes its place. Nothing
    // is registered under EffectTemplate("targetBurst"), so its users must ask for
    // SplinterTemplate with the target's name.
    if (e.name != "targetBurst") {
      RegisterBurst(EffectTemplate(e.name), e, e.sprite);
      continue;
    }
    for (const KnifeTargetData& t : data.targets) RegisterBurst(SplinterTemplate(t.name), e, t.splinter);
  }
}

// ---------------------------------------------------------------- the knife and the targets

void RegisterKnife(const KnifeGameData& data) {
  // Copied out so that the template keeps its own value and holds no reference to the data, which
  // is gone once the scene is built.
  const Vector2 force = data.throwForce;
  eng::Templates::Register(kKnifeTemplate, "Knife", [force](GameObject& root) {
    root.tag = KnifeObject::kKnifeTag;
    eng::RectTransform::Of(&root)->SetSizeDelta(kKnifeArt);
    FieldPicture(&root, "knife/knife");
    auto* body = root.AddComponent<eng::Rigidbody2D>();
    body->gravityScale = 0;  // still until the throw
    root.AddComponent<eng::BoxCollider2D>()->size = kKnifeBox;
    auto* knife = root.AddComponent<KnifeObject>();
    knife->throwForce = force;
    knife->tomatoEffect = EffectTemplate("tomatoSplash");
    knife->tomatoSFX = Sound("knife/tomato");
    knife->knifeSFX = Sound("knife/clang");
  });
}

// The root carries the body and the KnifeTarget, while the disc, the flash and the tomatoes are
// its children and so turn along with it. The whole record is captured by value for the same
// reason as in RegisterBurst.
void RegisterTarget(const KnifeTargetData& data) {
  eng::Templates::Register(KnifeTargetTemplate(data.name), "Target" + data.name, [data](GameObject& root) {
    const float r = data.radius;
    eng::RectTransform::Of(&root)->SetSizeDelta({2 * r, 2 * r});
    auto* body = root.AddComponent<eng::Rigidbody2D>();
    // A kinematic body is not moved by forces or impacts, so a knife hitting the disc cannot push
    // the target off its stand.
    body->bodyType = eng::RigidbodyType2D::Kinematic;
    GameObject* disc = FieldNode("Disc", &root, {0, 0}, {2 * r, 2 * r});
    disc->tag = KnifeTarget::kTargetTag;
    FieldPicture(disc, data.sprite);
    disc->AddComponent<eng::CircleCollider2D>()->radius = r;
    GameObject* flash = FieldNode("Flash", &root, {0, 0}, {2 * r, 2 * r});
    FieldPicture(flash, "knife/target_flash");
    flash->SetActive(false);
    for (std::size_t i = 0; i < data.tomatoes.size(); ++i) {
      // Angles are in degrees from the bottom of the disc, counter-clockwise: 0 is the side facing
      // the knife, 90 the right, 180 the top. With a radius of 1.5, d is 1.5 - 0.12 = 1.38, and a
      // tomato at 90 lands at (1.38, 0).
      const float a = data.tomatoes[i] * kDegToRad;
      const float d = r - kTomatoInset;
      GameObject* tomato = FieldNode("Tomato_" + std::to_string(i), &root, {d * std::sin(a), -d * std::cos(a)},
                                     {2 * kTomatoRadius, 2 * kTomatoRadius});
      tomato->tag = KnifeTarget::kTomatoTag;
      FieldPicture(tomato, "knife/tomato");
      auto* trigger = tomato->AddComponent<eng::CircleCollider2D>();
      trigger->radius = kTomatoRadius;
      // A trigger reports the overlap without blocking, so a tomato does not stop the knife on its
      // way to the disc, whose collider is solid.
      trigger->isTrigger = true;
    }
    auto* target = root.AddComponent<KnifeTarget>();
    target->rotationPattern = data.rotationPattern;
    target->knivesCount = data.knivesCount;
    target->flashEffect = flash;
    // This is the key RegisterEffects fills for the same target name, provided the effects hold a
    // "targetBurst" entry.
    target->targetParticle = SplinterTemplate(data.name);
    target->targetHitSfx = Sound(data.hitSfx);
    target->targetFinalSfx = Sound(data.finalSfx);
  });
}

// ---------------------------------------------------------------- the heads-up pieces

eng::Text* Shadowed(eng::Text* text) {
  // Styles the text in place and hands the same pointer back, so a call can wrap ui::AddText and
  // be assigned straight to a controller field.
  collection::Bold(text);
  ui::DarkRim(text->gameObject());
  return text;
}

// Creates the counters and stores in the controller the objects it has to change during play. The
// texts given here are just starting values.
void BuildHud(GameObject* canvas, KnifeGameController* game) {
  // The title pulses at each new round; its plate stays.
  ui::AddImage(ui::Node("RoundPlate", canvas, {0, 470}, {420, 110}), kWhite, "ui/panel_dark")->raycastTarget = false;
  GameObject* title = ui::Node("RoundTitle", canvas, {0, 470}, {400, 100});
  game->roundMLText = ui::FittedLabel(title, "Ronda 1", "Round 1", 72, ui::kAccent);
  Shadowed(title->GetComponent<eng::Text>());

  GameObject* coins = ui::Node("CoinsPanel", canvas, {700, 470}, {400, 100});
  ui::AddImage(coins, kWhite, "ui/panel_dark")->raycastTarget = false;
  GameObject* icon = ui::Node("CoinsIco", coins, {-140, 0}, {80, 80});
  Picture(icon, "icons/coin");
  game->coinsIco = icon;
  game->coinsText = Shadowed(
      ui::AddText(ui::Node("CoinsText", coins, {40, 0}, {260, 90}), "0", 56, eng::TextAnchor::MiddleLeft, ui::kInk));

  GameObject* lifes = ui::Node("Lifes", canvas, {-720, 470}, {360, 100});
  for (int i = 0; i < KnifeGameController::kLives; ++i) {
    // Three icons stand at x = -110, 0 and 110, which centres the row; at 92 pixels wide they
    // leave gaps of 18. The formula does not adapt to the count: a fourth life would sit at 220,
    // past the holder's half-width of 180.
    GameObject* life = ui::Node("Life_" + std::to_string(i), lifes, {-110.f + 110.f * float(i), 0}, {92, 92});
    Picture(life, "knife/life");
    game->lifes.emplace_back(life);
  }

  GameObject* panel = ui::Node("PanelKnives", canvas, {760, -420}, {260, 140});
  ui::AddImage(panel, kWhite, "ui/panel_dark")->raycastTarget = false;
  Picture(ui::Node("Icon", panel, {-60, 0}, {40, 120}), "knife/knife_icon");
  game->knivesCountText =
      Shadowed(ui::AddText(ui::Node("Count", panel, {50, 0}, {140, 100}), "0", 64, eng::TextAnchor::MiddleCenter));
  game->panelKnives = panel;
}

// The captions are all placed on the same spot, so showing two at once would overlap them. Each
// starts hidden and is kept by the controller, which gets the returned object.
GameObject* Caption(const std::string& name, GameObject* canvas, const std::string& es, const std::string& en,
                    eng::Color colour) {
  GameObject* go = ui::Node(name, canvas, {0, -40}, {1100, 160});
  MultiLangTextController* label = ui::FittedLabel(go, es, en, 110, colour);
  Shadowed(label->GetComponent<eng::Text>());
  go->GetComponent<eng::Text>()->raycastTarget = false;
  go->SetActive(false);
  return go;
}

UiBurst* Confetti(const std::string& name, GameObject* canvas, Vector2 at, float angle, float spread) {
  GameObject* go = ui::Node(name, canvas, at, {0, 0});
  auto* burst = go->AddComponent<UiBurst>();
  burst->sprite = "knife/confetti";
  burst->colours = kConfettiColours;
  burst->count = 36;
  burst->size = 30;
  burst->speedMin = 700;
  burst->speedMax = 1400;
  burst->angle = angle;
  burst->spread = spread;
  burst->gravity = 1100;
  burst->lifetime = 1.8f;
  // Unlike the template bursts, these belong to the scene: they wait to be played and stay alive
  // afterwards, so the controller's references remain usable for another round.
  burst->playOnStart = false;
  burst->destroyWhenDone = false;
  return burst;
}

// Makes the end-of-game buttons, hidden, with empty click handlers, and the two popups around the
// extra-round offer.
void BuildGameOver(GameObject* canvas, KnifeGameController* game) {
  // Bound to the controller as it starts.
  eng::Button* exit = ui::AddButton("ButtonExit", canvas, {-300, -330}, {440, 130}, "Salir", "Exit", {},
                                    "ui/button_red", 48);
  exit->gameObject()->SetActive(false);
  game->exitButton = exit->gameObject();
  eng::Button* extra = ui::AddButton("ButtonExtraRound", canvas, {300, -330}, {480, 130}, "", "", {},
                                     "ui/button_green");
  // The label first: the offer's pulse scales the button's first child.
  GameObject* text = ui::Node("Text", extra->gameObject(), {50, 0}, {320, 100});
  ui::FittedLabel(text, "Ronda extra", "Extra round", 46);
  ui::DarkRim(text);
  Picture(ui::Node("Ad", extra->gameObject(), {-170, 0}, {80, 80}), "results/ad");
  extra->gameObject()->SetActive(false);
  game->extraRoundButton = extra->gameObject();

  // The text is made from the controller's own constant, so the popup follows if that number
  // changes.
  game->adCoinsReward = rewards::AdCoinsPopup(ui::Node("AdCoinsReward", canvas, {0, 300}, {420, 130}),
                                              "+" + std::to_string(KnifeGameController::kExtraRoundAdCoins));
  game->noAdsAvailablePanel = collection::MessagePanel(
      "NoAdsAvailablePanel", canvas, "Sin anuncios", "No ads",
      "Ahora mismo no hay ningún anuncio disponible. Inténtalo más tarde o sal con tus monedas.",
      "No ad is available right now. Try again later, or leave with your coins.");
}

// ---------------------------------------------------------------- the screen

void BuildKnifeStrike(eng::Scene&) {
  collection::PrepareScreen();
  const Content::GameContent* content = Content::Current();
  // Without loaded content an empty record is used: no effect or target templates are registered
  // and targetsCollection stays empty, but the screen is still built.
  const KnifeGameData data = content ? content->knifeGame : KnifeGameData{};
  RegisterEffects(data);
  RegisterKnife(data);
  for (const KnifeTargetData& t : data.targets) RegisterTarget(t);

  GameObject* canvas = collection::ScreenCanvas("CanvasKnifeStrike");  // starts once every field is set
  auto* game = canvas->AddComponent<KnifeGameController>();
  game->canvasComp = canvas->GetComponent<eng::Canvas>();
  game->canvasGame = game->canvasComp;

  GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  eng::Image* tent = ui::AddImage(backdrop, kWhite, "knife/backdrop");  // takes the taps meant for the map
  // Filled radially because this same picture is handed to the reveal effect below as its mask.
  tent->type = eng::Image::Type::Filled;
  tent->fillMethod = eng::Image::FillMethod::Radial360;

  // The size is 19.2 by 10.8 units, and the scale of 100 brings it back to 1920 by 1080 pixels. A
  // child at (1, 1.2) therefore appears 100 pixels right of and 120 above the centre.
  GameObject* field = FieldNode("Field", canvas, {0, 0}, {1920 / kFieldScale, 1080 / kFieldScale});
  field->transform().SetLocalScale({kFieldScale, kFieldScale, 1});
  // The stand's centre is at 1.2 - 3.2 = -2, so it reaches from -3.8 up to -0.2. It is created
  // before the spawn points, which puts the target and the knife in front of it.
  FieldPicture(FieldNode("Stand", field, {kTargetAt.x, kTargetAt.y - 3.2f}, {1.6f, 3.6f}), "knife/stand");
  game->targetSpawnPosition = FieldNode("TargetSpawnPosition", field, kTargetAt, {0, 0});
  game->knifeSpawnPosition = FieldNode("KnifeSpawnPosition", field, kKnifeAt, {0, 0});
  game->knifeObject = kKnifeTemplate;
  game->knifeHitParticle = EffectTemplate("spark");
  game->knifeTomatoCoins = EffectTemplate("tomatoCoins");
  game->coinsHitParticle = EffectTemplate("coinsHit");
  game->coinsExplodeParticle = EffectTemplate("coinsExplode");
  // Keeps the authored order, and each key pushed here was registered above from the same list.
  for (const KnifeTargetData& t : data.targets) game->targetsCollection.push_back(KnifeTargetTemplate(t.name));

  game->ferianteMessageManager = BuildFairgroundHost(canvas, {.at = {-700, -170}, .height = 600, .bubbleAt = {280, 330}});
  BuildHud(canvas, game);
  // The side bursts start in the bottom corners of the reference screen, and 65 and 115 lie
  // equally far from 90, so they mirror each other. The centre one starts at y = 560, 20 pixels
  // above the top edge, and points the opposite way from 90.
  game->conffetiParticlesLeft = Confetti("ConfettiLeft", canvas, {-960, -540}, 65, 30);
  game->conffetiParticlesRight = Confetti("ConfettiRight", canvas, {960, -540}, 115, 30);
  game->conffetiParticlesCenter = Confetti("ConfettiCenter", canvas, {0, 560}, 270, 140);
  game->MissedText = Caption("MissedText", canvas, "¡Fallaste!", "Missed!", ui::kBad);
  game->GameOverText = Caption("GameOverText", canvas, "¡Fin del juego!", "Game over!", ui::kAccent);
  game->NextRoundText = Caption("NextRoundText", canvas, "¡Siguiente ronda!", "Next round!", ui::kGood);
  BuildGameOver(canvas, game);

  // Created after the play pieces so that the red tint covers them; it takes no taps, so the
  // buttons below it still work while it shows.
  GameObject* flash = ui::Node("FlashEffect", canvas);
  ui::Stretch(flash);
  ui::AddImage(flash, eng::Color{0.85f, 0.1f, 0.1f, 0.35f})->raycastTarget = false;
  flash->SetActive(false);
  game->flashEffect = flash;

  // The last child of the canvas, so its dark overlay lies over everything else. The overlay must
  // not take taps, or it would block the whole screen for as long as it is active.
  GameObject* reveal = ui::Node("Reveal", canvas);
  ui::Stretch(reveal);
  GameObject* overlay = ui::Node("Overlay", reveal);
  ui::Stretch(overlay);
  eng::Image* dark = ui::AddImage(overlay, ui::kBackdrop);
  dark->raycastTarget = false;
  auto* effect = reveal->AddComponent<SceneRevealEffect>();
  effect->maskImage = tent;
  effect->fadeOverlay = dark;
  game->sceneRevealEffect = effect;

  game->gameOverSFX = Sound("knife/game_over");
  game->coinsSfx = Sound("knife/coins");
  game->knifeStrikeBGMClip = Sound("music/knife_strike");
  canvas->SetActive(true);
}

}  // namespace

// Registration and the controller's list both build target keys here, so changing the prefix in
// this one place keeps them matched.
std::string KnifeTargetTemplate(const std::string& targetName) { return "knife/target/" + targetName; }

void RegisterKnifeStrikeScene() { eng::SceneManager::Register(KnifeGameController::kSceneName, BuildKnifeStrike); }

}  // namespace scenes
