// The knife game played from its map stop: rounds, coins, lives, the faults of
// a throw and the payout.
#include <gtest/gtest.h>

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Minigames/UiBurst.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"
#include "knife_fixture.h"

namespace {

TEST(KnifeCoinsTest, EachRoundPaysAHundredAndFiftyTimesItsNumber) {
  struct Case {
    int round, coins;
  };
  for (const Case& c : {Case{1, 150}, Case{2, 200}, Case{3, 250}, Case{7, 450}, Case{20, 1100}})
    EXPECT_EQ(KnifeGameController::CoinsPerHit(c.round), c.coins) << "round " << c.round;
}

TEST_F(KnifeGameTest, TheGameOpensOnItsFirstTargetWithThreeLives) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(state->tmpMinigameIndex, kKnifeStop);
  EXPECT_EQ(game->currentRound, 1);
  EXPECT_EQ(game->numLifes, 3);
  EXPECT_EQ(game->coinsPerHit, 150);
  ASSERT_NE(Target(), nullptr);
  EXPECT_EQ(game->currentTarget->name.rfind("TargetOak", 0), 0u) << game->currentTarget->name;
  EXPECT_EQ(game->knifeCount, Content::Current()->knifeGame.targets[0].knivesCount);
  EXPECT_EQ(TextOf("CanvasKnifeStrike/PanelKnives/Count"), std::to_string(game->knifeCount));
  EXPECT_EQ(TextOf("CanvasKnifeStrike/RoundTitle"), "Round 1");
  EXPECT_EQ(TextOf("CanvasKnifeStrike/CoinsPanel/CoinsText"), "0");
  ASSERT_NE(Recorder().LastPlay("music/knife_strike"), nullptr);
  EXPECT_FALSE(Active("CanvasKnifeStrike/ButtonExit"));
}

// The host welcomes the player once the reveal is over and falls silent at
// the round's first throw.
TEST_F(KnifeGameTest, TheHostWelcomesAndHushesAtTheFirstThrow) {
  const std::string bubble = "CanvasKnifeStrike/FairgroundHost/Bubble";
  ASSERT_NE(OpenGame(), nullptr);
  EXPECT_FALSE(Active(bubble));
  ASSERT_TRUE(WaitFor([&] { return Active(bubble); }, 60 * 2));
  EXPECT_GE(eng::Time::timeAsDouble(), 1.2);  // the reveal's second and 0.2 s
  Frames(60 * 2, kFrame);
  ASSERT_TRUE(Throw());
  Frames(30, kFrame);
  EXPECT_FALSE(Active(bubble));
}

// The host cheers when the last knife of every third round sticks, and only then.
TEST_F(KnifeGameTest, TheHostCheersAtTheEndOfEveryThirdRound) {
  struct Case {
    const char* what;
    int round;
    bool lastFails;
    bool cheers;
  };
  const Case cases[] = {
      {"round 3 cleared", 3, false, true},
      {"round 2 cleared", 2, false, false},
      {"round 3 passed by a failed last knife", 3, true, false},
  };
  const std::string bubble = "CanvasKnifeStrike/FairgroundHost/Bubble";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewState();
    KnifeGameController* game = OpenGame();
    ASSERT_NE(game, nullptr);
    game->currentRound = c.round;
    Frames(60 * 2, kFrame);  // the welcome, before the first throw hushes it
    HoldStill();
    ASSERT_TRUE(StickKnives(game->knifeCount - 1));
    ASSERT_FALSE(Active(bubble));  // hushed since the round's first throw
    ASSERT_TRUE(c.lastFails ? FailKnife() : StickKnives(1));
    Frames(30, kFrame);
    EXPECT_EQ(Active(bubble), c.cheers);
    EXPECT_EQ(game->currentRound, c.round + 1);
  }
}

