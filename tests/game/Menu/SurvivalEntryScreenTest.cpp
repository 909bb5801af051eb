// The survival entry screen, opened from the menu's Survival button as a
// player would: the gate before the second world, the first open visit, the
// instruction board and its drop, today's runs, starting a run, and what is
// saved on the way.
#include <SDL.h>
#include <eng/render.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Managers/ConstantsDM.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "ScreenFixture.h"
#include "Scriptables/SurvivalTexts.h"
#include "UI/ManageCanvasSurvival.h"
#include "UI/UiKit.h"

namespace {

using eng::GameObject;
using eng::UiTest;

constexpr const char* kRoot = "CanvasUI/CanvasSurvival";
constexpr const char* kGuide = "CanvasUI/CanvasSurvival/Panel/DialogAbyssCharacter";
constexpr const char* kNotReady = "CanvasUI/CanvasSurvival/Panel/NotReadyText";
constexpr const char* kNext = "CanvasUI/CanvasSurvival/Panel/ButtonNext";
constexpr const char* kClose = "CanvasUI/CanvasSurvival/Panel/ButtonClose";
constexpr const char* kBoard = "CanvasUI/CanvasSurvival/Panel/BaseInstructions";
constexpr const char* kStart = "CanvasUI/CanvasSurvival/Panel/BaseInstructions/ButtonStart";
constexpr const char* kTutorial = "CanvasUI/CanvasSurvival/Panel/BaseInstructions/ButtonTutorial";
constexpr const char* kUsedUp = "CanvasUI/CanvasSurvival/Panel/BaseInstructions/UsedUpText";

std::string FirstVisitText(int i) { return "CanvasUI/CanvasSurvival/Panel/TutorialText_" + std::to_string(i); }
std::string GenericText(std::size_t i) {
  return std::string(kBoard) + "/GenericText_" + std::to_string(i);
}

// Long enough for the longest authored text to be typed out, one letter a frame.
constexpr int kTyped = 240;

class SurvivalEntryTest : public ScreenTest {
 protected:
  static const SurvivalTexts& Texts() { return Content::Current()->survivalTexts; }
  static const std::string& In(const SurvivalTexts::Line& line, int language) {
    return language == 0 ? line.textES : line.textEN;
  }

  // A player whose campaign stands in `world` of lap `laps` (counted from 0),
  // with `runs` survival runs started on the fixture's day.
  EstadoJuego* Player(int world, int laps = 0, bool firstVisit = false, int runs = 0, int language = 1) {
    EstadoJuego* state = State(language);
    state->levelsProgress.indexLastLevel = world * ConstantsDM::LEVELS_PER_WORLD + 3;
    state->levelsProgress.laps = laps;
    state->isFirstTimeSurvival = firstVisit;
    state->numDailyGamesSurvival = runs;
    // Today's roll-over has been made: the count stands.
    state->challenges.idDays = "04032026";
    return state;
  }

  // A new run of the game on the fixture's clock, nothing saved.
  static void Fresh() {
    NewRun();
    EstadoJuego::deviceUtcNow = [] { return kTen; };
  }

  // Taps the menu's Survival button (opening the menu first when it is not up).
  static ManageCanvasSurvival* Open() {
    if (!GameObject::FindByName("ManageMainScene") && !eng::SceneManager::LoadScene(scenes::kMainScene)) return nullptr;
    if (!GameObject::FindByName("ManageMainScene")) return nullptr;
    Frames(80, kFrame);
    if (!UiTest::ClickPath("ZoneJugar/ButtonSurvival")) return nullptr;
    GameObject* go = Find(kRoot);
    return go && go->activeInHierarchy() ? go->GetComponent<ManageCanvasSurvival>() : nullptr;
  }
  static bool Close() {
    UiTest::ClickPath(kClose);
    return !Shown(kRoot);
  }

  static std::string TextOf(const std::string& panel) { return ui::ShownText(Find(panel + "/Text")); }
  // The generic text panels shown.
  static std::vector<std::size_t> GenericShown() {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < Texts().generic.size(); ++i)
      if (Shown(GenericText(i))) shown.push_back(i);
    return shown;
  }

