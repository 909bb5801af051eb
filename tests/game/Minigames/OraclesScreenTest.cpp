// The Oracles played from the menu: the first visit's dialog, a game won and
// collected into the save file, a game given up, the continues after a death
// card, and the bonus track's blink.
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "OraclesFixture.h"
#include "Scriptables/Card.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Unit.h"
#include "Scriptables/Units.h"
#include "Utils/ManagePrizes.h"

namespace {

using eng::GameObject;

constexpr const char* kGameOver = "CanvasOracles/BaseGameOver";

// Every collected card of the player's units and spells, summed.
long long CollectedCards(const EstadoJuego* state) {
  // A total is enough for the tests: it grows by one for each card prize granted, whichever unit
  // or spell it was.
  long long n = 0;
  for (const auto& a : state->unitAttributes) n += a.collectedCards;
  for (const auto& a : state->cardAttributes) n += a.collectedCards;
  return n;
}

// ---------------------------------------------------------------- the road

TEST_F(OraclesTest, AFirstVisitTalksThroughFourPagesThenAWonGameIsCollectedIntoTheSave) {
  SaveToDisk();
  EstadoJuego* state = Player(true);
  state->equipment.coins = 1000;
  // Fixes the prize draws. The amounts expected below are still read from the pool, so the test
  // does not lean on what this seed gives.
  ManagePrizes::SeedRandom(11);
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(Shown("CanvasUI"));  // the menu's bar and buttons hide under the screen
  // The flag is cleared and saved as the dialog begins.
  EXPECT_FALSE(state->isFirstTimeWarriors);
  EXPECT_TRUE(Shown("CanvasOracles/TutorialPanel/Page_0"));
  EXPECT_FALSE(Shown("CanvasOracles/StartPanel"));
  // Next turns the page until the last one, where the same button closes the dialog and brings up
  // the start panel.
  for (int page = 0; page < ManageCanvasOracles::kTutorialPages; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(Shown("CanvasOracles/TutorialPanel/Page_" + std::to_string(page)));
    Seconds(4);  // typed to its end
    ASSERT_TRUE(eng::UiTest::ClickPath("CanvasOracles/TutorialPanel/ButtonNext"));
    Frames(1, kFrame);
  }
  EXPECT_FALSE(Shown("CanvasOracles/TutorialPanel"));
  ASSERT_TRUE(Shown("CanvasOracles/StartPanel/ButtonStart"));

  ASSERT_TRUE(StartGame());
  EXPECT_EQ(TextOf("CanvasOracles/OracleCanvas/BaseRounds/Current"), "1");
  ASSERT_TRUE(PickPrize(m));
  ASSERT_TRUE(PickPrize(m));
  EXPECT_EQ(m->roundCounter, 3);
  EXPECT_EQ(TextOf("CanvasOracles/OracleCanvas/BaseRounds/Current"), "3");
  // A copy, because the controller and its pool go with the scene when the prizes are collected.
  const std::vector<PrizeUnit> pool = m->prizePool;
  ASSERT_EQ(pool.size(), 2u);
  const int coins = ManagePrizes::GetCoins(pool);
  const long long cards = CollectedCards(state);
  const std::size_t relics = state->relics.size();
  int cardPrizes = 0, relicPrizes = 0;
  for (const PrizeUnit& p : pool) {
    // A true comparison adds 1. Coins raise neither counter, since they are checked by their sum.
    cardPrizes += p.type == PrizeTypes::UNIT_CARD || p.type == PrizeTypes::SPELL_CARD;
    relicPrizes += p.type == PrizeTypes::RELICS;
  }

  // Collect only opens the box; the prizes are granted on Confirm. A pool of 200 coins and one
  // unit card, for example, would leave the player with 1200 coins and one more collected card.
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasOracles/OracleCanvas/BaseRewards/ButtonCollect"));
  Seconds(0.5);
  eng::UiTest::ClickPath("CanvasOracles/BaseGetPrizes/Box/ButtonConfirm");  // the button goes with its scene
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE));
  EXPECT_EQ(state->prizeOrigin, PrizeOriginTypes::ORACLES);
  EXPECT_EQ(state->equipment.coins, 1000 + coins);

  // The same totals must come back from the save file, so the grant was stored and not just held
  // in memory. The pointer is taken anew for the new launch.
  state = NextLaunch();
  EXPECT_EQ(state->equipment.coins, 1000 + coins);
  EXPECT_EQ(CollectedCards(state), cards + cardPrizes);
  EXPECT_EQ(state->relics.size(), relics + std::size_t(relicPrizes));
  EXPECT_EQ(state->numDailyGamesOracles, 1);
  EXPECT_FALSE(state->isFirstTimeWarriors);
}

