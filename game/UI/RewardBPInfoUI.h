#pragma once
// One reward slot of the battle pass track; the slot is also its button.
// A slot sits in its level column, which holds, by position:
//   0, 1  the column's slots (free, premium)
//   2     the level holder: its child 0 is the level marker image, whose
//         child 0 is the level number
//   last  the lock shown while the player's level is below the column's
// and each slot's child 0 holds its picture and label, the claimed check
// mark being its last child. The slots of one column share its marker and
// its lock.
//
// Guarantees:
// - The references are taken when the slot is created (Awake); a slot
//   outside that shape keeps null ones and draws nothing of them.
// - Each time the slot is enabled it renumbers itself (above level 100 only)
//   and then redraws from the player's level and the claimed rewards.
// - interactable is true exactly when the slot's level is reached and no
//   claimed reward has its level and track.
#include <eng/core.h>
#include <eng/ui.h>

#include "Domain/PrizeBP.h"

class RewardBPInfoUI : public eng::Component {
 public:
  bool interactable = false;
  PrizeBP prizeBP;  // the slot's reward as the track gives it
  eng::Ref<eng::GameObject> myCheckImage;
  eng::Ref<eng::Image> myLevelIndicator;
  eng::Ref<eng::GameObject> myBlockedImage;
  eng::Color enabledColor = eng::Color::FromBytes(23, 151, 0, 255);
  eng::Color disabledColor = eng::Color::FromBytes(255, 0, 0, 255);
  // The column's level number (child 0 of the marker), written at each redraw.
  eng::Ref<eng::Text> myLevelText;

  void Awake() override;
  void OnEnable() override;

  // Slots past the track's authored end stand for its endless tail: each one
  // renumbers itself to the level after the last one claimed (at least 101),
  // so the track goes on after level 100 one level at a time.
  void RefreshRewardLevel();
  // The lock, the marker colour, the check mark and interactable, from the
  // battle pass of the game state (a slot without one stays locked).
  void CheckRewardBP();
  bool IsInteractable() const { return interactable; }
};
