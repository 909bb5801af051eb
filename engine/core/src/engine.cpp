#include "eng/engine.h"

#include <algorithm>
#include <vector>

#include "eng/object.h"
#include "world.h"

namespace eng {

std::vector<System*>& Systems() {
  static std::vector<System*> s;
  return s;
}

namespace {
template <class F>
void ForEachLive(F&& f) {
  World& w = World::Get();
  const size_t n = w.components.size();  // components added during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = w.components[i];
    if (!c->IsDestroyed()) f(c);
  }
}
bool Runs(Component* c) { return c->startedInternal() && c->isActiveAndEnabled(); }
// Walks the enabled components of the phase in creation order; components added
// during the pass wait for the next one.
template <class F>
void RunPhase(World::Phase phase, F&& f) {
  World& w = World::Get();
  World::WalkInOrder(w.enabled[phase], w.nextOrder, [&](Component* c) {
    if (Runs(c)) f(c);
  });
}
// Calls f on the systems registered when the pass begins (one may add or remove
// a system meanwhile). The copy goes to a buffer the world keeps, so a frame
// allocates nothing for it; read by index, it stays safe even if the world is
// cleared meanwhile.
template <class F>
void ForEachSystem(F&& f) {
  std::vector<System*>& snapshot = World::Get().systemsSnapshot;
  snapshot.assign(Systems().begin(), Systems().end());
  for (size_t i = 0; i < snapshot.size(); ++i) f(snapshot[i]);
}

// The body of Engine::Step, once the frame has begun.
void RunFrame(World& w) {
  while (timing::NextFixedStep()) {
    timing::BeginFixed();
    w.RunPendingStarts();
    RunPhase(World::kFixedPhase, [](Component* c) { c->FixedUpdate(); });
    ForEachSystem([](System* s) { s->FixedStep(); });
    sched::ResumeFixed();
    timing::EndFixed();
  }

  w.RunPendingStarts();
  RunPhase(World::kUpdatePhase, [](Component* c) { c->Update(); });
  sched::ResumeNextFrame();
  ForEachSystem([](System* s) { s->AfterRoutines(); });
  RunPhase(World::kLatePhase, [](Component* c) { c->LateUpdate(); });
  sched::ResumeEndOfFrame();
  w.Purge();
  w.ProcessSceneOps();
  w.inFrame = false;
  ForEachSystem([](System* s) { s->EndOfFrame(); });
}

}  // namespace

void Engine::Step(double unscaledDt) {
  World& w = World::Get();
  if (w.inFrame) {
    Debug::LogError("Engine::Step called from inside a frame; ignored");
    return;
  }
  w.inFrame = true;
  timing::BeginFrame(unscaledDt);
  try {
    RunFrame(w);
  } catch (...) {
    // What cannot be built (a BuildError) ends the frame where it was
    // thrown; the next Step begins a new one.
    timing::EndFixed();
    w.inFrame = false;
    throw;
  }
}

void Engine::RunFrames(int frames, double dt) {
  for (int i = 0; i < frames && !quitRequested(); ++i) Step(dt);
}

bool Engine::InFrame() { return World::Get().inFrame; }

void Engine::Reset() {
  World& w = World::Get();
  // Systems forget first, so tearing the objects down calls no contact or event handlers.
  for (System* s : std::vector<System*>(Systems())) s->Reset();
  w.Clear();
  sched::Clear();
  timing::Reset();
  Random::Game().InitState(0x5EEDu);
  Random::Cosmetic().InitState(0xC05Eu);
  SceneManager::sceneLoaded().Clear();
  SceneManager::sceneUnloaded().Clear();
  // Last, so what the teardown recorded or cleared is forgotten too.
  detail::PerRunSlot::RestoreAll();
}

void Engine::AddSystem(System* s) {
  auto& v = Systems();
  if (std::find(v.begin(), v.end(), s) != v.end()) return;
  // After every system of the same or an earlier place.
  const auto at = std::upper_bound(v.begin(), v.end(), s->order(),
                                   [](SystemOrder o, const System* other) { return o < other->order(); });
  v.insert(at, s);
}
void Engine::RemoveSystem(System* s) { std::erase(Systems(), s); }

void Engine::SetApplicationPaused(bool paused) {
  World& w = World::Get();
  if (w.paused == paused) return;
  w.paused = paused;
  ForEachLive([&](Component* c) {
    if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  });
}

bool Engine::applicationPaused() { return World::Get().paused; }

bool Engine::PressBack() {
  World& w = World::Get();
  // A handler may open or close screens: only the components of now are asked.
  std::vector<Ref<Component>> asked;
  asked.reserve(w.components.size());
  for (Component* c : w.components)
    if (!c->IsDestroyed()) asked.emplace_back(c);
  for (auto it = asked.rbegin(); it != asked.rend(); ++it) {
    Component* c = it->get();
    if (c && c->isActiveAndEnabled() && c->OnBackPressed()) return true;
  }
  return false;
}

void Engine::Quit() {
  ForEachLive([](Component* c) {
    if (c->isActiveAndEnabled()) c->OnApplicationQuit();
  });
}

bool Engine::quitRequested() { return World::Get().quitRequested; }
void Engine::RequestQuit() { World::Get().quitRequested = true; }

void Engine::SetNothingDrawn(bool nothingDrawn) { World::Get().nothingDrawn = nothingDrawn; }
bool Engine::nothingDrawn() { return World::Get().nothingDrawn; }

}  // namespace eng
