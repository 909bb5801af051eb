// The spin wheel, opened from its stop on the campaign map and played as a
// player would: the sector under the pointer and its prize, the slow-down at
// any frame rate, the rests clear of the sector borders, the two rounds and
// the extra round (paid or refused), the host's comments, and the road back
// to the map with the prizes saved.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "../Map/map_fixture.h"
#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Domain/Challenges.h"
#include "Minigames/FerianteMessageManager.h"
#include "Minigames/SpinWheel.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"
#include "UI/UiKit.h"
#include "Utils/ManagePrizes.h"
#include "support/art_keys.h"

namespace {

using eng::UiTest;

constexpr const char* kScene = SpinWheel::kSceneName;
constexpr const char* kOverlay = "CanvasGotPrizeScene";
constexpr const char* kBoost = "CanvasSpinWheel/ButtonBoost";
constexpr const char* kStop = "CanvasSpinWheel/ButtonStop";
constexpr const char* kExit = "CanvasSpinWheel/ButtonExit";
constexpr const char* kExtra = "CanvasSpinWheel/ButtonExtraRound";
constexpr const char* kNoAds = "CanvasSpinWheel/NoAdsAvailablePanel";
constexpr const char* kBubble = "CanvasSpinWheel/FairgroundHost/Bubble";
constexpr int kWheelStop = 6;  // the first spin-wheel stop of a world

class SpinWheelTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    ManagePrizes::SeedRandom(11);
    Analytics::Clear();
    KnowTheClock();
  }
  void TearDown() override {
    for (const std::string& e : errors) ADD_FAILURE() << "logged: " << e;
    MapTest::TearDown();
  }
  // The game clock is read, so the challenges count.
  void KnowTheClock() {
    state->serverTime = DateTime::Utc(2026, 3, 4, 10, 0, 0);
    state->realtimeSinceGetDate = EstadoJuego::RoundHalfToEven(eng::Time::realtimeSinceStartupAsDouble());
  }

  // The map at the eleventh level, its first wheel tapped.
  SpinWheel* OpenFromMap() {
    Open(10);
    Map()->scrollView->SetHorizontalNormalizedPosition(0);  // the player scrolls back to the wheel
    if (!UiTest::ClickPath(StopPath(kWheelStop))) return nullptr;
    Frames(1, kFrame);
    return Wheel();
  }
  // The wheel on its own, over no map (its stop still handed over).
  SpinWheel* OpenAlone() {
    state->tmpMinigameIndex = kWheelStop;
    if (!eng::SceneManager::LoadScene(kScene)) return nullptr;
    Frames(1, kFrame);
    return Wheel();
  }
  static SpinWheel* Wheel() {
    auto all = eng::FindObjectsOfType<SpinWheel>(true);
    return all.empty() ? nullptr : all.front();
  }
  static void Run(double seconds, double dt = kFrame) { Frames(int(std::lround(seconds / dt)), dt); }
  static bool RunUntil(const std::function<bool()>& done, double maxSeconds, double dt = kFrame) {
    for (int i = 0; i < int(maxSeconds / dt) && !done(); ++i) eng::Engine::Step(dt);
    return done();
  }
  static bool Interactable(eng::GameObject* go) { return go->GetComponent<eng::Button>()->interactable; }
  static bool Usable(const std::string& path) {
    eng::GameObject* go = UiTest::FindPath(path);
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable && go->activeInHierarchy();
  }
  static bool Shown(const std::string& path) {
    eng::GameObject* go = UiTest::FindPath(path);
    return go && go->activeInHierarchy();
  }
  // Boost `boostAfter` s from now, Stop `stopAfter` s after that, then run
  // until the wheel rests; false when a press did not reach its button.
  static bool PlayRound(double dt = kFrame, double boostAfter = 1, double stopAfter = 1) {
    Run(boostAfter, dt);
    if (!UiTest::ClickPath(kBoost)) return false;
    Run(stopAfter, dt);
    if (!UiTest::ClickPath(kStop)) return false;
    return RunUntil([] { return !Wheel()->isSpinning; }, 25, dt);
  }
  // Waits for the prize overlay and closes it as the player would.
  static bool CloseOverlay() {
    if (!RunUntil([] { return eng::SceneManager::IsSceneLoaded(kOverlay); }, 5)) return false;
    Run(2.1);
    UiTest::ClickPath("CanvasGotPrize/ButtonSkip");
    return RunUntil([] { return !eng::SceneManager::IsSceneLoaded(kOverlay); }, 5);
  }
  int Spins() const {
    for (const Challenge& c : state->challenges.challenges)
      if (c.ChallengeType == ChallengeTypes::SPIN_THE_WHEEL_6) return c.CurrentAmount;
    return -1;
  }
  int CollectedCoins() const {
    for (const Challenge& c : state->challenges.challenges)
      if (c.ChallengeType == ChallengeTypes::COLLECT_50000_COINS) return c.CurrentAmount;
    return -1;
  }
  static std::string HostLine() {
    eng::GameObject* go = UiTest::FindPath(std::string(kBubble) + "/Text");
    return go ? go->GetComponent<eng::Text>()->text : "<no bubble>";
  }
  // True when the host's bubble now holds one of the lines of `type`.
  static bool HostSays(FerianteMessageType type) {
    const std::string line = HostLine();
    const FerianteMessageList* list = Wheel()->ferianteMessageManager->GetMessageList(type);
    for (const std::string& candidate : list->english)
      if (!candidate.empty() && line.rfind(candidate.substr(0, 8), 0) == 0) return true;
    return false;
  }
  static double BorderDistance(double angle) {
    const double a = std::fmod(std::fmod(angle, 360.0) + 360.0, 45.0);
    return std::min(a, 45.0 - a);
  }
};

