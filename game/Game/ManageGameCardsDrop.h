#pragma once
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Game/PooledObject.h"

// The card pickups of a campaign battle: a killed enemy may drop a card on the
// battle canvas; every card the player touches counts one card, and the result
// screen turns the counted cards into as many random prizes. The pickups are
// a pool made when the scene starts.
class ManageGameCardsDrop : public eng::Component {
 public:
  static constexpr int NUM_GAME_CARDS_TO_GENERATE = 20;
  static inline eng::PerRun<eng::Ref<ManageGameCardsDrop>> Instance;

  eng::Ref<eng::GameObject> gameCardsContainer;  // parent of the pooled pickups
  std::string gameCardPrefab;                    // template key of a pickup with a GameCard
  std::vector<eng::Ref<eng::GameObject>> gameCardsPool;
  PooledObject::HandOutCache gameCardsHandOut;  // kept by PooledObject::HandOut
  eng::Ref<eng::GameObject> lastSpawnedGameCard;
  int actualGameCardToGenerate = 0;
  int totalCardsCollected = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // An enemy (not a minion) died in the campaign.
  void InstantiateGameCard(eng::Vector3 position);

  int GetTotalCardsCollected() const { return totalCardsCollected; }
  void CollectCard() { ++totalCardsCollected; }

 private:
  void MakePool();
};