// Every knife of round 1 sticks, then one of round 2: 150 a knife, then 200.
TEST_F(KnifeGameTest, StuckKnivesPayTheirRoundsPriceAndTheLastBurstsTheTarget) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  const int knives = game->knifeCount;
  HoldStill();
  ASSERT_TRUE(StickKnives(knives - 1));
  EXPECT_EQ(game->currentCoins, 150 * (knives - 1));
  EXPECT_EQ(game->knifeCount, 1);
  EXPECT_EQ(Recorder().PlayCount("knife/burst_wood"), 0);
  ASSERT_TRUE(StickKnives(1));
  EXPECT_EQ(Recorder().PlayCount("knife/burst_wood"), 1);
  EXPECT_EQ(game->currentCoins, 150 * knives);
  // The next round on the next target.
  ASSERT_TRUE(WaitFor([] { return WaitingKnife() != nullptr; }, 240));
  EXPECT_EQ(game->currentRound, 2);
  EXPECT_EQ(game->coinsPerHit, 200);
  EXPECT_EQ(game->targetIndex, 1);
  EXPECT_EQ(game->currentTarget->name.rfind("TargetBullseye", 0), 0u) << game->currentTarget->name;
  EXPECT_EQ(TextOf("CanvasKnifeStrike/RoundTitle"), "Round 2");
  HoldStill();
  ASSERT_TRUE(StickKnives(1));
  EXPECT_EQ(game->currentCoins, 150 * knives + 200);
  EXPECT_EQ(game->numLifes, 3);
  EXPECT_EQ(TextOf("CanvasKnifeStrike/CoinsPanel/CoinsText"), std::to_string(game->currentCoins));
}

TEST_F(KnifeGameTest, AfterTheLastTargetTheFirstComesBackWhileTheRoundsKeepGrowing) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  game->targetsCollection.resize(1);  // a game of one target
  HoldStill();
  ASSERT_TRUE(StickKnives(game->knifeCount));
  ASSERT_TRUE(WaitFor([] { return WaitingKnife() != nullptr; }, 240));
  EXPECT_EQ(game->currentRound, 2);
  EXPECT_EQ(game->targetIndex, 0);
  EXPECT_EQ(game->coinsPerHit, 200);
  EXPECT_EQ(game->currentTarget->name.rfind("TargetOak", 0), 0u);
}

// A knife into the handle of the one before: a life, no coins, the next knife.
TEST_F(KnifeGameTest, AKnifeIntoAStuckKnifeDropsAwayAndCostsALife) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  HoldStill();
  ASSERT_TRUE(StickKnives(1));
  const int knivesLeft = game->knifeCount;
  eng::Ref<KnifeObject> knife(WaitingKnife());
  ASSERT_TRUE(FailKnife());
  EXPECT_EQ(game->numLifes, 2);
  EXPECT_EQ(game->currentCoins, 150);
  EXPECT_EQ(game->knifeCount, knivesLeft - 1);
  EXPECT_EQ(Recorder().PlayCount("knife/clang"), 1);
  ASSERT_TRUE(knife);
  EXPECT_TRUE(knife->isFailed);
  EXPECT_FALSE(knife->isStuck());
  EXPECT_LT(knife->rb->velocity.y, 0);
  ASSERT_TRUE(WaitFor([] { return WaitingKnife() != nullptr; }, 120));
  // The dropped knife leaves the screen and goes.
  ASSERT_TRUE(WaitFor([&] { return !knife; }, 300));
  EXPECT_EQ(game->lifes[2]->transform().localScale().x, 0);  // the lost life shrank away
  EXPECT_EQ(game->lifes[1]->transform().localScale().x, 1);
}

// The round's last knife fails with lives left: the round still counts as
// passed, but the target goes without its burst, sound or coins.
TEST_F(KnifeGameTest, AFailedLastKnifeWithLivesLeftPassesTheRoundWithoutTheBurst) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  const int knives = game->knifeCount;
  HoldStill();
  ASSERT_TRUE(StickKnives(knives - 1));
  ASSERT_TRUE(FailKnife());
  EXPECT_EQ(game->numLifes, 2);
  EXPECT_EQ(game->currentCoins, 150 * (knives - 1));
  ASSERT_TRUE(WaitFor([] { return WaitingKnife() != nullptr; }, 300));
  EXPECT_EQ(game->currentRound, 2);
  EXPECT_EQ(game->coinsPerHit, 200);
  EXPECT_EQ(Recorder().PlayCount("knife/burst_wood"), 0);
  EXPECT_EQ(game->currentCoins, 150 * (knives - 1));
}

