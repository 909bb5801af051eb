/*
 * Turns enemy deaths into coin pickups, taken from a pool that Start fills for the one registered
 * instance. Both drop methods roll a chance made of the equipment value plus an extra, then leave
 * placing and showing to ShowCoin. When the pool hands out nothing, that coin is skipped.
 */
#include "Game/ManageGameCoins.h"

#include <eng/ui.h>

#include "Game/GameCoin.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/PooledObject.h"
#include "Managers/EstadoJuego.h"
#include "Utils/Utils.h"

void ManageGameCoins::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Destroy(this);
    return;
  }
  Instance = this;
}

void ManageGameCoins::Start() {
  if (Instance.get() == this) MakePool();
}

void ManageGameCoins::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void ManageGameCoins::MakePool() {
  PooledObject::Fill(gameCoinsPool, gameCoinsContainer.get(), gameCoinPrefab, NUM_GAME_COINS_TO_GENERATE);
}

eng::Vector3 ManageGameCoins::WorldToContainer(eng::GameObject* container, eng::Vector3 world) {
  const eng::Vector2 screen = eng::UiServicesHook().worldToScreen(nullptr, world);
  // With a screen point of (300, 200) and an unscaled, unrotated container at (100, 50), the
  // result is (200, 150, 0); without a container it stays (300, 200, 0).
  const eng::Vector3 onCanvas{screen.x, screen.y, 0};
  return container ? container->transform().InverseTransformPoint(onCanvas) : onCanvas;
}

void ManageGameCoins::ShowCoin(eng::Vector3 position) {
  eng::GameObject* coin = PooledObject::HandOut(gameCoinsPool, gameCoinsHandOut, actualGameCoinToGenerate);
  if (!coin) return;
  lastSpawnedGameCoin = coin;
  if (auto* gc = coin->GetComponent<GameCoin>()) gc->SetValues(position);
  coin->SetActive(true);
}

void ManageGameCoins::InstantiateGameCoin(eng::Vector3 position) {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const float chance = (state ? state->equipment.probEnemyDropCoin : 0.f) +
                       ManageGameUsedCards::GetExtraProbEnemyDropCoin(true);
  if (!Utils::ProbabilityCheck(chance) || (state && state->isFirstTime)) return;
  const int n = eng::Random::Range(1, 4);
  for (int i = 0; i < n; ++i) {
    // Shifts each coin by up to 1 on both axes, so the coins of one kill do not all lie on the
    // same point.
    const float dx = eng::Random::Cosmetic().Range(-1.f, 1.f);
    const float dy = eng::Random::Cosmetic().Range(-1.f, 1.f);
    ShowCoin(position + eng::Vector3{dx, dy, 0});
  }
}

// Drops one coin at most, takes the extra chance from the caller and does not test isFirstTime.
void ManageGameCoins::InstantiateGameCoinOnline(eng::Vector3 position, float extraProbDropCoin) {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const float chance = (state ? state->equipment.probEnemyDropCoin : 0.f) + extraProbDropCoin;
  if (!Utils::ProbabilityCheck(chance)) return;
  ShowCoin(position);
}
