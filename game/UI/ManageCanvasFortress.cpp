/*
 * Draws the equipped fortress from the saved state and sends the three upgrade buttons through one
 * shared path. An accepted upgrade posts the refresh messages and redraws the whole screen; a
 * refused one only plays a sound. Taking the next fortress changes the equipment at once, then
 * starts a coroutine that plays the animation and redraws when its time is up. The animation calls
 * back by message name into the handlers registered in Awake.
 */
#include "UI/ManageCanvasFortress.h"

#include <eng/render.h>

#include <any>
#include <string>

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Fortresses.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "Utils/Utils.h"

namespace {

constexpr float kClickVolume = 0.7f;
constexpr float kSfxVolume = 0.5f;
constexpr const char* kAffordableFace = "ui/button_green";
constexpr const char* kShortOfCoinsFace = "ui/button_grey";
const eng::Color kShortOfCoinsInk = eng::Color::FromBytes(40, 40, 50);

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

eng::Button* ButtonOf(eng::GameObject* go) { return go ? go->GetComponent<eng::Button>() : nullptr; }

void SetValue(const eng::Ref<eng::Text>& text, int value) {
  if (text) text->text = std::to_string(value);
}

}  // namespace

std::shared_ptr<const eng::AnimatorController> ManageCanvasFortress::Controller() {
  // Built on the first call and shared from then on. The hide event at 2.95 s comes 0.1 s before
  // the state ends at 3.05 s, so the effects are off before the new fortress is drawn.
  static const std::shared_ptr<const eng::AnimatorController> controller =
      eng::AnimatorController::Builder()
          .State("Idle", 1)
          .Loop()
          .State(kUpgradeState, kUpgradeAnimationTime)
          .Event(0, "ShowAnimationEffect", 0)
          .Event(0, "PlayAnimSFX", std::string("fortressui/build"))
          .Event(1.5f, "ShowAnimationEffect", 1)
          .Event(1.5f, "PlayAnimSFX", std::string("fortressui/fanfare"))
          .Event(2.95f, "HideAnimationEffects")
          .ExitTo("Idle")
          .Default("Idle")
          .Build();
  return controller;
}

// ---------------------------------------------------------------- lifecycle

void ManageCanvasFortress::Awake() {
  animator = GetComponent<eng::Animator>();
  RegisterMessage("PlayAnimSFX", [this](const std::any& argument) {
    // The cast matches the exact type only. A bare literal would arrive as a const char* and be
    // ignored, which is why the controller wraps its sound keys in std::string.
    if (const auto* key = std::any_cast<std::string>(&argument)) PlayAnimSFX(eng::AudioClip::Load(*key));
  });
  RegisterMessage("ShowAnimationEffect", [this](const std::any& argument) {
    if (const auto* index = std::any_cast<int>(&argument)) ShowAnimationEffect(*index);
  });
  RegisterMessage("HideAnimationEffects", [this] { HideAnimationEffects(); });
}

void ManageCanvasFortress::OnEnable() {
  if (canvasComp) canvasComp->worldCamera = eng::Ref<eng::Component>(collection::MainMenuCamera());
  // ShowFortressInfo only switches a picture on, so one left over from an earlier fortress has to
  // be hidden beforehand.
  Utils::DeactiveChilds(baseFortress.get());
  ShowFortressInfo();
}

void ManageCanvasFortress::OnDisable() {
  // Closing in the middle of the animation can cut off its hide event, so the effects are switched
  // off here as well.
  HideAnimationEffects();
  if (animator) animator->SetEnabled(false);
}

// ---------------------------------------------------------------- what is shown

void ManageCanvasFortress::ShowFortressInfo() {
  EstadoJuego* state = State();
  const Fortress* fortress = state ? state->equipment.GetEquippedFortress() : nullptr;
  if (!fortress) return;
  if (baseFortress)
    if (eng::GameObject* picture = Utils::GetGameObjectByRTNameFromParent(baseFortress.get(), fortress->fortressName))
      picture->SetActive(true);
  ShowFortressLevelInfo(*fortress, FortressAttrTypes::HEALTH, lifeValues.get(), lifeButton.get());
  ShowFortressLevelInfo(*fortress, FortressAttrTypes::DEFENSE, defenseValues.get(), defenseButton.get());
  ShowFortressLevelInfo(*fortress, FortressAttrTypes::MANA, manaValues.get(), manaButton.get());
  SetValue(currentLife, fortress->GetActualPropertyValue(FortressAttrTypes::HEALTH));
  SetValue(currentDefense, fortress->GetActualPropertyValue(FortressAttrTypes::DEFENSE));
  SetValue(currentMana, fortress->GetActualPropertyValue(FortressAttrTypes::MANA));
  SetValue(coinsText, state->equipment.coins);
  const int fortressCount = state->fortresses ? int(state->fortresses->fortresses.size()) : 0;
  // Ids serve as catalog positions from zero: in a catalog of five, the last fortress has id 4, 4
  // + 1 equals the count, and the button stays off even when the fortress is full.
  if (fortress->IsFull() && fortress->id + 1 != fortressCount)
    Utils::EnableButton(nextLevelButton.get(), false);
  else
    Utils::DisableButton(nextLevelButton.get(), false);
}