TEST_F(KnifeGameTest, AKnifePassingThroughATomatoPaysItAsWellAsItsHit) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  HoldStill();
  // The oak's tomato sits on top: turned half round it waits at the bottom.
  Turn(180);
  ASSERT_NE(Target()->gameObject()->Find("Tomato_0"), nullptr);
  ASSERT_TRUE(ThrowAndSettle());
  EXPECT_EQ(game->currentCoins, 150 + 150);
  EXPECT_EQ(Recorder().PlayCount("knife/tomato"), 1);
  EXPECT_EQ(Target()->gameObject()->Find("Tomato_0"), nullptr);
}

// ---------------------------------------------------------------- faults of a throw

TEST_F(KnifeGameTest, ASecondTapWhileTheKnifeFliesNeitherPushesItNorCountsAKnife) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  const int knives = game->knifeCount;
  eng::Ref<KnifeObject> knife(WaitingKnife());
  Tap();
  Frames(2, kFrame);
  ASSERT_TRUE(knife && knife->isThrown());
  ASSERT_FALSE(knife->hasReported());
  const float speed = knife->rb->velocity.y;
  Tap();
  Frames(1, kFrame);
  ASSERT_TRUE(knife);
  EXPECT_LE(knife->rb->velocity.y, speed);  // no second push: only gravity since
  EXPECT_EQ(game->knifeCount, knives - 1);
  ASSERT_TRUE(WaitFor([&] { return knife->hasReported(); }, 60));
  EXPECT_TRUE(knife->isStuck());
  EXPECT_EQ(game->knifeCount, knives - 1);
  EXPECT_EQ(TextOf("CanvasKnifeStrike/PanelKnives/Count"), std::to_string(knives - 1));
}

// Whatever else a knife meets first, or when it meets nothing, it counts as a
// failed knife and the game goes on to its next knife.
TEST_F(KnifeGameTest, AKnifeThatMeetsSomethingElseOrNothingCountsAsFailed) {
  struct Case {
    const char* what;
    bool obstacle;  // else the target is taken away
  };
  for (const Case& c : {Case{"a stray collider on its way", true}, Case{"nothing at all", false}}) {
    SCOPED_TRACE(c.what);
    NewState();
    KnifeGameController* game = OpenGame();
    ASSERT_NE(game, nullptr);
    const int knives = game->knifeCount;
    if (c.obstacle) {
      eng::GameObject* post = eng::CreateUiObject("Post", game->knifeSpawnPosition->parent());
      post->transform().SetLocalPosition(game->knifeSpawnPosition->transform().localPosition() + eng::Vector3{0, 2, 0});
      post->AddComponent<eng::BoxCollider2D>()->size = {1, 0.2f};
    } else {
      eng::Destroy(game->currentTarget.get());
      Frames(1, kFrame);
    }
    eng::Ref<KnifeObject> knife(WaitingKnife());
    Tap();
    ASSERT_TRUE(WaitFor([&] { return !knife || knife->hasReported(); }, 60 * 8));
    Frames(60, kFrame);
    EXPECT_EQ(game->numLifes, 2);
    EXPECT_EQ(game->currentCoins, 0);
    EXPECT_EQ(game->knifeCount, knives - 1);
    EXPECT_NE(WaitingKnife(), nullptr);
    EXPECT_EQ(Recorder().PlayCount("knife/clang"), 0);
  }
}

// ---------------------------------------------------------------- the end of the game

