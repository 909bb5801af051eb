#pragma once
// The prize overlay: shows what the player has just won. First the coins of
// the pool, then each group of like prizes (relics of one kind and amount,
// copies of one unit's card, copies of one spell card) one at a time; or a
// chest with its coins and two card groups. The prizes are already in the
// player's data when it opens: it only shows them, then unloads its own scene.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Domain/PrizeTypes.h"
#include "Domain/PrizeUnit.h"

class MultiLangTextController;

class ManageCanvasGotPrize : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  // ---- scene objects ----
  eng::Ref<eng::GameObject> baseGotCoins;        // the coins view; its text child shows the amount
  eng::Ref<eng::GameObject> baseGotCards;        // the group view; child 0's child 1 holds the card
  eng::Ref<eng::GameObject> baseGotChest;        // the chest view; child 0 carries the chest animation
  eng::Ref<eng::GameObject> baseGotCoinsChest;   // the chest's coins; its text child shows the amount
  eng::Ref<eng::GameObject> baseGotCards1Chest;  // the chest's card slots; child 1 of each holds the card
  eng::Ref<eng::GameObject> baseGotCards2Chest;
  eng::Ref<eng::Text> baseGotCardsText;  // "x " and the group's size
  eng::Ref<eng::Text> baseGotCards1ChestText;
  eng::Ref<eng::Text> baseGotCards2ChestText;
  std::string unitBadgePrefab;   // template: the unit can now be recruited
  std::string spellBadgePrefab;  // template: the spell card can now be unlocked or upgraded
  eng::Ref<eng::GameObject> buttonSkip;
  eng::Ref<eng::GameObject> buttonNext;
  eng::Ref<eng::GameObject> baseParticles;
  eng::Ref<eng::Canvas> canvasPrize;
  Clip prizeSFX;
  Clip chestSFX;
  // The group view's title, set for the kind of group on screen (may be null).
  eng::Ref<MultiLangTextController> baseGotCardsTitle;

  // ---- what is shown ----
  std::vector<PrizeUnit> prizePool;
  PrizeOriginTypes prizeOrigin = PrizeOriginTypes::ORACLES;
  int coins = 0;  // coins still to show (0 once shown)
  std::vector<RewardsGroup> allRewardsGroups;  // relic groups, then unit groups, then spell groups
  std::vector<RewardsGroup> relicsGroups;
  std::vector<RewardsGroup> unitsGroups;
  std::vector<RewardsGroup> spellsGroups;
  RewardsGroup currentRewardsGroup;
  int nextRewardsGroup = 0;  // index of the next group to show
  eng::WaitForSeconds _waitTime_08{0.8f};

  // Builds the picture of a prize under `root` when its card template is not
  // registered (the scene sets it; without it such a prize shows no card).
  std::function<void(eng::GameObject& root, const PrizeUnit& prize)> buildCard;

  // Seconds each step stays on screen.
  static constexpr float kCoinsTime = 1.8f;
  static constexpr float kGroupTime = 2.5f;

  void OnEnable() override;

  // The Next button; also the first step of manual stepping.
  void Button_Next();
  // The Skip button: click and close.
  void Button_Skip();
  // Escape: presses Skip while it is shown and takes input; the overlay takes
  // the press in any case, so nothing below it reacts.
  bool OnBackPressed() override;
  // The end of the chest's opening animation: the chest sounds, then close.
  void OpenChest();
  // Steps of the chest's opening animation: its coins, then the card slots
  // that hold a group.
  void RevealChestCoins();
  void RevealChestCards();

  // True from the start of the closing until the overlay is gone.
  bool closing() const { return closing_; }
  // The scene this overlay unloads when it closes.
  std::string OwnSceneName() const;
  // The card shown in a holder (its last child not being destroyed), or null.
  static eng::GameObject* ShownCard(eng::GameObject* holder);
  // "x " followed by n.
  static std::string CountText(std::size_t n);

 private:
  eng::Image* Backdrop() const;
  void HideAllViews();
  void ShowCoins();
  void ShowNextGroup();
  void ShowChest();
  // Replaces the card in `holder` by the picture of `prize`; the new card.
  eng::GameObject* PlaceCard(eng::GameObject* holder, const PrizeUnit& prize);
  // Starts the ready badge of `prize` on `card` when this group made it ready.
  void CheckReadyBadge(const PrizeUnit& prize, std::size_t groupSize, eng::GameObject* card);
  void SetGroupTitle(bool relics, PrizeTypes type);
  void Close();
  void SetButtonInput(eng::GameObject* button, bool on);

  eng::Routine AutomaticSteps();
  eng::Routine ButtonCycle();
  eng::Routine RefreshCoinsLater();
  eng::Routine Badge(eng::Ref<eng::GameObject> card, std::string badge);
  eng::Routine ChestEnding();
  eng::Routine Closing();

  eng::Coroutine steps_;
  eng::Coroutine cycle_;
  bool closing_ = false;
  bool chestOpened_ = false;
  int chestGroups_ = 0;  // card slots of the chest that hold a group
};
