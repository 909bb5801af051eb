// What one run is: Engine::Reset gives every per-run slot back its fresh value,
// and systems run in their declared order whatever order they came in.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using eng::Engine;
using eng::PerRun;
using eng::SystemOrder;

// One slot of each kind, as the engine and the game declare them.
PerRun<bool> flag = false;
PerRun<int> count = 3;
PerRun<const char*> name = "fresh";
PerRun<std::vector<int>> recorded;
PerRun<std::string> text = "fresh";
PerRun<std::function<int()>> hook = [] { return 1; };
PerRun<eng::Ref<eng::GameObject>> handle;
PerRun<std::function<int()>> installed;  // given a process-wide value with SetFresh

using RunTest = EngineTest;

TEST_F(RunTest, ResetGivesEverySlotBackItsFreshValue) {
  installed = [] { return 7; };
  installed.SetFresh(installed.value());
  eng::GameObject* go = eng::GameObject::Create("Kept by handle");

  flag = true;
  count.value() += 4;
  name = "run";
  recorded.push_back(5);
  text += " and used";
  hook = [] { return 2; };
  handle = go;
  installed = nullptr;
  // Each was really set.
  EXPECT_TRUE(flag);
  EXPECT_EQ(count, 7);
  EXPECT_STREQ(name, "run");
  EXPECT_EQ(recorded, (std::vector<int>{5}));
  EXPECT_EQ(text, "fresh and used");
  EXPECT_EQ(hook(), 2);
  EXPECT_EQ(handle.get(), go);
  EXPECT_FALSE(installed);

  Engine::Reset();
  EXPECT_FALSE(flag);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(name, "fresh");
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(text, "fresh");
  EXPECT_EQ(hook(), 1);
  EXPECT_EQ(handle.get(), nullptr);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed(), 7);  // the installed value, not the declared one
  installed.SetFresh(nullptr);
}

// What an object records while it is torn down is forgotten with the run.
struct RecordsWhenDestroyed : eng::Component {
  void OnDestroy() override { recorded.push_back(9); }
};

TEST_F(RunTest, WhatTheTeardownRecordsIsForgottenToo) {
  eng::GameObject::Create("Recorder")->AddComponent<RecordsWhenDestroyed>();
  Engine::Reset();
  EXPECT_TRUE(recorded.empty());
  // The object was really destroyed by the reset: a later destroy records again.
  eng::GameObject* go = eng::GameObject::Create("Recorder");
  go->AddComponent<RecordsWhenDestroyed>();
  eng::DestroyImmediate(go);
  EXPECT_EQ(recorded, (std::vector<int>{9}));
}

TEST_F(RunTest, ASlotDeclaredInAFunctionJoinsTheResetWhenFirstReached) {
  auto local = []() -> PerRun<int>& {
    static PerRun<int> slot = 10;
    return slot;
  };
  local() = 11;
  Engine::Reset();
  EXPECT_EQ(local(), 10);
}

// A system that writes its name into the journal in every hook.
class NamedSystem : public eng::System {
 public:
  NamedSystem(std::string name, SystemOrder order, Journal& j) : name_(std::move(name)), order_(order), j_(j) {}
  SystemOrder order() const override { return order_; }
  void FixedStep() override { j_.Add("fixed " + name_); }
  void AfterRoutines() override { j_.Add("routines " + name_); }
  void EndOfFrame() override { j_.Add("end " + name_); }

 private:
  std::string name_;
  SystemOrder order_;
  Journal& j_;
};

TEST_F(RunTest, SystemsRunInTheirDeclaredOrderNotTheOrderTheyCameIn) {
  NamedSystem drawing("drawing", SystemOrder::Drawing, j), audio("audio", SystemOrder::Audio, j),
      physics("physics", SystemOrder::Physics, j), ui("ui", SystemOrder::UiEvents, j),
      loads("loads", SystemOrder::AssetLoads, j), particles("particles", SystemOrder::Particles, j),
      animation("animation", SystemOrder::Animation, j), secondUi("ui 2", SystemOrder::UiEvents, j);
  for (eng::System* s : {&drawing, &audio, &ui, &physics, &particles, &secondUi, &loads, &animation, &ui})
    Engine::AddSystem(s);
  Engine::Step(0.02);  // one physics step
  for (eng::System* s : {&drawing, &audio, &ui, &physics, &particles, &secondUi, &loads, &animation})
    Engine::RemoveSystem(s);

  const std::vector<std::string> order{"physics", "loads", "animation", "ui", "ui 2", "particles", "audio", "drawing"};
  std::vector<std::string> expected;
  for (const char* hook : {"fixed ", "routines ", "end "})
    for (const std::string& n : order) expected.push_back(hook + n);
  EXPECT_EQ(j.lines, expected);  // `ui`, registered twice, runs once
}

}  // namespace
