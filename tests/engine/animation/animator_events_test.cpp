// Which events one advance crosses, and in what order. Each case plays a state,
// advances by the listed steps (Animator::Update) and compares the log: the events
// fired, ',' between events, '|' closing each step.
#include <functional>
#include <ostream>

#include "engine/animation/animation_fixture.h"

namespace {

using eng::AnimatorController;
using Builder = AnimatorController::Builder;

struct CrossCase {
  const char* name;
  // A function rather than a finished builder, so the controller is built inside the running test,
  // after the fixture has reset the engine.
  std::function<Builder()> controller;
  const char* play;  // state played first; nullptr for the default state
  std::vector<float> steps;
  // A step that fires nothing still leaves its '|', so "a|b||" means a in the first step, b in the
  // second and nothing in the third.
  std::string expected;
  const char* endState;
  // Counted in clip lengths, not seconds: a 0.5 s clip held at its end gives 1. A looping state
  // counts on past 1 (2.5 after two and a half loops), and a looping reversed one goes below 0.
  float endNormalizedTime;
  float animatorSpeed = 1;
  // GoogleTest finds this by argument lookup and prints the case's name on a failure instead of
  // the raw bytes of the struct.
  friend void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }
};

// The parentheses matter: they give n copies of dt, where braces would be read as a list of two
// elements. Frames(26, 0.02f) makes 26 steps, the last one showing that the event doesn't fire
// again after the 25th.
std::vector<float> Frames(int n, float dt) { return std::vector<float>(size_t(n), dt); }

// AnimationTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EventCrossing : public animtest::AnimationTest, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(EventCrossing, FiresTheCrossedEventsInOrder) {
  const CrossCase& tc = GetParam();
  // MakeAnimated subscribes the recorder to the event names of every state, so events of states
  // entered later by a transition are logged too.
  eng::Animator* a = MakeAnimated(tc.controller().Build());
  a->speed = tc.animatorSpeed;
  if (tc.play) a->Play(tc.play);
  for (float dt : tc.steps) {
    a->Update(dt);
    EndStep();
  }
  EXPECT_EQ(log, tc.expected);
  EXPECT_EQ(a->GetCurrentStateName(), tc.endState);
  // The steps are floats and their sum carries rounding error, hence a tolerance and not an exact
  // comparison.
  EXPECT_NEAR(a->GetCurrentNormalizedTime(), tc.endNormalizedTime, 1e-5);
  EXPECT_TRUE(errors.empty());
}

// Walk is the default, so a case that wants the transition has to play Hit by name. Event times
// are in seconds of the clip. A single step of 1.0 from Hit passes dmg at 0.25, leaves at 0.5 and
// spends the other 0.5 in Walk, firing step at 0 and mid at 0.5.
Builder HitThenWalk() {
  return std::move(Builder()
                       .State("Hit", 0.5f)
                       .Event(0.25f, "dmg")
                       .ExitTo("Walk")
                       .State("Walk", 1)
                       .Loop()
                       .Event(0, "step")
                       .Event(0.5f, "mid")
                       .Default("Walk"));
}

