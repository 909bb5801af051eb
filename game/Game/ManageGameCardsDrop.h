#pragma once
#include <eng/core.h>

// The card pickups of a campaign battle. Minimal until the result screens and
// pickups exist: it keeps the counter and shows nothing.
class ManageGameCardsDrop : public eng::Component {
 public:
  static inline eng::Ref<ManageGameCardsDrop> Instance;

  int totalCardsCollected = 0;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance.reset();
  }

  void InstantiateGameCard(eng::Vector3 position) { (void)position; }
  int GetTotalCardsCollected() const { return totalCardsCollected; }
  void CollectCard() { ++totalCardsCollected; }
};
