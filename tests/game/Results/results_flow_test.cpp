// The battle's pause, speed and boss panel, the revive and double-coins
// offers and the leaving buttons, pressed as a player would.
#include <string>

#include "UI/UiKit.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"
#include "results_fixture.h"

namespace {

using eng::UiTest;

// ---------------------------------------------------------------------------
// Speed and pause

TEST_F(ResultsTest, TheSpeedButtonStepsThroughTheThreeSpeeds) {
  ASSERT_NE(StartBattle(3), nullptr);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  // What one press should leave behind: the time scale and the button's picture.
  struct Press {
    float scale;
    const char* face;
  };
  // The battle starts at 1, so three presses go 1.5, 2 and back to 1. The picture number is the
  // speed index plus one.
  for (const Press& p : {Press{1.5f, "hud/speed_2"}, Press{2, "hud/speed_3"}, Press{1, "hud/speed_1"}}) {
    EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonSpeed"));
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), p.scale);
    EXPECT_EQ(ui->speedButtonImage->sprite, p.face);
  }
  // Once the battle is over the button must do nothing: the index is 0 here, and a working press
  // would make it 1 and the scale 1.5.
  ManageGameUI::gameFinished = true;
  ui->SpeedButton();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_EQ(ui->speedIndex, 0);
}

