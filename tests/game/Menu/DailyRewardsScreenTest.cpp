// The seven days' rewards screen, driven from the menu's daily rewards entry
// as a player would: which slots are claimed, claimable or locked, what each
// claim pays and saves, the prize overlay it opens, and the next day that
// opens only after the roll-over at the next launch.

#include <algorithm>

#include "Managers/Messages.h"
#include "RewardsFixture.h"
#include "UI/ManageCanvasDailyRewards.h"
#include "Utils/ManagePrizes.h"

namespace {

using eng::UiTest;

constexpr const char* kScene = "CanvasRewardsScene";
constexpr const char* kClose = "CanvasRewards/ButtonClose";

std::string Day(int i) { return "CanvasRewards/BaseDays/Day_" + std::to_string(i) + "/Card"; }

enum class Look { Claimed, Claimable, Locked };

class DailyRewardsScreenTest : public RewardsTest {
 protected:
  EstadoJuego* Player(DateTime launch = kTen) {
    EstadoJuego::deviceUtcNow = [launch] { return launch; };
    return State();
  }
  bool Open() { return OpenFromMenu("ButtonRewards", kScene); }

  static Look LookOf(int i) {
    const bool button = Shown(Day(i) + "/ButtonClaim");
    const bool cover = Shown(Day(i) + "/Cover");
    if (!button && !cover) return Look::Claimed;
    return cover ? Look::Locked : Look::Claimable;
  }
  static std::vector<Look> Looks() {
    std::vector<Look> looks;
    for (int i = 0; i < DailyRewards::NUM_DAYS; ++i) looks.push_back(LookOf(i));
    return looks;
  }
  // Claims slot i with its button; the prize overlay opened over the screen.
  static bool Claim(int i) {
    if (!UiTest::ClickPath(Day(i) + "/ButtonClaim")) return false;
    Frames(2, kFrame);
    return eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE);
  }
  static const std::vector<PrizeUnit>& Pool() { return *EstadoJuego::estadoJuego->prizePool; }
  static bool IsCard(const PrizeUnit& p) { return p.type == PrizeTypes::UNIT_CARD || p.type == PrizeTypes::SPELL_CARD; }
  static int ChallengeAmount(ChallengeTypes type) {
    for (const Challenge& c : EstadoJuego::estadoJuego->challenges.challenges)
      if (c.ChallengeType == type) return c.CurrentAmount;
    return -1;
  }
};

constexpr Look C = Look::Claimed, O = Look::Claimable, X = Look::Locked;

TEST_F(DailyRewardsScreenTest, EachSlotShowsClaimedClaimableOrLocked) {
  struct Case {
    const char* what;
    int concurrentDays;
    std::vector<int> claimed;
    std::vector<Look> looks;
  };
  const Case cases[] = {
      {"the first day", 0, {}, {O, X, X, X, X, X, X}},
      {"the first day, claimed", 0, {0}, {C, X, X, X, X, X, X}},
      {"the third day, the first two claimed", 2, {0, 1}, {C, C, O, X, X, X, X}},
      {"the third day, the second one missed", 2, {0, 2}, {C, O, C, X, X, X, X}},
      {"the seventh day", 6, {0, 1, 2, 3, 4, 5}, {C, C, C, C, C, C, O}},
      {"all seven claimed", 6, {0, 1, 2, 3, 4, 5, 6}, {C, C, C, C, C, C, C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    Analytics::Clear();
    EstadoJuego* state = Player();
    // Today already counted: the menu's clock reading changes nothing.
    state->dailyRewards.lastConnectionDate = DateTime::Utc(2026, 3, 4);
    state->dailyRewards.concurrentDays = c.concurrentDays;
    for (int i : c.claimed) state->dailyRewards.obtained[std::size_t(i)] = true;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Looks(), c.looks);
  }
}

TEST_F(DailyRewardsScreenTest, TheFirstDayPaysItsCoinsOnceAndTheNextDayOpensAfterTheRollOver) {
  SaveToDisk();
  EstadoJuego* state = Player();
  state->equipment.coins = 50;
  ASSERT_TRUE(Open());
  ASSERT_EQ(Looks(), (std::vector<Look>{O, X, X, X, X, X, X}));
  const int* refreshMainInfo = Watch(Msg::RefreshMainInfo);

  ASSERT_TRUE(Claim(0));
  EXPECT_EQ(state->equipment.coins, 5050);
  ASSERT_EQ(Pool().size(), 1u);
  EXPECT_EQ(Pool()[0].type, PrizeTypes::COINS);
  EXPECT_EQ(Pool()[0].Coins(), 5000);
  EXPECT_FALSE(state->isChest);
  EXPECT_EQ(state->prizeOrigin, PrizeOriginTypes::DAILY_REWARDS);
  EXPECT_GE(*refreshMainInfo, 1);
  ASSERT_EQ(Count("daily_reward_obtained"), 1);
  EXPECT_EQ(Analytics::events().back().Parameter("index_reward"), "0");
  EXPECT_EQ(Looks(), (std::vector<Look>{C, X, X, X, X, X, X}));
  // Claiming it again (the slot's operation itself) pays nothing.
  eng::GameObject::FindByName("CanvasRewards")->GetComponent<ManageCanvasDailyRewards>()->Button_ObtainReward(0);
  EXPECT_EQ(state->equipment.coins, 5050);
  EXPECT_EQ(Count("daily_reward_obtained"), 1);

  // Later the same day the claim is on disk and day 2 stays locked.
  state = NextLaunch(kTen + TimeSpan::FromHours(8));
  EXPECT_EQ(state->equipment.coins, 5050);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Looks(), (std::vector<Look>{C, X, X, X, X, X, X}));
  UiTest::ClickPath(Day(1) + "/ButtonClaim");
  EXPECT_FALSE(state->dailyRewards.IsObtained(1));

  // The next calendar day the track counts one more day: day 2 draws two cards.
  state = NextLaunch(kTen + TimeSpan::FromHours(20));
  ASSERT_TRUE(Open());
  ASSERT_EQ(Looks(), (std::vector<Look>{C, O, X, X, X, X, X}));
  ASSERT_TRUE(Claim(1));
  ASSERT_EQ(Pool().size(), 2u);
  EXPECT_TRUE(std::all_of(Pool().begin(), Pool().end(), IsCard));
  EXPECT_EQ(Looks(), (std::vector<Look>{C, C, X, X, X, X, X}));
  state = NextLaunch(kTen + TimeSpan::FromHours(21));
  EXPECT_TRUE(state->dailyRewards.IsObtained(1));
}

