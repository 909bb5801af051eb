// The battle pass screen, opened from the menu's battle-pass widget as a
// player would: the level, the bar and the season's time left, where the
// track is scrolled to, locked and claimed slots, what a claim grants, shows
// and saves, and the track's tail above level 100.
#include "PassFixture.h"
#include "UI/ManageCanvasBattlePass.h"
#include "UI/RewardBPInfoUI.h"
#include "Utils/ManagePrizes.h"
#include "support/window_events.h"

namespace {

using eng::GameObject;

constexpr const char* kScene = "CanvasBattlePassScene";
constexpr const char* kTrack = "CanvasBattlePass/RewardsContainer/Viewport/Content/";

class BattlePassScreenTest : public PassTest {
 protected:
  // A player at battle-pass level `level` with `exp` experience in it.
  // Half past nine: the season's hours left stay whole while the menu runs.
  EstadoJuego* PassPlayer(int level, int exp = 0, int language = 1) {
    EstadoJuego* s = Player(language, DateTime::Utc(2026, 3, 4, 9, 30, 0));
    s->battlePass.actualLevel = level;
    s->battlePass.currentExp = exp;
    return s;
  }
  // Taps the menu's battle-pass widget; the screen's controller.
  ManageCanvasBattlePass* Open() {
    if (!Tap("CanvasUI/BattlePass")) return nullptr;
    Frames(1, kFrame);
    auto screens = eng::FindObjectsOfType<ManageCanvasBattlePass>(true);
    return screens.empty() ? nullptr : screens.front();
  }
  // The scene goes at once, the tapped button with it.
  void Close() {
    Tap("CanvasBattlePass/ButtonClose");
    Frames(2, kFrame);
    ASSERT_FALSE(Loaded(kScene));
  }

  // The column of a level ("Level_101" is the track's tail) and its slots.
  static GameObject* Column(int level) { return Find(kTrack + std::string("Level_") + std::to_string(level)); }
  static std::string SlotPath(int level, bool premium) {
    return kTrack + std::string("Level_") + std::to_string(level) + (premium ? "/PremiumReward" : "/FreeReward");
  }
  static RewardBPInfoUI* Slot(int level, bool premium) {
    GameObject* go = Find(SlotPath(level, premium));
    return go ? go->GetComponent<RewardBPInfoUI>() : nullptr;
  }
  static bool Claim(int level, bool premium) { return Tap(SlotPath(level, premium)); }
  static bool Checked(int level, bool premium) { return Shown(SlotPath(level, premium) + "/Prize/Check"); }
  static bool LockShown(int level) { return Shown(kTrack + std::string("Level_") + std::to_string(level) + "/Lock"); }
  static GameObject* Marker(int level) {
    return Find(kTrack + std::string("Level_") + std::to_string(level) + "/LevelHolder/Marker");
  }
  static std::string MarkerNumber(int level) { return TextOf(Find(kTrack + std::string("Level_") +
                                                                 std::to_string(level) + "/LevelHolder/Marker/Number")); }
  static float Scroll() {
    GameObject* view = Find("CanvasBattlePass/RewardsContainer");
    auto* scroll = view ? view->GetComponent<eng::ScrollRect>() : nullptr;
    return scroll ? scroll->horizontalNormalizedPosition() : -1;
  }

  // Claims recorded of this level and track.
  int Claims(int level, bool premium) const {
    int n = 0;
    for (const PrizeBP& r : state->battlePass.rewards) n += r.level == level && r.isPremium == premium;
    return n;
  }

