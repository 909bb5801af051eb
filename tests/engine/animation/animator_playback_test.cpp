// Play, the current state's queries, freezing and the per-frame advance.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>

#include "engine/animation/animation_fixture.h"

namespace {

using eng::AnimatorController;
using Builder = AnimatorController::Builder;

// Shared setup of three states. "Walk" is the default and loops, with "footstep" halfway. "Hit"
// returns to "Walk" at its end. "Death" has neither events nor an exit, so it stays at its end.
// Each modifier applies to the state added last, so deathSpeed changes "Death" alone.
std::shared_ptr<const AnimatorController> UnitController(float deathSpeed = 1) {
  return Builder()
      .State("Walk", 1)
      .Loop()
      .Event(0.5f, "footstep")
      .State("Hit", 0.5f)
      .Event(0.25f, "DoDamage")
      .ExitTo("Walk")
      .State("Death", 1.2f)
      .Speed(deathSpeed)
      .Build();
}

class AnimatorPlayback : public animtest::AnimationTest {};

struct LengthCase {
  const char* name;
  float stateSpeed;
  // When set, it goes through SetStateSpeed and replaces stateSpeed for this animator; nullopt
  // keeps the controller's speed.
  std::optional<float> overrideSpeed;
  float animatorSpeed;
  // In seconds: the clip length divided by the absolute product of state speed and animator speed.
  float expectedLength;
  float expectedNormalizedTime;  // right after Play
  friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class CurrentStateLength : public animtest::AnimationTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(CurrentStateLength, IsTheNewStatesRightAfterPlay) {
  const LengthCase& tc = GetParam();
  eng::Animator* a = MakeAnimated(UnitController(tc.stateSpeed));
  a->speed = tc.animatorSpeed;
  if (tc.overrideSpeed) a->SetStateSpeed("Death", *tc.overrideSpeed);
  // Gives "Walk" some progress first, so a stale answer after Play would differ from the new
  // state's.
  a->Update(0.25f);
  ASSERT_TRUE(a->IsInState("Walk"));
  a->Play("Death");
  // No frame has passed: the queries already answer for the new state.
  EXPECT_EQ(a->GetCurrentStateName(), "Death");
  EXPECT_TRUE(a->IsInState("Death"));
  EXPECT_FALSE(a->IsInState("Walk"));
  EXPECT_FLOAT_EQ(a->GetCurrentStateLength(), tc.expectedLength);
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), tc.expectedNormalizedTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentStateLength,
                         ::testing::Values(LengthCase{"ClipSpeed", 1, std::nullopt, 1, 1.2f, 0},
                                           LengthCase{"FastState", 2, std::nullopt, 1, 0.6f, 0},
                                           LengthCase{"ReversedState", -1, std::nullopt, 1, 1.2f, 1},
                                           LengthCase{"OverriddenStateSpeed", 1, 4.0f, 1, 0.3f, 0},
                                           LengthCase{"SlowAnimator", 1, std::nullopt, 0.5f, 2.4f, 0},
                                           LengthCase{"BothSpeeds", 2, std::nullopt, -0.5f, 1.2f, 1},
                                           LengthCase{"StoppedState", 1, 0.0f, 1,
                                                      std::numeric_limits<float>::infinity(), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorPlayback, StartsInTheDefaultStateAndRebindReturnsThere) {
  eng::Animator* a = MakeAnimated(Builder().State("Idle", 1).Event(0, "begin").State("Run", 1).Build());
  EXPECT_EQ(a->GetCurrentStateName(), "Idle");
  a->Update(0.5f);
  a->Play("Run");
  a->Update(0.5f);
  // Puts the "|" into the log, which separates the "begin" of the first run from the one after
  // Rebind.
  EndStep();
  a->Rebind();
  EXPECT_EQ(a->GetCurrentStateName(), "Idle");
  EXPECT_EQ(a->GetCurrentNormalizedTime(), 0);
  a->Update(0.25f);  // the start event fires again after the rebind
  EXPECT_EQ(log, "begin|begin");
}

TEST_F(AnimatorPlayback, PlayingTheCurrentStateAgainCarriesOnUnlessATimeIsGiven) {
  eng::Animator* a = MakeAnimated(UnitController());
  a->Update(0.25f);
  a->Play("Walk");
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.25f);
  // A negative time counts as no time given, so the state keeps its place instead of starting
  // again.
  a->Play("Walk", 0, -1);
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.25f);
  // Layer -1 is accepted just like layer 0.
  a->Play("Walk", -1, 0.75f);
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.75f);
  a->Play("Walk", 0, 2.25f);  // a looping state counts whole loops
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 2.25f);
  EXPECT_FLOAT_EQ(a->GetCurrentClipTime(), 0.25f);
  a->Play("Death", 0, 3.0f);  // a non-looping one is clamped to its end
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 1.0f);
  a->Play("Death", 0, 0);
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(AnimatorPlayback, BadPlayCallsLogAnErrorAndChangeNothing) {
  eng::Animator* a = MakeAnimated(UnitController());
  a->Update(0.25f);
  // Five calls, each bad in one way: unknown state, a layer other than 0, a time that is not a
  // number, an unknown state for the speed, and an infinite speed. Each has to log one error,
  // which the count below relies on.
  a->Play("Jump");
  a->Play("Hit", 1, 0);
  a->Play("Hit", 0, NAN);
  a->SetStateSpeed("Jump", 2);
  a->SetStateSpeed("Hit", INFINITY);
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_NE(errors[0].find("Animator.Play(\"Jump\") on 'Unit': no such state"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("layer 1"), std::string::npos) << errors[1];
  // Two of the bad calls name the existing state "Hit", so this also shows that a bad layer or
  // time is refused before the state changes.
  EXPECT_EQ(a->GetCurrentStateName(), "Walk");
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.25f);
  EXPECT_FLOAT_EQ(a->GetStateSpeed("Hit"), 1);
}

