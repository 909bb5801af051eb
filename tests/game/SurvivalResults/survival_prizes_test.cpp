// What a survival wave pays: coins for the win and the coin packs, experience
// for the win and the kills, the boosts, the challenge report with the wave's
// real coin-pack count, and the prize display of a lost wave.
#include <cctype>
#include <string>

#include "survival_results_fixture.h"

namespace {

struct PrizeCase {
  const char* name;
  bool victory;
  int kills;
  int coinPacks;
  bool doubleCoins;
  bool doubleExp;
  int coinsShown;  // coinsCollected once paid
  int coinsPaid;   // into the purse
  int exp;
};

const PrizeCase kPrizes[] = {
    // 400 + 3 x 20; 20 + 7 x 2 = 34, + trunc(34 x 0.8) = 27.
    {"win with kills and packs", true, 7, 3, false, false, 460, 460, 61},
    {"loss with nothing", false, 0, 0, false, false, 0, 0, 0},
    // 2 x 20; 5 x 2 = 10, + 8.
    {"loss with kills and packs", false, 5, 2, false, false, 40, 40, 18},
    // 20 + trunc(20 x 0.8).
    {"bare win", true, 0, 0, false, false, 400, 400, 36},
    {"double coins", true, 7, 3, true, false, 460, 920, 61},
    // 34 + trunc(34 x 0.3) = 44, + trunc(44 x 0.8) = 35.
    {"double experience", true, 7, 3, false, true, 460, 460, 79},
    {"both boosts", true, 7, 3, true, true, 460, 920, 79},
    {"double coins on a loss with nothing", false, 0, 0, true, false, 0, 0, 0},
};

class SurvivalPrizeTest : public SurvivalResultsTest, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(SurvivalPrizeTest, PaysCoinsAndExperience) {
  const PrizeCase& c = GetParam();
  if (c.doubleCoins) BuyDoubleCoins();
  if (c.doubleExp) BuyDoubleExp();
  BuildRun();
  game->totalUnitsKilled = c.kills;
  coins->totalCoinsPacksCollected = c.coinPacks;
  screens->speedIndex = 2;
  const int purse = state->equipment.coins;
  const int exp = state->equipment.totalExp;
  const int saves = state->saveRequests;

  screens->GetPrizes(c.victory);

  EXPECT_EQ(screens->coinsCollected, c.coinsShown);
  EXPECT_EQ(state->equipment.coins - purse, c.coinsPaid);
  EXPECT_EQ(screens->expCollected, c.exp);
  EXPECT_EQ(state->equipment.totalExp - exp, c.exp);
  const std::vector<int> counted(c.doubleCoins ? 2 : 1, c.coinsShown);
  EXPECT_EQ(AmountsOf("EL_CollectCoins"), counted);
  // The counter starts again for the next wave; the speed and the prizes are saved.
  EXPECT_EQ(coins->totalCoinsPacksCollected, 0);
  EXPECT_EQ(state->speedIndex, 2);
  EXPECT_EQ(state->saveRequests, saves + 1);
}

INSTANTIATE_TEST_SUITE_P(SurvivalResults, SurvivalPrizeTest, ::testing::ValuesIn(kPrizes), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// The coin packs reach the challenges although the coin prize has cleared the
// counter by the time the wave is reported.
TEST_F(SurvivalResultsTest, TheChallengesCountTheWavesCoinPacks) {
  struct Case {
    bool victory;
    int coinPacks;
  };
  for (const Case& c : {Case{true, 3}, Case{false, 2}}) {
    SCOPED_TRACE(c.victory ? "won" : "lost");
    SetUp();
    StartClock();  // challenges count only while the game clock is known
    BuildRun();
    screens->reviveUsed = true;  // a lost wave is paid at once
    coins->totalCoinsPacksCollected = c.coinPacks;
    game->totalUnitsKilled = 4;
    EndWave(c.victory);
    Step(kToResult);

    EXPECT_EQ(AmountsOf("EL_CollectCoinsOnBattle"), std::vector<int>{c.coinPacks});
    EXPECT_EQ(AmountsOf("EL_KillUnits"), std::vector<int>{4});
    EXPECT_EQ(AmountsOf("EL_PlayAbyss"), std::vector<int>{1});
    EXPECT_EQ(AmountsOf("EL_DefeatWave"), c.victory ? std::vector<int>{1} : std::vector<int>{});
    const auto counted = std::find_if(Challenges::recordedEvents.begin(), Challenges::recordedEvents.end(),
                                      [](const ChallengeEvent& e) {
                                        return e.eventType == ChallengeTypes::COLLECT_COINS_ON_BATTLE;
                                      });
    ASSERT_NE(counted, Challenges::recordedEvents.end());
    EXPECT_EQ(counted->amount, c.coinPacks);
    EXPECT_TRUE(counted->counted);
    EXPECT_EQ(coins->totalCoinsPacksCollected, 0);
  }
}

// A lost wave shows its prizes by pulses: none for nothing won.
TEST_F(SurvivalResultsTest, ALostWaveShowsAPulseOnlyForWhatItPays) {
  struct Case {
    int kills;
    int coinPacks;
    const char* exp;    // the defeat rows' values once shown
    const char* coins;
  };
  for (const Case& c : {Case{0, 0, "0", "0"}, Case{5, 0, "18", "0"}, Case{0, 2, "0", "40"}}) {
    SCOPED_TRACE(std::to_string(c.kills) + " kills, " + std::to_string(c.coinPacks) + " packs");
    SetUp();
    BuildRun();
    screens->reviveUsed = true;
    game->totalUnitsKilled = c.kills;
    coins->totalCoinsPacksCollected = c.coinPacks;
    EndWave(false);
    Step(kToResult + 1);
    EXPECT_TRUE(Active(screens->panelGameOver));
    EXPECT_FALSE(Active(screens->panelGameOverRevive));
    EXPECT_EQ(ui::ShownText(screens->expBaseGameOver->GetChild(0)), c.exp);
    EXPECT_EQ(ui::ShownText(screens->coinsBaseGameOver->GetChild(0)), c.coins);
    EXPECT_EQ(Played("battle/got_card"), c.kills > 0 ? 1 : 0);
    EXPECT_EQ(Played("battle/got_coin"), c.coinPacks > 0 ? 1 : 0);
  }
}

}  // namespace
