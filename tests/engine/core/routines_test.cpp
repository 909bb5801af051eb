/*
 * Tests coroutines hosted on components: when they start, what they can wait for, in which order
 * they wake and what stops them. StartCoroutine runs a routine's body up to its first co_await and
 * returns a Coroutine handle; later frames resume it when its wait is due. The tests step frames
 * with Frame or Engine::RunFrames and compare tick counts, frame numbers from Time::frameCount, or
 * lines in a log. Those counters and logs are locals passed by pointer or captured by reference,
 * so they must outlive the last resume.
 */
#include "fixture.h"

using namespace eng;
using Lines = std::vector<std::string>;

class RoutinesTest : public EngineTest {
 protected:
  struct Host : Component {};
  Host* MakeHost(const char* name = "Host") { return GameObject::Create(name)->AddComponent<Host>(); }
};

namespace {
Routine WaitThenMark(float seconds, long long* resumedAt) {
  co_await WaitForSeconds{seconds};
  *resumedAt = Time::frameCount();
}
Routine RealWaitThenMark(float seconds, long long* resumedAt) {
  co_await WaitForSecondsRealtime{seconds};
  *resumedAt = Time::frameCount();
}
// Never ends by itself. It counts before it waits, so the total is 1 for the start plus 1 for each
// frame in which it was resumed.
Routine Ticker(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}
}  // namespace

TEST_F(RoutinesTest, RunsAtOnceUntilItsFirstWaitThenOncePerFrame) {
  int ticks = 0;
  Coroutine c = MakeHost()->StartCoroutine(Ticker(&ticks));
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(c.IsRunning());
  Engine::RunFrames(3);
  EXPECT_EQ(ticks, 4);
}

// A wait of N seconds resumes on the first frame whose accumulated time reaches N.
struct WaitCase {
  float seconds;
  double dt;
  // The frame, counted from 1, on which the wait must end. With 0.25 s at 0.1 s a frame, the time
  // reads 0.1, 0.2, 0.3, so it is frame 3.
  long long frame;
};
class WaitFrames : public RoutinesTest, public ::testing::WithParamInterface<WaitCase> {};
TEST_P(WaitFrames, ResumesOnTheFirstFrameReachingTheWait) {
  const auto& p = GetParam();
  long long at = -1;
  MakeHost()->StartCoroutine(WaitThenMark(p.seconds, &at));
  // Stops one frame short to show that the wait does not end early. For a wait of 0 s this runs no
  // frames at all, so the check then shows that even a zero wait suspends until frame 1.
  Engine::RunFrames(int(p.frame) - 1, p.dt);
  EXPECT_EQ(at, -1);
  Frame(p.dt);
  EXPECT_EQ(at, p.frame);
}
INSTANTIATE_TEST_SUITE_P(Waits, WaitFrames,
                         ::testing::Values(WaitCase{1.0f, 1.0 / 60.0, 60}, WaitCase{0.5f, 0.1, 5},
                                           WaitCase{0.25f, 0.1, 3}, WaitCase{0.0f, 0.1, 1},
                                           WaitCase{3.0f, 0.02, 150}));

TEST_F(RoutinesTest, ScaledWaitsHoldAtTimeScaleZeroWhileRealTimeWaitsRun) {
  long long scaled = -1, real = -1;
  Host* h = MakeHost();
  Time::SetTimeScale(0);
  h->StartCoroutine(WaitThenMark(0.5f, &scaled));
  h->StartCoroutine(RealWaitThenMark(0.5f, &real));
  // At scale zero the frames still count but scaled time stands still. The real-time wait ends on
  // frame 5 (5 * 0.1 s), while the scaled one needs five more frames after the scale returns,
  // hence 605.
  Engine::RunFrames(600, 0.1);
  EXPECT_EQ(scaled, -1);
  EXPECT_EQ(real, 5);
  Time::SetTimeScale(1);
  Engine::RunFrames(5, 0.1);
  EXPECT_EQ(scaled, 605);
}

