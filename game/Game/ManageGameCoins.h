#pragma once
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Game/PooledObject.h"

// The coin pickups of a battle: a killed enemy may drop coins on the battle
// canvas; every coin the player touches counts one coin pack, paid out when the
// battle ends. The pickups are a pool made when the scene starts.
class ManageGameCoins : public eng::Component {
 public:
  static constexpr int NUM_GAME_COINS_TO_GENERATE = 20;
  static inline eng::PerRun<eng::Ref<ManageGameCoins>> Instance;

  eng::Ref<eng::GameObject> gameCoinsContainer;  // parent of the pooled pickups
  std::string gameCoinPrefab;                    // template key of a pickup with a GameCoin
  std::vector<eng::Ref<eng::GameObject>> gameCoinsPool;
  PooledObject::HandOutCache gameCoinsHandOut;  // kept by PooledObject::HandOut
  eng::Ref<eng::GameObject> lastSpawnedGameCoin;
  int actualGameCoinToGenerate = 0;
  int totalCoinsPacksCollected = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // An enemy (not a minion) died in the campaign or in survival.
  void InstantiateGameCoin(eng::Vector3 position);
  // An enemy died in the online battle, with that battle's extra chance.
  void InstantiateGameCoinOnline(eng::Vector3 position, float extraProbDropCoin);

  int GetCoinsPacksCollected() const { return totalCoinsPacksCollected; }
  void CollectCoin() { ++totalCoinsPacksCollected; }
  void ResetCoinsPackCollected() { totalCoinsPacksCollected = 0; }

  // A world position in the local coordinates of `container` (a UI object of
  // the battle canvas): through the screen point the camera shows it at.
  static eng::Vector3 WorldToContainer(eng::GameObject* container, eng::Vector3 world);

 private:
  void MakePool();
  // Hands out one pickup, places it at `position` and shows it.
  void ShowCoin(eng::Vector3 position);
};