// ---------------------------------------------------------------- sectors and prizes

TEST_F(SpinWheelTest, EveryAngleFallsOnOneOfTheEightSectorsAndItsPrize) {
  enum Prize { Coins5000, Cards, Chest, Coins10000 };
  struct Case {
    float angle;
    int sector;
    Prize prize;
  };
  const Case cases[] = {
      {0, 0, Coins5000},      {44.9f, 0, Coins5000}, {45, 1, Cards},         {90, 2, Chest},
      {135, 3, Coins10000},   {200, 4, Coins10000},  {225.5f, 5, Cards},     {300, 6, Chest},
      {359.9f, 7, Coins5000}, {360, 0, Coins5000},   {720.5f, 0, Coins5000}, {1000, 6, Chest},
      // A wheel turning clockwise has a falling angle: below 0 it is still a sector.
      {-1, 7, Coins5000},     {-45, 7, Coins5000},   {-46, 6, Chest},        {-90, 6, Chest},
      {-200, 3, Coins10000},  {-361, 7, Coins5000},  {-719.5f, 0, Coins5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const int sector = SpinWheel::SectorAt(c.angle);
    ASSERT_EQ(sector, c.sector);
    const int coinsBefore = CollectedCoins();
    const std::vector<PrizeUnit> pool = SpinWheel::GetPrizes(sector);
    EXPECT_EQ(SpinWheel::IsChestSector(sector), c.prize == Chest);
    switch (c.prize) {
      case Coins5000:
      case Coins10000: {
        const int amount = c.prize == Coins5000 ? 5000 : 10000;
        ASSERT_EQ(pool.size(), 1u);
        EXPECT_EQ(pool[0].type, PrizeTypes::COINS);
        EXPECT_EQ(ManagePrizes::GetCoins(pool), amount);
        EXPECT_EQ(CollectedCoins(), coinsBefore + amount);
        break;
      }
      case Cards:
        ASSERT_EQ(pool.size(), 2u);
        for (const PrizeUnit& p : pool)
          EXPECT_TRUE(p.type == PrizeTypes::UNIT_CARD || p.type == PrizeTypes::SPELL_CARD) << int(p.type);
        EXPECT_EQ(CollectedCoins(), coinsBefore);
        break;
      case Chest:
        ASSERT_GE(pool.size(), 3u);
        EXPECT_EQ(pool[0].type, PrizeTypes::COINS);
        break;
    }
  }
  // No sector of that number: nothing.
  EXPECT_TRUE(SpinWheel::GetPrizes(-1).empty());
  EXPECT_TRUE(SpinWheel::GetPrizes(8).empty());
}

TEST_F(SpinWheelTest, TheLightSweepAndTheTickWaitAFiniteTimeAtAnySpeed) {
  struct Case {
    float speed;
    float step;  // seconds between two lights, initialSpinSpeed 10
    float tick;  // seconds before a sector's tick
  };
  const Case cases[] = {{500, 0.04f, 0.04f}, {50, 0.4f, 0.4f}, {22, 20.f / 22, 0.4f},
                        {0, 20, 0.4f},       {-5, 20, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_TRUE(std::isfinite(SpinWheel::LightStepSeconds(10, c.speed)));
    EXPECT_FLOAT_EQ(SpinWheel::LightStepSeconds(10, c.speed), c.step);
    EXPECT_FLOAT_EQ(SpinWheel::TickDelay(c.speed), c.tick);
  }
}

// ---------------------------------------------------------------- the slow-down

TEST_F(SpinWheelTest, TheSamePressesStopOnTheSameSectorAtAnyFrameRate) {
  struct Case {
    double boostAfter, stopAfter;
  };
  // Press times on whole frames of every rate (multiples of 1/6 s).
  const Case cases[] = {{1.0, 1.0}, {1.5, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boostAfter << " / " << c.stopAfter);
    std::vector<double> angles;
    std::vector<int> sectors;
    for (double fps : {30.0, 60.0, 144.0}) {
      NewState();
      KnowTheClock();
      ASSERT_NE(OpenAlone(), nullptr);
      SpinWheel* wheel = Wheel();
      Recorder().Clear();
      ASSERT_TRUE(PlayRound(1 / fps, c.boostAfter, c.stopAfter)) << fps;
      angles.push_back(wheel->WheelAngle());
      sectors.push_back(wheel->lastPrizeIndex());
      EXPECT_EQ(sectors.back(), SpinWheel::SectorAt(float(angles.back())));
      EXPECT_GE(BorderDistance(angles.back()), 4) << fps;
      // The fanfare sounded once, 0.8 s after Stop.
      EXPECT_EQ(Recorder().PlayCount("fairground/tadaa"), 1);
      eng::Engine::Reset();
    }
    EXPECT_EQ(sectors[0], sectors[1]);
    EXPECT_EQ(sectors[0], sectors[2]);
    EXPECT_NEAR(angles[0], angles[1], 0.01);
    EXPECT_NEAR(angles[0], angles[2], 0.01);
  }
}

TEST_F(SpinWheelTest, TheWheelSlowsDownOverUpToTwentySecondsAndNeverRestsNearABorder) {
  // Stops 0.02 s apart move the rest by 10 degrees: some would end within 4
  // degrees of a border, and creep on instead.
  int crept = 0;
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    NewState();
    KnowTheClock();
    ASSERT_NE(OpenAlone(), nullptr);
    SpinWheel* wheel = Wheel();
    const double dt = 0.05;
    Run(1, dt);
    ASSERT_TRUE(UiTest::ClickPath(kBoost));
    Run(1 + 0.02 * i, dt);
    EXPECT_FLOAT_EQ(wheel->currentSpeed, 500);
    ASSERT_TRUE(UiTest::ClickPath(kStop));
    const double restTime = SpinWheel::SlowDownTimeTo(500, 20, SpinWheel::kRestSpeed);
    const double wouldRest = wheel->WheelAngle() - SpinWheel::SlowDownDistance(500, 20, restTime);
    crept += BorderDistance(wouldRest) < 4;
    double seconds = 0;
    while (wheel->isSpinning && seconds < 25) {
      const float before = wheel->currentSpeed;
      Run(dt, dt);
      seconds += dt;
      // Slower every frame until the creep.
      if (wheel->isSpinning && wheel->currentSpeed != SpinWheel::kCreepSpeed) { EXPECT_LE(wheel->currentSpeed, before); }
    }
    EXPECT_FALSE(wheel->isSpinning);
    EXPECT_GE(seconds, 18);
    EXPECT_LE(seconds, 20);
    EXPECT_GE(BorderDistance(wheel->WheelAngle()), 4);
    eng::Engine::Reset();
  }
  EXPECT_GE(crept, 1);
}

TEST_F(SpinWheelTest, BoostAndStopAreIgnoredWhileTheWheelStopsOrRests) {
  ASSERT_NE(OpenAlone(), nullptr);
  SpinWheel* wheel = Wheel();
  // Stop is not offered before the boost.
  EXPECT_FALSE(Usable(kStop));
  Run(1);
  ASSERT_TRUE(UiTest::ClickPath(kBoost));
  EXPECT_EQ(Spins(), 1);
  EXPECT_FALSE(Usable(kBoost));
  Run(0.55);
  EXPECT_FALSE(Usable(kStop));  // usable 0.6 s after the boost
  Run(0.1);
  EXPECT_TRUE(Usable(kStop));
  ASSERT_TRUE(UiTest::ClickPath(kStop));
  EXPECT_FALSE(Usable(kStop));
  Run(3);
  const float timer = wheel->spinTimer;
  const float speed = wheel->currentSpeed;
  ASSERT_TRUE(wheel->stopping);
  wheel->BoostWheel_Button();
  wheel->StopWheel_Button();
  EXPECT_EQ(wheel->spinTimer, timer);
  EXPECT_EQ(wheel->currentSpeed, speed);
  EXPECT_EQ(Spins(), 1);
  ASSERT_TRUE(RunUntil([&] { return !wheel->isSpinning; }, 25));
  const double rest = wheel->WheelAngle();
  wheel->BoostWheel_Button();
  wheel->StopWheel_Button();
  Run(1);
  EXPECT_EQ(wheel->WheelAngle(), rest);
  EXPECT_FALSE(wheel->isSpinning);
  EXPECT_EQ(Spins(), 1);
}

TEST_F(SpinWheelTest, TheSceneIsRevealedAndTheHostCheersTheBoostAndFallsSilentAtStop) {
  ASSERT_NE(OpenAlone(), nullptr);
  SpinWheel* wheel = Wheel();
  auto veil = [] { return UiTest::FindPath("CanvasSpinWheel/FadeOverlay")->GetComponent<eng::Image>()->color.a; };
  EXPECT_GT(veil(), 0.9f);
  Run(1.1);
  EXPECT_FLOAT_EQ(veil(), 0);
  Run(2);
  ASSERT_TRUE(HostSays(FerianteMessageType::Welcome)) << HostLine();
  ASSERT_TRUE(UiTest::ClickPath(kBoost));
  EXPECT_TRUE(wheel->ferianteMessageManager->ferianteFeliz->activeSelf());
  Run(2);
  EXPECT_TRUE(HostSays(FerianteMessageType::Spinning)) << HostLine();
  ASSERT_TRUE(UiTest::ClickPath(kStop));
  // Silent at once: the idle picture, then the bubble fades away.
  EXPECT_TRUE(wheel->ferianteMessageManager->ferianteIdle->activeSelf());
  EXPECT_FALSE(wheel->ferianteMessageManager->ferianteFeliz->activeSelf());
  Run(0.3);
  EXPECT_FALSE(Shown(kBubble));
}

// ---------------------------------------------------------------- rounds

TEST_F(SpinWheelTest, EachPrizeIsGrantedSavedAndShownInTheOverlay) {
  state->equipment.coins = 100;
  ASSERT_NE(OpenAlone(), nullptr);
  SpinWheel* wheel = Wheel();
  EXPECT_EQ(wheel->numRound, 1);
  const int saves = state->saveRequests;
  ASSERT_TRUE(PlayRound());
  const int sector = wheel->lastPrizeIndex();
  // Granted and saved at once, with the stop marked played.
  EXPECT_TRUE(Campaign().IsSpinWheelPlayed(kWheelStop));
  EXPECT_GT(state->saveRequests, saves);
  EXPECT_EQ(state->equipment.coins, 100 + ManagePrizes::GetCoins(wheel->prizePool));
  // The host announces it while the lights flash and the confetti fly, before the overlay shows the pool.
  Run(1.5);
  EXPECT_TRUE(HostSays(FerianteMessageType::Reward)) << HostLine();
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(kOverlay));
  ASSERT_TRUE(RunUntil([] { return eng::SceneManager::IsSceneLoaded(kOverlay); }, 2));
  EXPECT_EQ(state->isChest, SpinWheel::IsChestSector(sector));
  EXPECT_EQ(state->prizeOrigin, PrizeOriginTypes::DAILY_REWARDS);
  ASSERT_TRUE(state->prizePool.has_value());
  EXPECT_EQ(state->prizePool->size(), wheel->prizePool.size());
}