  static bool SameColor(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
  }
};

const eng::Color kGreen = eng::Color::FromBytes(23, 151, 0, 255);
const eng::Color kRed = eng::Color::FromBytes(255, 0, 0, 255);

// ---------------------------------------------------------------- opening

TEST_F(BattlePassScreenTest, TheTrackOpensScrolledToThePlayersLevel) {
  struct Case {
    int level;
    float position;
  };
  const Case cases[] = {{0, 0}, {3, 0}, {4, 0.01f}, {13, 0.104f}, {50, 0.486f}, {96, 0.966f}, {97, 1}, {140, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(ManageCanvasBattlePass::ScrollFor(c.level), c.position, 1e-5f);
  }
  // The track on screen is long enough to stand where it was put.
  PassPlayer(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    state->battlePass.actualLevel = c.level;
    ASSERT_NE(Open(), nullptr);
    EXPECT_NEAR(Scroll(), c.position, 1e-3f);
    Close();
  }
}

TEST_F(BattlePassScreenTest, TheHeaderShowsTheLevelItsBarAndTheSeasonsTimeLeft) {
  struct Case {
    int language;
    const char* timeLeft;  // Wednesday 9:30 to Monday 00:00
  };
  for (const Case& c : {Case{1, "4 days and 14 hours"}, Case{0, "4 días y 14 horas"}}) {
    SCOPED_TRACE(c.language);
    PassPlayer(4, 30, c.language);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Shows("CanvasBattlePass/BaseBattlePass/Level"), "4");
    GameObject* bar = Find("CanvasBattlePass/BaseSliderBattlePass/Slider");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetComponent<eng::Slider>()->value(), 0.2f);  // 30 of 25 x 4 + 50
    EXPECT_EQ(Shows("CanvasBattlePass/BaseSliderBattlePass/Exp"), "30 / 150");
    EXPECT_EQ(Shows("CanvasBattlePass/TimeLeft/Value"), c.timeLeft);
    Close();
  }
}

TEST_F(BattlePassScreenTest, EveryAuthoredLevelHasAColumnWithAFreeAndAPremiumSlot) {
  PassPlayer(7);
  ASSERT_NE(Open(), nullptr);
  for (int level = 1; level <= 101; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(Slot(level, false), nullptr);
    ASSERT_NE(Slot(level, true), nullptr);
    EXPECT_EQ(Slot(level, false)->prizeBP.level, level);
    EXPECT_FALSE(Slot(level, false)->prizeBP.isPremium);
    EXPECT_TRUE(Slot(level, true)->prizeBP.isPremium);
    const bool reached = level <= 7;
    EXPECT_EQ(Slot(level, false)->IsInteractable(), reached);
    EXPECT_EQ(Slot(level, true)->IsInteractable(), reached);
    EXPECT_EQ(LockShown(level), !reached);
    EXPECT_TRUE(SameColor(ColorOf(Marker(level)), reached ? kGreen : kRed));
  }
  EXPECT_EQ(Column(102), nullptr);
}

// ---------------------------------------------------------------- claims

TEST_F(BattlePassScreenTest, ASlotAboveThePlayersLevelIsLockedAndATapOnlyPlaysTheFailureSound) {
  PassPlayer(11);
  const int coins = state->equipment.coins;
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(LockShown(12));
  EXPECT_TRUE(SameColor(ColorOf(Marker(12)), kRed));
  EXPECT_FALSE(Slot(12, false)->IsInteractable());
  EXPECT_FALSE(LockShown(11));
  EXPECT_TRUE(SameColor(ColorOf(Marker(11)), kGreen));

  const int fails = Plays("ui/error");
  ASSERT_TRUE(Claim(12, false));  // the lock lets the tap through to the slot
  Frames(5, kFrame);
  EXPECT_EQ(Plays("ui/error"), fails + 1);
  EXPECT_FLOAT_EQ(LastVolume("ui/error"), 0.2f);
  EXPECT_EQ(state->equipment.coins, coins);
  EXPECT_TRUE(state->battlePass.rewards.empty());
  EXPECT_FALSE(Loaded("CanvasGotPrizeScene"));
  EXPECT_EQ(Count("battle_pass_get_reward"), 0);
}

