// The treasure chest screen, driven from the menu's treasure entry as a
// player would: when the chest may be collected, the doubled collection of a
// full chest through a rewarded ad, the two upgrades, the first visit, and
// what is saved.

#include "Managers/Messages.h"
#include "RewardsFixture.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"
#include "UI/ManageCanvasTreasure.h"

namespace {

using eng::UiTest;

constexpr const char* kScene = "CanvasTreasureScene";
constexpr const char* kChest = "CanvasTreasure/BasePanel/ChestPanel";
constexpr const char* kCollect = "CanvasTreasure/BasePanel/ChestPanel/ButtonCollect";
constexpr const char* kDouble = "CanvasTreasure/BasePanel/ChestPanel/ButtonCollectDouble";
constexpr const char* kClose = "CanvasTreasure/ButtonClose";

class TreasureScreenTest : public RewardsTest {
 protected:
  // A player past the first visit whose chest was last collected at kTen.
  EstadoJuego* Player(int language = 1) {
    EstadoJuego::deviceUtcNow = [] { return kTen; };
    EstadoJuego* state = State(language);
    state->isFirstTimeTreasure = false;
    state->bank.lastCollectionDate = kTen;
    state->bank.partialCollectionDate = kTen;
    return state;
  }
  ManageCanvasTreasure* Open() {
    if (!OpenFromMenu("ButtonTreasure", kScene)) return nullptr;
    eng::GameObject* go = eng::GameObject::FindByName("CanvasTreasure");
    return go ? go->GetComponent<ManageCanvasTreasure>() : nullptr;
  }
  // Closes and opens the screen again within a few frames: its routines make
  // their first pass at the clock as it was just set.
  bool Reopen() { return Close(kClose, kScene) && Open() != nullptr; }
};

// ---------------------------------------------------------------- collecting

TEST_F(TreasureScreenTest, TheChestIsCollectedFromFiftySecondsAfterTheLastCollection) {
  SaveToDisk();
  EstadoJuego* state = Player();
  state->equipment.coins = 100;
  ASSERT_NE(Open(), nullptr);
  const int* refreshCoins = Watch(Msg::RefreshCoins);

  struct Case {
    int seconds;  // since the last collection
    const char* inChest;
    bool collectable;
  };
  // Income 2 coins per whole 5-second tick.
  const Case cases[] = {{0, "0", false}, {45, "18", false}, {49, "18", false}, {50, "20", true}, {57, "22", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    SetClock(kTen + TimeSpan::FromSeconds(c.seconds));
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(TextOf(std::string(kChest) + "/Accumulated/Text"), c.inChest);
    EXPECT_EQ(Enabled(kCollect), c.collectable);
  }

  // Collected at 57 s: 11 ticks, 22 coins, saved; the chest starts again empty.
  ASSERT_TRUE(UiTest::ClickPath(kCollect));
  EXPECT_EQ(state->equipment.coins, 122);
  EXPECT_EQ(state->bank.GetAccumulated(state->GetCurrentTime()), 0);
  EXPECT_EQ(*refreshCoins, 1);
  EXPECT_EQ(Count("bank_collect_accumulated"), 1);
  EXPECT_EQ(Recorder().PlayCount("rewards/chest_collected"), 1);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("rewards/chest_collected")->volume, 0.8f);
  EXPECT_FALSE(Enabled(kCollect));
  EXPECT_EQ(TextOf(std::string(kChest) + "/Accumulated/Text"), "0");
  EXPECT_NE(Find("CanvasTreasure/CollectVFX(Clone)"), nullptr);

  // 45 s later the chest holds coins and still waits; from 50 s it is offered again.
  const DateTime collected = kTen + TimeSpan::FromSeconds(57);
  SetClock(collected + TimeSpan::FromSeconds(45));
  OneSecond();
  EXPECT_FALSE(Enabled(kCollect));
  EXPECT_NE(TextOf(std::string(kChest) + "/Accumulated/Text"), "0");
  SetClock(collected + TimeSpan::FromSeconds(50));
  OneSecond();
  EXPECT_TRUE(Enabled(kCollect));

  state = NextLaunch(collected + TimeSpan::FromMinutes(5));
  EXPECT_EQ(state->equipment.coins, 122);
  EXPECT_EQ(state->bank.lastCollectionDate, collected);
}

TEST_F(TreasureScreenTest, TheDoubledCollectionIsOfferedOnlyForAFullChest) {
  EstadoJuego* state = Player();
  // Capacity 1000 at level 0: full after 500 ticks, 2500 s after the last collection.
  const DateTime full = kTen + TimeSpan::FromSeconds(2500);
  ASSERT_NE(Open(), nullptr);

  SetClock(full - TimeSpan::FromSeconds(600));
  ASSERT_TRUE(Reopen());
  for (int s = 0; s < 3; ++s) OneSecond();
  EXPECT_FALSE(Enabled(kDouble));
  EXPECT_EQ(Find(std::string(kChest) + "/Chest")->GetComponent<eng::Image>()->sprite, "rewards/chest_filling");

  SetClock(full - TimeSpan::FromSeconds(1));
  ASSERT_TRUE(Reopen());
  EXPECT_FALSE(Enabled(kDouble));
  OneSecond();
  OneSecond();
  EXPECT_TRUE(state->bank.IsFull(state->GetCurrentTime()));
  EXPECT_TRUE(Enabled(kDouble));
  EXPECT_EQ(TextOf(std::string(kChest) + "/Accumulated/Text"), "1000");
  EXPECT_EQ(Find(std::string(kChest) + "/Chest")->GetComponent<eng::Image>()->sprite, "rewards/chest_full");
}

struct AdCase {
  const char* name;
  DesktopAdsMode mode;
  bool paid;
};

class TreasureAdTest : public TreasureScreenTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(TreasureAdTest, TheDoubledCollectionPaysTwiceTheChestAndTenAdCoinsOrShowsTheNoAdsPanel) {
  const AdCase& c = GetParam();
  DesktopAdsSettings settings;
  settings.mode = c.mode;
  settings.seconds = 0.5;
  DesktopAdsService::settingsOverride = settings;
  SaveToDisk();
  EstadoJuego* state = Player();
  state->bank.partialAccumulated = state->bank.GetCapacity();  // full
  state->equipment.coins = 7;
  state->equipment.adsCoins = 3;
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  ASSERT_NE(Open(), nullptr);
  SetClock(kTen + TimeSpan::FromMinutes(2));
  ASSERT_TRUE(Reopen());
  ASSERT_TRUE(Enabled(kDouble));
  const int* refreshCoins = Watch(Msg::RefreshCoins);

