// The battle as the desktop window drives it: losing the focus, minimizing
// and Escape, fed as the window's own events with no window open.
#include <SDL.h>
#include <eng/render.h>

#include "results_fixture.h"

namespace {

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event KeyDown(SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

void Feed(const SDL_Event& e) { EXPECT_EQ(eng::DeliverWindowEvent(e, {}), eng::WindowEventOutcome::None); }

class WindowBattleTest : public ResultsTest {
 protected:
  // A fresh world and state for the next case.
  void Restart() {
    TearDown();
    SetUp();
  }
  bool Paused() const { return eng::Time::timeScale() == 0 && Active(ui->canvasPause); }
};

TEST_F(WindowBattleTest, LeavingTheWindowPausesARunningBattleUntilThePlayerResumes) {
  struct Case {
    const char* what;
    Uint8 leave, back;
  };
  for (const Case& c : {Case{"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                        Case{"minimized", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
    SCOPED_TRACE(c.what);
    state->speedIndex = 1;
    ASSERT_NE(StartBattle(3), nullptr);
    ASSERT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
    Feed(WindowEvent(c.leave));
    EXPECT_TRUE(eng::Engine::applicationPaused());
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(ui->canvasPause->GetComponent<eng::Animator>()->IsInState("CanvasPauseON"));
    const float left = timer()->GetRemainingTime();
    Step(2);
    Feed(WindowEvent(c.back));
    EXPECT_FALSE(eng::Engine::applicationPaused());
    Step(2);
    EXPECT_TRUE(Paused());  // the player resumes, not the window
    EXPECT_FLOAT_EQ(timer()->GetRemainingTime(), left);

    EXPECT_TRUE(eng::UiTest::ClickPath("CanvasPause/Panel/ButtonResume"));
    Step(1.2);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
    EXPECT_LT(timer()->GetRemainingTime(), left);
    Restart();
  }
}

TEST_F(WindowBattleTest, LeavingTheWindowLeavesAStandingClockAlone) {
  // The pause screen already open, or closing: focus lost neither reopens nor stops the close.
  ASSERT_NE(StartBattle(3), nullptr);
  ui->PauseButton();
  ui->PauseButton();  // closing: 1.1 s of real time
  Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Step(1.2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(Active(ui->canvasPause));
  Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));

  // The boss panel holds the clock: the panel stays, no pause screen over it.
  Restart();
  ASSERT_NE(StartBattle(25), nullptr);
  ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0);
  Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(Active(ui->canvasPause));
  EXPECT_TRUE(Active(ui->CanvasBoss));
  Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));

  // A finished battle: the result screen's clock runs on.
  Restart();
  ASSERT_NE(StartBattle(3), nullptr);
  Win();
  Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(Active(ui->canvasPause));
}

TEST_F(WindowBattleTest, EscapeOpensAndClosesThePauseScreen) {
  state->speedIndex = 2;
  ASSERT_NE(StartBattle(3), nullptr);
  Feed(KeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(Paused());
  Feed(KeyDown(SDLK_ESCAPE, true));  // the key held down: one press
  Step(1.2);
  EXPECT_TRUE(Paused());
  Feed(KeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(ui->canvasPause->GetComponent<eng::Animator>()->IsInState("CanvasPauseOFF"));
  Step(1.2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
  EXPECT_FALSE(Active(ui->canvasPause));

  Win();
  Feed(KeyDown(SDLK_ESCAPE));  // over: taken, nothing opens
  EXPECT_FALSE(Active(ui->canvasPause));
}

}  // namespace