TEST_F(RoutinesTest, StopsWhenItsObjectIsDeactivatedOrDestroyedButNotWhenDisabled) {
  int a = 0, b = 0, c = 0;
  Host* ha = MakeHost("A");
  Host* hb = MakeHost("B");
  Host* hc = MakeHost("C");
  Coroutine ca = ha->StartCoroutine(Ticker(&a));
  Coroutine cb = hb->StartCoroutine(Ticker(&b));
  Coroutine cc = hc->StartCoroutine(Ticker(&c));
  ha->SetEnabled(false);
  hb->gameObject()->SetActive(false);
  Destroy(hc->gameObject());
  // Each ticker already stands at 1 from its start. The one on A gains three, B's was stopped
  // before any frame, and C's gets one more because Destroy waits for the end of the frame.
  Engine::RunFrames(3);
  EXPECT_EQ(a, 4) << "a disabled component's routines go on";
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2) << "destroyed at the end of the first frame";
  EXPECT_TRUE(ca.IsRunning());
  EXPECT_FALSE(cb.IsRunning());
  EXPECT_FALSE(cc.IsRunning());
  hb->gameObject()->SetActive(true);
  Engine::RunFrames(3);
  EXPECT_EQ(b, 1) << "reactivation does not restart a stopped routine";
}

TEST_F(RoutinesTest, StartingOnAnInactiveOrDestroyedObjectIsALoggedNoOp) {
  int ticks = 0;
  Host* h = MakeHost();
  h->gameObject()->SetActive(false);
  // The refused routine must not run even as far as its first wait, so ticks stays 0, and
  // activating the object afterwards does not start it late.
  EXPECT_FALSE(h->StartCoroutine(Ticker(&ticks)).IsRunning());
  h->gameObject()->SetActive(true);
  DestroyImmediate(h->gameObject());
  Frame();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RoutinesTest, StopFromInsideTheRoutineAndStopAllFromAnother) {
  Host* h = MakeHost();
  Lines log;
  // Filled in only when StartCoroutine returns, by which time the routine has already run to its
  // first wait. That is why selfStopper waits a frame before it uses self; without that wait it
  // would pass an empty handle.
  Coroutine self;
  auto selfStopper = [&]() -> Routine {
    log.push_back("before");
    co_await NextFrame{};
    h->StopCoroutine(self);
    co_await NextFrame{};
    log.push_back("after");  // never reached
  };
  auto sibling = [&](const char* n) -> Routine {
    for (;;) {
      log.push_back(n);
      co_await NextFrame{};
    }
  };
  h->StartCoroutine(sibling("x"));
  h->StartCoroutine(sibling("y"));
  self = h->StartCoroutine(selfStopper());
  Engine::RunFrames(2);
  EXPECT_FALSE(self.IsRunning());
  EXPECT_EQ(std::count(log.begin(), log.end(), "after"), 0);
  auto stopAll = [&]() -> Routine {
    // Reached inside StartCoroutine, before this routine has waited once. It ends x and y, which
    // would otherwise log on every frame, and the caller must not come back from the co_await that
    // follows.
    h->StopAllCoroutines();
    co_await NextFrame{};
    log.push_back("stopAll survived");
  };
  log.clear();
  h->StartCoroutine(stopAll());
  Engine::RunFrames(2);
  EXPECT_EQ(log, Lines{}) << "StopAllCoroutines from inside stops the caller too";
}

TEST_F(RoutinesTest, AwaitingAnotherRoutineResumesWhenItEnds) {
  Host* h = MakeHost();
  Lines log;
  // The captures belong to the lambda object and not to the coroutine, so the lambda must outlive
  // every routine made from it. A temporary lambda called on the spot would leave the routine with
  // dangling references.
  auto child = [&]() -> Routine {
    log.push_back("child start");
    co_await WaitForSeconds{0.1f};
    log.push_back("child end");
  };
  auto parent = [&]() -> Routine {
    log.push_back("parent start");
    co_await child();
    log.push_back("parent resumed");
  };
  h->StartCoroutine(parent());
  EXPECT_EQ(log, (Lines{"parent start", "child start"}));
  // At 0.02 s a frame the child's 0.1 s is due on frame 5; the sixth frame is spare.
  Engine::RunFrames(6, 0.02);
  EXPECT_EQ(log, (Lines{"parent start", "child start", "child end", "parent resumed"}));
}

TEST_F(RoutinesTest, WaitsForUntilEndOfFrameAndPhysicsStep) {
  Host* h = MakeHost();
  struct Late : Component {
    Lines* log;
    explicit Late(Lines* l) : log(l) {}
    void LateUpdate() override { log->push_back("late"); }
  };
  Lines log;
  h->gameObject()->AddComponent<Late>(&log);
  bool go = false;
  auto r = [&]() -> Routine {
    co_await WaitUntil{[&] { return go; }};
    log.push_back("until");
    co_await WaitForEndOfFrame{};
    log.push_back("end of frame");
    co_await WaitForFixedUpdate{};
    log.push_back("fixed");
  };
  h->StartCoroutine(r());
  // The clock reads 0.01 s after this frame and the predicate is still false. At 0.02 s the
  // physics step has passed before "until" is logged, so the physics wait, begun at the end of
  // that frame, skips 0.03 s and ends at 0.04 s.
  Frame(0.01);
  EXPECT_EQ(log, Lines{"late"});
  go = true;
  log.clear();
  Frame(0.01);  // the physics step at 0.02 s comes before the predicate is checked
  Frame(0.01);
  Frame(0.01);  // next step at 0.04 s
  EXPECT_EQ(log, (Lines{"until", "late", "end of frame", "late", "fixed", "late"}));
}