TEST_F(OraclesTest, ClosingTheFirstDialogLeavesAndTheNextVisitGoesStraightToTheStartPanel) {
  EstadoJuego* state = Player(true);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Shown("CanvasOracles/TutorialPanel"));
  // (The tap's own answer is no use here: the button goes with its scene.)
  eng::UiTest::ClickPath("CanvasOracles/TutorialPanel/ButtonClose");
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));
  EXPECT_TRUE(Shown("CanvasUI"));
  // Leaving from the dialog costs none of the day's games; the count goes up at the start of a
  // game.
  EXPECT_EQ(state->numDailyGamesOracles, 0);

  // The menu is still loaded, so Open goes straight to the button. The dialog stays away because
  // its flag was cleared when it began, not when it was read to the end.
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Shown("CanvasOracles/TutorialPanel"));
  EXPECT_TRUE(Shown("CanvasOracles/StartPanel/ButtonStart"));
}

TEST_F(OraclesTest, HoweverTheScreenGoesTheMenuComesBack) {
  Player();
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(StartGame());
  ASSERT_FALSE(Shown("CanvasUI"));
  // Unloads the scene in the middle of a game without using its buttons, so the menu's return
  // cannot depend on a button's handler.
  eng::SceneManager::UnloadSceneAsync(scenes::kOraclesScene);
  Frames(2, kFrame);
  ASSERT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));
  EXPECT_TRUE(Shown("CanvasUI"));
  EXPECT_TRUE(GoTo("Tienda"));
}

TEST_F(OraclesTest, GivingUpAfterADeathCardGrantsNothingAndBringsTheMenuBack) {
  EstadoJuego* state = Player();
  state->equipment.coins = 500;
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  // PickPrize split in two to look at the table after 1 s: 1 and 2.6 s make up its usual 3.6.
  ASSERT_TRUE(Pick(CardOf(m, false)));
  Seconds(1);
  EXPECT_TRUE(Shown("CanvasOracles/OracleCanvas/BaseParticles"));  // behind the prize just won
  Seconds(2.6);
  Dealt();
  ASSERT_EQ(m->prizePool.size(), 1u);
  const long long cards = CollectedCards(state);
  ASSERT_TRUE(PickDeath(m));
  ASSERT_TRUE(Shown(kGameOver));
  EXPECT_FALSE(Shown("CanvasOracles/OracleCanvas/BaseParticles"));  // no celebration for death
  // The pool cannot be collected once death came up.
  m->Button_GetPrizes();
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));

  eng::UiTest::ClickPath(std::string(kGameOver) + "/ButtonGiveUp");  // the button goes with its scene
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE));
  EXPECT_TRUE(Shown("CanvasUI"));
  // The pool still held one prize at death; giving up drops it, so both totals stay where they
  // were.
  EXPECT_EQ(state->equipment.coins, 500);
  EXPECT_EQ(CollectedCards(state), cards);
  EXPECT_EQ(Count("oracles_give_up"), 1);
}

TEST_F(OraclesTest, CollectingBeforeAnyPrizeLeavesAsGivingUpDoes) {
  EstadoJuego* state = Player();
  state->equipment.coins = 300;
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(m->prizePool.empty());
  const int saves = state->saveRequests;
  // Collecting an empty pool takes the same two presses but must skip the prize scene, which would
  // have nothing to show.
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasOracles/OracleCanvas/BaseRewards/ButtonCollect"));
  Seconds(0.5);
  eng::UiTest::ClickPath("CanvasOracles/BaseGetPrizes/Box/ButtonConfirm");  // the button goes with its scene
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE));
  EXPECT_TRUE(Shown("CanvasUI"));
  EXPECT_EQ(state->equipment.coins, 300);
  EXPECT_GT(state->saveRequests, saves);  // the collect's own save
}

// ---------------------------------------------------------------- continues

