/*
 * Binds a reward slot to its pieces by child position once, in Awake, then redraws them from the
 * game state on each enable. OnEnable renumbers before it redraws, because CheckRewardBP prints
 * and compares the level that RefreshRewardLevel may have changed. Pieces that are not found stay
 * null and the redraw skips them.
 */
#include "UI/RewardBPInfoUI.h"

#include <string>

#include "Domain/BattlePass.h"
#include "Managers/EstadoJuego.h"

namespace {

constexpr int kLevelHolder = 2;

eng::GameObject* Child(eng::GameObject* go, int index) {
  if (!go || index < 0 || index >= go->childCount()) return nullptr;
  return go->GetChild(index);
}

// A childless object gives index -1, which Child turns into null.
eng::GameObject* LastChild(eng::GameObject* go) {
  return go ? Child(go, go->childCount() - 1) : nullptr;
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void RewardBPInfoUI::Awake() {
  myCheckImage = eng::Ref<eng::GameObject>(LastChild(Child(gameObject(), 0)));
  eng::Transform* parent = transform().parent();
  eng::GameObject* column = parent ? parent->gameObject() : nullptr;
  eng::GameObject* marker = Child(Child(column, kLevelHolder), 0);
  myLevelIndicator = eng::Ref<eng::Image>(marker ? marker->GetComponent<eng::Image>() : nullptr);
  eng::GameObject* number = Child(marker, 0);
  myLevelText = eng::Ref<eng::Text>(number ? number->GetComponent<eng::Text>() : nullptr);
  // The lock is the column's last child, never one of its slots.
  eng::GameObject* lock = LastChild(column);
  // If this slot is itself the column's last child, it must not be taken for the lock, or
  // CheckRewardBP would switch the slot itself on and off.
  myBlockedImage = eng::Ref<eng::GameObject>(lock && lock != gameObject() ? lock : nullptr);
}

void RewardBPInfoUI::OnEnable() {
  RefreshRewardLevel();
  CheckRewardBP();
}

// The new number is again above the fixed levels, so later calls keep renumbering the slot: when
// LevelLastReward gives 104 it becomes 105, and after 105 it becomes 106.
void RewardBPInfoUI::RefreshRewardLevel() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Exactly as the track has always continued: a slot above 100 takes the
  // level after the highest claimed one (LevelLastReward is at least 100).
  if (state && prizeBP.level > BattlePass::LAST_FIXED_LEVEL) prizeBP.level = state->battlePass.LevelLastReward() + 1;
}

void RewardBPInfoUI::CheckRewardBP() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (myLevelText) myLevelText->text = std::to_string(prizeBP.level);
  // A level equal to the slot's own counts as reached. The number is written before this test, so
  // a locked slot shows it too.
  if (!state || state->battlePass.actualLevel < prizeBP.level) {
    interactable = false;
    SetActive(myCheckImage, false);
    SetActive(myBlockedImage, true);
    if (myLevelIndicator) myLevelIndicator->color = disabledColor;
    return;
  }
  SetActive(myBlockedImage, false);
  if (myLevelIndicator) myLevelIndicator->color = enabledColor;
  if (state->battlePass.HasReward(prizeBP)) {
    interactable = false;
    SetActive(myCheckImage, true);
  } else {
    SetActive(myCheckImage, false);
    interactable = true;
  }
}
