// What a battle pays: coins, experience, the campaign's final win and the
// first-run battle's hand-over to its tutorial.
#include <cctype>
#include <limits>
#include <set>
#include <string>

#include "Game/ManageGameTutorial.h"
#include "results_fixture.h"

namespace {

// Checks what a finished battle gives the player. PayoutTest runs one table row at a time: it
// builds a battle, sets the inputs by hand, calls GetPrizes directly and compares the purse and
// experience before and after. The single tests that follow cover the coin pack table, campaign
// progress, collected cards, the last level and the first run; the last two go through Win and
// stepped time instead, so the result screen is part of what they check.
struct PayoutCase {
  const char* name;
  int level;
  bool success;
  bool bonus;
  bool doubleCoins;
  bool doubleExp;
  int kills;
  int coinPacks;
  float remaining;      // seconds left on the countdown
  int coinsShown;       // coinsCollected
  int coinsPaid;        // added to the purse
  int exp;              // expCollected
  ChallengeTypes event;  // a challenge event the payout reports (DEFEAT_BOSS / DEFEAT_BONUS_LEVEL), or UNKNOWN
};

// Marks rows where no challenge event is expected; the test compares against it to choose which
// group of event checks to run.
constexpr ChallengeTypes kNone = static_cast<ChallengeTypes>(-1);

// Coin packs pay 50 each here (a one-entry table).
const PayoutCase kPayouts[] = {
    {"ordinary win", 3, true, false, false, false, 0, 0, 100, 100, 100, 36, kNone},
    {"win with kills and packs", 3, true, false, false, false, 4, 2, 100, 200, 200, 72, kNone},
    {"defeat with a minute left", 3, false, false, false, false, 0, 0, 60, 0, 0, 0, kNone},
    {"defeat just under a minute", 3, false, false, false, false, 0, 0, 59.9f, 0, 0, 18, kNone},
    {"defeat with kills and packs", 3, false, false, false, false, 3, 1, 100, 50, 50, 27, kNone},
    {"boss win", 25, true, false, false, false, 0, 1, 100, 10050, 10050, 36, ChallengeTypes::DEFEAT_BOSS},
    {"bonus win in world 1", 30, true, true, false, false, 0, 1, 100, 17050, 17050, 36,
     ChallengeTypes::DEFEAT_BONUS_LEVEL},
    {"bonus defeat pays no bonus", 30, false, true, false, false, 0, 0, 100, 0, 0, 0, kNone},
    {"double coins win", 3, true, false, true, false, 0, 0, 100, 100, 200, 36, kNone},
    // 20 + trunc(20 x 0.3) = 26, then + trunc(26 x 0.8) = 46.
    {"double experience win", 3, true, false, false, true, 0, 0, 100, 100, 100, 46, kNone},
    // 10 + 10 = 20 -> 26 -> 46.
    {"double experience defeat", 3, false, false, false, true, 2, 0, 30, 0, 0, 46, kNone},
};

class PayoutTest : public ResultsTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(PayoutTest, PaysCoinsAndExperience) {
  const PayoutCase& c = GetParam();
  PrepareCampaign(c.level);
  state->bonusLevel = c.bonus;
  if (c.doubleCoins) BuyDoubleCoins();
  if (c.doubleExp) BuyDoubleExp();
  ASSERT_NE(StartBattle(c.level), nullptr);
  // With one entry, whichever entry a pack draws is worth 50, so the expected coins are exact.
  ui->possibleRewardCoins = {50};
  game->totalUnitsKilled = c.kills;
  ManageGameCoins::Instance->totalCoinsPacksCollected = c.coinPacks;
  timer()->SetRemainingTime(c.remaining);
  // Raised beforehand so that both outcomes can be seen: a boss or bonus win must clear it, and
  // the other rows must leave it set.
  state->bonusShowing = true;
  const int coins = state->equipment.coins;
  const int exp = state->equipment.totalExp;

  ui->GetPrizes(c.success);

