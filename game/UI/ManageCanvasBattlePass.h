#pragma once
// The battle pass screen, over the main menu: the player's battle-pass level
// with its experience bar, the time left in the weekly season and the reward
// track, a horizontal list of level columns each with a free and a premium
// slot (RewardBPInfoUI). A reached slot is claimed once: the prize is drawn,
// granted and saved with the claim, and shown in the prize overlay.
//
// Guarantees:
// - A claim is recorded in the battle pass (a copy of the slot's reward as it
//   then stands) and granted in one save, before the overlay opens; the slot
//   and the other slot of its column are redrawn at once.
// - A tap on a locked or claimed slot plays the failure sound at 0.2 and
//   changes nothing.
// - Coin rewards are reported to the coin challenges; chest rewards report
//   their own events and open the overlay as a chest.
// - The level, the bar and the time left are written each time the screen is
//   enabled; the time left does not run while it stays open.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>
#include <vector>

#include "Domain/PrizeUnit.h"

class RewardBPInfoUI;

class ManageCanvasBattlePass : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasBattlePassScene";
  static constexpr float kFailedVolume = 0.2f;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::GameObject> baseBattlePass;        // holds the level text
  eng::Ref<eng::GameObject> baseSliderBattlePass;  // holds the experience bar (0 to 1)
  eng::Ref<eng::GameObject> timeLeftText;          // holds the two-language season time left
  eng::Ref<eng::GameObject> rewardsContainer;      // the scroll view of the level columns
  // Template key of the card shown for a relic prize; empty: the overlay's own relic card.
  std::string relicPrizeCard;
  std::vector<PrizeUnit> prizePool;  // the prizes of the last claim
  std::vector<int> possibleRewardCoins;
  Clip failedSFX;
  // The experience within the level and the level's need ("30 / 150"); may be unset.
  eng::Ref<eng::Text> expText;

  void OnEnable() override;
  void Start() override;

  void RefreshBaseBattlePass();
  void RefreshTimeLeft();
  // The track scrolled to the player's level: 0 below level 4, 1 above 96,
  // else (L - 3 + floor((L - 3) / 10) x 0.4) / 100.
  void SetScroll();
  static float ScrollFor(int level);
  void AddListenersToRewardButtons();
  void GetRewardButton(RewardBPInfoUI* reward);
  std::vector<PrizeUnit> GetPrizes(RewardBPInfoUI* reward);

  void Button_PlayButtonSound();
  void UnloadScene();

 private:
  // A claimed slot, renumbered (above 100) and redrawn.
  static void RedrawSlot(RewardBPInfoUI* reward);
};