  // Counts the notifications of `name` from now on.
  int* Watch(const char* name) {
    auto* watcher = GameObject::Create(std::string("Watch") + name)->AddComponent<eng::Component>();
    int* counter = watched_.emplace_back(std::make_unique<int>(0)).get();
    watcher->RegisterMessage(name, [counter] { ++*counter; });
    NotificationCenter::DefaultCenter()->AddObserver(watcher, name);
    return counter;
  }

 private:
  std::vector<std::unique_ptr<int>> watched_;
};

// ---------------------------------------------------------------- the gate

TEST_F(SurvivalEntryTest, TheGateStaysShutOnlyInTheFirstWorldOfTheFirstLap) {
  struct Case {
    const char* name;
    int world, laps;
    bool shut;
  };
  const Case cases[] = {
      {"first world, first lap", 0, 0, true},
      {"second world", 1, 0, false},
      {"first world of the second lap", 0, 1, false},
      {"last world", ConstantsDM::NUM_WORLDS - 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    EstadoJuego* state = Player(c.world, c.laps, /*firstVisit=*/true);
    ManageCanvasSurvival* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Shown(kGuide));
    EXPECT_EQ(Shown(kNotReady), c.shut);
    EXPECT_EQ(Shown(FirstVisitText(0)), !c.shut);
    EXPECT_FALSE(Shown(kBoard));
    // The flag is spent only by an open visit.
    EXPECT_EQ(state->isFirstTimeSurvival, c.shut);
    if (!c.shut) continue;

    // Only the not-open text, its Next offered at once, and Next hides the panel.
    EXPECT_TRUE(Shown(kNext));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(FirstVisitText(i)));
    Frames(kTyped, kFrame);
    EXPECT_EQ(TextOf(kNotReady), In(Texts().notReady, 1));
    ASSERT_TRUE(UiTest::ClickPath(kNext));
    EXPECT_FALSE(Shown(kRoot));
    EXPECT_TRUE(state->isFirstTimeSurvival);
    EXPECT_EQ(state->numDailyGamesSurvival, 0);
  }
}

// ---------------------------------------------------------------- the first open visit

TEST_F(SurvivalEntryTest, TheFirstVisitTypesTheFourTextsOnePerNextThenDropsTheBoard) {
  ASSERT_EQ(Texts().firstVisit.size(), SurvivalTexts::FIRST_VISIT_TEXTS);
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    Fresh();
    Player(1, 0, /*firstVisit=*/true, 0, language);
    ManageCanvasSurvival* screen = Open();
    ASSERT_NE(screen, nullptr);
    const int clicks = Clicks();
    for (int step = 0; step < 4; ++step) {
      SCOPED_TRACE(step);
      for (int other = 0; other < 4; ++other) EXPECT_EQ(Shown(FirstVisitText(other)), other == step);
      Frames(2, kFrame);
      EXPECT_FALSE(Shown(kNext)) << "offered while the text is typed";
      Frames(kTyped, kFrame);
      EXPECT_EQ(TextOf(FirstVisitText(step)), In(Texts().firstVisit[std::size_t(step)], language));
      ASSERT_TRUE(UiTest::ClickPath(kNext));
      EXPECT_EQ(screen->tutorialStep, step + 1);
      EXPECT_FALSE(Shown(kNext));
    }
    EXPECT_EQ(Clicks(), clicks + 4);
    EXPECT_FALSE(Shown(kGuide));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(FirstVisitText(i)));
    Frames(60, kFrame);
    EXPECT_TRUE(Shown(kBoard));
    EXPECT_TRUE(Shown(kStart));
    EXPECT_TRUE(Shown(kTutorial));
    EXPECT_EQ(GenericShown().size(), 1u);
  }
}