void ManageCanvasFortress::ShowFortressLevelInfo(const Fortress& fortress, FortressAttrTypes attr,
                                                 eng::GameObject* values, eng::GameObject* button) {
  const int level = fortress.GetActualLevel(attr);
  if (values) {
    Utils::DeactiveChilds(values);
    // One child at most is lit, the one at the level's index; a level outside the bar's children
    // leaves the whole bar dark.
    if (level >= 0 && level < values->childCount()) values->GetChild(level)->SetActive(true);
  }
  eng::Button* b = ButtonOf(button);
  if (!b) return;
  eng::Text* price = button->GetComponentInChildren<eng::Text>(true);
  const int cost = fortress.GetActualPrice(attr);
  if (price) price->text = std::to_string(cost);
  // A price beyond the purse shows in dark ink on a grey face; the tap is still answered.
  const EstadoJuego* state = State();
  const bool affordable = state && state->equipment.coins >= cost;
  if (auto* face = button->GetComponent<eng::Image>()) face->sprite = affordable ? kAffordableFace : kShortOfCoinsFace;
  // Only the level cap disables the button. Lack of coins does not, so that tap still reaches
  // Upgrade and gets the fail sound.
  if (level < Fortress::MAX_LEVEL) {
    Utils::EnableButton(b, true);
    if (price && !affordable) price->color = kShortOfCoinsInk;
  } else {
    Utils::DisableButton(b, true);
  }
}

// ---------------------------------------------------------------- upgrades

void ManageCanvasFortress::Upgrade(bool (Fortress::*upgrade)(Equipment&) const) {
  EstadoJuego* state = State();
  const Fortress* fortress = state ? state->equipment.GetEquippedFortress() : nullptr;
  // The member pointer selects which Fortress rule runs, and its result picks the branch. A
  // missing state or fortress takes the same path as a refused upgrade.
  if (fortress && (fortress->*upgrade)(state->equipment))
    UpgradeSuccess();
  else
    UpgradeError();
}

void ManageCanvasFortress::UpgradeLifeButton() { Upgrade(&Fortress::UpgradeHealth); }
void ManageCanvasFortress::UpgradeDefenseButton() { Upgrade(&Fortress::UpgradeDefense); }
void ManageCanvasFortress::UpgradeManaButton() { Upgrade(&Fortress::UpgradeMana); }

void ManageCanvasFortress::UpgradeSuccess() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(upgradeButtonSFX, kSfxVolume);
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->PostNotification(this, Msg::RefreshCoins);
  bus->PostNotification(this, Msg::RefreshMainInfo);
  // The whole screen is redrawn, not just one row: with fewer coins left, the other two prices may
  // have become too high, and this level may have been the last one needed for the next fortress.
  ShowFortressInfo();
  Analytics::LogEvent("fortress_upgrade");
}

void ManageCanvasFortress::UpgradeError() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(failButtonSFX, kSfxVolume);
}

// ---------------------------------------------------------------- the next fortress

void ManageCanvasFortress::NextLevelButton() {
  EstadoJuego* state = State();
  if (!state) return;
  // Switched off before anything else so that a second tap during the animation cannot take
  // another fortress. The redraw at the end decides whether it comes back.
  Utils::DisableButton(nextLevelButton.get(), false);
  state->equipment.UpgradeEquippedFortress();
  StartCoroutine(UpgradeFortressAnimation());
  Analytics::LogEvent("fortress_next_level");
}

eng::Routine ManageCanvasFortress::UpgradeFortressAnimation() {
  if (animator) {
    // OnDisable leaves the animator switched off, so it must be enabled again before it can play.
    animator->SetEnabled(true);
    animator->Rebind();
    animator->Update(0);
    animator->Play(kUpgradeState);
  }
  // The wait uses the same constant as the length of the animation state, which keeps the redraw
  // in step with it. Without an animator the new fortress still appears after this time.
  co_await eng::WaitForSeconds{kUpgradeAnimationTime};
  Utils::DeactiveChilds(baseFortress.get());
  ShowFortressInfo();
}

void ManageCanvasFortress::PlayAnimSFX(const Clip& clip) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, kSfxVolume);
}

void ManageCanvasFortress::ShowAnimationEffect(int index) {
  // The animation sends indices 0 and 1; a screen set up with fewer effects ignores the surplus.
  if (index < 0 || index >= int(animationEffects.size())) return;
  if (const eng::Ref<eng::GameObject>& effect = animationEffects[std::size_t(index)]) effect->SetActive(true);
}

void ManageCanvasFortress::HideAnimationEffects() {
  for (const eng::Ref<eng::GameObject>& effect : animationEffects)
    if (effect) effect->SetActive(false);
}

// ---------------------------------------------------------------- closing

void ManageCanvasFortress::UnloadScene() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(kClickVolume);
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