TEST_F(RoutinesTest, AnExceptionStopsOnlyThatRoutine) {
  Host* h = MakeHost();
  int ticks = 0;
  auto bad = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("broken");
  };
  Coroutine b = h->StartCoroutine(bad());
  h->StartCoroutine(Ticker(&ticks));
  Engine::RunFrames(2);
  EXPECT_FALSE(b.IsRunning());
  EXPECT_EQ(ticks, 3);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("broken"), std::string::npos);
}

TEST_F(RoutinesTest, RoutineHostedOnAKeptObjectSurvivesSceneLoads) {
  SceneManager::Register("Empty", [](Scene&) {});
  Host* keeper = MakeHost("Keeper");
  DontDestroyOnLoad(keeper->gameObject());
  int ticks = 0;
  keeper->StartCoroutine(Ticker(&ticks));
  // The host must be marked as kept before this load, or it would go with the old scene and take
  // its routine along.
  SceneManager::LoadScene("Empty");
  Engine::RunFrames(2);
  EXPECT_EQ(ticks, 3);
}

namespace {
// Waits for each of `seconds` in turn (0: a NextFrame instead), noting "name@frame" at each wake.
Routine Sequence(std::string name, std::vector<float> seconds, Lines* log) {
  for (float s : seconds) {
    if (s == 0)
      co_await NextFrame{};
    else
      co_await WaitForSeconds{s};
    log->push_back(name + "@" + std::to_string(Time::frameCount()));
  }
}
}  // namespace