  ASSERT_TRUE(UiTest::ClickPath(kDouble));
  Frames(90, kFrame);  // the ad plays to its end, its reply comes in a later frame
  EXPECT_EQ(state->equipment.coins, c.paid ? 7 + 2 * 1000 : 7);
  EXPECT_EQ(state->equipment.adsCoins, c.paid ? 3 + 10 : 3);
  EXPECT_EQ(Shown("CanvasTreasure/NoAdsAvailablePanel"), !c.paid);
  EXPECT_EQ(*refreshCoins, c.paid ? 1 : 0);
  EXPECT_EQ(state->bank.IsFull(state->GetCurrentTime()), !c.paid);
  if (!c.paid) {
    ASSERT_TRUE(UiTest::ClickPath("CanvasTreasure/NoAdsAvailablePanel/Panel/ButtonClose"));
    EXPECT_FALSE(Shown("CanvasTreasure/NoAdsAvailablePanel"));
    EXPECT_TRUE(Enabled(kDouble));
    return;
  }
  EXPECT_FALSE(Enabled(kDouble));
  state = NextLaunch(kTen + TimeSpan::FromMinutes(10));
  EXPECT_EQ(state->equipment.coins, 7 + 2000);
  EXPECT_EQ(state->equipment.adsCoins, 13);
}

INSTANTIATE_TEST_SUITE_P(Treasure, TreasureAdTest,
                         ::testing::Values(AdCase{"paid", DesktopAdsMode::Ready, true},
                                           AdCase{"noAd", DesktopAdsMode::NoFill, false},
                                           AdCase{"failing", DesktopAdsMode::Fail, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- upgrades

TEST_F(TreasureScreenTest, AnUpgradeIsBoughtWithExactlyItsPriceAndRefusedOneCoinShort) {
  struct Case {
    const char* what;
    const char* panel;
    int level;
    int coins;
    bool bought;
    const char* valueAfter;  // the panel's value once the tap is done
    const char* priceAfter;
  };
  // Income: 2 L + 2 per tick for 500 L + 1000; capacity: 1000 L + 1000 for 1000 L + 1000.
  const Case cases[] = {
      {"income, exactly its price", "IncomePanel", 3, 2500, true, "10", "3000"},
      {"income, one coin short", "IncomePanel", 3, 2499, false, "8", "2500"},
      {"capacity, exactly its price", "CapacityPanel", 3, 4000, true, "5000", "5000"},
      {"capacity, one coin short", "CapacityPanel", 3, 3999, false, "4000", "4000"},
      {"income at the last level", "IncomePanel", 20, 1000000, false, "42", "11000"},
      {"capacity at the last level", "CapacityPanel", 20, 1000000, false, "21000", "21000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    Analytics::Clear();
    EstadoJuego* state = Player();
    const bool income = std::string(c.panel) == "IncomePanel";
    (income ? state->bank.levelIncome : state->bank.levelCapacity) = c.level;
    state->equipment.coins = c.coins;
    ASSERT_NE(Open(), nullptr);
    SetClock(kTen + TimeSpan::FromSeconds(20));
    const int saves = state->saveRequests;
    const int clicks = Clicks();
    const int bought = Recorder().PlayCount("rewards/upgrade_bought");
    const int refused = Recorder().PlayCount("rewards/upgrade_refused");
    const std::string panel = std::string("CanvasTreasure/BasePanel/") + c.panel;
    const std::string button = panel + (income ? "/ButtonIncomeUp" : "/ButtonCapacityUp");
    // At the last level the button shows only its maximum mark.
    const bool atMax = c.level >= Bank::MAX_LEVEL;
    EXPECT_EQ(Shown(button + "/MaxMark"), atMax);
    EXPECT_EQ(Shown(button + "/Price"), !atMax);
    EXPECT_EQ(Shown(button + "/Caption"), !atMax);

    ASSERT_TRUE(UiTest::ClickPath(button));
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Recorder().PlayCount("rewards/upgrade_bought"), bought + (c.bought ? 1 : 0));
    EXPECT_EQ(Recorder().PlayCount("rewards/upgrade_refused"), refused + (c.bought ? 0 : 1));
    EXPECT_EQ(state->equipment.coins, c.bought ? 0 : c.coins);
    EXPECT_EQ(income ? state->bank.levelIncome : state->bank.levelCapacity, c.level + (c.bought ? 1 : 0));
    EXPECT_EQ(state->saveRequests, saves + (c.bought ? 1 : 0));
    EXPECT_EQ(Count(income ? "bank_income_upgraded" : "bank_capacity_upgraded"), c.bought ? 1 : 0);
    EXPECT_EQ(TextOf(panel + "/Value"), c.valueAfter);
    EXPECT_EQ(TextOf(button + "/Price"), c.priceAfter);
    if (c.bought) {
      EXPECT_FLOAT_EQ(Recorder().LastPlay("rewards/upgrade_bought")->volume, 0.5f);
      // The 20 s gathered before the upgrade stay in the chest: 4 ticks at the old income.
      EXPECT_EQ(state->bank.partialAccumulated, 4 * (2 * (income ? c.level : 0) + 2));
    } else {
      EXPECT_FLOAT_EQ(Recorder().LastPlay("rewards/upgrade_refused")->volume, 0.2f);
    }
  }
}

// ---------------------------------------------------------------- first visit and closing

TEST_F(TreasureScreenTest, TheBankMasterTalksThroughFourLinesOnTheFirstVisitOnly) {
  SaveToDisk();
  EstadoJuego* state = Player();
  state->isFirstTimeTreasure = true;
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(state->isFirstTimeTreasure);
  EXPECT_FALSE(Shown("CanvasTreasure/BasePanel"));
  ASSERT_TRUE(Shown("CanvasTreasure/PanelTutorial"));
  for (int step = 0; step < ManageCanvasTreasure::kTutorialSteps; ++step) {
    SCOPED_TRACE(step);
    const std::string bubble = "CanvasTreasure/PanelTutorial/Bubble_" + std::to_string(step);
    EXPECT_TRUE(Shown(bubble));
    if (step > 0) {
      EXPECT_FALSE(Shown("CanvasTreasure/PanelTutorial/Bubble_" + std::to_string(step - 1)));
    }
    // The line is typed out, then the next button appears.
    for (int frame = 0; frame < 1200 && !Shown("CanvasTreasure/PanelTutorial/ButtonNext"); ++frame) Frames(1, kFrame);
    ASSERT_TRUE(Shown("CanvasTreasure/PanelTutorial/ButtonNext"));
    EXPECT_FALSE(TextOf(bubble + "/Text").empty());
    ASSERT_TRUE(UiTest::ClickPath("CanvasTreasure/PanelTutorial/ButtonNext"));
    Frames(1, kFrame);
  }
  EXPECT_FALSE(Shown("CanvasTreasure/PanelTutorial"));
  EXPECT_TRUE(Shown("CanvasTreasure/BasePanel"));

  // The flag was saved as the tour began: the next visit goes straight to the chest.
  NextLaunch(kTen + TimeSpan::FromHours(1));
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Shown("CanvasTreasure/PanelTutorial"));
  EXPECT_TRUE(Shown("CanvasTreasure/BasePanel"));
}

TEST_F(TreasureScreenTest, TheCloseButtonAndEscapeGoBackToTheMenu) {
  Player();
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "close button");
    ASSERT_NE(Open(), nullptr);
    const int clicks = Clicks();
    if (escape)
      eng::Engine::PressBack();
    else
      UiTest::ClickPath(kClose);  // the button goes with its scene
    Frames(2, kFrame);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(kScene));
    ManageMainScene* menu = eng::GameObject::FindByName("ManageMainScene")->GetComponent<ManageMainScene>();
    EXPECT_FALSE(menu->sceneLoadedActive);
  }
}

}  // namespace