TEST_F(SurvivalEntryTest, TheFirstVisitIsSavedAsItBeginsEvenWhenThePanelIsClosedBeforeTheLastText) {
  SaveToDisk();
  Player(1, 0, /*firstVisit=*/true);
  ASSERT_NE(Open(), nullptr);
  Frames(kTyped, kFrame);
  ASSERT_TRUE(UiTest::ClickPath(kNext));  // on to the second text, then away
  ASSERT_TRUE(Close());

  EstadoJuego* state = NextLaunch();
  EXPECT_FALSE(state->isFirstTimeSurvival);
  state->challenges.idDays = "04032026";
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Shown(FirstVisitText(0)));
  EXPECT_FALSE(Shown(kGuide));
  Frames(60, kFrame);
  EXPECT_TRUE(Shown(kBoard));
}

TEST_F(SurvivalEntryTest, AFirstVisitCutShortLeavesNothingBehindOnTheNextOpening) {
  Player(1, 0, /*firstVisit=*/true);
  ASSERT_NE(Open(), nullptr);
  Frames(kTyped, kFrame);
  ASSERT_TRUE(UiTest::ClickPath(kNext));
  Frames(5, kFrame);
  ASSERT_TRUE(Shown(FirstVisitText(1)));
  ASSERT_TRUE(Close());

  ASSERT_NE(Open(), nullptr);
  Frames(60, kFrame);
  EXPECT_TRUE(Shown(kBoard));
  EXPECT_FALSE(Shown(kGuide));
  EXPECT_FALSE(Shown(kNext));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(FirstVisitText(i)));
}

TEST_F(SurvivalEntryTest, TheGuideButtonReplaysTheFourTextsAndTheBoardDropsAgainAfterThem) {
  Player(1);
  ManageCanvasSurvival* screen = Open();
  ASSERT_NE(screen, nullptr);
  Frames(10, kFrame);  // the board is still falling
  ASSERT_TRUE(UiTest::ClickPath(kTutorial));
  EXPECT_EQ(screen->tutorialStep, 0);
  EXPECT_FALSE(Shown(kBoard));
  EXPECT_TRUE(Shown(kGuide));
  EXPECT_TRUE(Shown(FirstVisitText(0)));
  Frames(kTyped, kFrame);
  EXPECT_FALSE(Shown(kBoard)) << "the interrupted drop went on";
  for (int step = 0; step < 4; ++step) {
    Frames(kTyped, kFrame);
    ASSERT_TRUE(UiTest::ClickPath(kNext)) << step;
  }
  Frames(60, kFrame);
  EXPECT_TRUE(Shown(kBoard));
  EXPECT_FALSE(Shown(kGuide));
  const eng::Vector3 scale = Find(kBoard)->transform().localScale();
  EXPECT_FLOAT_EQ(scale.x, ManageCanvasSurvival::kSettledScale);
}

// ---------------------------------------------------------------- the board and today's runs

TEST_F(SurvivalEntryTest, TheBoardOffersTheStartOnlyWhileFewerThanFourRunsWereStartedToday) {
  struct Case {
    int runs;
    bool offered;
  };
  // A count past four (an edited save, a clock set back within the day) is spent too.
  const Case cases[] = {{0, true}, {3, true}, {4, false}, {5, false}, {99, false}};
  for (int language : {0, 1})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.runs) + " runs, language " + std::to_string(language));
      Fresh();
      Analytics::Clear();
      EstadoJuego* state = Player(1, 0, false, c.runs, language);
      ASSERT_NE(Open(), nullptr);
      Frames(30 + kTyped, kFrame);
      EXPECT_TRUE(Shown(kBoard));
      EXPECT_EQ(Shown(kStart), c.offered);
      EXPECT_EQ(Shown(kTutorial), c.offered);
      EXPECT_EQ(Count("survival_full_daily_games"), c.offered ? 0 : 1);
      const std::vector<std::size_t> generic = GenericShown();
      if (c.offered) {
        ASSERT_EQ(generic.size(), 1u);
        EXPECT_EQ(TextOf(GenericText(generic[0])), In(Texts().generic[generic[0]], language));
        EXPECT_FALSE(Shown(kUsedUp));
      } else {
        EXPECT_TRUE(generic.empty());
        EXPECT_TRUE(Shown(kUsedUp));
        EXPECT_EQ(TextOf(kUsedUp), In(Texts().usedUp, language));
      }
      EXPECT_EQ(state->numDailyGamesSurvival, c.runs);
    }
}

