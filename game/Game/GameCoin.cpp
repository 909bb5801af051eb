#include "Game/GameCoin.h"

#include "DMComponents/TweenyController.h"
#include "Game/BattleState.h"
#include "Game/ManageGameCoins.h"

void GameCoin::Awake() { myRT = eng::RectTransform::Of(gameObject()); }

void GameCoin::OnEnable() {
  StartCoroutine(TweenyController::MoveEffectFromCodeRT(transform(), startPosition, targetPosition, SPEED));
  StartCoroutine(CheckLimit());
}

void GameCoin::SetValues(eng::Vector3 position) {
  startPosition = ManageGameCoins::WorldToContainer(gameObject()->parent(), position);
  transform().localPosition = startPosition;
  const float x = startPosition.x;
  targetPosition = {eng::Random::Cosmetic().Range(x - OFFSET_X, x + OFFSET_X), startPosition.y + OFFSET_Y,
                    startPosition.z};
}

eng::Routine GameCoin::CheckLimit() {
  while (true) {
    if (transform().localPosition.y >= LIMIT_Y) {
      Hide();
      co_return;
    }
    co_await _waitTime_1;
  }
}

void GameCoin::PointerDown() {
  if (!gameObject()->activeInHierarchy()) return;
  eng::GameObject* parent = gameObject()->parent();
  if (!gotCoinVFX.empty() && eng::Templates::Has(gotCoinVFX)) {
    if (eng::GameObject* vfx = eng::Instantiate(gotCoinVFX, parent)) {
      vfx->transform().SetPosition(transform().position());
      eng::Destroy(vfx, 1);
    }
  }
  BattleState::PlaySfx(gotCoinSFX, 0.5f);
  if (ManageGameCoins::Instance) ManageGameCoins::Instance->CollectCoin();
  Hide();
}

void GameCoin::OnPointerDown(eng::PointerEventData& e) {
  (void)e;
  PointerDown();
}

void GameCoin::Hide() { gameObject()->SetActive(false); }