TEST_F(OraclesTest, AVideoThenFortyAdCoinsContinueTheGameAndTheThirdDeathOffersGivingUpOnly) {
  EstadoJuego* state = Player();
  // 79 is followed through the whole ladder: the video's 10 make 89 and the paid continue's 40
  // leave 49. That would still buy another, so the third refusal comes from the ladder and not
  // from an empty purse.
  state->equipment.adsCoins = 79;
  ASSERT_TRUE(OpenMenu() && GoTo("Tesoros"));
  int* requests = Watch(Msg::RewardRequest);
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(PickPrize(m));
  const std::size_t won = m->prizePool.size();

  // First death: the continue shows its video mark; only the video's reply pays.
  ASSERT_TRUE(PickDeath(m));
  EXPECT_TRUE(Shown(std::string(kGameOver) + "/ButtonContinue/AdIco"));
  EXPECT_FALSE(Shown(std::string(kGameOver) + "/ButtonContinue/Price"));
  EXPECT_EQ(TextOf(std::string(kGameOver) + "/AdCoins/Text"), "79");
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kGameOver) + "/ButtonContinue"));
  // The press just asks for a video. The continue is not used and the 10 ad coins are not paid
  // until the reply comes.
  EXPECT_EQ(*requests, 1);
  EXPECT_EQ(m->numContinuesUsed, 0);
  EXPECT_EQ(state->equipment.adsCoins, 79);
  // Plays the part of the finished video. If the second post were taken as well, the player would
  // have 99 ad coins and two continues used.
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::ContinueShowAdReward);
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::ContinueShowAdReward);  // a stray second reply
  Seconds(2);
  Dealt();
  EXPECT_EQ(m->numContinuesUsed, 1);
  EXPECT_EQ(state->equipment.adsCoins, 89);
  EXPECT_EQ(m->roundCounter, 3);  // one higher than the death card's round
  EXPECT_EQ(m->prizePool.size(), won);
  EXPECT_FALSE(Shown(kGameOver));

  // Second death: 40 ad coins, no video mark.
  ASSERT_TRUE(PickDeath(m));
  EXPECT_FALSE(Shown(std::string(kGameOver) + "/ButtonContinue/AdIco"));
  EXPECT_TRUE(Shown(std::string(kGameOver) + "/ButtonContinue/Price"));
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kGameOver) + "/ButtonContinue"));
  Seconds(2);
  Dealt();
  EXPECT_EQ(*requests, 1);
  EXPECT_EQ(m->numContinuesUsed, 2);
  EXPECT_EQ(state->equipment.adsCoins, 49);
  EXPECT_EQ(Count("oracles_continue_paying_ad_coins"), 1);
  EXPECT_EQ(m->roundCounter, 4);

  // Third death: give up only.
  ASSERT_TRUE(PickDeath(m));
  EXPECT_TRUE(Shown(std::string(kGameOver) + "/ButtonGiveUp"));
  EXPECT_FALSE(Shown(std::string(kGameOver) + "/ButtonContinue"));
  // The button is hidden, so the method is called directly to show that it refuses by itself.
  m->Button_Continue();
  Seconds(2);
  EXPECT_EQ(m->numContinuesUsed, 2);
  EXPECT_EQ(m->roundCounter, 4);
  EXPECT_EQ(state->equipment.adsCoins, 49);
}

TEST_F(OraclesTest, WithThirtyNineAdCoinsTheSecondContinueIsRefusedAndNothingChanges) {
  EstadoJuego* state = Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  m->numContinuesUsed = 1;  // the video continue is behind
  state->equipment.adsCoins = 39;
  // The game is still on its first hand, which is why the counter must stay at 1 below and reaches
  // 2 after the paid continue.
  ASSERT_TRUE(PickDeath(m));
  const int saves = state->saveRequests;
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kGameOver) + "/ButtonContinue"));
  Seconds(2);
  // The refusal is heard once and leaves the panel up, so the player can press again.
  EXPECT_EQ(Recorder().PlayCount("oracles/refused"), 1);
  EXPECT_EQ(state->equipment.adsCoins, 39);
  EXPECT_EQ(m->numContinuesUsed, 1);
  EXPECT_EQ(m->roundCounter, 1);
  EXPECT_EQ(state->saveRequests, saves);
  EXPECT_TRUE(Shown(kGameOver));

  // With the 40th the same press continues.
  state->equipment.adsCoins = 40;
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kGameOver) + "/ButtonContinue"));
  Seconds(2);
  EXPECT_EQ(state->equipment.adsCoins, 0);
  EXPECT_EQ(m->roundCounter, 2);
}

