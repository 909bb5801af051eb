// The end of a survival wave as the player sees it: the victory screen with
// its checkpoint banner, the double-coins offer every third wave, the run's
// one revive, the no-ads panel, a new wave's clean prize rows, and pause,
// speed and volume.
#include <string>

#include "survival_results_fixture.h"

namespace {

using eng::UiTest;

// ---------------------------------------------------------------------------
// Victory

TEST_F(SurvivalResultsTest, AWonWaveShowsTheVictoryScreenAndItsCheckpointBanner) {
  for (bool checkpoint : {false, true}) {
    SCOPED_TRACE(checkpoint ? "checkpoint reached" : "no checkpoint");
    SetUp();
    BuildRun();
    game->checkPointReached = checkpoint;
    EndWave(true);
    Step(1.4);
    EXPECT_TRUE(Active(screens->canvasUI));  // still the 1.5 s wait
    Step(kToResult - 1.4);
    EXPECT_FALSE(Active(screens->canvasUI));
    EXPECT_TRUE(Active(screens->canvasBlackVeil));
    EXPECT_TRUE(Active(screens->canvasSuccess));
    EXPECT_FALSE(Active(screens->canvasGameOver));
    EXPECT_TRUE(screens->canvasParticles->GetChild(0)->activeInHierarchy());
    EXPECT_FALSE(screens->canvasParticles->GetChild(1)->activeInHierarchy());
    EXPECT_EQ(Played("battle/victory"), 1);
    EXPECT_EQ(Active(screens->panelCheckPoint->gameObject()), checkpoint);
    EXPECT_EQ(AmountsOf("EL_DefeatWave"), std::vector<int>{1});
    Step(3);  // the banner's animation has ended
    EXPECT_FALSE(Active(screens->panelCheckPoint->gameObject()));
  }
}

// The victory rows fill in one after the other; with the double-coins boost
// the mark beside the coins fades in and the shown amount doubles.
TEST_F(SurvivalResultsTest, TheVictorySequenceShowsTheRowsAndTheBoostsMark) {
  for (bool boost : {false, true}) {
    SCOPED_TRACE(boost ? "double coins" : "no boost");
    SetUp();
    if (boost) BuyDoubleCoins();
    BuildRun();
    game->totalUnitsKilled = 7;
    coins->totalCoinsPacksCollected = 3;
    EndWave(true);
    Step(kToVictoryEnd);
    EXPECT_EQ(screens->basicExpText->text, "61");
    EXPECT_EQ(screens->premiumExpText->text, "48");  // trunc(61 x 0.8)
    EXPECT_EQ(screens->coinsFinalText->text, boost ? "920" : "460");
    EXPECT_EQ(Active(screens->extraCoinsAdshop), boost);
  }
}

struct OfferCase {
  int wave;  // 0-based index of the wave just won
  bool offered;
};

class SurvivalDoubleOfferTest : public SurvivalResultsTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(SurvivalDoubleOfferTest, TheOfferComesAfterEveryThirdWave) {
  const OfferCase& c = GetParam();
  BuildRun();
  SetWave(c.wave);
  EndWave(true);
  Step(kToVictoryEnd);
  EXPECT_EQ(Active(screens->getDoubleButton), c.offered);
  EXPECT_EQ(screens->doubleOffered(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(SurvivalResults, SurvivalDoubleOfferTest,
                         ::testing::Values(OfferCase{0, true}, OfferCase{1, false}, OfferCase{2, false},
                                           OfferCase{3, true}, OfferCase{4, false}, OfferCase{6, true},
                                           OfferCase{100, false}, OfferCase{99, true}));

struct DoubleCase {
  bool boost;
  int shownBefore;  // what the screen shows when the offer comes
  int paidByAd;
  int shownAfter;
};

class SurvivalDoubleRewardTest : public SurvivalResultsTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(SurvivalDoubleRewardTest, TheRewardPaysTheShownAmountOnceAndSaves) {
  const DoubleCase& c = GetParam();
  if (c.boost) BuyDoubleCoins();
  BuildRun();
  SetWave(3);
  EndWave(true);
  Step(kToResult + 0.5);
  const int purse = state->equipment.coins;
  Post(Msg::GetDoubleReward);  // no offer yet: nothing is paid
  EXPECT_EQ(state->equipment.coins, purse);

  Step(kToVictoryEnd);
  ASSERT_TRUE(screens->doubleOffered());
  EXPECT_EQ(screens->coinsFinalText->text, std::to_string(c.shownBefore));
  EXPECT_TRUE(UiTest::ClickPath("CanvasSuccess/Panel/ButtonGetDouble"));
  const int adsCoins = state->equipment.adsCoins;
  const int saves = state->saveRequests;
  Post(Msg::GetDoubleReward);  // the ad paid out
  EXPECT_EQ(state->equipment.coins - purse, c.paidByAd);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
  EXPECT_EQ(screens->adCoinsAmountText->text, std::to_string(adsCoins + 10));
  EXPECT_EQ(state->saveRequests, saves + 1);
  EXPECT_FALSE(Active(screens->getDoubleButton));
  Step(0.5);
  EXPECT_EQ(screens->coinsFinalText->text, std::to_string(c.shownAfter));

  Post(Msg::GetDoubleReward);  // a second reply pays nothing
  EXPECT_EQ(state->equipment.coins - purse, c.paidByAd);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
  EXPECT_EQ(state->saveRequests, saves + 1);
}

INSTANTIATE_TEST_SUITE_P(SurvivalResults, SurvivalDoubleRewardTest,
                         ::testing::Values(DoubleCase{false, 400, 400, 800}, DoubleCase{true, 800, 800, 1600}));

// The next wave's set-up clears the last one's prize rows and marks; an offer
// left untaken cannot be paid any more.
TEST_F(SurvivalResultsTest, ANewWaveStartsWithCleanPrizeRows) {
  BuyDoubleCoins();
  BuildRun();
  state->battlePass.currentExp = state->battlePass.GetTotalLevelExp() - 1;  // the wave's experience levels up
  SetWave(0);
  EndWave(true);
  Step(kToVictoryEnd);
  ASSERT_TRUE(screens->doubleOffered());
  ASSERT_TRUE(Active(screens->extraCoinsAdshop));
  ASSERT_TRUE(Active(screens->levelUpIco));
  ASSERT_NE(screens->coinsFinalText->text, "0");

  SetWave(1);
  for (const auto& t : {screens->basicExpText, screens->extraExpText, screens->premiumExpText, screens->coinsFinalText})
    EXPECT_EQ(t->text, "0");
  EXPECT_EQ(screens->expCollected, 0);
  EXPECT_EQ(screens->coinsCollected, 0);
  EXPECT_FALSE(screens->extraCoinsAdshop->activeSelf());
  EXPECT_FALSE(screens->levelUpIco->activeSelf());
  EXPECT_FALSE(screens->getDoubleButton->activeSelf());
  const int purse = state->equipment.coins;
  Post(Msg::GetDoubleReward);
  EXPECT_EQ(state->equipment.coins, purse);
}

// Next pressed while the last wave's prizes are still being shown: that
// display stops, so the new wave's rows stay clean and the last wave's
// double-coins offer does not turn up after the next one.
TEST_F(SurvivalResultsTest, NextPressedEarlyEndsTheLastWavesPrizeDisplay) {
  BuyDoubleCoins();
  BuildRun();
  SetWave(0);
  EndWave(true);
  Step(kToResult + 1.2);
  ASSERT_EQ(screens->basicExpText->text, "36");  // the display is under way
  SetWave(1);
  Step(5);
  EXPECT_FALSE(screens->doubleOffered());
  EXPECT_FALSE(screens->getDoubleButton->activeSelf());
  EXPECT_FALSE(screens->extraCoinsAdshop->activeSelf());
  EXPECT_EQ(screens->coinsFinalText->text, "0");
  EXPECT_EQ(screens->premiumExpText->text, "0");

  EndWave(true);
  Step(kToVictoryEnd);
  EXPECT_EQ(screens->coinsFinalText->text, "800");  // 400, shown twice over with the boost
  EXPECT_TRUE(screens->extraCoinsAdshop->activeSelf());
  EXPECT_FALSE(screens->doubleOffered());  // wave 1 has none
}

// ---------------------------------------------------------------------------
// Revive

TEST_F(SurvivalResultsTest, OneRevivePerRunAndALaterDefeatIsPaidAtOnce) {
  state->speedIndex = 1;
  state->equipment.adsCoins = 25;  // shown on the heads-up canvas from the start
  BuildRun();
  SetWave(4);
  EndWave(false);
  Step(kToResult + 2);
  ASSERT_TRUE(screens->reviveOffered());
  EXPECT_TRUE(Active(screens->panelGameOverRevive));
  EXPECT_FALSE(Active(screens->panelGameOver));
  const int adsCoins = state->equipment.adsCoins;
  const int purse = state->equipment.coins;
  const int saves = state->saveRequests;
  EXPECT_EQ(screens->adCoinsAmountText->text, std::to_string(adsCoins));
  EXPECT_TRUE(UiTest::ClickPath("CanvasGameOver/PanelGameOverRevive/ButtonRevive"));
  Post(Msg::ReviveReward);  // the ad paid out
  EXPECT_TRUE(screens->reviveUsed);
  EXPECT_FALSE(game->gameFinished);
  EXPECT_EQ(waveRevivals, 1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
  EXPECT_EQ(screens->adCoinsAmountText->text, std::to_string(adsCoins + 10));
  EXPECT_EQ(state->equipment.coins, purse);
  EXPECT_EQ(state->saveRequests, saves + 1);  // the ad coins are kept
  Step(0.5);
  EXPECT_FALSE(Active(screens->canvasGameOver));
  EXPECT_FALSE(Active(screens->canvasBlackVeil));
  EXPECT_FALSE(Active(screens->canvasParticles));
  EXPECT_TRUE(Active(screens->canvasUI));
  Step(6);  // the old countdown closes nothing
  EXPECT_FALSE(Active(screens->canvasGameOver));
  EXPECT_EQ(state->equipment.coins, purse);

  // The revived wave is won, the run goes on, and a later wave is lost.
  EndWave(true);
  Step(kToVictoryEnd);
  SetWave(5);
  game->totalUnitsKilled = 3;
  EndWave(false);
  Step(kToResult);
  EXPECT_FALSE(Active(screens->panelGameOverRevive));
  EXPECT_TRUE(Active(screens->panelGameOver));
  EXPECT_FALSE(screens->reviveOffered());
  EXPECT_EQ(screens->expCollected, 10);  // 3 kills x 2, + 4
  Post(Msg::ReviveReward);  // a second reward revives nothing
  EXPECT_TRUE(game->gameFinished);
  EXPECT_EQ(waveRevivals, 1);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins + 10);
}

TEST_F(SurvivalResultsTest, TheReviveCountdownRunsFiveSecondsThenPaysTheDefeat) {
  BuildRun();
  game->totalUnitsKilled = 5;
  EndWave(false);
  Step(kToResult + 1.05);
  EXPECT_EQ(screens->reviveText->text, "5");
  Step(1.2);
  EXPECT_EQ(screens->reviveText->text, "4");
  EXPECT_EQ(screens->expCollected, 0);
  Step(4.0);
  EXPECT_EQ(screens->reviveText->text, "0");
  EXPECT_FALSE(screens->reviveOffered());
  Step(0.6);
  EXPECT_FALSE(Active(screens->panelGameOverRevive));
  EXPECT_TRUE(Active(screens->panelGameOver));
  EXPECT_EQ(screens->expCollected, 18);
  const int adsCoins = state->equipment.adsCoins;
  Post(Msg::ReviveReward);  // too late
  EXPECT_FALSE(screens->reviveUsed);
  EXPECT_TRUE(game->gameFinished);
  EXPECT_EQ(waveRevivals, 0);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins);
}

// A player who quits right after reviving keeps the revive's ad coins.
TEST_F(SurvivalResultsTest, TheRevivesAdCoinsAreOnDisk) {
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  state->equipment.adsCoins = 7;
  state->Guardar();
  BuildRun();
  EndWave(false);
  Step(kToResult + 2);
  ASSERT_TRUE(screens->reviveOffered());
  Post(Msg::ReviveReward);
  ASSERT_EQ(waveRevivals, 1);

  eng::Engine::Reset();  // the player quits; the next launch reads the save file
  EstadoJuego* next = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  EXPECT_EQ(next->equipment.adsCoins, 17);
}

// A failed ad shows the no-ads panel and pays nothing; the offer stays.
TEST_F(SurvivalResultsTest, AFailedAdPaysNothingAndTheOfferStays) {
  BuildRun();
  SetWave(0);
  EndWave(false);
  Step(kToResult + 2);
  ASSERT_TRUE(screens->reviveOffered());
  const int adsCoins = state->equipment.adsCoins;
  Post(Msg::AdError);
  EXPECT_TRUE(Active(screens->noAdsAvailablePanel));
  EXPECT_FALSE(screens->reviveUsed);
  EXPECT_EQ(state->equipment.adsCoins, adsCoins);
  EXPECT_TRUE(screens->reviveOffered());
  EXPECT_TRUE(UiTest::ClickPath("NoAdsAvailablePanel/Panel/ButtonClose"));
  EXPECT_FALSE(Active(screens->noAdsAvailablePanel));
  Step(5);  // the countdown went on and closed the offer
  EXPECT_FALSE(screens->reviveOffered());
  EXPECT_TRUE(Active(screens->panelGameOver));
  EXPECT_EQ(waveRevivals, 0);

  // The double-coins offer of a won wave stays too.
  SetUp();
  BuildRun();
  SetWave(0);
  EndWave(true);
  Step(kToVictoryEnd);
  ASSERT_TRUE(screens->doubleOffered());
  const int purse = state->equipment.coins;
  Post(Msg::AdError);
  EXPECT_TRUE(Active(screens->noAdsAvailablePanel));
  EXPECT_TRUE(screens->doubleOffered());
  EXPECT_TRUE(Active(screens->getDoubleButton));
  EXPECT_EQ(state->equipment.coins, purse);
}

// ---------------------------------------------------------------------------
// Pause, speed and volume

TEST_F(SurvivalResultsTest, TheSpeedButtonStepsThroughTheThreeSpeedsWhileTheWaveRuns) {
  state->speedIndex = 2;
  BuildRun();
  EXPECT_EQ(screens->speedIndex, 2);
  EXPECT_EQ(screens->speedButtonImage->sprite, "hud/speed_3");
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);  // the wave's countdown applies it
  screens->ApplySpeed();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
  struct Press {
    float scale;
    const char* face;
  };
  for (const Press& p : {Press{1, "hud/speed_1"}, Press{1.5f, "hud/speed_2"}, Press{2, "hud/speed_3"}}) {
    EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonSpeed"));
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), p.scale);
    EXPECT_EQ(screens->speedButtonImage->sprite, p.face);
  }
  game->gameFinished = true;
  screens->SpeedButton();
  screens->PauseButton();
  EXPECT_EQ(screens->speedIndex, 2);
  EXPECT_FALSE(Active(screens->canvasPause));
}

