#pragma once
// The seven days' rewards screen, opened over the main menu. Seven slots, one
// per consecutive day of play (EstadoJuego::dailyRewards): a slot the track
// has reached and not yet claimed is claimable, a claimed one shows its mark,
// the others are covered. A claim makes the slot's prizes, grants and saves
// them, and shows them in the prize overlay.
//
// Guarantees:
// - a slot is claimed at most once per track, and only once reached; a tap on
//   any other slot changes nothing;
// - a claim marks the slot and grants its prizes in one save, before the
//   prize overlay opens;
// - coin days pay exactly their amount; card days draw 2, 3 or 4 unit or
//   spell cards; the seventh day is a chest (the overlay in chest mode);
//   the fifth day counts one DAILY_REWARD_5 challenge event.
//
// Slot i is child i of baseDays; its first child holds, as its last child,
// the cover of a locked day; its first button (inactive ones included) claims.
#include <eng/core.h>
#include <eng/ui.h>

#include <vector>

#include "Domain/PrizeUnit.h"

class ManageCanvasDailyRewards : public eng::Component {
 public:
  static constexpr const char* kSceneName = "CanvasRewardsScene";

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::GameObject> baseDays;
  eng::Ref<eng::Button> rewardButton;  // the button of the slot being wired
  std::vector<PrizeUnit> prizePool;    // the prizes of the current claim
  std::vector<int> possibleRewardCoins;

  void OnEnable() override;

  void RefreshDailyRewardStates();
  void Button_ObtainReward(int indexReward);
  // A new list: the prizes of one draw for the slot (see the guarantees).
  std::vector<PrizeUnit> GetPrizes(int indexReward);
  void UnloadScene();

  // How many draws of GetPrizes a claim of the slot makes: 2, 3, 4 on the
  // card days (slots 1, 3, 5), else 1.
  static int DrawsOf(int indexReward);
};
