// What event handlers receive, and what happens when a handler changes or destroys
// the animated object in the middle of a step.
#include <functional>
#include <ostream>

#include "engine/animation/animation_fixture.h"

namespace {

using eng::AnimatorController;
using Builder = AnimatorController::Builder;

class AnimatorHandlers : public animtest::AnimationTest {};

struct ArgumentCase {
  const char* name;
  eng::AnimationEventArgument argument;
  std::string expected;  // as the recorder writes it
  friend void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }
};

// MakeAnimated already puts a Recorder on the object, so the tests only choose the event and its
// argument and then read what that recorder wrote to log.
class EventArgument : public animtest::AnimationTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(EventArgument, ReachesTheNamedHandlerAsAnAny) {
  // The event lies at 0.5 s in a 1 s clip, so the single Update(1) passes it once and log holds
  // exactly one entry.
  eng::Animator* a = MakeAnimated(Builder().State("Attack", 1).Event(0.5f, "DoDamage", GetParam().argument).Build());
  a->Update(1);
  EXPECT_EQ(log, GetParam().expected);
}

// An empty argument must leave the bare handler name, while a set one appears in brackets in the
// text form of its own type: 7 stays an integer, 2.5f gets six decimals and "Arrow" stays text.
INSTANTIATE_TEST_SUITE_P(Cases, EventArgument,
                         ::testing::Values(ArgumentCase{"None", {}, "DoDamage"}, ArgumentCase{"Int", 7, "DoDamage(7)"},
                                           ArgumentCase{"Float", 2.5f, "DoDamage(2.500000)"},
                                           ArgumentCase{"TemplateKey", "Arrow", "DoDamage(Arrow)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorHandlers, EventsReachEveryComponentWithTheHandlerDisabledOnesToo) {
  eng::Animator* a = MakeAnimated(Builder().State("Attack", 1).Event(0.5f, "ThrowProjectile2", 3).Build());
  // The second recorder writes to the same log as the one MakeAnimated added, so a single event
  // has to show up as two entries, both with the argument 3.
  auto* other = a->gameObject()->AddComponent<animtest::Recorder>(&log);
  other->Listen("ThrowProjectile2");
  // Disabled before the step, so its entry can only come from an event delivered to a disabled
  // component.
  other->SetEnabled(false);
  a->Update(1);
  EXPECT_EQ(log, "ThrowProjectile2(3),ThrowProjectile2(3)");
}

// In each case the handler of the first event (at 0.1 s) changes the animator; the
// event at 0.2 s of the same step must not fire, and nothing touches freed memory.
struct InterruptCase {
  const char* name;
  // Runs inside the handler of "first" with a raw pointer. In the destroying cases that pointer is
  // dead once the action returns, so an action must not use it after the destroy call.
  std::function<void(eng::Animator*)> action;
  // Checks the animator afterwards; null once it is destroyed.
  std::function<void(eng::Ref<eng::Animator>)> check;
  friend void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }
};

class HandlerInterrupts : public animtest::AnimationTest, public ::testing::WithParamInterface<InterruptCase> {};

// "Attack" is the default because it is added first. "Idle" has an event at time 0 so that a step
// which wrongly carried on into it after a Play would leave "idle" in the log.
std::shared_ptr<const AnimatorController> TwoEvents() {
  return Builder()
      .State("Attack", 1)
      .Event(0.1f, "first")
      .Event(0.2f, "second")
      .State("Idle", 1)
      .Event(0, "idle")
      .Build();
}

void RunInterrupt(animtest::AnimationTest&, eng::Animator* a, const InterruptCase& tc, bool byEngine) {
  // Registering "first" takes the place of the recorder's own logging for that name, so the event
  // leaves no entry unless the new handler writes one. The lambda holds tc by reference, so the
  // case has to outlive the step.
  a->gameObject()->GetComponent<animtest::Recorder>()->RegisterMessage("first", [a, &tc] { tc.action(a); });
  if (byEngine)
    eng::Engine::Step(1.0 / 3);  // one frame covers both events
  else
    a->Update(1);
}

TEST_P(HandlerInterrupts, StopTheRestOfTheStep) {
  // Each case runs through a direct Update and through an engine frame, since both ways of
  // advancing have to stop at the interrupting handler.
  for (bool byEngine : {false, true}) {
    SCOPED_TRACE(byEngine ? "engine frame" : "manual update");
    // The engine and the log start over for each pass, or entries and objects of the manual pass
    // could count in the engine pass.
    eng::Engine::Reset();
    log.clear();
    eng::Animator* a = MakeAnimated(TwoEvents());
    // Taken before the step, because the action may destroy the animator. After RunInterrupt only
    // this reference is used, never the raw pointer.
    eng::Ref<eng::Animator> ref(a);
    RunInterrupt(*this, a, GetParam(), byEngine);
    // Empty means that neither "second" nor "idle" fired; the replaced handler of "first" writes
    // nothing itself.
    EXPECT_EQ(log, "");
    GetParam().check(ref);
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

// The expected times show where each step stopped. Play, Rebind and a restart leave 0, so the rest
// of the step is not spent on the new position. Disabling or deactivating leaves 0.1, the time of
// the event in the 1 s clip, and not the end of the step. The replacement controller reuses the
// name "second" at 0.5 s, so a step that ran on into it would show in the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerInterrupts,
    ::testing::Values(
        InterruptCase{"PlaysAnotherState", [](eng::Animator* a) { a->Play("Idle"); },
                      [](eng::Ref<eng::Animator> a) {
                        ASSERT_TRUE(a);
                        EXPECT_EQ(a->GetCurrentStateName(), "Idle");
                        EXPECT_EQ(a->GetCurrentNormalizedTime(), 0);  // moves from the next advance
                      }},
        InterruptCase{"RestartsItsState", [](eng::Animator* a) { a->Play("Attack", 0, 0); },
                      [](eng::Ref<eng::Animator> a) { EXPECT_EQ(a->GetCurrentNormalizedTime(), 0); }},
        InterruptCase{"Rebinds", [](eng::Animator* a) { a->Rebind(); },
                      [](eng::Ref<eng::Animator> a) { EXPECT_EQ(a->GetCurrentNormalizedTime(), 0); }},
        InterruptCase{"DisablesTheAnimator", [](eng::Animator* a) { a->SetEnabled(false); },
                      [](eng::Ref<eng::Animator> a) { EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.1f); }},
        InterruptCase{"DeactivatesTheObject", [](eng::Animator* a) { a->gameObject()->SetActive(false); },
                      [](eng::Ref<eng::Animator> a) { EXPECT_FLOAT_EQ(a->GetCurrentNormalizedTime(), 0.1f); }},
        InterruptCase{
            "ReplacesTheController",
            [](eng::Animator* a) { a->controller = Builder().State("Other", 1).Event(0.5f, "second").Build(); },
            [](eng::Ref<eng::Animator> a) { EXPECT_EQ(a->GetCurrentStateName(), "Other"); }},
        InterruptCase{"DestroysTheObjectAtOnce", [](eng::Animator* a) { eng::DestroyImmediate(a->gameObject()); },
                      [](eng::Ref<eng::Animator> a) { EXPECT_FALSE(a); }},
        InterruptCase{"DestroysTheAnimatorAtOnce", [](eng::Animator* a) { eng::DestroyImmediate(a); },
                      [](eng::Ref<eng::Animator> a) { EXPECT_FALSE(a); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorHandlers, DisabledMidStepCarriesOnFromTheEventWhenEnabledAgain) {
  eng::Animator* a = MakeAnimated(TwoEvents());
  // This handler replaces the recorder's logging of "first", so it has to add the entry itself.
  // The log is still empty then, so no comma is needed.
  recorder->RegisterMessage("first", [a, this] {
    log += "first";
    a->SetEnabled(false);
  });
  a->Update(1);
  a->SetEnabled(true);
  // The first Update stopped at 0.1 s. This one moves from there to 0.35 s, passing "second" at
  // 0.2 s without firing "first" again.
  a->Update(0.25f);
  EXPECT_EQ(log, "first,second");
}

TEST_F(AnimatorHandlers, HandlerDestroyingAnotherAnimatedObjectSkipsItsAdvance) {
  auto c = TwoEvents();
  // Creation order matters: animators advance in the order they were made, so the killer's handler
  // runs before the victim has moved in this frame.
  eng::Animator* killer = MakeAnimated(c, "Killer");
  eng::Animator* victim = MakeAnimated(c, "Victim");
  killer->gameObject()->GetComponent<animtest::Recorder>()->RegisterMessage(
      "first", [victim] { eng::DestroyImmediate(victim->gameObject()); });
  // Watches the victim's object from before the step, since the raw victim pointer dangles after
  // it.
  eng::Ref<eng::GameObject> victimObject(victim->gameObject());
  eng::Engine::Step(0.3);
  EXPECT_FALSE(victimObject);
  EXPECT_EQ(log, "second");  // the killer's own second event; nothing from the victim
  // A second frame shows that the advance copes with the victim being gone. The killer moves from
  // 0.3 s to 0.6 s, where it has no events, so the handler holding the dead pointer does not run
  // again.
  eng::Engine::Step(0.3);
}

TEST_F(AnimatorHandlers, DeferredDestroyLetsTheStepFinishThenTheObjectIsGone) {
  eng::Animator* a = MakeAnimated(TwoEvents());
  eng::Ref<eng::GameObject> object(a->gameObject());
  // Unlike DestroyImmediate in the cases above, Destroy only marks the object here, so the event
  // at 0.2 s is still delivered in the same step.
  recorder->RegisterMessage("first", [a, this] {
    log += "first";
    eng::Destroy(a->gameObject());
  });
  eng::Engine::Step(1.0 / 3);
  EXPECT_EQ(log, "first,second");  // the object lives until the end of the frame
  EXPECT_FALSE(object);
  eng::Engine::RunFrames(3);
  EXPECT_EQ(log, "first,second");
}

// Refused whatever state the handler left it in, one without events included
// (the quiet step such a state takes must not skip the check).
TEST_F(AnimatorHandlers, UpdateFromInsideAnEventIsRefused) {
  // The empty string stands for a handler that does not call Play. "Walk" loops and has no events,
  // which makes it the state with the quiet step.
  for (const char* playedFirst : {"", "Walk"}) {
    SCOPED_TRACE(playedFirst);
    errors.clear();
    log.clear();
    eng::Animator* a = MakeAnimated(
        Builder().State("Attack", 1).Event(0.1f, "first").Event(0.2f, "second").State("Walk", 1).Loop().Build());
    // Each pass makes a new animated object, and recorder is the one on the latest, so the handler
    // has to be registered again.
    recorder->RegisterMessage("first", [a, playedFirst, this] {
      log += "first";
      if (*playedFirst) a->Play(playedFirst);
      a->Update(5);
    });
    a->Update(1);
    // Without a Play the outer step survives the refused call and goes on to fire "second".
    EXPECT_EQ(log, *playedFirst ? "first" : "first,second");  // a Play drops the rest of the step
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("called from one of its own events"), std::string::npos);
    EXPECT_EQ(a->GetCurrentClipTime(), *playedFirst ? 0.f : 1.f);  // the refused Update moved nothing
  }
}

}  // namespace