TEST_F(SurvivalEntryTest, TheBoardDropsInItsThreeScaledMovesAndSettlesWithThePopupSound) {
  Player(1);
  ASSERT_NE(Open(), nullptr);
  GameObject* board = Find(kBoard);
  ASSERT_NE(board, nullptr);
  struct Sample {
    double t;
    float y, scale;
  };
  std::vector<Sample> samples;
  int popupAt = -1;
  auto sample = [&](double t) {
    samples.push_back({t, eng::RectTransform::Of(board)->anchoredPosition().y, board->transform().localScale().x});
    if (popupAt < 0 && Recorder().PlayCount("ui/popup") > 0) popupAt = int(samples.size()) - 1;
  };
  sample(0);
  for (int f = 1; f <= 40; ++f) {
    Frames(1, kFrame);
    sample(f * kFrame);
  }
  // The board starts high above the panel at its own size; it only ever falls.
  EXPECT_EQ(samples.front().scale, 1.f);
  EXPECT_GT(samples.front().y, 1800.f);
  for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_LE(samples[i].y, samples[i - 1].y + 0.01f) << i;

  // The moment each move ends, found by its scale: when, and where the board
  // is then (reference pixels above the panel's centre). The next move starts
  // in the frame the scale arrives, so the fall's end may show its first step.
  struct Moment {
    const char* name;
    double t;
    float scale, y, yTolerance;
  };
  const Moment moments[] = {
      {"fallen", 0.2, 0.7f, 200, 20},
      {"risen", 0.35, 1.6f, 50, 1},
      {"settled", 0.4, 1.5f, 50, 1},
  };
  std::size_t from = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    auto at = std::find_if(samples.begin() + long(from), samples.end(),
                           [&](const Sample& s) { return std::abs(s.scale - m.scale) < 0.005f; });
    ASSERT_NE(at, samples.end());
    EXPECT_NEAR(at->t, m.t, 2.5 * kFrame);
    EXPECT_NEAR(at->y, m.y, m.yTolerance);
    from = std::size_t(at - samples.begin());
  }
  // Never smaller than the fall's end nor larger than the rise's.
  for (const Sample& s : samples) {
    EXPECT_GE(s.scale, 0.7f - 0.005f);
    EXPECT_LE(s.scale, 1.6f + 0.005f);
  }
  // The sound comes with the settling, after the board has risen.
  EXPECT_EQ(Recorder().PlayCount("ui/popup"), 1);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("ui/popup")->volume, ManageCanvasSurvival::kPopupVolume);
  ASSERT_GE(popupAt, 0);
  EXPECT_NEAR(samples[std::size_t(popupAt)].t, 0.35, 2.5 * kFrame);
  EXPECT_FLOAT_EQ(samples.back().scale, 1.5f);
  EXPECT_FLOAT_EQ(samples.back().y, 50.f);
}

// ---------------------------------------------------------------- starting a run

TEST_F(SurvivalEntryTest, StartingSpendsARunSavesItAndHandsOverToTheLoadingScene) {
  SaveToDisk();
  EstadoJuego* state = Player(1, 0, false, 3);
  ASSERT_NE(Open(), nullptr);
  Frames(40, kFrame);
  ASSERT_TRUE(Shown(kStart));
  const int* refreshed = Watch(Msg::RefreshMainInfo);
  const int clicks = Clicks();
  // The tap's own answer is no use here: the button goes with the menu.
  UiTest::ClickPath(kStart);
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_EQ(state->numDailyGamesSurvival, 4);
  EXPECT_EQ(*refreshed, 1);
  ASSERT_FALSE(Analytics::events().empty());
  const AnalyticsEvent* started = nullptr;
  for (const AnalyticsEvent& e : Analytics::events())
    if (e.name == "survival_start_daily_game") started = &e;
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->Parameter("num_daily_game"), "4");
  EXPECT_TRUE(state->survivalMode);
  EXPECT_EQ(state->nextScene, "SurvivalGameScene");
  Frames(1, kFrame);
  ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "LoadingGameScene");

  // The run is on disk: the next opening the same day shows the used-up text.
  state = NextLaunch(kTen + TimeSpan::FromHours(1));
  EXPECT_EQ(state->numDailyGamesSurvival, 4);
  ASSERT_NE(Open(), nullptr);
  Frames(30 + kTyped, kFrame);
  EXPECT_FALSE(Shown(kStart));
  EXPECT_FALSE(Shown(kTutorial));
  EXPECT_TRUE(Shown(kUsedUp));
  EXPECT_TRUE(GenericShown().empty());

  // A new day gives the four runs back.
  state = NextLaunch(kTen + TimeSpan::FromHours(24));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(state->numDailyGamesSurvival, 0);
  Frames(40, kFrame);
  EXPECT_TRUE(Shown(kStart));
}

