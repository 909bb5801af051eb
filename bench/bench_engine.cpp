// One engine frame of a busy battle: 2,000 objects updating, 10,000 routines
// suspended on mixed waits and 500 trigger colliders walking through each other;
// one physics step of a crowded lane; and one animation pass of a field of units.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/physics2d.h>

namespace {

struct Walker : eng::Component {
  float speed = 1;
  void Update() override {
    eng::Vector3 p = transform().localPosition();
    p.x += speed * eng::Time::deltaTime();
    if (p.x > 50) p.x = -50;
    transform().SetLocalPosition(p);
  }
};

struct Host : eng::Component {};

eng::Routine Ticking() {
  for (;;) co_await eng::NextFrame{};
}
eng::Routine Sleeping(float s) {
  for (;;) co_await eng::WaitForSeconds{s};
}
eng::Routine SleepingReal(float s) {
  for (;;) co_await eng::WaitForSecondsRealtime{s};
}
eng::Routine Watching(const bool* flag) { co_await eng::WaitUntil{[flag] { return *flag; }}; }

void BuildBattle(bool& never) {
  eng::Engine::Reset();
  std::vector<Host*> hosts;
  for (int i = 0; i < 2000; ++i) {
    auto* go = eng::GameObject::Create("Unit" + std::to_string(i));
    go->transform().SetLocalPosition({float(i % 100) - 50.f, float(i / 100) * 0.5f, 0});
    go->AddComponent<Walker>()->speed = 0.5f + float(i % 7);
    hosts.push_back(go->AddComponent<Host>());
    if (i < 500) {
      auto* c = go->AddComponent<eng::BoxCollider2D>();
      c->isTrigger = true;
      c->size = {0.8f, 0.8f};
    }
  }
  for (int i = 0; i < 10000; ++i) {
    Host* h = hosts[size_t(i) % hosts.size()];
    switch (i % 4) {
      case 0: h->StartCoroutine(Ticking()); break;
      case 1: h->StartCoroutine(Sleeping(0.5f + float(i % 10) * 0.1f)); break;
      case 2: h->StartCoroutine(SleepingReal(1.0f + float(i % 5) * 0.1f)); break;
      default: h->StartCoroutine(Watching(&never)); break;
    }
  }
  eng::Engine::RunFrames(10, 0.02);
}

void BM_BattleFrame(benchmark::State& state) {
  bool never = false;
  BuildBattle(never);
  for (auto _ : state) eng::Engine::Step(0.02);  // one physics step per frame
  state.counters["contacts"] = double(eng::Physics2D::contactCount());
  eng::Engine::Reset();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

// One physics step of a lane: two armies of trigger boxes (a unit's size) march
// into each other, bunch up and pass through, with round shots flying over
// them. Nearly nothing else runs, so the figure is the trigger contacts' own.
struct Marcher : eng::Component {
  float speed = 1;
  void FixedUpdate() override {
    eng::Vector3 p = transform().localPosition();
    p.x += speed * eng::Time::fixedDeltaTime();
    if (p.x > 20) p.x = -20;
    if (p.x < -20) p.x = 20;
    transform().SetLocalPosition(p);
  }
};

void BM_TriggerLane(benchmark::State& state) {
  eng::Engine::Reset();
  const int perSide = int(state.range(0));
  for (int i = 0; i < 2 * perSide; ++i) {
    const bool left = i % 2 == 0;
    auto* go = eng::GameObject::Create("Unit" + std::to_string(i));
    go->transform().SetLocalPosition({(left ? -1.f : 1.f) * float(i % 37) * 0.4f, float(i % 3) * 0.05f, 0});
    go->AddComponent<Marcher>()->speed = (left ? 1.f : -1.f) * (0.5f + float(i % 5) * 0.25f);
    if (i % 5 == 4) {
      auto* c = go->AddComponent<eng::CircleCollider2D>();
      c->isTrigger = true;
      c->radius = 0.2f;
      go->transform().SetLocalPosition(go->transform().localPosition() + eng::Vector3{0, 1.5f, 0});
    } else {
      auto* c = go->AddComponent<eng::BoxCollider2D>();
      c->isTrigger = true;
      c->size = {0.6f, 1.f};
      c->offset = {0, 0.5f};
    }
  }
  eng::Engine::RunFrames(10, 0.02);
  for (auto _ : state) eng::Engine::Step(0.02);  // one physics step per frame
  state.counters["contacts"] = double(eng::Physics2D::contactCount());
  eng::Engine::Reset();
}
BENCHMARK(BM_TriggerLane)->Arg(75)->Arg(300)->Unit(benchmark::kMicrosecond);

// One frame of a field of units' animators and nothing else: most walk (a
// looping state without events), one in ten strikes (an event lands mid-clip,
// then it walks again) and is set striking anew every second.
void BM_AnimatorFrame(benchmark::State& state) {
  eng::Engine::Reset();
  const auto controller = eng::AnimatorController::Builder()
                              .State("Walk", 0.8f)
                              .Loop()
                              .State("Hit", 0.6f)
                              .Event(0.4f, "DoDamage")
                              .ExitTo("Walk")
                              .Build();
  std::vector<eng::Animator*> strikers;
  for (int i = 0; i < int(state.range(0)); ++i) {
    auto* a = eng::GameObject::Create("Unit" + std::to_string(i))->AddComponent<eng::Animator>();
    a->controller = controller;
    a->speed = 0.8f + float(i % 5) * 0.1f;
    if (i % 10 == 0) strikers.push_back(a);
  }
  eng::Engine::RunFrames(2, 1.0 / 60);
  long long frame = 0;
  for (auto _ : state) {
    if (frame++ % 60 == 0)
      for (eng::Animator* a : strikers) a->Play("Hit", 0, 0);
    eng::Engine::Step(1.0 / 60);
  }
  eng::Engine::Reset();
}
BENCHMARK(BM_AnimatorFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
