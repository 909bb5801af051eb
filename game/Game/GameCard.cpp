#include "Game/GameCard.h"

#include "DMComponents/TweenyController.h"
#include "Game/BattleState.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"

void GameCard::Awake() { myRT = eng::RectTransform::Of(gameObject()); }

void GameCard::OnEnable() {
  StartCoroutine(TweenyController::MoveEffectFromCodeRT(transform(), startPosition, targetPosition, SPEED));
  StartCoroutine(CheckLimit());
}

void GameCard::SetValues(eng::Vector3 position) {
  startPosition = ManageGameCoins::WorldToContainer(gameObject()->parent(), position);
  transform().localPosition = startPosition;
  const float x = startPosition.x;
  targetPosition = {eng::Random::Cosmetic().Range(x - OFFSET_X, x + OFFSET_X), startPosition.y + OFFSET_Y,
                    startPosition.z};
}

eng::Routine GameCard::CheckLimit() {
  while (true) {
    if (transform().localPosition.y >= LIMIT_Y) {
      Hide();
      co_return;
    }
    co_await _waitTime_1;
  }
}

void GameCard::PointerDown() {
  if (!gameObject()->activeInHierarchy()) return;
  eng::GameObject* parent = gameObject()->parent();
  if (!gotCardVFX.empty() && eng::Templates::Has(gotCardVFX)) {
    if (eng::GameObject* vfx = eng::Instantiate(gotCardVFX, parent)) {
      vfx->transform().SetPosition(transform().position());
      eng::Destroy(vfx, 1);
    }
  }
  BattleState::PlaySfx(gotCardSFX, 0.5f);
  if (ManageGameCardsDrop::Instance) ManageGameCardsDrop::Instance->CollectCard();
  Hide();
}

void GameCard::OnPointerDown(eng::PointerEventData& e) {
  (void)e;
  PointerDown();
}

void GameCard::Hide() { gameObject()->SetActive(false); }