struct AdCase {
  const char* name;
  DesktopAdsMode mode;
  bool paid;
};

class SpinWheelVisitTest : public SpinWheelTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(SpinWheelVisitTest, TwoRoundsAVisitAndAThirdForARewardedVideo) {
  const AdCase& c = GetParam();
  DesktopAdsSettings settings;
  settings.mode = c.mode;
  settings.seconds = 0.5;
  DesktopAdsService::settingsOverride = settings;
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  state->equipment.adsCoins = 3;
  ASSERT_NE(OpenFromMap(), nullptr);
  SpinWheel* wheel = Wheel();

  // The host welcomes the player once the reveal is over (0.5 s + 1 s, then typing).
  Run(1.3);
  EXPECT_FALSE(Shown(kBubble));
  Run(1.2);
  EXPECT_TRUE(HostSays(FerianteMessageType::Welcome)) << HostLine();

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(wheel->numRound, round);
    EXPECT_TRUE(Usable(kBoost));
    ASSERT_TRUE(PlayRound(kFrame, 1, 1));
    ASSERT_TRUE(CloseOverlay());
    Frames(1, kFrame);
  }
  // After the second prize: the extra round is offered while the wheel idles.
  EXPECT_EQ(wheel->numRound, 3);
  EXPECT_TRUE(wheel->isSpinning);
  EXPECT_FALSE(Shown(kBoost));
  EXPECT_FALSE(Shown(kStop));
  EXPECT_TRUE(Shown(kExit));
  EXPECT_TRUE(Shown(kExtra));
  Run(1.5);
  EXPECT_TRUE(HostSays(FerianteMessageType::ExtraRound)) << HostLine();
  EXPECT_EQ(Spins(), 2);

  const int saves = state->saveRequests;
  ASSERT_TRUE(UiTest::ClickPath(kExtra));
  Run(1.5);  // the ad plays to its end, its reply comes in a later frame
  // The ad coins are saved as soon as they are paid.
  EXPECT_EQ(state->saveRequests > saves, c.paid);
  EXPECT_EQ(Shown(kNoAds), !c.paid);
  EXPECT_EQ(state->equipment.adsCoins, c.paid ? 3 + 10 : 3);
  EXPECT_EQ(Count("spinwheel_play_extraround"), c.paid ? 1 : 0);
  if (c.paid) {
    EXPECT_FALSE(Shown(kExit));
    EXPECT_FALSE(Shown(kExtra));
    ASSERT_TRUE(PlayRound(kFrame, 0.5, 1));
    EXPECT_EQ(Spins(), 3);
    ASSERT_TRUE(CloseOverlay());
    // After the third prize the game says goodbye without offering more.
    Frames(1, kFrame);
    EXPECT_FALSE(Shown(kExtra));
    EXPECT_EQ(wheel->numRound, 3);
  } else {
    // The exit stays available.
    ASSERT_TRUE(UiTest::ClickPath(std::string(kNoAds) + "/Panel/ButtonClose"));
    ASSERT_TRUE(UiTest::ClickPath(kExit));
    EXPECT_EQ(Spins(), 2);
  }
  Run(2);
  EXPECT_TRUE(HostSays(FerianteMessageType::Goodbye)) << HostLine();
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(kScene));
  // 3 s of goodbye, then the closing wipe of the reveal's 1 s.
  Run(2.2);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(kScene));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
}