TEST_F(KnifeGameTest, ThreeLivesLostOfferTheExtraRoundOrTheExit) {
  KnifeGameController* game = OpenGame();
  ASSERT_NE(game, nullptr);
  HoldStill();
  ASSERT_TRUE(StickKnives(1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(FailKnife());
  EXPECT_EQ(game->numLifes, 0);
  Frames(60 * 4, kFrame);
  EXPECT_EQ(Recorder().PlayCount("knife/game_over"), 1);
  EXPECT_FALSE(game->currentTarget);
  EXPECT_TRUE(Active("CanvasKnifeStrike/ButtonExit"));
  EXPECT_TRUE(Active("CanvasKnifeStrike/ButtonExtraRound"));
  EXPECT_EQ(WaitingKnife(), nullptr);
  EXPECT_FALSE(game->prizePaid());
}

// Exit pays once: tapped twice before the overlay opens, and again after.
TEST_F(KnifeGameTest, ExitPaysTheCoinsOnceAndOpensOneOverlay) {
  struct Case {
    const char* what;
    int hits;
  };
  for (const Case& c : {Case{"no knife stuck", 0}, Case{"two knives stuck", 2}}) {
    SCOPED_TRACE(c.what);
    NewState();
    state->equipment.coins = 1000;
    KnifeGameController* game = OpenGame();
    ASSERT_NE(game, nullptr);
    HoldStill();
    ASSERT_TRUE(StickKnives(c.hits));
    if (c.hits == 0) {
      // The first knife of a still target sticks; take it out again so that
      // nothing is won: a stray post stops each knife instead.
      eng::GameObject* post = eng::CreateUiObject("Post", game->knifeSpawnPosition->parent());
      post->transform().SetLocalPosition(game->knifeSpawnPosition->transform().localPosition() + eng::Vector3{0, 2, 0});
      post->AddComponent<eng::BoxCollider2D>()->size = {1, 0.2f};
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(FailKnife());
    Frames(60 * 4, kFrame);
    ASSERT_TRUE(Active("CanvasKnifeStrike/ButtonExit"));
    const int coins = game->currentCoins;
    EXPECT_EQ(coins, 150 * c.hits);
    eng::GameObject* exit = eng::UiTest::FindPath("CanvasKnifeStrike/ButtonExit");
    const eng::Vector2 at = *eng::UiTest::ScreenCenter(exit);
    eng::UiTest::Tap(at);
    eng::UiTest::Tap(at);
    Frames(1, kFrame);
    game->Exit_Button();
    Frames(1, kFrame);
    EXPECT_TRUE(game->prizePaid());
    EXPECT_EQ(state->equipment.coins, 1000 + coins);
    EXPECT_EQ(ScenesNamed(ManagePrizes::GOT_PRIZE_SCENE), 1);
    ASSERT_TRUE(state->prizePool && state->prizePool->size() == 1u);
    EXPECT_EQ(state->prizePool->front().Coins(), coins);
    EXPECT_TRUE(Campaign().IsKnivesPlayed(kKnifeStop));
    EXPECT_FALSE(Active("CanvasKnifeStrike/ButtonExit"));
    // Once the overlay has gone: the goodbye, then the game hides and leaves.
    ASSERT_TRUE(WaitFor([] { return ScenesNamed(ManagePrizes::GOT_PRIZE_SCENE) == 0; }, 60 * 8));
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(KnifeGameController::kSceneName));
    ASSERT_TRUE(WaitFor([] { return !eng::SceneManager::IsSceneLoaded(KnifeGameController::kSceneName); }, 60 * 5));
    EXPECT_EQ(state->equipment.coins, 1000 + coins);
  }
}

// ---------------------------------------------------------------- the extra round

class KnifeExtraRoundTest : public KnifeGameTest {
 protected:
  void SetUp() override {
    KnifeGameTest::SetUp();
    DesktopAdsSettings settings;
    settings.mode = DesktopAdsMode::Ready;
    settings.seconds = 0.5;
    DesktopAdsService::settingsOverride = settings;
  }
  // Plays to the offer: one knife stuck, then three lives lost.
  bool PlayToTheOffer() {
    if (!RewardedVideo::Create() || !OpenGame()) return false;
    HoldStill();
    if (!StickKnives(1)) return false;
    for (int i = 0; i < 3; ++i)
      if (!FailKnife()) return false;
    return WaitFor([] { return Active("CanvasKnifeStrike/ButtonExtraRound"); }, 60 * 4);
  }
};

// The ad pays: three lives, the lost round again on a fresh copy of its
// target, its knives reset, the coins kept, 10 ad coins saved at once.
TEST_F(KnifeExtraRoundTest, TheAdGivesThreeLivesAndTheLostRoundAgain) {
  state->equipment.adsCoins = 5;
  ASSERT_TRUE(PlayToTheOffer());
  KnifeGameController* game = Game();
  const int saves = state->saveRequests;
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasKnifeStrike/ButtonExtraRound"));
  ASSERT_TRUE(WaitFor([] { return WaitingKnife() != nullptr; }, 60 * 3));
  EXPECT_TRUE(game->isExtraRound);
  EXPECT_EQ(game->numLifes, 3);
  EXPECT_EQ(game->currentRound, 1);
  EXPECT_EQ(game->currentCoins, 150);
  EXPECT_EQ(game->knifeCount, Content::Current()->knifeGame.targets[0].knivesCount);
  EXPECT_EQ(game->currentTarget->name.rfind("TargetOak", 0), 0u);
  EXPECT_EQ(TextOf("CanvasKnifeStrike/RoundTitle"), "Round 1");
  EXPECT_EQ(state->equipment.adsCoins, 15);
  EXPECT_GT(state->saveRequests, saves);
  EXPECT_FALSE(Active("CanvasKnifeStrike/ButtonExit"));
  EXPECT_FALSE(Active("CanvasKnifeStrike/ButtonExtraRound"));
  EXPECT_EQ(Count("knifestrike_play_extraround"), 1);
  // A second reply of the ad grants nothing more.
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::ContinueKnifeAdReward);
  EXPECT_EQ(state->equipment.adsCoins, 15);

  // Losing the extra round pays out at once, without the offer.
  HoldStill();
  ASSERT_TRUE(StickKnives(1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(FailKnife());
  ASSERT_TRUE(WaitFor([&] { return game->prizePaid(); }, 60 * 4));
  EXPECT_FALSE(Active("CanvasKnifeStrike/ButtonExit"));
  EXPECT_FALSE(Active("CanvasKnifeStrike/ButtonExtraRound"));
  EXPECT_EQ(ScenesNamed(ManagePrizes::GOT_PRIZE_SCENE), 1);
  EXPECT_EQ(state->prizePool->front().Coins(), 300);
}

TEST_F(KnifeExtraRoundTest, WithoutAnAdTheNoAdsPanelShowsAndTheOfferStays) {
  DesktopAdsSettings settings;
  settings.mode = DesktopAdsMode::NoFill;
  DesktopAdsService::settingsOverride = settings;
  ASSERT_TRUE(PlayToTheOffer());
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasKnifeStrike/ButtonExtraRound"));
  Frames(60, kFrame);
  EXPECT_TRUE(Active("CanvasKnifeStrike/NoAdsAvailablePanel"));
  EXPECT_FALSE(Game()->isExtraRound);
  EXPECT_EQ(Game()->numLifes, 0);
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasKnifeStrike/NoAdsAvailablePanel/Panel/ButtonClose"));
  EXPECT_TRUE(Active("CanvasKnifeStrike/ButtonExit"));
  EXPECT_TRUE(Active("CanvasKnifeStrike/ButtonExtraRound"));
}

// ---------------------------------------------------------------- the road

// From the map's stop into the game and out with the coins: the prize and
// the played stop are saved, and the map greys the stop.
TEST_F(KnifeGameTest, FromTheMapStopIntoTheGameAndOutWithThePrizeSaved) {
  SaveToDisk();
  state->equipment.coins = 500;
  ASSERT_NE(OpenGame(), nullptr);
  HoldStill();
  ASSERT_TRUE(StickKnives(2));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(FailKnife());
  ASSERT_TRUE(WaitFor([] { return Active("CanvasKnifeStrike/ButtonExit"); }, 60 * 4));
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasKnifeStrike/ButtonExit"));
  Frames(2, kFrame);
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE));
  ASSERT_TRUE(WaitFor([] { return !eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE); }, 60 * 10));
  ASSERT_TRUE(WaitFor([] { return !eng::SceneManager::IsSceneLoaded(KnifeGameController::kSceneName); }, 60 * 5));
  Frames(2, kFrame);
  // Back on the map: the stop is greyed and the map's music plays again.
  EXPECT_FALSE(Stop(kKnifeStop)->GetComponent<eng::Button>()->interactable);
  ASSERT_NE(Recorder().LastPlay("music/map"), nullptr);
  EXPECT_EQ(state->equipment.coins, 500 + 300);

  EstadoJuego* next = NextLaunch();
  EXPECT_EQ(next->equipment.coins, 800);
  EXPECT_TRUE(Content::Current()->levels.IsKnivesPlayed(kKnifeStop));
}

}  // namespace