// ---------------------------------------------------------------- the picture

// The board and the guide's first text drawn in each language and saved for a
// look: the picture of each stands under the veil, its texts are the
// language's.
TEST_F(SurvivalEntryTest, TheBoardAndTheGuideAreDrawnInEachLanguage) {
  const std::filesystem::path dir = std::filesystem::path(VELLMORA_BINARY_DIR) / "shots";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    bool firstVisit;
    int language;
    int x, y;        // a point of the reference screen from the top left, off the words
    float r, g, b;   // at least this bright there
    const char* title;    // a text drawn
    const char* other;    // the same text in the other language, never drawn
  };
  const Case cases[] = {
      {"board_es", false, 0, 510, 430, 0.8f, 0.75f, 0.5f, "El abismo", "The abyss"},
      {"board_en", false, 1, 510, 430, 0.8f, 0.75f, 0.5f, "The abyss", "El abismo"},
      // The bubble's top edge, above its text.
      {"guide_es", true, 0, 1260, 192, 0.9f, 0.9f, 0.9f, "Siguiente", "Next"},
      {"guide_en", true, 1, 1260, 192, 0.9f, 0.9f, 0.9f, "Next", "Siguiente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    Player(1, 0, c.firstVisit, 0, c.language);
    ASSERT_NE(Open(), nullptr);
    Frames(30 + kTyped, kFrame);
    const SurvivalTexts::Line& said = c.firstVisit ? Texts().firstVisit[0] : Texts().generic[GenericShown().at(0)];

    // Drawn at half size (the software renderer is slow at full size).
    auto backend = std::make_unique<eng::OffscreenRenderBackend>(960, 540, eng::Vector2{1920, 1080});
    ASSERT_TRUE(backend->ok()) << backend->error();
    eng::OffscreenRenderBackend* frame = backend.get();
    eng::Renderer renderer(std::move(backend));
    renderer.DrawFrame();
    SDL_Surface* picture = frame->CaptureFrame();
    ASSERT_NE(picture, nullptr);
    std::string error;
    EXPECT_TRUE(eng::SaveSurfacePng(picture, dir / (std::string("survival_entry_") + c.name + ".png"), error)) << error;
    SDL_FreeSurface(picture);

    const eng::Color at = frame->PixelAt(c.x / 2, c.y / 2);
    EXPECT_GT(at.r, c.r);
    EXPECT_GT(at.g, c.g);
    EXPECT_GT(at.b, c.b);
    // The menu far from the panel's pictures, under the veil.
    const eng::Color veiled = frame->PixelAt(30, 500);
    EXPECT_LT(veiled.r + veiled.g + veiled.b, 0.6f);

    eng::UiDrawList list;
    eng::Ui::BuildDrawList(list);
    std::vector<std::string> texts;
    for (const eng::UiDrawCommand& d : list.commands)
      if (d.kind == eng::UiDrawKind::Text && d.color.a > 0) texts.push_back(d.text);
    auto drawn = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(drawn(c.title));
    EXPECT_FALSE(drawn(c.other));
    EXPECT_TRUE(drawn(In(said, c.language)));
  }
}

}  // namespace