TEST_F(BattlePassScreenTest, ACoinClaimPaysReportsShowsChecksAndIsSaved) {
  PassPlayer(3);
  const int coins = state->equipment.coins;
  ASSERT_NE(Open(), nullptr);
  WatchMessages({Msg::RefreshMainInfo, Msg::RefreshCoins});
  // This slot pays 500 coins.
  Slot(2, false)->prizeBP = {2, false, PrizeTypes::COINS, 500};
  EventListenersChallenges::calls.value().clear();

  ASSERT_TRUE(Claim(2, false));
  EXPECT_EQ(state->equipment.coins, coins + 500);
  EXPECT_EQ(CollectedCoins(), std::vector<int>{500});
  ASSERT_EQ(HandedToOverlay().size(), 1u);
  EXPECT_EQ(HandedToOverlay()[0].type, PrizeTypes::COINS);
  EXPECT_EQ(HandedToOverlay()[0].Coins(), 500);
  EXPECT_EQ(state->prizeOrigin, PrizeOriginTypes::BATTLE_PASS);
  EXPECT_FALSE(state->isChest);
  EXPECT_EQ(posted, std::vector<std::string>{Msg::RefreshMainInfo});
  ASSERT_EQ(Analytics::events().size(), 1u);
  EXPECT_EQ(Analytics::events()[0].ToString(), "battle_pass_get_reward(is_premium=no, level=2)");
  Frames(10, kFrame);
  ASSERT_TRUE(Loaded("CanvasGotPrizeScene"));
  EXPECT_EQ(Shows("CanvasGotPrize/GotCoins/Amount"), "500");
  Frames(60, kFrame);  // the currency bar is told to redraw once the coins are shown
  EXPECT_EQ(posted, (std::vector<std::string>{Msg::RefreshMainInfo, Msg::RefreshCoins}));

  EXPECT_TRUE(Checked(2, false));
  EXPECT_FALSE(Slot(2, false)->IsInteractable());
  EXPECT_FALSE(LockShown(2));

  // The next launch finds the claim and the coins.
  SkipOverlay();
  EstadoJuego* loaded = NextLaunch();
  EXPECT_EQ(loaded->equipment.coins, coins + 500);
  ASSERT_EQ(loaded->battlePass.rewards.size(), 1u);
  EXPECT_EQ(loaded->battlePass.rewards[0], (PrizeBP{2, false, PrizeTypes::COINS, 500}));
}

TEST_F(BattlePassScreenTest, TheFreeAndThePremiumSlotOfALevelAreEachClaimedOnce) {
  PassPlayer(5);
  ASSERT_NE(Open(), nullptr);
  struct Step {
    bool premium;
    int freeClaims, premiumClaims;
    bool freeClaimable, premiumClaimable;
  };
  const Step steps[] = {
      {false, 1, 0, false, true},
      {false, 1, 0, false, true},  // a second tap on the claimed one
      {true, 1, 1, false, false},
      {true, 1, 1, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.premium ? "premium" : "free") << " after " << state->battlePass.rewards.size());
    const int fails = Plays("ui/error");
    const bool claimable = Slot(5, s.premium)->IsInteractable();
    ASSERT_TRUE(Claim(5, s.premium));
    EXPECT_EQ(Plays("ui/error"), fails + (claimable ? 0 : 1));
    EXPECT_EQ(Claims(5, false), s.freeClaims);
    EXPECT_EQ(Claims(5, true), s.premiumClaims);
    EXPECT_EQ(Slot(5, false)->IsInteractable(), s.freeClaimable);
    EXPECT_EQ(Slot(5, true)->IsInteractable(), s.premiumClaimable);
    EXPECT_EQ(Checked(5, false), !s.freeClaimable);
    EXPECT_EQ(Checked(5, true), !s.premiumClaimable);
    SkipOverlay();
  }
  EXPECT_EQ(Count("battle_pass_get_reward"), 2);
}

TEST_F(BattlePassScreenTest, AChestSlotOpensTheOverlayAsAChest) {
  PassPlayer(6);
  ASSERT_NE(Open(), nullptr);
  Slot(6, true)->prizeBP = {6, true, PrizeTypes::CHEST, 1};
  const int coins = state->equipment.coins;
  ASSERT_TRUE(Claim(6, true));
  EXPECT_TRUE(state->isChest);
  const std::vector<PrizeUnit> pool = HandedToOverlay();
  ASSERT_GE(pool.size(), 3u);  // its coins and at least one card of each of two kinds
  EXPECT_EQ(pool[0].type, PrizeTypes::COINS);
  EXPECT_EQ(state->equipment.coins, coins + ManagePrizes::GetCoins(pool));
  EXPECT_EQ(state->battlePass.rewards.back(), (PrizeBP{6, true, PrizeTypes::CHEST, 1}));
  Frames(10, kFrame);
  EXPECT_TRUE(Shown("CanvasGotPrize/GotChest"));
  EXPECT_FALSE(Shown("CanvasGotPrize/GotCoins"));
}