TEST_F(DailyRewardsScreenTest, EachDayPaysItsPrizes) {
  struct Case {
    int slot;
    std::size_t cards;  // unit or spell cards in the pool
    int coins;          // coins of the pool (the chest's are drawn)
    bool chest;
  };
  const Case cases[] = {
      {0, 0, 5000, false}, {1, 2, 0, false}, {2, 0, 10000, false}, {3, 3, 0, false},
      {4, 0, 20000, false}, {5, 4, 0, false}, {6, 2, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    NewRun();
    Analytics::Clear();
    EstadoJuego* state = Player();
    state->dailyRewards.lastConnectionDate = DateTime::Utc(2026, 3, 4);
    state->dailyRewards.concurrentDays = 6;
    state->equipment.coins = 0;
    ASSERT_TRUE(Open());
    const int day5 = ChallengeAmount(ChallengeTypes::DAILY_REWARD_5);
    const int saves = state->saveRequests;
    ASSERT_TRUE(Claim(c.slot));
    EXPECT_GT(state->saveRequests, saves);
    EXPECT_TRUE(state->dailyRewards.IsObtained(c.slot));
    EXPECT_EQ(state->isChest, c.chest);
    const auto cards = std::size_t(std::count_if(Pool().begin(), Pool().end(), IsCard));
    if (c.chest) {
      // A chest: its coins first, then 2 to 6 copies of two cards.
      ASSERT_FALSE(Pool().empty());
      EXPECT_EQ(Pool().front().type, PrizeTypes::COINS);
      EXPECT_GE(cards, 2u);
      EXPECT_LE(cards, 6u);
      EXPECT_EQ(state->equipment.coins, Pool().front().Coins());
    } else {
      EXPECT_EQ(cards, c.cards);
      EXPECT_EQ(Pool().size(), c.cards + (c.coins > 0 ? 1 : 0));
      EXPECT_EQ(state->equipment.coins, c.coins);
    }
    EXPECT_EQ(ChallengeAmount(ChallengeTypes::DAILY_REWARD_5), day5 + (c.slot == 4 ? 1 : 0));
    EXPECT_EQ(LookOf(c.slot), Look::Claimed);
  }
}

TEST_F(DailyRewardsScreenTest, ALockedDayCannotBeClaimedAndTheScreenClosesToTheMenu) {
  EstadoJuego* state = Player();
  state->equipment.coins = 0;
  ASSERT_TRUE(Open());
  ASSERT_EQ(LookOf(2), Look::Locked);
  // The cover takes the tap; the slot's operation refuses too.
  UiTest::ClickPath(Day(2) + "/ButtonClaim");
  eng::GameObject::FindByName("CanvasRewards")->GetComponent<ManageCanvasDailyRewards>()->Button_ObtainReward(2);
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE));
  EXPECT_FALSE(state->dailyRewards.IsObtained(2));
  EXPECT_EQ(state->equipment.coins, 0);
  EXPECT_EQ(Count("daily_reward_obtained"), 0);
  // Closing is the proof the screen took taps at all.
  const int clicks = Clicks();
  ASSERT_TRUE(Close(kClose, kScene));
  EXPECT_EQ(Clicks(), clicks + 1);
}

}  // namespace