TEST_F(SurvivalResultsTest, PauseHoldsTheClockUntilThePauseScreenHasClosed) {
  state->speedIndex = 1;
  BuildRun();
  screens->ApplySpeed();
  EXPECT_TRUE(UiTest::ClickPath("CanvasGame/ButtonPause"));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(Active(screens->canvasPause));
  EXPECT_TRUE(screens->canvasPause->GetComponent<eng::Animator>()->IsInState("CanvasPauseON"));
  EXPECT_NE(UiTest::FindPath("CanvasPause/Panel/ButtonExit"), nullptr);
  EXPECT_EQ(UiTest::FindPath("CanvasPause/Panel/ButtonRetry"), nullptr);  // a run is not retried
  Step(1);  // the panel has grown in; the wave stands still
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(UiTest::ClickPath("CanvasPause/Panel/ButtonResume"));
  EXPECT_TRUE(screens->canvasPause->GetComponent<eng::Animator>()->IsInState("CanvasPauseOFF"));
  Step(1.0);  // the closing lasts 1.1 s of real time
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  Step(0.2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
  EXPECT_FALSE(Active(screens->canvasPause));
}

TEST_F(SurvivalResultsTest, TheVolumeSlidersShowAndStoreTheSettingsWithoutSaving) {
  state->sfxMultiplier = 0.7f;
  state->musicMultiplier = 0.255f;
  BuildRun();
  EXPECT_FLOAT_EQ(screens->sfxSlider->value(), 0.7f);
  EXPECT_EQ(screens->sfxSliderText->text, "70%");
  EXPECT_EQ(screens->musicSliderText->text, "26%");
  const int saves = state->saveRequests;
  screens->sfxSlider->SetValue(0.3f);
  screens->musicSlider->SetValue(0);
  EXPECT_FLOAT_EQ(state->sfxMultiplier, 0.3f);
  EXPECT_FLOAT_EQ(state->musicMultiplier, 0);
  EXPECT_EQ(screens->sfxSliderText->text, "30%");
  EXPECT_EQ(screens->musicSliderText->text, "0%");
  EXPECT_EQ(state->saveRequests, saves);
}

}  // namespace
