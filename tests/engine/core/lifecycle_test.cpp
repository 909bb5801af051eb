/*
 * Checks the engine's frame loop: when components awake, start, update and are destroyed, how a
 * pass copes with changes made while it runs, and the time, random and Back services around it.
 * Tests attach a Recorder or a small local component that appends to a list, step the world with
 * Frame or RunFrames, and compare the list. The frame length matters: the physics step is 0.02 s,
 * so shorter frames keep FixedUpdate out of the expected lists. Components hold raw pointers into
 * the test, so a list must outlive the components that write to it.
 */
#include <algorithm>
#include <functional>
#include <utility>

#include "fixture.h"

using namespace eng;
using Lines = std::vector<std::string>;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, OrderOfCallsOverAFrame) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>(&j, "a");
  EXPECT_EQ(j.lines, (Lines{"a.Awake", "a.OnEnable"}));
  j.lines.clear();
  // One frame as long as the physics step, so FixedUpdate runs exactly once, between Start and
  // Update.
  Frame(0.02);
  EXPECT_EQ(j.lines, (Lines{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  j.lines.clear();
  go->SetActive(false);
  go->SetActive(true);
  // Destroy only marks the object: it still gets this frame's Update and LateUpdate, and OnDisable
  // and OnDestroy come at the end. The toggles above call OnDisable and OnEnable at once, and
  // Start does not come a second time.
  Destroy(go);
  Frame(0.01);  // no physics step this frame
  EXPECT_EQ(j.lines, (Lines{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, ObjectsCreatedMidFrameStartBeforeTheirFirstUpdate) {
  struct Spawner : Component {
    Journal* j;
    explicit Spawner(Journal* jj) : j(jj) {}
    void Update() override {
      // The new object awakes at once, inside this Update, but joins the frame loop only in the
      // next frame, where Start comes first.
      if (Time::frameCount() == 1) GameObject::Create("New")->AddComponent<Recorder>(j, "n");
    }
  };
  GameObject::Create("S")->AddComponent<Spawner>(&j);
  Frame(0.005);
  EXPECT_EQ(j.lines, (Lines{"n.Awake", "n.OnEnable"})) << "no Update in the frame it was made";
  j.lines.clear();
  Frame(0.005);
  EXPECT_EQ(j.lines, (Lines{"n.Start", "n.Update", "n.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsOfInactiveObjectsAwakeWhenFirstActivated) {
  GameObject* parent = GameObject::Create("P");
  parent->SetActive(false);
  // The child's own switch is on; being under an inactive parent is enough to hold back Awake
  // until the parent is switched on.
  GameObject* child = GameObject::Create("C", parent);
  child->AddComponent<Recorder>(&j, "c");
  Frame();
  EXPECT_TRUE(j.lines.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(j.lines, (Lines{"c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
  auto* r = GameObject::Create("A")->AddComponent<Recorder>(&j, "a");
  // Awake has already run, but Start has not. Start waits for the first frame in which the
  // component is enabled, not just the first frame.
  r->SetEnabled(false);
  j.lines.clear();
  Frame(0.005);
  EXPECT_TRUE(j.lines.empty());
  r->SetEnabled(true);
  Frame(0.005);
  EXPECT_EQ(j.lines, (Lines{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, UpdateOrderIsCreationOrder) {
  for (const char* n : {"first", "second", "third"}) GameObject::Create(n)->AddComponent<Recorder>(&j, n);
  j.lines.clear();
  Frame(0.01);
  Lines updates;
  for (auto& l : j.lines)
    if (l.ends_with(".Update")) updates.push_back(l);
  EXPECT_EQ(updates, (Lines{"first.Update", "second.Update", "third.Update"}));
}

// An Update that switches others on and off: the pass reaches, in creation
// order, whoever is enabled when their turn comes.
TEST_F(LifecycleTest, SwitchingComponentsDuringAPassTakesEffectWhenTheirTurnComes) {
  struct Switcher : Recorder {
    using Recorder::Recorder;
    std::vector<std::pair<Component*, bool>> once;
    void Update() override {
      Recorder::Update();
      for (auto [c, on] : once) c->SetEnabled(on);
      once.clear();
    }
  };
  auto* early = GameObject::Create("E")->AddComponent<Recorder>(&j, "early");
  auto* sw = GameObject::Create("S")->AddComponent<Switcher>(&j, "switcher");
  GameObject::Create("B")->AddComponent<Recorder>(&j, "b");
  auto* later = GameObject::Create("L")->AddComponent<Recorder>(&j, "later");
  auto* last = GameObject::Create("Z")->AddComponent<Recorder>(&j, "last");
  Frame(0.005);  // all started
  early->SetEnabled(false);
  last->SetEnabled(false);
  // early had its turn before the switcher, so switching it on counts from the next frame. later
  // and last are still to come, so their changes count in this pass.
  sw->once = {{later, false}, {last, true}, {early, true}};
  auto updates = [&] {
    Lines out;
    for (auto& l : j.lines)
      if (l.ends_with(".Update")) out.push_back(l);
    j.lines.clear();
    return out;
  };
  j.lines.clear();
  Frame(0.005);
  EXPECT_EQ(updates(), (Lines{"switcher.Update", "b.Update", "last.Update"}))
      << "early's turn had passed; later was switched off before its turn";
  Frame(0.005);
  EXPECT_EQ(updates(), (Lines{"early.Update", "switcher.Update", "b.Update", "last.Update"}));
}

// The pass goes on from the component it just ran: when that one's Update changed
// the list around it (switched itself or an earlier one off or on, destroyed
// itself), the pass still runs every later one once, in creation order, and
// never one whose turn has passed.
TEST_F(LifecycleTest, AnUpdateChangingTheListAroundItselfLeavesTheRestOfThePassAlone) {
  enum Act { kSelfOff, kSelfOffOn, kSelfDestroy, kAOff, kAOn, kBOff, kAOnBOff, kDOff, kSelfOffDOn };
  struct Case {
    const char* what;
    bool aStartsOff, dStartsOff;
    std::vector<Act> acts;  // done by C's Update, in order
    Lines updates;
  };
  // Turns run A to E and the acts happen in C's. Changes to A or B therefore never show in this
  // frame's list: B is listed even when C switches it off. D's turn is still ahead, so switching
  // it off removes it and switching it on adds it.
  const Case cases[] = {
      {"C switches itself off", false, false, {kSelfOff}, {"A", "B", "C", "D", "E"}},
      {"C switches itself off and on again", false, false, {kSelfOffOn}, {"A", "B", "C", "D", "E"}},
      {"C destroys itself", false, false, {kSelfDestroy}, {"A", "B", "C", "D", "E"}},
      {"C switches off A, whose turn has passed", false, false, {kAOff}, {"A", "B", "C", "D", "E"}},
      {"C switches on A, whose turn has passed", true, false, {kAOn}, {"B", "C", "D", "E"}},
      {"C switches off B", false, false, {kBOff}, {"A", "B", "C", "D", "E"}},
      {"C switches A on and B off: C stays where it was", true, false, {kAOnBOff}, {"B", "C", "D", "E"}},
      {"C switches off D before its turn", false, false, {kDOff}, {"A", "B", "C", "E"}},
      {"C switches itself off and D on", false, true, {kSelfOffDOn}, {"A", "B", "C", "D", "E"}},
  };
  struct Tagged : Component {
    Lines* out = nullptr;
    std::string tag;
    std::function<void()> onUpdate;
    void Update() override {
      out->push_back(tag);
      // The exchange empties onUpdate first, so the act runs once, and it moves the function into
      // a temporary. That matters for the self-destroy case: the component and its members are
      // gone while the function is still running, but the temporary lives until the call returns.
      if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Lines updates;
    std::vector<Tagged*> t;
    std::vector<GameObject*> objects;
    for (const char* n : {"A", "B", "C", "D", "E"}) {
      objects.push_back(GameObject::Create(n));
      auto* c = objects.back()->AddComponent<Tagged>();
      c->out = &updates;
      c->tag = n;
      t.push_back(c);
    }
    Frame(0.005);  // all started
    ASSERT_EQ(updates, (Lines{"A", "B", "C", "D", "E"}));
    if (k.aStartsOff) t[0]->SetEnabled(false);
    if (k.dStartsOff) t[3]->SetEnabled(false);
    Tagged* self = t[2];
    bool ran = false;
    t[2]->onUpdate = [&, self] {
      ran = true;
      for (Act a : k.acts) switch (a) {
          case kSelfOff: self->SetEnabled(false); break;
          case kSelfOffOn: self->SetEnabled(false), self->SetEnabled(true); break;
          case kSelfDestroy: DestroyImmediate(self); break;
          case kAOff: t[0]->SetEnabled(false); break;
          case kAOn: t[0]->SetEnabled(true); break;
          case kBOff: t[1]->SetEnabled(false); break;
          case kAOnBOff: t[0]->SetEnabled(true), t[1]->SetEnabled(false); break;
          case kDOff: t[3]->SetEnabled(false); break;
          case kSelfOffDOn: self->SetEnabled(false), t[3]->SetEnabled(true); break;
        }
    };
    updates.clear();
    Frame(0.005);
    EXPECT_EQ(updates, k.updates);
    ASSERT_TRUE(ran) << "C's Update did what the case says";
    // The components point at this round's updates list, which ends with the round, so they must
    // be gone before the next round steps a frame.
    for (GameObject* go : objects) DestroyImmediate(go);
    Frame(0.005);
  }
}

// The frame must let go of it even so: a freed pointer left in the frame's lists
// would be read on every later frame (the sanitizer build catches that).
TEST_F(LifecycleTest, AComponentSwitchedOnAgainByItsOwnOnDestroyNeverRunsAgain) {
  struct Stubborn : Recorder {
    using Recorder::Recorder;
    void OnDestroy() override {
      Recorder::OnDestroy();
      SetEnabled(false);
      SetEnabled(true);  // the engine enables it again: it is not destroyed yet
    }
  };
  GameObject* go = GameObject::Create("A");
  Ref<Stubborn> c(go->AddComponent<Stubborn>(&j, "a"));
  Frame(0.02);
  Destroy(c.get());
  Frame(0.02);
  ASSERT_FALSE(c) << "destroyed at the end of that frame";
  // The first OnEnable came from AddComponent. Without the second, the checks below would pass
  // without testing anything.
  ASSERT_EQ(std::count(j.lines.begin(), j.lines.end(), "a.OnEnable"), 2) << "its OnDestroy enabled it again";
  j.lines.clear();
  for (int i = 0; i < 3; ++i) Frame(0.02);
  EXPECT_TRUE(j.lines.empty()) << j.lines.front();
  GameObject::Create("Next")->AddComponent<Recorder>(&j, "next");  // may reuse the freed memory
  Frame(0.02);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "next.Update"), 1);
  EXPECT_EQ(std::count_if(j.lines.begin(), j.lines.end(), [](const std::string& l) { return l.starts_with("a."); }),
            0);
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachLiveComponents) {
  struct App : Component {
    Lines* out;
    explicit App(Lines* o) : out(o) {}
    void OnApplicationPause(bool p) override { out->push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { out->push_back("quit"); }
  };
  Lines out;
  GameObject::Create("App")->AddComponent<App>(&out);
  Engine::SetApplicationPaused(true);
  // Pausing twice in a row is one change, so one pause is reported.
  Engine::SetApplicationPaused(true);
  Engine::SetApplicationPaused(false);
  Engine::Quit();
  EXPECT_EQ(out, (Lines{"pause", "resume", "quit"}));
}

// Time ---------------------------------------------------------------------------

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
  struct Count : Component {
    int steps = 0;
    void FixedUpdate() override {
      ++steps;
      // Inside FixedUpdate the delta is the fixed step, not the 1/60 s of the frame.
      EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
    }
  };
  auto* c = GameObject::Create("C")->AddComponent<Count>();
  Engine::RunFrames(60, 1.0 / 60.0);  // one second
  EXPECT_EQ(c->steps, 50);
  Time::SetTimeScale(0);
  Engine::RunFrames(60, 1.0 / 60.0);
  EXPECT_EQ(c->steps, 50) << "no physics while the time scale is 0";
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-4);
  EXPECT_NEAR(Time::time(), 1.0, 1e-4);
  // Half a second at scale 2 is one more second of game time, so 50 steps join the first 50. Real
  // time ignores the scale: 1 + 1 + 0.5 = 2.5 s.
  Time::SetTimeScale(2);
  Engine::RunFrames(30, 1.0 / 60.0);
  EXPECT_EQ(c->steps, 100);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.5, 1e-4);
}

TEST_F(LifecycleTest, ALongStallCountsAsAThirdOfASecond) {
  Frame(5.0);
  EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime, 1e-6);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0, 1e-6) << "real time still tells the truth";
}

TEST_F(LifecycleTest, RealTimeSourceCanBeInjected) {
  double now = 100;
  Time::SetRealtimeSource([&] { return now; });
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 100);
  now = 101.5;
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 101.5f);
  // The lambda reads a local variable, so it must be removed before the test returns.
  Time::SetRealtimeSource(nullptr);
}

// Random ----------------------------------------------------------------------------

TEST_F(LifecycleTest, RandomRangesAndSeeds) {
  RandomStream a(7), b(7), c(8);
  std::vector<int> da, db, dc;
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int x = a.Range(0, 4);
    da.push_back(x);
    db.push_back(b.Range(0, 4));
    // Drawn and thrown away: a also draws a float each round, and b must use up the same amount of
    // the stream for the integers to match.
    b.Range(1.0f, 2.0f);
    dc.push_back(c.Range(0, 4));
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 4) << "the upper bound is excluded";
    float f = a.Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
    sawLow |= x == 0;
    sawHigh |= x == 3;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(da, db) << "the same seed gives the same draws";
  EXPECT_NE(da, dc);
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range gives its lower end";
  // An inverted range is treated like an empty one and gives the first argument.
  EXPECT_EQ(a.Range(5, 2), 5);
  EXPECT_FLOAT_EQ(a.Range(3.f, 3.f), 3.f);
}

TEST_F(LifecycleTest, GameAndCosmeticStreamsAreIndependent) {
  Random::InitState(1);
  const int first = Random::Range(0, 1000000);
  // The same seed again, with ten cosmetic draws in between this time; if the streams shared
  // state, the next number would differ.
  Random::InitState(1);
  for (int i = 0; i < 10; ++i) Random::Cosmetic().NextU32();
  EXPECT_EQ(Random::Range(0, 1000000), first) << "cosmetic draws never shift the game stream";
}

TEST(RandomFloat, BothEndsCanBeDrawn) {
  // value() maps 24 random bits onto [0, 1]: the top pattern gives exactly 1.
  RandomStream r(3);
  float maxSeen = 0, minSeen = 1;
  for (int i = 0; i < 4'000'000; ++i) {
    float v = r.value();
    maxSeen = std::max(maxSeen, v);
    minSeen = std::min(minSeen, v);
  }
  // Four million draws put about 400 into each outer 0.0001 of the range, so both bounds are met
  // with a wide margin, and the fixed seed makes every run the same.
  EXPECT_GT(maxSeen, 0.9999f);
  EXPECT_LT(minSeen, 0.0001f);
}

TEST_F(LifecycleTest, InheritedPerFrameMethodsAreCalled) {
  struct Base : Component {
    int* n;
    explicit Base(int* c) : n(c) {}
    void Update() override { ++*n; }
  };
  struct Derived : Base {
    using Base::Base;
  };
  struct OnlyLate : Component {
    int* n;
    explicit OnlyLate(int* c) : n(c) {}
    void LateUpdate() override { *n += 10; }
  };
  int count = 0;
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Derived>(&count);
  go->AddComponent<OnlyLate>(&count);
  Engine::RunFrames(2);
  // Each frame adds 1 from the inherited Update and 10 from LateUpdate, so two frames give 22; a
  // missed or doubled call would change the sum.
  EXPECT_EQ(count, 22);
}

// "Back" ------------------------------------------------------------------------

TEST_F(LifecycleTest, BackGoesToTheNewestHandlerThatTakesIt) {
  struct Back : Component {
    Lines* out;
    std::string name;
    bool takes;
    Back(Lines* o, std::string n, bool t) : out(o), name(std::move(n)), takes(t) {}
    bool OnBackPressed() override {
      out->push_back(name);
      return takes;
    }
  };
  struct Case {
    const char* what;
    bool menuTakes, popupTakes, popupActive, popupDestroyed;
    Lines asked;
    bool taken;
  };
  // Handlers are asked from newest to oldest until one returns true; popup is made after menu, so
  // it comes first. Popups that are inactive or destroyed are passed over, and PressBack returns
  // false when all asked decline.
  const Case cases[] = {
      {"the newest takes it", true, true, true, false, {"popup"}, true},
      {"a declining popup passes it on", true, false, true, false, {"popup", "menu"}, true},
      {"a hidden popup is not asked", true, true, false, false, {"menu"}, true},
      {"a destroyed popup is not asked", true, true, true, true, {"menu"}, true},
      {"nobody takes it", false, false, true, false, {"popup", "menu"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines out;
    GameObject* menu = GameObject::Create("Menu");
    menu->AddComponent<Back>(&out, "menu", c.menuTakes);
    GameObject::Create("Plain")->AddComponent<Recorder>(&j, "plain");  // has no handler
    GameObject* popup = GameObject::Create("Popup");
    popup->AddComponent<Back>(&out, "popup", c.popupTakes);
    popup->SetActive(c.popupActive);
    if (c.popupDestroyed) DestroyImmediate(popup);
    EXPECT_EQ(Engine::PressBack(), c.taken);
    EXPECT_EQ(out, c.asked);
    // The components point at this round's list, and a menu left over would be asked in the next
    // round.
    Engine::Reset();
  }
}

TEST_F(LifecycleTest, AHandlerOpeningAScreenIsTheOnlyOneAskedThatPress) {
  struct Opener : Component {
    int* presses;
    explicit Opener(int* p) : presses(p) {}
    bool OnBackPressed() override {
      ++*presses;
      struct Closer : Component {
        bool OnBackPressed() override {
          ADD_FAILURE() << "made during the press, asked by it";
          return true;
        }
      };
      // The new handler is now the newest. The press must neither go to it nor start over, so its
      // own method fails the test if it is called.
      GameObject::Create("Opened")->AddComponent<Closer>();
      return true;
    }
  };
  int presses = 0;
  GameObject::Create("Menu")->AddComponent<Opener>(&presses);
  EXPECT_TRUE(Engine::PressBack());
  EXPECT_EQ(presses, 1);
}