INSTANTIATE_TEST_SUITE_P(Ads, SpinWheelVisitTest,
                         ::testing::Values(AdCase{"paid", DesktopAdsMode::Ready, true},
                                           AdCase{"noAd", DesktopAdsMode::NoFill, false},
                                           AdCase{"failing", DesktopAdsMode::Fail, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the road

TEST_F(SpinWheelTest, FromTheMapsStopIntoTheWheelAndBackWithThePrizesSaved) {
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  state->equipment.coins = 250;
  ASSERT_NE(OpenFromMap(), nullptr);
  EXPECT_EQ(state->tmpMinigameIndex, kWheelStop);
  EXPECT_EQ(Count("spinwheel_access"), 1);
  SpinWheel* wheel = Wheel();
  int coins = 250;
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(PlayRound(kFrame, 1, 0.8 + 0.3 * round));
    coins += ManagePrizes::GetCoins(wheel->prizePool);
    ASSERT_TRUE(CloseOverlay());
  }
  ASSERT_TRUE(UiTest::ClickPath(kExit));
  ASSERT_TRUE(RunUntil([] { return !eng::SceneManager::IsSceneLoaded(kScene); }, 6));
  // Back on the map: the stop is used and its music plays again.
  EXPECT_FALSE(Interactable(Stop(kWheelStop)));
  ASSERT_NE(Recorder().LastPlay("music/map"), nullptr);
  EXPECT_EQ(state->equipment.coins, coins);

  // The next launch reads the prizes and the used stop back from the save.
  eng::Engine::Reset();
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  EstadoJuego* next = MakeState();
  EXPECT_EQ(next->equipment.coins, coins);
  EXPECT_TRUE(next->levels->IsSpinWheelPlayed(kWheelStop));
}

// ---------------------------------------------------------------- the look

TEST_F(SpinWheelTest, TheSectorUnderThePointerShowsThePrizeItPays) {
  ASSERT_NE(OpenAlone(), nullptr);
  SpinWheel* wheel = Wheel();
  wheel->isSpinning = false;  // held still for the look
  const char* const icons[] = {"rewards/day_coins_small", "rewards/day_cards_2", "rewards/day_chest",
                               "rewards/day_coins_large", "rewards/day_coins_large", "rewards/day_cards_2",
                               "rewards/day_chest", "rewards/day_coins_small"};
  eng::GameObject* face = wheel->wheelTransform.get();
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // The middle of sector k turned under the pointer, straight above the centre.
    face->transform().SetLocalEulerZ(45.f * float(k) + 22.5f);
    ASSERT_EQ(SpinWheel::SectorAt(45.f * float(k) + 22.5f), k);
    eng::GameObject* icon = face->GetChild(k)->GetChild(0);
    EXPECT_EQ(icon->GetComponent<eng::Image>()->sprite, icons[k]);
    const eng::Vector3 centre = face->transform().position();
    const eng::Vector3 at = icon->transform().position();
    EXPECT_NEAR(at.x, centre.x, 1e-3f * std::fabs(at.y - centre.y) + 1e-4f);
    EXPECT_GT(at.y, centre.y);
  }
}

TEST_F(SpinWheelTest, TheWheelIsDrawnFromTheGamesArtInBothLanguages) {
  struct Case {
    int language;
    const char* title;
    const char* boost;
    const char* file;
  };
  const Case cases[] = {{0, "La rueda de la fortuna", "¡Impulsar!", "spin-wheel-es.png"},
                        {1, "The wheel of fortune", "Boost!", "spin-wheel-en.png"}};
  // The pictures are kept in the build's shots folder for a person to look at.
  const std::filesystem::path shots = std::filesystem::path(VELLMORA_BINARY_DIR) / "shots";
  std::filesystem::create_directories(shots);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    NewState(c.language);
    KnowTheClock();
    ASSERT_NE(OpenFromMap(), nullptr);
    Run(3);  // revealed, and the host's welcome typed out
    EXPECT_EQ(ui::ShownText(UiTest::FindPath("CanvasSpinWheel/Title")), c.title);
    EXPECT_EQ(ui::ShownText(UiTest::FindPath(std::string(kBoost) + "/Text")), c.boost);
    eng::GameObject* canvas = UiTest::FindPath("CanvasSpinWheel");
    const std::vector<std::string> keys = testsupport::SpriteKeys(canvas);
    EXPECT_EQ(testsupport::ExpectDescribed(keys, {"music/circus", "fairground/tick", "fairground/tadaa"}), 0);
    // Eight sectors, each with its prize's picture.
    eng::GameObject* face = UiTest::FindPath("CanvasSpinWheel/WheelOuter/Wheel");
    ASSERT_EQ(face->childCount(), 8);
    for (int k = 0; k < 8; ++k) {
      eng::GameObject* icon = face->GetChild(k)->GetChild(0);
      EXPECT_FALSE(icon->GetComponent<eng::Image>()->sprite.empty()) << k;
    }
    // Drawn: a many-coloured picture, not a blank or placeholder screen.
    auto backend = std::make_unique<eng::OffscreenRenderBackend>(1920, 1080);
    ASSERT_TRUE(backend->ok()) << backend->error();
    eng::OffscreenRenderBackend* frame = backend.get();
    eng::Renderer renderer(std::move(backend));
    renderer.DrawFrame();
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < 1080; y += 10)
      for (int x = 0; x < 1920; x += 10) {
        const eng::Color px = frame->PixelAt(x, y);
        colours.emplace(int(px.r * 255), int(px.g * 255), int(px.b * 255));
      }
    EXPECT_GT(colours.size(), 100u);
    SDL_Surface* picture = frame->CaptureFrame();
    std::string error;
    EXPECT_TRUE(eng::SaveSurfacePng(picture, (shots / c.file).string(), error)) << error;
    if (picture) SDL_FreeSurface(picture);
    eng::Engine::Reset();
  }
}

}  // namespace
