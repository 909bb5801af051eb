#pragma once
#include <eng/core.h>

// The battle's heads-up and result controller. Minimal until the result
// screens and pickups exist: it only owns the battle-over flag and raises it
// when the battle ends.
class ManageGameUI : public eng::Component {
 public:
  // The battle-over flag of the campaign and online battles: units, fortresses,
  // the opponent, spell cards and summoning stop acting while it is true.
  static inline bool gameFinished = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // "GameOver" / "GameSuccess": ignored once the battle is over; otherwise the
  // time scale goes back to 1 and the flag is raised.
  void GameOver();
  void GameSuccess();
};
