#pragma once
// The fortress screen, over the main menu: the player's equipped fortress
// with its three attributes (health, defense, mana), each with a level bar,
// its current value and an upgrade button priced in coins, and the button
// that takes the next fortress of the catalog once all three stand at level 6.
// Fortresses are taken in catalog order; there is no free choice.
//
// Guarantees:
// - Every change goes through the fortress and equipment rules, which save it.
// - A refused upgrade (too few coins, or level 6) plays the fail sound and
//   changes nothing. A price the player cannot pay shows in dark ink on a grey button.
// - The next-fortress button is enabled only for a full fortress that is not
//   the last of the catalog.
// - Taking the next fortress plays "FortressUpgrade" on the screen's animator;
//   for its 3.05 s of game time the old fortress stays on show, then the new
//   one shows with its own saved levels. The upgrade buttons act on the new
//   fortress meanwhile: the equipped fortress has already changed.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>
#include <vector>

#include "Domain/AttrTypes.h"

class Fortress;
struct Equipment;

class ManageCanvasFortress : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasFortressScene";
  static constexpr const char* kUpgradeState = "FortressUpgrade";
  // Game seconds of the upgrade animation before the new fortress shows.
  static constexpr float kUpgradeAnimationTime = 3.05f;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  // One picture object per fortress, each named exactly as its fortressName.
  eng::Ref<eng::GameObject> baseFortress;
  // Each row: a level bar (child k marks level k, k = 0..6) and an upgrade
  // button whose text shows the price.
  eng::Ref<eng::GameObject> lifeValues, lifeButton;
  eng::Ref<eng::GameObject> defenseValues, defenseButton;
  eng::Ref<eng::GameObject> manaValues, manaButton;
  eng::Ref<eng::Text> currentLife, currentDefense, currentMana;
  eng::Ref<eng::Button> nextLevelButton;
  Clip upgradeButtonSFX, failButtonSFX;
  eng::Ref<eng::Animator> animator;  // taken from the screen's object when it is created
  std::vector<eng::Ref<eng::GameObject>> animationEffects;  // switched on by the upgrade animation
  // The player's coins, shown beside the prices (may be unset).
  eng::Ref<eng::Text> coinsText;

  // ---- lifecycle ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- bound to the screen's buttons ----
  void UpgradeLifeButton();
  void UpgradeDefenseButton();
  void UpgradeManaButton();
  void NextLevelButton();
  void UnloadScene();
  // Called by the upgrade animation's events.
  void PlayAnimSFX(const Clip& clip);
  void ShowAnimationEffect(int index);
  void HideAnimationEffects();

  // ---- the screen's steps ----
  void ShowFortressInfo();
  void ShowFortressLevelInfo(const Fortress& fortress, FortressAttrTypes attr, eng::GameObject* values,
                             eng::GameObject* button);
  void UpgradeSuccess();
  void UpgradeError();
  eng::Routine UpgradeFortressAnimation();

  // The upgrade animation: an idle state and "FortressUpgrade", whose events
  // show the effects and play the build and fanfare sounds.
  static std::shared_ptr<const eng::AnimatorController> Controller();

 private:
  void Upgrade(bool (Fortress::*upgrade)(Equipment&) const);
};