TEST_F(OraclesTest, WithoutAVideoTheNoAdsPanelShowsAndTheGameOverPanelStays) {
  EstadoJuego* state = Player();
  ManageCanvasOracles* m = Open();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(PickDeath(m));
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kGameOver) + "/ButtonContinue"));
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::AdError);
  EXPECT_FALSE(Shown("CanvasOracles/NoAdsAvailablePanel"));  // handled in a later frame
  Frames(1, kFrame);
  EXPECT_TRUE(Shown("CanvasOracles/NoAdsAvailablePanel"));
  EXPECT_TRUE(Shown(kGameOver));
  // A video that could not be shown uses up no continue and pays nothing.
  EXPECT_EQ(m->numContinuesUsed, 0);
  EXPECT_EQ(state->equipment.adsCoins, 0);
}

// ---------------------------------------------------------------- the bonus track

TEST_F(OraclesTest, AFinishedBonusRoundStaysLitAndDimmedAndNeverBlinksAgain) {
  Player();
  ManageCanvasOracles* m = Open();
  CanvasOraclesEffects* fx = Effects();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(StartGame());
  m->roundCounter = 4;
  ASSERT_TRUE(PickPrize(m));
  ASSERT_EQ(m->roundCounter, 5);
  // Element 0 belongs to round 5; its first child is the highlight that blinks.
  GameObject* element = fx->BonusElement(0);
  GameObject* highlight = element->GetChild(0);
  // Round 5 blinks its element: shown and hidden within a beat of 0.8 s.
  bool on = false, off = false;
  // 60 frames are 1 s, longer than one beat, so both states must turn up wherever in the beat the
  // loop begins.
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1, kFrame);
    (highlight->activeSelf() ? on : off) = true;
  }
  EXPECT_TRUE(on && off);
  EXPECT_TRUE(fx->coroutineBonusRound.IsRunning());

  ASSERT_TRUE(PickPrize(m));
  ASSERT_EQ(m->roundCounter, 6);
  EXPECT_EQ(m->roundBonusCounter, 1);
  EXPECT_FALSE(fx->coroutineBonusRound.IsRunning());
  // 2 s cover two and a half beats, so a blink still running would be caught hiding the highlight.
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1, kFrame);
    ASSERT_TRUE(highlight->activeSelf()) << frame;
  }
  EXPECT_NEAR(element->FindChild("Plate")->GetComponent<eng::Image>()->color.a, 0.3f, 1e-4);
  // Finishing round 5 must not light the element of the next bonus round.
  EXPECT_FALSE(fx->BonusElement(1)->GetChild(0)->activeSelf());
}

TEST_F(OraclesTest, ANewBlinkStopsTheOneBeforeAndTheDimmingToleratesAnElementDestroyedOnTheWay) {
  Player();
  ASSERT_NE(Open(), nullptr);
  CanvasOraclesEffects* fx = Effects();
  fx->StartBonusRoundEffects(0);
  Frames(30, kFrame);
  // Started with no stop in between; the call has to end the running blink itself.
  fx->StartBonusRoundEffects(1);
  GameObject* first = fx->BonusElement(0)->GetChild(0);
  GameObject* second = fx->BonusElement(1)->GetChild(0);
  // Half a second into the beat the highlight may be on or off, so its state is recorded and not
  // assumed. A first blink left running would change it within the 1 s loop.
  const bool firstState = first->activeSelf();
  bool secondOn = false, secondOff = false;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1, kFrame);
    ASSERT_EQ(first->activeSelf(), firstState) << frame;
    (second->activeSelf() ? secondOn : secondOff) = true;
  }
  EXPECT_TRUE(secondOn && secondOff);

  // Stopped, then its element goes in the middle of the dimming: the fades end quietly.
  fx->StopBonusRoundEffects(1);
  EXPECT_FALSE(fx->coroutineBonusRound.IsRunning());
  EXPECT_TRUE(second->activeSelf());
  Frames(3, kFrame);
  // 3 frames are 0.05 s, so the fades are still at work when their element goes, and they have to
  // cope with a target that is no longer there. `second` belongs to that element and is not used
  // again.
  eng::Destroy(fx->BonusElement(1));
  Frames(30, kFrame);
  // Elements out of the track stop the blink and change nothing else.
  fx->StartBonusRoundEffects(0);
  // Neither index has an element. The first call has to stop the blink all the same; the second
  // finds it stopped already.
  fx->StopBonusRoundEffects(40);
  fx->StopBonusRoundEffects(-1);
  EXPECT_FALSE(fx->coroutineBonusRound.IsRunning());
  // The screen unloading in the middle of a dimming is quiet too.
  fx->StopBonusRoundEffects(2);
  eng::SceneManager::UnloadSceneAsync(scenes::kOraclesScene);
  Frames(30, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kOraclesScene));
}

}  // namespace