// The order routines wake in is part of a battle (each may draw from the game's
// random stream): next-frame waits first, in the order they began, then timed
// waits soonest first, ties in the order they began. Routines that wait again
// while their list is being resumed wait for the next frame.
TEST_F(RoutinesTest, RoutinesWakeInTheOrderTheirWaitsAskForFrameAfterFrame) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<float>>> routines;  // started in this order
    Lines expected;
  };
  // Frames are 1/60 s here, and a new wait counts from the frame that began it, not from when the
  // last one was due. In the fourth case c wakes at frame 2 (0.033 s); another 0.02 s makes 0.053
  // s, which frame 4 is the first to reach.
  const Case cases[] = {
      {"same time: the order they began",
       {{"a", {0.1f}}, {"b", {0.1f}}, {"c", {0.1f}}},
       {"a@6", "b@6", "c@6"}},
      {"soonest first, whatever the start order",
       {{"late", {0.2f}}, {"early", {0.05f}}, {"mid", {0.1f}}},
       {"early@3", "mid@6", "late@12"}},
      {"next-frame waits before timed ones of the same frame",
       {{"timed", {0.01f}}, {"next", {0, 0}}},
       {"next@1", "timed@1", "next@2"}},
      {"waits that come and go, each waking its own routine",
       {{"a", {0.05f, 0.05f, 0.05f}}, {"b", {0.15f}}, {"c", {0.02f, 0.02f, 0.1f}}},
       {"c@2", "a@3", "c@4", "a@6", "a@9", "b@9", "c@10"}},
      {"waiting again on the list being resumed",
       {{"x", {0, 0, 0}}, {"y", {0, 0.05f, 0}}},
       {"x@1", "y@1", "x@2", "x@3", "y@4", "y@5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the frame count, so each case can expect numbers counted from 1, and clears away
    // the previous case's host and routines.
    Engine::Reset();
    Lines log;
    Host* host = MakeHost();
    for (const auto& [name, seconds] : c.routines) host->StartCoroutine(Sequence(name, seconds, &log));
    Engine::RunFrames(15);
    EXPECT_EQ(log, c.expected);
  }
}

namespace {
enum class WaitOn { NextFrame, EndOfFrame, PhysicsStep, Seconds, RealSeconds, Predicate, AnotherRoutine };
Routine Pause(float seconds) { co_await WaitForSeconds{seconds}; }
// Waits once as `on` asks (a short wait: it is due within the first few frames), then notes "name@frame".
Routine WaitOnceThenMark(WaitOn on, std::string name, Lines* log) {
  switch (on) {
    case WaitOn::NextFrame: co_await NextFrame{}; break;
    case WaitOn::EndOfFrame: co_await WaitForEndOfFrame{}; break;
    case WaitOn::PhysicsStep: co_await WaitForFixedUpdate{}; break;
    case WaitOn::Seconds: co_await WaitForSeconds{0.05f}; break;
    case WaitOn::RealSeconds: co_await WaitForSecondsRealtime{0.05f}; break;
    // The predicate is true from the start, yet the routine must still suspend: the test below
    // asserts that it is running right after StartCoroutine.
    case WaitOn::Predicate: co_await WaitUntil{[] { return true; }}; break;
    case WaitOn::AnotherRoutine: co_await Pause(0.05f); break;
  }
  log->push_back(name + "@" + std::to_string(Time::frameCount()));
}
Routine AwaitLongPause(std::string name, Lines* log) {
  co_await Pause(0.5f);
  log->push_back(name + "@" + std::to_string(Time::frameCount()));
}
}  // namespace

// A routine that ends while its wait is still queued leaves that wait behind.
// The routine started next takes over its place in the routine table; the
// wait left behind must resume neither the old routine nor the new one, and
// the old handle must not come to name the new routine.
TEST_F(RoutinesTest, AWaitLeftBehindByAStoppedRoutineWakesNobody) {
  enum class Ending { StopCoroutine, StopAllCoroutines, OwnerDestroyed };
  const std::pair<WaitOn, const char*> waits[] = {
      {WaitOn::NextFrame, "next frame"},     {WaitOn::EndOfFrame, "end of frame"},
      {WaitOn::PhysicsStep, "physics step"}, {WaitOn::Seconds, "seconds"},
      {WaitOn::RealSeconds, "real seconds"}, {WaitOn::Predicate, "predicate"},
      {WaitOn::AnotherRoutine, "another routine"},
  };
  const std::pair<Ending, const char*> endings[] = {
      {Ending::StopCoroutine, "StopCoroutine"},
      {Ending::StopAllCoroutines, "StopAllCoroutines"},
      {Ending::OwnerDestroyed, "owner destroyed"},
  };
  for (const auto& [on, waitName] : waits)
    for (const auto& [ending, endingName] : endings) {
      SCOPED_TRACE(std::string(waitName) + ", " + endingName);
      Engine::Reset();
      Lines log;
      // Two hosts, so that stopping or destroying everything on the first cannot touch the routine
      // started on the second.
      Host* first = MakeHost("First");
      Host* second = MakeHost("Second");
      Coroutine stopped = first->StartCoroutine(WaitOnceThenMark(on, "stopped", &log));
      ASSERT_TRUE(stopped.IsRunning());
      switch (ending) {
        case Ending::StopCoroutine: first->StopCoroutine(stopped); break;
        case Ending::StopAllCoroutines: first->StopAllCoroutines(); break;
        case Ending::OwnerDestroyed: DestroyImmediate(first->gameObject()); break;
      }
      EXPECT_FALSE(stopped.IsRunning());
      // It waits for another routine: a wrong wake-up of any kind would resume it early.
      Coroutine next = second->StartCoroutine(AwaitLongPause("next", &log));
      EXPECT_TRUE(next.IsRunning());
      EXPECT_FALSE(stopped.IsRunning()) << "the old handle names the new routine";
      EXPECT_FALSE(stopped == next);
      // Long enough for both waits: the one left behind is due within a few frames, and the 0.5 s
      // pause ends on frame 30. A stray wake-up would show as a "stopped@" line or as "next@" with
      // a smaller number.
      Engine::RunFrames(40);
      EXPECT_EQ(log, Lines{"next@30"});
    }
}

TEST_F(RoutinesTest, AHandleFromTheRunBeforeNamesNothingInTheNext) {
  int before = 0, after = 0;
  Coroutine old = MakeHost()->StartCoroutine(Ticker(&before));
  ASSERT_TRUE(old.IsRunning());
  Engine::Reset();
  EXPECT_FALSE(old.IsRunning());
  Coroutine fresh = MakeHost()->StartCoroutine(Ticker(&after));
  EXPECT_TRUE(fresh.IsRunning());
  EXPECT_FALSE(old.IsRunning());
  EXPECT_FALSE(old == fresh);
  Engine::RunFrames(2);
  // Still 1 from its start: the reset dropped the old routine, so the two frames moved only the
  // new one, to 1 + 2 = 3.
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 3);
}
