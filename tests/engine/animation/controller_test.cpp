/*
 * Checks how the builder turns a description of states into a controller, and what it refuses. The
 * error cases each fill a Builder with one mistake and expect the AnimationError thrown by Build()
 * to contain a given piece of text. The remaining tests build valid controllers and read them back
 * through FindState, state and defaultState, covering event order, the choice of default state and
 * exits given by name. They work on controllers alone, without an animator or engine frames.
 */
#include <cmath>
#include <functional>
#include <ostream>

#include "engine/animation/animation_fixture.h"

namespace {

using eng::AnimatorController;
using Builder = AnimatorController::Builder;

struct BadController {
  const char* name;
  std::function<void(Builder&)> build;
  // Matched as a substring, so a case can leave out the parts of the text it does not care about.
  const char* message;  // part of the error text
  friend void PrintTo(const BadController& c, std::ostream* os) { *os << c.name; }
};

class ControllerBuildErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(ControllerBuildErrors, BuildThrowsNamingTheProblem) {
  Builder b;
  // Outside the try block on purpose: the builder calls must accept a mistake quietly and leave
  // the report to Build(). An exception thrown by State, Event or Loop itself would fail the test.
  GetParam().build(b);
  try {
    b.Build();
    FAIL() << "Build() accepted an invalid controller";
  } catch (const eng::AnimationError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Each case holds one mistake, so it cannot pass through another error. ExitFromLoopingState, for
// example, does define "Idle", which leaves the loop as the only thing wrong with its exit. The
// NAN event time has a case of its own because comparisons with NAN are false, so a check written
// as t < 0 or t > length would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerBuildErrors,
    ::testing::Values(
        BadController{"NoState", [](Builder&) {}, "it has no state"},
        BadController{"UnknownExitTarget", [](Builder& b) { b.State("Hit", 0.5f).ExitTo("Nowhere"); },
                      "state 'Hit': exit transition to 'Nowhere', which is not a state"},
        BadController{"EventAfterEnd", [](Builder& b) { b.State("Hit", 1).Event(1.5f, "DoDamage"); },
                      "event 'DoDamage' at 1.5 s is outside the clip [0, 1]"},
        BadController{"EventBeforeStart", [](Builder& b) { b.State("Hit", 1).Event(-0.1f, "DoDamage"); },
                      "outside the clip"},
        BadController{"EventTimeNotANumber", [](Builder& b) { b.State("Hit", 1).Event(NAN, "DoDamage"); },
                      "outside the clip"},
        BadController{"EventWithoutHandler", [](Builder& b) { b.State("Hit", 1).Event(0.5f, ""); },
                      "has no handler name"},
        BadController{"ZeroLength", [](Builder& b) { b.State("Hit", 0); }, "state 'Hit': length must be a number > 0"},
        BadController{"NegativeLength", [](Builder& b) { b.State("Hit", -1); }, "length must be a number > 0"},
        BadController{"InfiniteLength", [](Builder& b) { b.State("Hit", INFINITY); }, "length must be a number > 0"},
        BadController{"DuplicateState", [](Builder& b) { b.State("Walk", 1).State("Walk", 2); },
                      "state 'Walk' is defined twice"},
        BadController{"EmptyStateName", [](Builder& b) { b.State("", 1); }, "empty name"},
        BadController{"ExitFromLoopingState",
                      [](Builder& b) { b.State("Walk", 1).Loop().ExitTo("Idle").State("Idle", 1); },
                      "a looping state never reaches its end"},
        BadController{"SpeedNotFinite", [](Builder& b) { b.State("Walk", 1).Speed(INFINITY); },
                      "speed must be a finite number"},
        BadController{"UnknownDefault", [](Builder& b) { b.State("Walk", 1).Default("Run"); },
                      "default state 'Run' is not a state"},
        BadController{"ModifierBeforeState", [](Builder& b) { b.Loop().State("Walk", 1); },
                      "Loop called before any State()"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatorControllerTest, EventsAtBothEndsOfTheClipAreAccepted) {
  // The clip range includes both ends, so 0 and the full length of 0.5 s are valid event times.
  auto c = Builder().State("Hit", 0.5f).Event(0, "Start").Event(0.5f, "End").Build();
  ASSERT_EQ(c->stateCount(), 1);
  EXPECT_EQ(c->state(0).timeline.events().size(), 2u);
}

TEST(AnimatorControllerTest, EventsAreKeptInTimeOrderAndSameTimeEventsInAddedOrder) {
  // Added as c, a, d, b. Sorting by time has to keep c before d, both at 0.75 s, so the sort must
  // be stable for events that share a time.
  auto c = Builder().State("S", 1).Event(0.75f, "c").Event(0.25f, "a").Event(0.75f, "d").Event(0.5f, "b").Build();
  std::string order;
  for (const auto& e : c->state(0).timeline.events()) order += e.functionName;
  EXPECT_EQ(order, "abcd");
}

TEST(AnimatorControllerTest, DefaultStateIsTheFirstAddedUnlessNamed) {
  auto first = Builder().State("Walk", 1).State("Idle", 1).Build();
  EXPECT_EQ(first->state(first->defaultState()).name, "Walk");
  auto named = Builder().State("Walk", 1).State("Idle", 1).Default("Idle").Build();
  EXPECT_EQ(named->state(named->defaultState()).name, "Idle");
  // Default changes only which state is the starting one; indices still follow the order of
  // adding, so "Walk" stays at 0. An unknown name gives -1, which callers must check before using
  // it as an index.
  EXPECT_EQ(named->FindState("Walk"), 0);
  EXPECT_EQ(named->FindState("Run"), -1);
}

TEST(AnimatorControllerTest, DescribedStatesCanBeAddedWhole) {
  eng::AnimatorStateDesc hit;
  hit.name = "Hit";
  hit.length = 0.4f;
  // Names a state that is added only afterwards, so exit names have to be resolved in Build(),
  // once all the states are known.
  hit.exitTo = "Walk";
  hit.events.push_back({0.2f, "DoDamage", 3});
  // Loop applies to "Walk", the state added last, and must leave the described "Hit" alone; the
  // two loop checks below tell them apart.
  auto c = Builder().AddState(hit).State("Walk", 1).Loop().Build();
  const auto& s = c->state(c->FindState("Hit"));
  EXPECT_EQ(s.exitState, c->FindState("Walk"));
  EXPECT_FALSE(s.timeline.loop());
  EXPECT_TRUE(c->state(c->FindState("Walk")).timeline.loop());
}

}  // namespace
