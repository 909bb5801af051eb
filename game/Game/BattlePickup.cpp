/*
 * Runs a pickup from its launch to its disappearance. SetValues belongs before enabling, because
 * OnEnable hands the stored start and target points to the flight. A touch or the height limit
 * ends it through Hide, while subclasses supply the speed, effect, sound and count.
 */
#include "Game/BattlePickup.h"

#include "DMComponents/TweenyController.h"
#include "Game/BattleState.h"
#include "Game/ManageGameCoins.h"

void BattlePickup::Awake() { myRT = eng::RectTransform::Of(gameObject()); }

void BattlePickup::OnEnable() {
  StartCoroutine(TweenyController::MoveEffectFromCodeRT(transform(), startPosition, targetPosition, Speed()));
  StartCoroutine(CheckLimit());
}

void BattlePickup::SetValues(eng::Vector3 position) {
  startPosition = ManageGameCoins::WorldToContainer(gameObject()->parent(), position);
  transform().SetLocalPosition(startPosition);
  const float x = startPosition.x;
  // A start at x = 100 picks a target x between -100 and 300.
  targetPosition = {eng::Random::Cosmetic().Range(x - OFFSET_X, x + OFFSET_X), startPosition.y + OFFSET_Y,
                    startPosition.z};
}

eng::Routine BattlePickup::CheckLimit() {
  while (true) {
    if (transform().localPosition().y >= LIMIT_Y) {
      Hide();
      co_return;
    }
    // The height is looked at once per wait, so the pickup can rise past the limit before it
    // hides.
    co_await _waitTime_1;
  }
}

void BattlePickup::PointerDown() {
  // An already hidden pickup must not count again.
  if (!gameObject()->activeInHierarchy()) return;
  eng::GameObject* parent = gameObject()->parent();
  const std::string& vfxKey = PickedVFX();
  if (!vfxKey.empty() && eng::Templates::Has(vfxKey)) {
    // The effect goes under the parent, so hiding the pickup does not hide it.
    if (eng::GameObject* vfx = eng::Instantiate(vfxKey, parent)) {
      vfx->transform().SetPosition(transform().position());
      eng::Destroy(vfx, 1);
    }
  }
  BattleState::PlaySfx(PickedSFX(), 0.5f);
  Count();
  Hide();
}

void BattlePickup::OnPointerDown(eng::PointerEventData& e) {
  (void)e;
  PointerDown();
}

void BattlePickup::Hide() { gameObject()->SetActive(false); }