  EXPECT_EQ(ui->coinsCollected, c.coinsShown);
  EXPECT_EQ(state->equipment.coins - coins, c.coinsPaid);
  EXPECT_EQ(ui->expCollected, c.exp);
  EXPECT_EQ(state->equipment.totalExp - exp, c.exp);
  // Doubling shows up as a second collect call, not as a larger coinsCollected: the row shows 100
  // and pays 200.
  EXPECT_EQ(CallsOf("EL_CollectCoins"), c.doubleCoins ? 2 : 1);
  if (c.event != kNone) {
    EXPECT_TRUE(ChallengeEventSeen(c.event));
    EXPECT_FALSE(state->bonusShowing);
  } else {
    EXPECT_FALSE(ChallengeEventSeen(ChallengeTypes::DEFEAT_BOSS));
    EXPECT_FALSE(ChallengeEventSeen(ChallengeTypes::DEFEAT_BONUS_LEVEL));
    EXPECT_TRUE(state->bonusShowing);
  }
  EXPECT_EQ(state->numTotalSuccessGames, c.success ? 1 : 0);
  EXPECT_EQ(CallsOf("EL_WinBattles"), c.success ? 1 : 0);
  EXPECT_GE(state->saveRequests, 1);
}

INSTANTIATE_TEST_SUITE_P(Results, PayoutTest, ::testing::ValuesIn(kPayouts),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique, so two rows must not differ in
                           // punctuation alone.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(ResultsTest, EachCoinPackPaysAnEntryOfTheRewardTable) {
  ASSERT_NE(StartBattle(3), nullptr);
  ManageGameCoins::Instance->totalCoinsPacksCollected = 1;
  std::set<int> seen;
  // Sixty draws make missing one of the four values very unlikely if they are about equally
  // likely. Subtracting the win's 100 works on every pass only because GetCoinsPrize starts its
  // total afresh on each call.
  for (int i = 0; i < 60; ++i) {
    ui->GetCoinsPrize(true);
    seen.insert(ui->coinsCollected - 100);
  }
  EXPECT_EQ(seen, (std::set<int>{40, 80, 120, 150}));
}

TEST_F(ResultsTest, AWonCampaignBattleAdvancesTheFrontierAndSavesTheSpeed) {
  PrepareCampaign(3);
  state->levelsProgress.indexLastLevel = 3;
  state->speedIndex = 2;
  ASSERT_NE(StartBattle(3), nullptr);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
  // Differs from the 2 in the state, so the final check proves that GetPrizes writes the battle's
  // own speed back.
  ui->speedIndex = 1;
  ui->GetPrizes(true);
  EXPECT_EQ(state->levelsProgress.indexLastLevel, 4);
  EXPECT_EQ(state->speedIndex, 1);
}

TEST_F(ResultsTest, PickedUpCardsBecomePrizesShownOverTheBattle) {
  ASSERT_NE(StartBattle(3), nullptr);
  ManageGameCardsDrop::Instance->totalCardsCollected = 3;
  ui->GetPrizes(true);
  ASSERT_EQ(ui->prizePool.size(), 3u);
  for (const PrizeUnit& p : ui->prizePool)
    EXPECT_TRUE(p.type == PrizeTypes::UNIT_CARD || p.type == PrizeTypes::SPELL_CARD);
  // The pool is filled at once, but the prize scene opens only after a delay, which the 0.9 second
  // step covers.
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_GAME_SCENE));
  Step(0.9);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_GAME_SCENE));
  ASSERT_TRUE(state->prizePool.has_value());
  EXPECT_EQ(state->prizePool->size(), 3u);
}

// The win of the campaign's last level adds its cards to those the player has.
TEST_F(ResultsTest, TheFinalWinAddsFourCardsOfItsUnitAndFiftyThousandCoins) {
  struct Case {
    int cardsBefore;
    int cardsAfter;
  };
  // The last case has room for just one more card, so adding four must stop at the int limit
  // instead of wrapping round.
  for (const Case& c : {Case{0, 4}, Case{7, 11}, Case{std::numeric_limits<int>::max() - 1,
                                                     std::numeric_limits<int>::max()}}) {
    SCOPED_TRACE(c.cardsBefore);
    ResultsTest::SetUp();  // a clean engine and a new game state for each case
    state->unitAttributes[ManageGameUI::FINAL_PRIZE_UNIT].collectedCards = c.cardsBefore;
    ASSERT_NE(StartBattle(ManageGameUI::LAST_LEVEL), nullptr);
    // An open boss panel holds the clock at zero, so it is closed before time is stepped towards
    // the result.
    ui->HideBossPanel();
    const int coins = state->equipment.coins;
    Win();
    Step(kToResult);
    EXPECT_TRUE(Active(ui->canvasLastSuccess));
    EXPECT_FALSE(Active(ui->canvasSuccess));
    EXPECT_EQ(state->unitAttributes[ManageGameUI::FINAL_PRIZE_UNIT].collectedCards, c.cardsAfter);
    // 50000 and the boss's 10000.
    EXPECT_EQ(state->equipment.coins - coins, 60000);
  }
}

TEST_F(ResultsTest, TheFirstRunVictoryHandsOverToTheTutorialAndPaysNothing) {
  state->isFirstTime = true;
  // BuildBattle is used here so that the tutorial object exists before the first frame runs.
  BuildBattle();
  auto* tutorial = eng::GameObject::Create("Tutorial")->AddComponent<ManageGameTutorial>();
  StepFrames(1);
  ui = eng::FindObjectOfType<ManageGameUI>(true);
  ASSERT_NE(ui, nullptr);
  ui->tutorialManager = tutorial;
  EXPECT_FALSE(Active(ui->buttonPause));
  EXPECT_FALSE(ui->buttonExitSuccess->activeSelf());
  EXPECT_FALSE(ui->buttonContinueSuccess->activeSelf());
  EXPECT_FALSE(ui->buttonExitGameOver->activeSelf());
  // A filled slot makes the reset to -1 after the victory visible.
  state->equipment.cards[0] = 5;
  const int coins = state->equipment.coins;
  const int exp = state->equipment.totalExp;
  const int step = tutorial->tutorialStep;

  Win();
  Step(kToVictoryEnd);
  EXPECT_EQ(tutorial->tutorialStep, step + 1);
  EXPECT_FALSE(Active(ui->canvasSuccess));
  EXPECT_EQ(state->equipment.coins, coins);
  EXPECT_EQ(state->equipment.totalExp, exp);
  // The win is not counted either; the victory leaves fixed gifts instead, ten cards each of unit
  // 29 and spell card 0, with the first army slot and the fortress set to 0.
  EXPECT_EQ(state->numTotalSuccessGames, 0);
  EXPECT_EQ(state->unitAttributes[29].collectedCards, 10);
  EXPECT_EQ(state->cardAttributes[0].collectedCards, 10);
  EXPECT_EQ(state->equipment.army[0], 0);
  EXPECT_EQ(state->equipment.cards[0], -1);
  EXPECT_EQ(state->equipment.fortress, 0);
}

}  // namespace