TEST_F(AnimatorPlayback, AnimatorWithoutControllerReportsNothingAndLogsOnPlay) {
  eng::GameObject* go = eng::GameObject::Create("Bare");
  // Added by hand because MakeAnimated would also assign a controller.
  auto* a = go->AddComponent<eng::Animator>();
  EXPECT_EQ(a->GetCurrentStateName(), "");
  EXPECT_EQ(a->GetCurrentStateLength(), 0);
  a->Update(1);
  a->Play("Walk");
  // The single error belongs to Play; the queries and Update accept a missing controller silently.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no controller"), std::string::npos);
}

TEST_F(AnimatorPlayback, ReplacingTheControllerRestartsInItsDefaultState) {
  eng::Animator* a = MakeAnimated(UnitController());
  a->Play("Death");
  a->Update(0.5f);
  // The queries below must answer for the new controller without an Update in between. "Death" was
  // the third state of the old one, and the new one has a single state, so a kept state index
  // would point past its end.
  a->controller = Builder().State("Idle", 2).Build();
  EXPECT_EQ(a->GetCurrentStateName(), "Idle");
  EXPECT_EQ(a->GetCurrentNormalizedTime(), 0);
  EXPECT_FLOAT_EQ(a->GetCurrentStateLength(), 2);
}

TEST_F(AnimatorPlayback, AnimatorsSharingAControllerPlayIndependently) {
  auto c = UnitController();
  eng::Animator* first = MakeAnimated(c, "First");
  eng::Animator* second = MakeAnimated(c, "Second");
  first->Play("Hit");
  // The override belongs to this animator only: its "Walk" takes 0.5 s, while the second animator
  // still reports 1 s and the shared controller keeps speed 1.
  first->SetStateSpeed("Walk", 2);
  // "Hit" is 0.5 s long, so this step reaches its end exactly and takes the exit to "Walk".
  first->Update(0.5f);
  second->Update(0.25f);
  EXPECT_EQ(first->GetCurrentStateName(), "Walk");
  EXPECT_EQ(second->GetCurrentStateName(), "Walk");
  EXPECT_FLOAT_EQ(second->GetCurrentNormalizedTime(), 0.25f);
  EXPECT_FLOAT_EQ(first->GetCurrentStateLength(), 0.5f);
  EXPECT_FLOAT_EQ(second->GetCurrentStateLength(), 1);
  EXPECT_EQ(c->state(c->FindState("Walk")).speed, 1);
}

// Each case freezes the animator after a quarter of a second, steps the engine
// twice, unfreezes it and steps once more: the event at 0.5 s fires only then.
struct FreezeCase {
  // The freeze and unfreeze actions must undo each other, because the test expects normal speed in
  // the last step.
  const char* name;
  std::function<void(eng::Animator&)> freeze;
  std::function<void(eng::Animator&)> unfreeze;
  bool blocksManualUpdate = true;  // Update(dt) by hand is frozen too
  friend void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }
};

