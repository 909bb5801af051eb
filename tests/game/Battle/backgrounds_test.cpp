// The battlefield's look and view: the background of the level's index, the
// lap look, the field's width and whether it scrolls, the parallax factors,
// dragging within the field's ends, the opening and closing pans, a revive and
// the first-run tutorial.
#include <eng/render.h>
#include <eng/ui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameUI.h"
#include "Managers/Messages.h"
#include "Scriptables/Level.h"
#include "Scriptables/SurvivalLevel.h"
#include "Game/ManageGameUI.h"
#include "battle_fixture.h"

namespace {

// Runs routines for a test the way the tutorial does.
class RoutineRunner : public eng::Component {};

class Backgrounds : public BattleFixture {
 protected:
  // The widest fields belong to boss battles: their introduction panel, which
  // holds the game until it is closed, is not what these tests look at.
  void SetUp() override {
    BattleFixture::SetUp();
    ManageGameUI::skipBossPanel = true;
  }
  ManageGameBackgrounds* Build(int levelIndex, int laps = 0) {
    if (!BuildCampaignBattle(levelIndex, laps)) return nullptr;
    bg = game->manageGameBackgrounds.get();
    return bg;
  }
  // The first campaign level whose field is `distance` field pixels wide.
  int LevelWithDistance(float distance) const {
    const auto& levels = content().levels.levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
      if (levels[i].distanceBetweenFortresses == distance) return int(i);
    return -1;
  }
  float ContentX() const { return bg->canvasGameContent->anchoredPosition().x; }
  float CameraX() const { return eng::Camera::main()->transform().position().x; }
  // Content x at the far (enemy) end of a scrolling field.
  float FarEnd() const { return -(bg->contentWidth - bg->canvasWidth); }
  // Camera x when the view shows the left (player) or right (enemy) end.
  float CameraAtEnd(bool right) const {
    const float half = (bg->contentWidth - bg->canvasWidth) * bg->WorldUnitsPerCanvasUnit() / 2;
    return right ? half : -half;
  }
  // Runs the opening pan to its end (the field then takes touches).
  bool FinishOpeningPan() {
    return StepUntil([&] { return bg->takesTouches(); }, 40);
  }
  float LayerX(int row, int layer) const {
    const auto& images = row == 0 ? bg->backgroundImages1 : bg->backgroundImages2;
    return images[std::size_t(layer)]->transform().position().x;
  }

