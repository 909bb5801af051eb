#pragma once
#include <eng/core.h>

// The coin pickups of a battle. Minimal until the result screens and pickups
// exist: it keeps the counter and shows nothing.
class ManageGameCoins : public eng::Component {
 public:
  static constexpr int NUM_GAME_COINS_TO_GENERATE = 20;
  static inline eng::Ref<ManageGameCoins> Instance;

  int totalCoinsPacksCollected = 0;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance.reset();
  }

  void InstantiateGameCoin(eng::Vector3 position) { (void)position; }
  void InstantiateGameCoinOnline(eng::Vector3 position, float extraProbDropCoin) {
    (void)position;
    (void)extraProbDropCoin;
  }
  int GetCoinsPacksCollected() const { return totalCoinsPacksCollected; }
  void CollectCoin() { ++totalCoinsPacksCollected; }
  void ResetCoinsPackCollected() { totalCoinsPacksCollected = 0; }
};