class Freezing : public animtest::AnimationTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freezing, TimeDoesNotAdvanceWhileFrozen) {
  eng::Animator* a = MakeAnimated(UnitController());
  eng::Engine::Step(0.25);
  ASSERT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.25f);
  GetParam().freeze(*a);
  eng::Engine::Step(0.25);
  eng::Engine::Step(0.25);
  // Skipped for the time scale case, where a manual Update would still move the state and spoil
  // the check that it stood at 0.25.
  if (GetParam().blocksManualUpdate) a->Update(0.25f);
  EXPECT_EQ(log, "");
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.25f);
  GetParam().unfreeze(*a);
  // Frozen time is dropped, not made up later: only this step counts, from 0.25 to 0.5. The event
  // lies exactly on the end of the step and still belongs to it.
  eng::Engine::Step(0.25);
  EXPECT_EQ(log, "footstep");
  EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.5f);
  EXPECT_EQ(a->GetCurrentStateName(), "Walk");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Freezing,
    ::testing::Values(FreezeCase{"DisabledAnimator", [](eng::Animator& a) { a.SetEnabled(false); },
                                 [](eng::Animator& a) { a.SetEnabled(true); }},
                      FreezeCase{"InactiveObject", [](eng::Animator& a) { a.gameObject()->SetActive(false); },
                                 [](eng::Animator& a) { a.gameObject()->SetActive(true); }},
                      // The time scale stops frames, not a manual Update(dt).
                      FreezeCase{"TimeScaleZero", [](eng::Animator&) { eng::Time::SetTimeScale(0); },
                                 [](eng::Animator&) { eng::Time::SetTimeScale(1); }, false},
                      FreezeCase{"StateSpeedZero", [](eng::Animator& a) { a.SetStateSpeed("Walk", 0); },
                                 [](eng::Animator& a) { a.SetStateSpeed("Walk", 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A state without events that loops or has no exit takes a quiet step, with no
// handler guards; it must move exactly as the same state with an event does
// (whose event changes nothing of where the step ends). Each case plays both
// side by side and compares their times bit for bit after every step.
struct QuietCase {
  const char* name;
  float length;
  bool loop;
  float speed;            // the animator's
  float startNormalized;  // where Play puts both, or < 0 for the state's start
  float dt;
  int steps;
  friend void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }
};

class QuietStates : public animtest::AnimationTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietStates, MoveExactlyAsTheSameStateWithAnEvent) {
  const QuietCase k = GetParam();
  // The two controllers differ only in the event at 30% of the clip. "Start" comes first so that
  // it is the default and Play("S") is a real change of state.
  auto build = [&](bool withEvent) {
    Builder b;
    b.State("Start", 1).State("S", k.length).Loop(k.loop);
    if (withEvent) b.Event(k.length * 0.3f, "mark");
    return b.Build();
  };
  eng::Animator* quiet = MakeAnimated(build(false), "Quiet");
  eng::Animator* eventful = MakeAnimated(build(true), "Eventful");
  for (eng::Animator* a : {quiet, eventful}) {
    a->speed = k.speed;
    // Speed is set before Play because its sign decides where a state begins: with a negative
    // start time, a reversed state begins at its end.
    a->Play("S", 0, k.startNormalized);
  }
  for (int i = 1; i <= k.steps; ++i) {
    quiet->Update(k.dt);
    eventful->Update(k.dt);
    // Exact equality on purpose, since a tolerance would hide a different order of rounding.
    // ASSERT stops at the first step that differs, so the message names where the two part.
    ASSERT_EQ(quiet->GetCurrentNormalizedTime(), eventful->GetCurrentNormalizedTime()) << "step " << i;
    ASSERT_EQ(quiet->GetCurrentClipTime(), eventful->GetCurrentClipTime()) << "step " << i;
  }
  // Guards against comparing two quiet steps. In the reversed cases it also means that an event
  // fires when time passes it backwards.
  EXPECT_NE(log.find("mark"), std::string::npos) << "the eventful one took its full step";
  EXPECT_TRUE(errors.empty());
}

// The numbers aim at the edges of a step. Steps of 0.02 s meet the end of the 0.5 s loop every 25
// steps, give or take rounding. SeveralLoopsPerStep moves 3.7 * 0.05 = 0.185 s in a 0.1 s clip, so
// a step can wrap twice. Starting at 2.9999 wraps in the first step. The one-shot cases run past
// their end: 120 steps make 2 s for a 1.2 s clip, and 90 backward steps make 1.5 * 1.5 = 2.25 s.
INSTANTIATE_TEST_SUITE_P(Cases, QuietStates,
                         ::testing::Values(QuietCase{"WalkAtSixtyFramesASecond", 1, true, 1, -1, 1.f / 60, 400},
                                           QuietCase{"PhysicsFramesOntoTheLoopsEnd", 0.5f, true, 1, -1, 0.02f, 200},
                                           QuietCase{"Backwards", 0.8f, true, -1, -1, 1.f / 60, 300},
                                           QuietCase{"SeveralLoopsPerStep", 0.1f, true, 3.7f, -1, 0.05f, 60},
                                           QuietCase{"StartedJustBeforeAWrap", 1, true, 1, 2.9999f, 1.f / 60, 120},
                                           QuietCase{"OnceToItsEndAndStaying", 1.2f, false, 1, -1, 1.f / 60, 120},
                                           QuietCase{"OnceBackwardsToItsStart", 1.2f, false, -1.5f, -1, 1.f / 60, 90}),
                         [](const ::testing::TestParamInfo<QuietCase>& i) { return std::string(i.param.name); });

TEST_F(AnimatorPlayback, EngineFramesAdvanceByScaledTime) {
  eng::Animator* a = MakeAnimated(UnitController());
  eng::Time::SetTimeScale(0.5f);
  // 30 frames of 1/60 s make 0.5 s, halved by the time scale.
  eng::Engine::RunFrames(30, 1.0 / 60);  // 0.25 s of scaled time
  EXPECT_NEAR(a->GetCurrentNormalizedTime(), 0.25f, 1e-6);
  eng::Time::SetTimeScale(2);
  // 8 frames of 1/32 s make 0.25 s, doubled by the scale, which carries "Walk" from 0.25 past the
  // footstep at 0.5 to 0.75.
  eng::Engine::RunFrames(8, 1.0 / 32);  // 0.5 s more
  EXPECT_NEAR(a->GetCurrentNormalizedTime(), 0.75f, 1e-6);
  EXPECT_EQ(log, "footstep");
}

// A component that plays a state on another object's animator in its Update.
class Spawner : public eng::Component {
 public:
  // May be left empty; it runs on every frame, so a callback meant to act once has to check that
  // itself.
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

TEST_F(AnimatorPlayback, AnimatorsAdvanceInCreationOrderAndOnesCreatedMidFrameWaitAFrame) {
  // One loop per frame: every animator that advances ticks once.
  auto c = Builder().State("S", 0.25f).Loop().Event(0.25f, "tick").Build();
  std::string order;
  auto tag = [&](eng::Animator* a, std::string name) {
    a->gameObject()->GetComponent<animtest::Recorder>()->RegisterMessage("tick", [&order, name] { order += name; });
  };
  eng::Animator* first = MakeAnimated(c, "First");
  eng::Animator* second = MakeAnimated(c, "Second");
  // Handlers are registered in reverse, so the order "12" can only come from the order in which
  // the animators were created.
  tag(second, "2");
  tag(first, "1");
  eng::Animator* late = nullptr;
  auto* spawner = eng::GameObject::Create("Spawner")->AddComponent<Spawner>();
  spawner->onUpdate = [&] {
    // Creates the late animator in the first frame only; without this the second frame would add
    // another.
    if (late) return;
    late = MakeAnimated(c, "Late");
    tag(late, "3");
  };
  eng::Engine::Step(0.25);
  EXPECT_EQ(order, "12");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->GetCurrentNormalizedTime(), 0);  // created during the frame: not advanced yet
  eng::Engine::Step(0.25);
  // The first frame adds "12" and the second "123", with the late animator behind the older two.
  EXPECT_EQ(order, "12123");
}

TEST_F(AnimatorPlayback, PlayInsideAFrameIsSeenByLaterCodeInThatFrame) {
  eng::Animator* a = MakeAnimated(UnitController());
  // Negative means that the callback has not run yet, which limits the Play to one frame.
  float lengthSeen = -1;
  auto* spawner = eng::GameObject::Create("Killer")->AddComponent<Spawner>();
  spawner->onUpdate = [&] {
    if (lengthSeen >= 0) return;
    a->Play("Death");
    lengthSeen = a->GetCurrentStateLength();  // e.g. to time the corpse's removal
  };
  eng::Engine::Step(0.1);
  EXPECT_FLOAT_EQ(lengthSeen, 1.2f);
  // The animator system runs after Update: the new state already moved this frame.
  EXPECT_NEAR(a->GetCurrentClipTime(), 0.1f, 1e-6);
}

}  // namespace