  ManageGameBackgrounds* bg = nullptr;
};

TEST_F(Backgrounds, EachLevelShowsTheBackgroundOfItsIndexAndTheLapLookOnlyInLaps) {
  for (int index = 0; index < Levels::NUM_BACKGROUNDS; ++index) {
    SCOPED_TRACE(index);
    int levelIndex = -1;
    const auto& levels = content().levels.levels;
    for (std::size_t i = 0; i < levels.size() && levelIndex < 0; ++i)
      if (levels[i].background == index) levelIndex = int(i);
    ASSERT_GE(levelIndex, 0);
    const BattleBackground* look = content().backgrounds.Get(index);
    ASSERT_NE(look, nullptr);
    for (int laps : {0, 1}) {
      SCOPED_TRACE(laps);
      SetUp();  // a fresh run, without the boss panel
      ASSERT_NE(Build(levelIndex, laps), nullptr);
      ASSERT_EQ(bg->backgrounds.size(), std::size_t(Levels::NUM_BACKGROUNDS));
      for (int n = 0; n < Levels::NUM_BACKGROUNDS; ++n) {
        EXPECT_EQ(bg->backgrounds[std::size_t(n)]->activeSelf(), n == index) << n;
        EXPECT_EQ(bg->floors[std::size_t(n)]->activeSelf(), n == index) << n;
      }
      ASSERT_EQ(bg->backgroundEnabled.get(), bg->backgrounds[std::size_t(index)].get());
      ASSERT_EQ(bg->numBackgroundImages, int(look->layers.size()));
      for (int i = 0; i < bg->numBackgroundImages; ++i) {
        for (int row = 0; row < 2; ++row) {
          const auto& images = row == 0 ? bg->backgroundImages1 : bg->backgroundImages2;
          ASSERT_TRUE(images[std::size_t(i)]);
          EXPECT_EQ(images[std::size_t(i)]->GetComponent<eng::SpriteRenderer>()->sprite, look->layers[std::size_t(i)]);
        }
        EXPECT_NEAR(LayerX(1, i) - LayerX(0, i), ManageGameBackgrounds::OFFSET_BG2, 1e-3);
      }
      EXPECT_EQ(bg->floors[std::size_t(index)]->GetComponent<eng::SpriteRenderer>()->sprite, look->floor);
      const eng::Color expected = laps > 0 ? bg->epicColor : eng::Color{};
      for (eng::GameObject* part : {bg->backgrounds[std::size_t(index)].get(), bg->floors[std::size_t(index)].get()})
        for (eng::SpriteRenderer* s : part->GetComponentsInChildren<eng::SpriteRenderer>(true))
          EXPECT_EQ(s->color, expected) << s->gameObject()->name;
      EXPECT_EQ(bg->epicModeParticles->activeSelf(), laps > 0);
    }
  }
}

TEST_F(Backgrounds, SurvivalNeverTakesTheLapLook) {
  ASSERT_NE(Build(0), nullptr);
  ASSERT_FALSE(content().survivalLevels.empty());
  const SurvivalLevel& wave = content().survivalLevels[0];
  state->survivalMode = true;
  state->levelsProgress.laps = 2;
  bg->LoadSurvivalBackground(&wave);
  EXPECT_EQ(bg->backgroundEnabled.get(), bg->backgrounds[std::size_t(wave.background)].get());
  EXPECT_FALSE(bg->epicModeParticles->activeSelf());
  for (eng::SpriteRenderer* s : bg->backgroundEnabled->GetComponentsInChildren<eng::SpriteRenderer>(true))
    EXPECT_EQ(s->color, eng::Color{});
  EXPECT_FLOAT_EQ(bg->contentWidth, wave.distanceBetweenFortresses);
}

TEST_F(Backgrounds, TheFieldIsAsWideAsTheLevelsDistanceAndScrollsOnlyWhenWiderThanTheScreen) {
  ASSERT_NE(Build(LevelWithDistance(1504)), nullptr);
  StepFrames(1);
  ASSERT_FLOAT_EQ(bg->canvasWidth, 1920);
  struct Case {
    float distance;
    bool scrolls;
  } cases[] = {{1504, false}, {1904, false}, {1940, false}, {1941, true}, {2104, true}, {2200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Level level = content().levels.levels[0];
    level.distanceBetweenFortresses = c.distance;
    bg->LoadBackground(&level);
    EXPECT_FLOAT_EQ(bg->contentWidth, c.distance);
    EXPECT_EQ(bg->isScrolling(), c.scrolls);
    // The fortress rows stand the distance apart (60 field pixels per world unit).
    const float rows = fortress()->enemyFortress->transform().position().x - fortress()->playerFortress->transform().position().x;
    EXPECT_NEAR(rows, c.distance / ManageGameBackgrounds::kPixelsPerWorldUnit, 1e-3);
    // The view starts on the player's side of a wide field, centred on a narrow one.
    EXPECT_NEAR(CameraX(), c.scrolls ? CameraAtEnd(false) : 0.f, 1e-3);
  }
}

TEST_F(Backgrounds, ParallaxFactorsFollowHowMuchWiderTheFieldIs) {
  eng::GameObject* obj = eng::GameObject::Create("View");
  using F = std::array<float, 4>;
  struct Case {
    float width;  // over a 1920 canvas
    F factors;
  } cases[] = {
      {1920, {0.2f, 0.15f, 0.1f, 0.05f}}, {2015, {0.2f, 0.15f, 0.1f, 0.05f}}, {2016, {0.4f, 0.3f, 0.2f, 0.1f}},
      {2112, {2.0f, 1.5f, 1.0f, 0.5f}},    {2304, {2.5f, 2.0f, 1.5f, 1.0f}},    {2496, {4, 3, 2, 1}},
      {3071, {4, 3, 2, 1}},                {3072, {9, 6, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto* view = obj->AddComponent<ManageGameBackgrounds>();
    view->canvasWidth = 1920;
    view->contentWidth = c.width;
    view->SetVelocities();
    EXPECT_EQ(view->imageVelocities, c.factors);
  }
}

TEST_F(Backgrounds, DraggingScrollsWithinTheFieldsEndsAndTheLayersSlideAtTheirOwnSpeeds) {
  ASSERT_NE(Build(LevelWithDistance(2104)), nullptr);
  ASSERT_TRUE(bg->isScrolling());
  ASSERT_TRUE(FinishOpeningPan());
  StepFrames(1);
  struct Case {
    float dx;        // pointer move, screen pixels
    float contentX;  // where the content ends up
  } cases[] = {
      {-100, -100}, {-2000, 0}, {+50, 0}, {+5000, 0}, {-60, -60},
  };
  cases[1].contentX = FarEnd();
  cases[2].contentX = FarEnd() + 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    eng::UiTest::Drag({960, 540}, {960 + c.dx, 540}, 8);
    StepFrames(2);
    EXPECT_NEAR(ContentX(), c.contentX, 0.5);
    const float p = bg->canvasGameScrollRect->horizontalNormalizedPosition();
    EXPECT_NEAR(p, c.contentX / FarEnd(), 1e-3);
    // The camera shows the part of the field the content shows.
    EXPECT_NEAR(CameraX(), CameraAtEnd(false) - c.contentX * bg->WorldUnitsPerCanvasUnit(), 1e-3);
    // Every layer: the content's world x plus its own share of the scroll.
    for (int i = 0; i < bg->numBackgroundImages; ++i)
      EXPECT_NEAR(LayerX(0, i), bg->ContentWorldX() + p * bg->imageVelocities[std::size_t(i)] - ManageGameBackgrounds::OFFSET,
                  1e-3)
          << i;
  }
}

TEST_F(Backgrounds, TheOpeningPanShowsTheEnemyFortressAndComesBack) {
  ASSERT_NE(Build(LevelWithDistance(2104)), nullptr);
  ASSERT_TRUE(bg->isScrolling());
  EXPECT_FALSE(bg->takesTouches());
  const float clockAtStart = timer()->GetRemainingTime();
  float farthest = ContentX();
  double seconds = 0;
  while (!bg->takesTouches() && seconds < 40) {
    StepFrames(1);
    seconds += kFrame;
    farthest = std::min(farthest, ContentX());
  }
  // The battle did not wait for the pan.
  EXPECT_NEAR(clockAtStart - timer()->GetRemainingTime(), seconds, 0.1);
  ASSERT_TRUE(bg->takesTouches());
  // It reached the enemy's end (the target lies beyond it) and stopped there.
  EXPECT_NEAR(farthest, FarEnd(), 0.5);
  EXPECT_NEAR(bg->enemyFortressPos.x - bg->startPos.x, FarEnd(), 0.5);
  // And came back to the player's side.
  EXPECT_NEAR(ContentX(), 0, 0.5);
  EXPECT_NEAR(CameraX(), CameraAtEnd(false), 0.02);
  // Everything over a few seconds of battle.
  EXPECT_LT(seconds, 20);
}

TEST_F(Backgrounds, TheClosingPanGoesToTheWinnersSide) {
  struct Case {
    const char* message;
    bool survival;
    int end;  // -1 the player's end, +1 the enemy's, 0 stays where it was
  } cases[] = {
      {Msg::GameSuccess, false, +1},
      {Msg::GameOver, false, -1},
      {Msg::GameSuccess, true, 0},
      {Msg::GameOver, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message) + (c.survival ? " survival" : ""));
    SetUp();  // a fresh run, without the boss panel
    ASSERT_NE(Build(LevelWithDistance(2104)), nullptr);
    ASSERT_TRUE(FinishOpeningPan());
    // Dragged half way.
    bg->canvasGameScrollRect->SetHorizontalNormalizedPosition(0.5f);
    StepFrames(1);
    const float middle = ContentX();
    state->survivalMode = c.survival;
    eng::Time::SetTimeScale(0.5f);
    Post(c.message, 1);
    StepFrames(60);
    // The closing pan takes the touches away (a won survival wave has none).
    EXPECT_EQ(bg->takesTouches(), c.end == 0);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    const float expected = c.end > 0 ? FarEnd() : c.end < 0 ? 0.f : middle;
    EXPECT_NEAR(ContentX(), expected, 0.5);
    state->survivalMode = false;
  }
}

TEST_F(Backgrounds, AReviveLetsThePlayerDragAgain) {
  ASSERT_NE(Build(LevelWithDistance(2104)), nullptr);
  ASSERT_TRUE(FinishOpeningPan());
  Post(Msg::GameOver, 1);
  StepFrames(30);
  ASSERT_FALSE(bg->takesTouches());
  eng::UiTest::Drag({960, 540}, {760, 540}, 8);
  StepFrames(1);
  EXPECT_NEAR(ContentX(), 0, 0.5) << "no drag while the battle is over";
  game->Revive();
  EXPECT_TRUE(bg->takesTouches());
  eng::UiTest::Drag({960, 540}, {760, 540}, 8);
  StepFrames(1);
  EXPECT_NEAR(ContentX(), std::max(-200.f, FarEnd()), 0.5);
}

TEST_F(Backgrounds, TheFirstRunOpensTheTutorialInsteadOfPanning) {
  ASSERT_NE(Build(LevelWithDistance(1504)), nullptr);
  eng::GameObject* tutorial = eng::GameObject::Create("CanvasTutorial");
  tutorial->SetActive(false);
  bg->canvasTutorial = tutorial;
  state->isFirstTime = true;
  struct Case {
    float distance;
  } cases[] = {{2200}, {1504}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    tutorial->SetActive(false);
    Level level = content().levels.levels[0];
    level.distanceBetweenFortresses = c.distance;
    bg->LoadBackground(&level);
    EXPECT_TRUE(tutorial->activeSelf());
    const float before = ContentX();
    StepFrames(120);
    EXPECT_EQ(ContentX(), before) << "no opening pan";
    EXPECT_FALSE(bg->takesTouches());
  }

  // The tutorial runs the two halves of the pan itself.
  Level wide = content().levels.levels[0];
  wide.distanceBetweenFortresses = 2200;
  bg->LoadBackground(&wide);
  ASSERT_TRUE(bg->isScrolling());
  auto* runner = tutorial->AddComponent<RoutineRunner>();
  eng::Coroutine there = runner->StartCoroutine(bg->ShowEnemyFortressOnly());
  ASSERT_TRUE(StepUntil([&] { return !there.IsRunning(); }, 40));
  EXPECT_NEAR(ContentX(), FarEnd(), 0.5);
  EXPECT_FALSE(bg->takesTouches());
  eng::Coroutine back = runner->StartCoroutine(bg->ShowPlayerFortressOnly());
  ASSERT_TRUE(StepUntil([&] { return !back.IsRunning(); }, 40));
  EXPECT_NEAR(ContentX(), 0, 0.5);
  EXPECT_TRUE(bg->takesTouches());
}

}  // namespace

namespace {

TEST_F(Backgrounds, AWinWithoutAnOpeningPanStillGoesToTheEnemysEnd) {
  // The first-run battle's view never made the opening pan when it is won.
  ASSERT_NE(Build(LevelWithDistance(1504)), nullptr);
  state->isFirstTime = true;
  Level wide = content().levels.levels[0];
  wide.distanceBetweenFortresses = 2200;
  bg->LoadBackground(&wide);
  ASSERT_TRUE(bg->isScrolling());
  StepFrames(10);
  ASSERT_NEAR(ContentX(), 0, 0.5);
  Post(Msg::GameSuccess);
  StepFrames(60);
  EXPECT_NEAR(ContentX(), FarEnd(), 0.5);
  EXPECT_NEAR(CameraX(), CameraAtEnd(true), 0.02);
}

}  // namespace
