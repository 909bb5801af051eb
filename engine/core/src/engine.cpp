#include "eng/engine.h"

#include <algorithm>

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
// Components added during the pass wait for the next one.
template <class F>
void RunPhase(const std::vector<Component*>& list, F&& f) {
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = list[i]; Runs(c)) f(c);
}

// The body of Engine::Step, once the frame has begun.
void RunFrame(World& w) {
  while (timing::NextFixedStep()) {
    timing::BeginFixed();
    w.RunPendingStarts();
    RunPhase(w.fixers, [](Component* c) { c->FixedUpdate(); });
    for (System* s : std::vector<System*>(Systems())) s->FixedStep();
    sched::ResumeFixed();
    timing::EndFixed();
  }

  w.RunPendingStarts();
  RunPhase(w.updaters, [](Component* c) { c->Update(); });
  sched::ResumeNextFrame();
  for (System* s : std::vector<System*>(Systems())) s->AfterRoutines();
  RunPhase(w.laters, [](Component* c) { c->LateUpdate(); });
  sched::ResumeEndOfFrame();
  w.Purge();
  w.ProcessSceneOps();
  w.inFrame = false;
  for (System* s : std::vector<System*>(Systems())) s->EndOfFrame();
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
}

void Engine::AddSystem(System* s) {
  auto& v = Systems();
  if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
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

void Engine::Quit() {
  ForEachLive([](Component* c) {
    if (c->isActiveAndEnabled()) c->OnApplicationQuit();
  });
}

bool Engine::quitRequested() { return World::Get().quitRequested; }
void Engine::RequestQuit() { World::Get().quitRequested = true; }

}  // namespace eng