TEST_F(ResultsTest, PauseStopsTheBattleClockUntilThePauseScreenHasClosed) {
  // A speed other than the default, so that resuming has to bring back the chosen scale of 2 and
  // not simply 1.
  state->speedIndex = 2;
  ASSERT_NE(StartBattle(3), nullptr);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
  EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonPause"));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(Active(ui->canvasPause));
  EXPECT_TRUE(ui->canvasPause->GetComponent<eng::Animator>()->IsInState("CanvasPauseON"));
  // Stepping the engine for two seconds must not move this value, since the battle timer follows
  // the scaled time.
  const float left = timer()->GetRemainingTime();
  Step(2);
  EXPECT_FLOAT_EQ(timer()->GetRemainingTime(), left);

  EXPECT_TRUE(UiTest::ClickPath("CanvasPause/Panel/ButtonResume"));
  EXPECT_TRUE(ui->canvasPause->GetComponent<eng::Animator>()->IsInState("CanvasPauseOFF"));
  Step(1.0);  // the closing lasts 1.1 s of real time
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(Active(ui->canvasPause));
  // Brings the total to 1.2 s, past the 1.1 s closing. About 0.1 s of battle then runs at double
  // speed, enough for the timer to fall below `left`.
  Step(0.2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
  EXPECT_FALSE(Active(ui->canvasPause));
  EXPECT_LT(timer()->GetRemainingTime(), left);

  // With the battle finished, pausing is refused; otherwise the scale would drop to 0.
  ManageGameUI::gameFinished = true;
  ui->PauseButton();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
}

// ---------------------------------------------------------------------------
// Boss panel

struct BossCase {
  int level;
  int laps;
  int world;
  // False on a later lap, where the boss is shown without its info text.
  bool infoShown;
};

// The levels used are the last of their worlds, with 26 levels to a world: 25 is in world 0, 51 =
// 26 + 25 in world 1, and 467 = 17 * 26 + 25 in world 17.
class BossPanelTest : public ResultsTest, public ::testing::WithParamInterface<BossCase> {};

TEST_P(BossPanelTest, ShowsTheWorldsBossAndHoldsTheClockUntilDismissed) {
  const BossCase& c = GetParam();
  ASSERT_NE(StartBattle(c.level, c.laps), nullptr);
  // The clock is already held when StartBattle returns, one frame after the battle was built.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(Active(ui->CanvasBoss));
  EXPECT_EQ(Active(ui->bossInfoText), c.infoShown);
  const Boss* boss = content().bosses.ForWorld(c.world);
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(ui->bossesNames.size(), 18u);
  // Both lists are indexed by world, 0 to 17, and exactly the entry of the battle's world may be
  // visible.
  for (int w = 0; w < 18; ++w) {
    EXPECT_EQ(Active(ui->bossesNames[size_t(w)]), w == c.world) << w;
    EXPECT_EQ(Active(ui->bossesImages[size_t(w)]), w == c.world) << w;
  }
  // The player's language is English here.
  EXPECT_EQ(ui::ShownText(ui->bossesNames[size_t(c.world)].get()), boss->nameEN);
  EXPECT_EQ(ui->bossesImages[size_t(c.world)]->GetComponent<eng::Image>()->sprite, boss->picture);
  const float left = timer()->GetRemainingTime();
  Step(1);
  EXPECT_FLOAT_EQ(timer()->GetRemainingTime(), left);

  EXPECT_TRUE(UiTest::ClickPath("CanvasBoss/Panel/ButtonFight"));
  EXPECT_FALSE(Active(ui->CanvasBoss));
  // The speed index was left alone, so dismissing the panel gives the ordinary scale.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Results, BossPanelTest,
                         ::testing::Values(BossCase{25, 0, 0, true}, BossCase{467, 0, 17, true},
                                           BossCase{51, 1, 1, false}));

TEST_F(ResultsTest, PauseWhileTheBossPanelHoldsTheClockResumesAtTheChosenSpeed) {
  // Index 1 stands for 1.5. The scale is 0 while the panel is up, so the resumed speed has to come
  // from this index and not from the scale found when the button was pressed.
  state->speedIndex = 1;
  ASSERT_NE(StartBattle(25), nullptr);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  ui->PauseButton();  // the closing branch: the time scale is 0
  EXPECT_FALSE(Active(ui->canvasPause));
  // Longer than the 1.1 s the pause screen takes to close, even though it was never opened.
  Step(1.2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
}

TEST_F(ResultsTest, BossBattlesOfTheSimulatorSkipTheirPanel) {
  // Set before the battle is built, because the panel is already up or skipped when StartBattle
  // returns.
  ManageGameUI::skipBossPanel = true;
  ASSERT_NE(StartBattle(25), nullptr);
  EXPECT_FALSE(Active(ui->CanvasBoss));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

// ---------------------------------------------------------------------------
// Volume sliders

TEST_F(ResultsTest, TheVolumeSlidersShowAndStoreTheSettingsWithoutSaving) {
  state->sfxMultiplier = 0.7f;
  // 25.5 percent must read "26%", so the label rounds and does not cut off.
  state->musicMultiplier = 0.255f;
  ASSERT_NE(StartBattle(3), nullptr);
  EXPECT_FLOAT_EQ(ui->sfxSlider->value(), 0.7f);
  EXPECT_EQ(ui->sfxSliderText->text, "70%");
  EXPECT_EQ(ui->musicSliderText->text, "26%");
  // Counted after the battle has started, so only the two slider changes are measured. They write
  // to the state at once but request no save.
  const int saves = state->saveRequests;
  ui->sfxSlider->SetValue(0.3f);
  ui->musicSlider->SetValue(0);
  EXPECT_FLOAT_EQ(state->sfxMultiplier, 0.3f);
  EXPECT_FLOAT_EQ(state->musicMultiplier, 0);
  EXPECT_EQ(ui->sfxSliderText->text, "30%");
  EXPECT_EQ(ui->musicSliderText->text, "0%");
  EXPECT_EQ(state->saveRequests, saves);
}

// ---------------------------------------------------------------------------
// End of the battle

TEST_F(ResultsTest, TheFirstEndOfTheBattleDecidesAndIsLoggedWithItsReason) {
  struct Case {
    int reason;
    const char* logged;
  };
  for (const Case& c : {Case{Msg::GAME_OVER_TIME_RAN_OUT, "time"}, Case{Msg::GAME_OVER_FORTRESS_DESTROYED, "fortress"}}) {
    SCOPED_TRACE(c.logged);
    // A battle can end only once, so the whole fixture is set up again for each reason.
    // StartBattle carries the bonus flag set next across its own PrepareCampaign call.
    ResultsTest::SetUp();
    state->bonusLevel = true;  // no revive offer: the defeat is paid at once
    ASSERT_NE(StartBattle(3), nullptr);
    // A raised speed makes the return to scale 1 after the defeat visible.
    ui->speedIndex = 2;
    ui->ApplySpeed();
    Lose(c.reason);
    EXPECT_TRUE(ManageGameUI::gameFinished);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    Win();  // ignored: the defeat came first
    Step(kToResult);
    EXPECT_TRUE(Active(ui->canvasGameOver));
    EXPECT_TRUE(Active(ui->panelGameOver));
    EXPECT_FALSE(Active(ui->canvasSuccess));
    EXPECT_FALSE(Active(ui->canvasUI));
    EXPECT_TRUE(Active(ui->canvasBlackVeil));
    // Child 1 is the set of particles shown on a defeat; child 0 must stay off, another sign that
    // the late win was ignored.
    EXPECT_TRUE(ui->canvasParticles->GetChild(1)->activeInHierarchy());
    EXPECT_FALSE(ui->canvasParticles->GetChild(0)->activeInHierarchy());
    EXPECT_EQ(state->numTotalSuccessGames, 0);
    ASSERT_FALSE(Analytics::events().empty());
    // Keeps the last matching event, or null when the defeat was not logged.
    const AnalyticsEvent* over = nullptr;
    for (const AnalyticsEvent& e : Analytics::events())
      if (e.name == "game_over") over = &e;
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->Parameter("reason"), c.logged);
    EXPECT_FALSE(Logged("game_success"));
  }
}

// ---------------------------------------------------------------------------
// Revive

struct ReviveOfferCase {
  const char* name;
  int level;
  int frontier;  // indexLastLevel
  bool bonus;
  bool offered;
};

class ReviveOfferTest : public ResultsTest, public ::testing::WithParamInterface<ReviveOfferCase> {};

TEST_P(ReviveOfferTest, ADefeatOffersARevive) {
  const ReviveOfferCase& c = GetParam();
  PrepareCampaign(c.level);
  state->levelsProgress.indexLastLevel = c.frontier;
  state->bonusLevel = c.bonus;
  ASSERT_NE(StartBattle(c.level), nullptr);
  // On the boss levels 25 and 467 the panel holds the time scale at 0, so it has to go before the
  // battle runs on. The other cases make the same call with no boss panel up.
  ui->HideBossPanel();
  Lose();
  Step(kToResult);
  // Exactly one of the two panels is up: either the offer, or the paid defeat at once.
  EXPECT_EQ(Active(ui->panelGameOverRevive), c.offered);
  EXPECT_EQ(Active(ui->panelGameOver), !c.offered);
  EXPECT_EQ(ui->reviveOffered(), c.offered);
}

// A bonus battle gets no offer, and neither does a boss battle once the last world is reached. So
// boss level 25 is offered a revive with the frontier at 30 but not at 467, while the ordinary
// level 460 is offered one even in the last world.
INSTANTIATE_TEST_SUITE_P(Results, ReviveOfferTest,
                         ::testing::Values(ReviveOfferCase{"ordinary", 3, 3, false, true},
                                           ReviveOfferCase{"bonus", 30, 30, true, false},
                                           ReviveOfferCase{"lastWorldBoss", 467, 467, false, false},
                                           ReviveOfferCase{"lastWorldOrdinary", 460, 460, false, true},
                                           ReviveOfferCase{"earlierBossOnceTheLastWorldIsReached", 25, 467, false,
                                                           false},
                                           ReviveOfferCase{"earlierBoss", 25, 30, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, TheCountdownRunsFiveSecondsThenPaysTheDefeat) {
  ASSERT_NE(StartBattle(3), nullptr);
  // With 30 seconds left, the time part of the experience is the 10 given for less than a minute.
  timer()->SetRemainingTime(30);
  Lose();
  // Each step lands a little after a change of the number, not on it. Counted from the result
  // screen the checks come at 1.05, 2.25, 5.25 and 6.25 s, and the panel is checked last at 6.85
  // s.
  Step(kToResult + 1.05);
  EXPECT_EQ(ui->reviveText->text, "5");
  Step(1.2);
  EXPECT_EQ(ui->reviveText->text, "4");
  EXPECT_NEAR(float(ui->reviveImage->fillAmount), 0.25f, 0.03f);
  // Nothing is paid while a revive is still possible.
  EXPECT_EQ(ui->expCollected, 0);
  Step(3.0);
  EXPECT_EQ(ui->reviveText->text, "1");
  Step(1.0);
  EXPECT_EQ(ui->reviveText->text, "0");
  // The offer has ended when the number reaches 0; the panel itself is checked only 0.6 s later.
  EXPECT_FALSE(ui->reviveOffered());
  Step(0.6);
  EXPECT_FALSE(Active(ui->panelGameOverRevive));
  EXPECT_TRUE(Active(ui->panelGameOver));
  EXPECT_EQ(ui->expCollected, 18);  // 10 for under a minute left, + 8
}

TEST_F(ResultsTest, OneRevivePerBattleAndASecondDefeatIsPaid) {
  state->speedIndex = 1;
  ASSERT_NE(StartBattle(3), nullptr);
  Lose();
  Step(kToResult + 2);
  ASSERT_TRUE(ui->reviveOffered());
  // The revive adds 10 ad coins but leaves the ordinary coins and the save count alone, so all
  // three are noted first.
  const int adsCoins = state->equipment.adsCoins;
  const int coins = state->equipment.coins;
  const int saves = state->saveRequests;
  EXPECT_TRUE(UiTest::ClickPath("CanvasGameOver/PanelGameOverRevive/ButtonRevive"));
  // This test creates no ad service, so the reward message is posted by hand in its place.
  Post(Msg::ReviveReward);  // the ad paid out
  EXPECT_TRUE(ui->reviveUsed);
  EXPECT_FALSE(ManageGameUI::gameFinished);
  // 0 means undecided; a defeat leaves -1 here. The revive has to reset it, or the second defeat
  // would find the battle already decided.
  EXPECT_EQ(game->battleResult, 0);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
  EXPECT_EQ(state->equipment.coins, coins);
  EXPECT_EQ(state->saveRequests, saves);
  EXPECT_TRUE(Active(ui->adCoinsReward->gameObject()));
  Step(0.5);
  EXPECT_FALSE(Active(ui->canvasGameOver));
  EXPECT_FALSE(Active(ui->canvasBlackVeil));
  EXPECT_FALSE(Active(ui->canvasParticles));
  EXPECT_TRUE(Active(ui->canvasUI));
  Step(5);  // the old countdown closes nothing
  EXPECT_FALSE(Active(ui->canvasGameOver));
  EXPECT_EQ(ui->expCollected, 0);

  // The revive is used up, so this defeat skips the offer and goes straight to the paid panel.
  // Only now is a save requested.
  Lose();
  EXPECT_TRUE(ManageGameUI::gameFinished);
  Step(kToResult);
  EXPECT_FALSE(Active(ui->panelGameOverRevive));
  EXPECT_TRUE(Active(ui->panelGameOver));
  EXPECT_GT(state->saveRequests, saves);
  Post(Msg::ReviveReward);  // a second reward revives nothing
  EXPECT_TRUE(ManageGameUI::gameFinished);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
}

TEST_F(ResultsTest, ARevivePaidAfterTheCountdownClosedIsIgnored) {
  ASSERT_NE(StartBattle(3), nullptr);
  Lose();
  // Long enough for the countdown to close and the defeat to be paid, after which the battle can
  // no longer be reopened.
  Step(kToRevivelessResult);
  ASSERT_TRUE(Active(ui->panelGameOver));
  const int adsCoins = state->equipment.adsCoins;
  Post(Msg::ReviveReward);
  EXPECT_FALSE(ui->reviveUsed);
  EXPECT_TRUE(ManageGameUI::gameFinished);
  EXPECT_EQ(game->battleResult, -1);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins);
  Step(1);
  EXPECT_TRUE(Active(ui->canvasGameOver));
}

// The rewarded-ad service answers the revive button: an ad paid out revives,
// a missing or failing ad shows the no-ads panel and the countdown goes on.
struct AdCase {
  const char* name;
  DesktopAdsMode mode;
  // Also decides the no-ads panel, which must be visible exactly when no revive came.
  bool revived;
};

class ReviveAdTest : public ResultsTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(ReviveAdTest, TheAdServiceAnswersTheReviveButton) {
  const AdCase& c = GetParam();
  DesktopAdsSettings settings;
  settings.mode = c.mode;
  settings.seconds = 0.5;
  // In place before the battle and the ad service are created, so the service starts with these
  // settings.
  DesktopAdsService::settingsOverride = settings;
  ASSERT_NE(StartBattle(3), nullptr);
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  Step(0.5);  // the service loads its ads
  Lose();
  // 1.5 s into the five-second countdown, so the offer is still open when the button is pressed.
  Step(kToResult + 1.5);
  ASSERT_TRUE(ui->reviveOffered());
  UiTest::ClickPath("CanvasGameOver/PanelGameOverRevive/ButtonRevive");
  Step(1.0);  // the ad plays to its end
  EXPECT_EQ(ui->reviveUsed, c.revived);
  EXPECT_EQ(Active(ui->noAdsAvailablePanel), !c.revived);
  // The rest concerns only an ad that did not pay.
  if (c.revived) return;
  EXPECT_TRUE(ui->reviveOffered());
  EXPECT_TRUE(UiTest::ClickPath("NoAdsAvailablePanel/Panel/ButtonClose"));
  EXPECT_FALSE(Active(ui->noAdsAvailablePanel));
  // The time now adds up to 3.2 + 1.5 + 1 + 5 = 10.7 s from the defeat, just past the 10.5 s of
  // kToRevivelessResult. A countdown restarted by the failed ad would still be running.
  Step(5);
  EXPECT_FALSE(ui->reviveOffered());
  EXPECT_TRUE(Active(ui->panelGameOver));
}

INSTANTIATE_TEST_SUITE_P(Results, ReviveAdTest,
                         ::testing::Values(AdCase{"paid", DesktopAdsMode::Ready, true},
                                           AdCase{"noAd", DesktopAdsMode::NoFill, false},
                                           AdCase{"failing", DesktopAdsMode::Fail, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Double coins

struct OfferCase {
  int winsBefore;
  bool bonus;
  bool offered;
};

class DoubleOfferTest : public ResultsTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(DoubleOfferTest, TheOfferComesOnEveryThirdWin) {
  const OfferCase& c = GetParam();
  // The same level is passed to StartBattle below, which prepares the campaign again but keeps the
  // bonus flag.
  PrepareCampaign(c.bonus ? 30 : 3);
  state->bonusLevel = c.bonus;
  state->numTotalSuccessGames = c.winsBefore;
  ASSERT_NE(StartBattle(c.bonus ? 30 : 3), nullptr);
  Win();
  Step(kToVictoryEnd);
  // Every win counts, a bonus win included, even though that one brings no offer.
  EXPECT_EQ(state->numTotalSuccessGames, c.winsBefore + 1);
  EXPECT_EQ(Active(ui->getDoubleButton), c.offered);
  EXPECT_EQ(ui->doubleOffered(), c.offered);
}

// The win being played counts: 2 before makes it the third and 5 the sixth, both offered, while 3
// makes it the fourth and is not. The last row is a third win in a bonus battle, which gets no
// offer.
INSTANTIATE_TEST_SUITE_P(Results, DoubleOfferTest,
                         ::testing::Values(OfferCase{0, false, false}, OfferCase{1, false, false},
                                           OfferCase{2, false, true}, OfferCase{3, false, false},
                                           OfferCase{5, false, true}, OfferCase{2, true, false}));

struct DoubleCase {
  // Whether the double-coins boost from the ad shop is running.
  bool boost;
  int shownBefore;  // the amount the screen shows when the offer comes
  int paidByAd;
  int shownAfter;
};

class DoubleRewardTest : public ResultsTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleRewardTest, TheDoubleCoinsRewardPaysTheShownAmountOnce) {
  const DoubleCase& c = GetParam();
  if (c.boost) BuyDoubleCoins();
  // Two earlier wins make this the third, the one that brings the offer.
  state->numTotalSuccessGames = 2;
  ASSERT_NE(StartBattle(3), nullptr);
  const int start = state->equipment.coins;
  Win();
  // At 3.7 s the victory has been paid, 100 coins or 200 with the boost, but the offer is not up
  // yet. A reward arriving now must add nothing.
  Step(kToResult + 0.5);
  Post(Msg::GetDoubleReward);  // no offer yet: nothing is paid
  EXPECT_EQ(state->equipment.coins, start + (c.boost ? 200 : 100));

  Step(kToVictoryEnd);
  ASSERT_TRUE(ui->doubleOffered());
  EXPECT_EQ(ui->coinsCollected, c.shownBefore);
  EXPECT_EQ(ui->coinsFinalText->text, std::to_string(c.shownBefore));
  // The prize overlay came over the result screen: closing it shows the offer again.
  UiTest::ClickPath("CanvasPlaceholder/Panel/ButtonClose");
  StepFrames(1);
  EXPECT_TRUE(UiTest::ClickPath("CanvasSuccess/Panel/CoinsBase/ButtonGetDouble"));
  // Noted after the click, so the differences below come from the reward message alone.
  const int beforeAd = state->equipment.coins;
  const int adsCoins = state->equipment.adsCoins;
  const int saves = state->saveRequests;
  Post(Msg::GetDoubleReward);
  // The ad pays the shown amount once more. With the boost that is another 200 on top of 200, so
  // the screen ends at 400.
  EXPECT_EQ(state->equipment.coins - beforeAd, c.paidByAd);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
  EXPECT_EQ(state->saveRequests, saves + 1);
  EXPECT_EQ(ui->coinsCollected, c.shownAfter);
  EXPECT_FALSE(Active(ui->getDoubleButton));
  // `coinsCollected` changes at once, while the label is given half a second to reach the new
  // amount.
  Step(0.5);
  EXPECT_EQ(ui->coinsFinalText->text, std::to_string(c.shownAfter));

  Post(Msg::GetDoubleReward);  // a second reply pays nothing
  EXPECT_EQ(state->equipment.coins - beforeAd, c.paidByAd);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
  EXPECT_EQ(ui->coinsCollected, c.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(Results, DoubleRewardTest,
                         ::testing::Values(DoubleCase{false, 100, 100, 200}, DoubleCase{true, 200, 200, 400}));

// ---------------------------------------------------------------------------
// Leaving

TEST_F(ResultsTest, RetryFromThePauseScreenRestartsTheClock) {
  ASSERT_NE(StartBattle(3), nullptr);
  EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonPause"));
  // Time still passes for the pause screen while the battle clock stands at 0.
  Step(0.3);
  ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0);
  UiTest::ClickPath("CanvasPause/Panel/ButtonRetry");
  // The time scale is global and outlives the scene, so leaving a paused battle has to restore it
  // or the next scene would start frozen.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("LoadingGameScene"));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kBattleScene));
  EXPECT_EQ(state->nextScene, "GameScene");
  EXPECT_FALSE(ManageGameUI::gameFinished);
  EXPECT_TRUE(Logged("retry_level"));
  // A retry is logged under its own name and must not count as an exit too.
  EXPECT_FALSE(Logged("exit_level_from_pause"));
}

TEST_F(ResultsTest, ExitFromThePauseScreenSavesTheSpeedAndGoesToTheMenu) {
  ASSERT_NE(StartBattle(3), nullptr);
  // One press moves the battle's speed to index 1; the exit has to carry it into the state, where
  // it is checked below.
  EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonSpeed"));
  EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonPause"));
  Step(0.3);
  // Counted just before the click, so the exit itself must request exactly one save.
  const int saves = state->saveRequests;
  UiTest::ClickPath("CanvasPause/Panel/ButtonExit");
  EXPECT_EQ(state->saveRequests, saves + 1);
  EXPECT_EQ(state->speedIndex, 1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_TRUE(Logged("exit_level_from_pause"));
  EXPECT_EQ(state->nextScene, "MainScene");
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("LoadingGameScene"));
}

struct LeaveCase {
  const char* name;
  bool win;
  const char* button;
  const char* scene;
  const char* nextScene;  // "" when not written
  // Next moves on from 3 to 4; the other buttons leave the current level as it was.
  int levelAfter;
};

class LeaveTest : public ResultsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, TheResultScreensButtonsLeaveTheBattle) {
  const LeaveCase& c = GetParam();
  PrepareCampaign(c.win ? 3 : 30);
  state->bonusLevel = !c.win;  // a defeat without a revive offer
  ASSERT_NE(StartBattle(c.win ? 3 : 30), nullptr);
  // Emptied after the battle was built, so an empty value at the end proves that the button did
  // not write it.
  state->nextScene = "";
  if (c.win)
    Win();
  else
    Lose();
  // Timed for a victory, which takes longest; the bonus defeat, with no countdown to wait for, is
  // paid well before that.
  Step(kToVictoryEnd);
  // After a defeat there is no overlay to close, so the result of this click is not checked.
  UiTest::ClickPath("CanvasPlaceholder/Panel/ButtonClose");  // the prize overlay of a win
  StepFrames(1);
  UiTest::ClickPath(c.button);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(c.scene));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kBattleScene));
  EXPECT_EQ(state->nextScene, c.nextScene);
  EXPECT_EQ(state->levelsProgress.indexCurrentGameLevel, c.levelAfter);
  // The flag is static, so leaving has to clear it or the next battle would begin as finished.
  EXPECT_FALSE(ManageGameUI::gameFinished);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(Logged("exit_level_from_pause"));
}

INSTANTIATE_TEST_SUITE_P(
    Results, LeaveTest,
    ::testing::Values(LeaveCase{"next", true, "CanvasSuccess/Panel/ButtonNext", "StageSelectScene", "", 4},
                      LeaveCase{"exitAfterWin", true, "CanvasSuccess/Panel/ButtonExit", "LoadingGameScene",
                                "MainScene", 3},
                      LeaveCase{"retryAfterDefeat", false, "CanvasGameOver/PanelGameOver/ButtonRetry",
                                "LoadingGameScene", "GameScene", 30},
                      LeaveCase{"exitAfterDefeat", false, "CanvasGameOver/PanelGameOver/ButtonExit",
                                "LoadingGameScene", "MainScene", 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