// A step fires events after its starting point up to and including its end point, so an event on a
// boundary belongs to the earlier step alone. The point where a state begins is the exception: its
// event waits for the first advance that isn't zero. At a loop's seam the event at the end comes
// before the one at the start, as in "e,s". A transition reached with no time left still fires the
// next state's event at 0 in that same step.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventCrossing,
    ::testing::Values(
        CrossCase{"OneLongStepFiresAllInTimeOrder",
                  [] {
                    // The events are added out of order on purpose: they fire by time, and b and
                    // b2, both at 0.5, keep the order they were added in. The step of 2.0 overruns
                    // the 1 s clip, which stops at its end.
                    return std::move(
                        Builder().State("S", 1).Event(0.75f, "c").Event(0.25f, "a").Event(0.5f, "b").Event(0.5f, "b2"));
                  },
                  nullptr,
                  {2.0f},
                  "a,b,b2,c|",
                  "S",
                  1.0f},
        CrossCase{"EventAtAStepEndFiresOnceInThatStep",
                  [] { return std::move(Builder().State("S", 1).Event(0.25f, "a").Event(0.5f, "b")); },
                  nullptr,
                  {0.25f, 0.25f, 0.25f},
                  "a|b||",
                  "S",
                  0.75f},
        CrossCase{"EventAtZeroFiresOnFirstAdvanceNotOnUpdateZero",
                  [] { return std::move(Builder().State("S", 1).Event(0, "z")); },
                  nullptr,
                  {0, 0.125f, 0.125f},
                  "|z||",
                  "S",
                  0.25f},
        CrossCase{"LoopingClipFiresEachLoopInOneStep",
                  [] { return std::move(Builder().State("L", 1).Loop().Event(0, "s").Event(0.5f, "m").Event(1, "e")); },
                  nullptr,
                  {2.5f},
                  "s,m,e,s,m,e,s,m|",
                  "L",
                  2.5f},
        CrossCase{"LoopingWrapAcrossSteps",
                  [] { return std::move(Builder().State("L", 1).Loop().Event(0.25f, "a").Event(1, "e")); },
                  nullptr,
                  {0.75f, 0.5f, 0.75f},
                  "a|e,a|e|",
                  "L",
                  2.0f},
        CrossCase{
            "ExitTransitionCarriesLeftoverIntoNextState", HitThenWalk, "Hit", {1.0f}, "dmg,step,mid|", "Walk", 0.5f},
        CrossCase{"ExitAtTheExactEndOfAStepEntersTheNextStateThen",
                  HitThenWalk,
                  "Hit",
                  {0.5f, 0.25f},
                  "dmg,step||",
                  "Walk",
                  0.25f},
        CrossCase{"ChainOfTransitionsInOneStep",
                  [] {
                    // Each exit hands on the time left over: A uses 0.25 of the 1.0 and B another
                    // 0.25, so C gets 0.5. That just reaches c and stops short of late at 0.75.
                    return std::move(Builder()
                                         .State("A", 0.25f)
                                         .Event(0.25f, "a")
                                         .ExitTo("B")
                                         .State("B", 0.25f)
                                         .Event(0, "b0")
                                         .ExitTo("C")
                                         .State("C", 1)
                                         .Event(0.5f, "c")
                                         .Event(0.75f, "late"));
                  },
                  nullptr,
                  {1.0f},
                  "a,b0,c|",
                  "C",
                  0.5f},
        CrossCase{"NonLoopingStateWithoutExitStaysAtItsEnd",
                  [] { return std::move(Builder().State("Death", 0.5f).Event(0.5f, "gone")); },
                  nullptr,
                  {0.25f, 0.5f, 1.0f},
                  "|gone||",
                  "Death",
                  1.0f},
        CrossCase{"ReversedStatePlaysFromItsEndInReverseOrder",
                  [] {
                    // Playback starts at 1, so "end" fires on the first advance, as an event at 0
                    // does when playing forwards. The first step covers 1 down to 0.5 and the
                    // second 0.5 down to 0. c and c2 share a time and keep the order they were
                    // added in, even backwards.
                    return std::move(Builder()
                                         .State("R", 1)
                                         .Speed(-1)
                                         .Event(0.25f, "a")
                                         .Event(0.75f, "c")
                                         .Event(0.75f, "c2")
                                         .Event(1, "end"));
                  },
                  nullptr,
                  {0.5f, 0.5f},
                  "end,c,c2|a|",
                  "R",
                  0.0f},
        CrossCase{"ReversedLoopingStateWrapsBackwards",
                  [] { return std::move(Builder().State("R", 1).Loop().Speed(-1).Event(0.25f, "a").Event(1, "top")); },
                  nullptr,
                  {2.0f},
                  "top,a,top,a,top|",
                  "R",
                  -1.0f},
        CrossCase{"ExitIntoReversedStateStartsAtItsEnd",
                  [] {
                    // A takes 0.5 of the first step, and R plays the other 0.5 from 1 down to 0.5,
                    // firing r1. The second step arrives exactly at 0 and fires r0. Entering R at
                    // 0 would leave it nothing to play backwards.
                    return std::move(
                        Builder().State("A", 0.5f).ExitTo("R").State("R", 1).Speed(-1).Event(1, "r1").Event(0, "r0"));
                  },
                  nullptr,
                  {1.0f, 0.5f},
                  "r1|r0|",
                  "R",
                  0.0f},
        CrossCase{"AnimatorSpeedScalesClipTime",
                  [] { return std::move(Builder().State("S", 1).Event(0.5f, "h").Event(0.75f, "late")); },
                  nullptr,
                  {0.25f},
                  "h|",
                  "S",
                  0.5f,
                  2.0f},
        CrossCase{"NegativeAnimatorSpeedPlaysBackwards",
                  [] { return std::move(Builder().State("S", 1).Event(0.5f, "h").Event(0.25f, "low")); },
                  nullptr,
                  {0.5f},
                  "h|",
                  "S",
                  0.5f,
                  -1.0f},
        // 25 float frames of 0.02 s add up to a little less than 0.5; the event still
        // lands on the 25th frame.
        CrossCase{"TwentyFiveFramesOfFiftiethReachHalfASecond",
                  [] { return std::move(Builder().State("S", 1).Event(0.5f, "h")); }, nullptr, Frames(26, 0.02f),
                  std::string(24, '|') + "h||", "S", 0.52f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