// ---------------------------------------------------------------- the tail above 100

TEST_F(BattlePassScreenTest, TheTailSlotRenumbersToTheLevelAfterTheLastClaimed) {
  PassPlayer(101);
  // Claims up to level 100 only.
  state->battlePass.rewards = {{100, false, PrizeTypes::COINS, 1000}, {40, true, PrizeTypes::RELICS, 1}};
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Slot(101, false)->prizeBP.level, 101);
  EXPECT_EQ(MarkerNumber(101), "101");
  EXPECT_TRUE(Slot(101, false)->IsInteractable());

  ASSERT_TRUE(Claim(101, false));
  // The claim is recorded at the level it was made, the slot moves on.
  EXPECT_EQ(state->battlePass.rewards.back().level, 101);
  EXPECT_EQ(Slot(101, false)->prizeBP.level, 102);
  EXPECT_EQ(MarkerNumber(101), "102");
  EXPECT_FALSE(Checked(101, false));
  EXPECT_FALSE(Slot(101, false)->IsInteractable());
  EXPECT_TRUE(LockShown(101));
  EXPECT_TRUE(SameColor(ColorOf(Marker(101)), kRed));
  // Only the claimed slot moves on: the column's premium slot keeps level 101
  // and can still be claimed in this visit.
  EXPECT_EQ(Slot(101, true)->prizeBP.level, 101);
  EXPECT_TRUE(Slot(101, true)->IsInteractable());
  SkipOverlay();

  Close();
  ASSERT_NE(Open(), nullptr);
  // Reopened, every tail slot takes the level after the last claimed one.
  EXPECT_EQ(Slot(101, false)->prizeBP.level, 102);
  EXPECT_EQ(Slot(101, true)->prizeBP.level, 102);
  EXPECT_FALSE(Slot(101, true)->IsInteractable());
  EXPECT_EQ(MarkerNumber(101), "102");
  EXPECT_TRUE(LockShown(101));

  // At level 102 it can be claimed again, and moves on to 103.
  Close();
  state->battlePass.actualLevel = 102;
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Slot(101, false)->IsInteractable());
  ASSERT_TRUE(Claim(101, false));
  EXPECT_EQ(Slot(101, false)->prizeBP.level, 103);
  EXPECT_EQ(Claims(101, false) + Claims(102, false), 2);
}

TEST_F(BattlePassScreenTest, ThePremiumTailDrawsACardOrARelicAndRecordsTheKindItDrew) {
  PassPlayer(130);
  ASSERT_NE(Open(), nullptr);
  const int relics = int(state->relics.size());
  ASSERT_TRUE(Claim(101, true));
  const PrizeBP claimed = state->battlePass.rewards.back();
  EXPECT_EQ(claimed.level, 101);
  EXPECT_TRUE(claimed.isPremium);
  ASSERT_EQ(HandedToOverlay().size(), 1u);
  const PrizeUnit prize = HandedToOverlay()[0];
  if (claimed.type == PrizeTypes::RELICS) {
    EXPECT_EQ(prize.type, PrizeTypes::RELICS);
    EXPECT_EQ(int(state->relics.size()), relics + 1);
    ASSERT_NE(prize.RelicPrize(), nullptr);
    EXPECT_GE(prize.RelicPrize()->amount, 12);  // the bonus of level 100 and above
  } else {
    EXPECT_TRUE(claimed.type == PrizeTypes::UNIT_CARD || claimed.type == PrizeTypes::SPELL_CARD);
    EXPECT_TRUE(prize.type == PrizeTypes::UNIT_CARD || prize.type == PrizeTypes::SPELL_CARD);
  }
  EXPECT_TRUE(CollectedCoins().empty());
}

// ---------------------------------------------------------------- closing

TEST_F(BattlePassScreenTest, TheCloseButtonAndEscapeGoBackToTheMenu) {
  PassPlayer(2);
  ExpectClosesToMenu([this] { return Open() != nullptr; }, "CanvasBattlePass/ButtonClose", kScene);
}

}  // namespace
