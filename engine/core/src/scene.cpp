/*
 * Builds named scenes by running a registered builder on an empty Scene, and tears them down
 * again, either at once or from queues kept in World. Requests made during a frame, a build or
 * another scene pass are queued; otherwise LoadScene calls DoLoad directly and UnloadSceneAsync
 * goes straight through ProcessSceneOps. The processingSceneOps flag stops passes from nesting, so
 * what handlers and teardown ask for waits in the queues. A pass drains the unloads both before
 * and after its loads.
 */
#include "eng/scene.h"

#include <algorithm>
#include <map>

#include "eng/per_run.h"
#include "world.h"

namespace eng {
namespace {
// Created on first call, so Register also works from static initialisers in other files, whatever
// order they run in.
std::map<std::string, SceneManager::Builder>& Builders() {
  static std::map<std::string, SceneManager::Builder> b;
  return b;
}
PerRun<int> gAsyncFrames = 3;
Event<Scene&, LoadSceneMode>& LoadedEvent() {
  static Event<Scene&, LoadSceneMode> e;
  return e;
}
Event<Scene&>& UnloadedEvent() {
  static Event<Scene&> e;
  return e;
}
// A non-null buildTarget covers builds run outside a frame: a Single load there would destroy the
// scene still being built.
bool Deferring() {
  World& w = World::Get();
  return w.inFrame || w.buildTarget != nullptr || w.processingSceneOps;
}
}  // namespace

Scene* World::CreateScene(const std::string& name) {
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->handle_ = nextSceneHandle++;
  s->loaded_ = true;
  scenes.push_back(std::move(s));
  return scenes.back().get();
}

void World::DoUnload(Scene* s) {
  if (s->unloading_) return;
  s->unloading_ = true;
  // The roots are moved to a local list so that nothing teardown does to roots_ can disturb the
  // loop.
  auto roots = std::move(s->roots_);
  s->roots_.clear();
  for (GameObject* r : roots) DestroyObjectNow(r);
  s->loaded_ = false;
  // Keep the scene alive while its notice runs; handlers may look it up by name.
  auto it = std::find_if(scenes.begin(), scenes.end(), [&](auto& p) { return p.get() == s; });
  if (it == scenes.end()) return;
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes.erase(it);
  // The newest remaining scene takes over: with A, B and C loaded and B active, unloading B makes
  // C active.
  if (activeScene == s) activeScene = scenes.empty() ? nullptr : scenes.back().get();
  UnloadedEvent().Invoke(*owned);
}

void World::DoLoad(const std::string& name, LoadSceneMode mode) {
  auto bit = Builders().find(name);
  // Checked before the unloads, so an unknown name leaves the current scenes in place even in
  // Single mode.
  if (bit == Builders().end()) return;
  if (mode == LoadSceneMode::Single) {
    // Pointers are gathered first because DoUnload erases from scenes, which would invalidate
    // iterators of a direct loop.
    std::vector<Scene*> old;
    for (auto& s : scenes) old.push_back(s.get());
    for (Scene* s : old) DoUnload(s);
  }
  Scene* s = CreateScene(name);
  // CreateScene marks the scene loaded; that is withdrawn until its builder has finished.
  s->loaded_ = false;
  if (mode == LoadSceneMode::Single || !activeScene) activeScene = s;
  Scene* prevTarget = buildTarget;
  buildTarget = s;
  const std::size_t firstObject = objects.size();
  ++batchDepth;
  SceneManager::Builder builder = bit->second;  // a builder may register scenes
  RunBuilder(
      BuildError::Kind::Scene, name, [&] { builder(*s); },
      [&] {
        buildTarget = prevTarget;
        // Must precede EndBatch, so that the objects are gone before closing the batch could wake
        // their components.
        UndoBuild(firstObject);
        EndBatch();
        // The half-built scene goes without an unload notice: it never loaded.
        std::erase_if(scenes, [&](const std::unique_ptr<Scene>& p) { return p.get() == s; });
        if (activeScene == s) activeScene = scenes.empty() ? nullptr : scenes.back().get();
      });
  buildTarget = prevTarget;
  EndBatch();
  // Set before the event so that handlers already find the scene loaded. A builder that throws
  // never gets here, since RunBuilder rethrows after the undo.
  s->loaded_ = true;
  LoadedEvent().Invoke(*s, mode);
}

void World::RunPendingUnloads() {
  while (!pendingUnloads.empty()) {
    // Taken off the queue before DoUnload, which may append requests and reallocate the vector;
    // the loop picks those up too. If the scene is already gone, the operation still completes.
    PendingUnload u = std::move(pendingUnloads.front());
    pendingUnloads.erase(pendingUnloads.begin());
    auto it = std::find_if(scenes.begin(), scenes.end(), [&](auto& p) { return p->handle_ == u.handle; });
    if (it != scenes.end()) DoUnload(it->get());
    if (u.op) u.op->Complete();
  }
}

void World::ProcessSceneOps() {
  if (processingSceneOps) return;  // the pass under way takes what is asked meanwhile
  struct Guard {
    bool& flag;
    // Clears the flag on every exit, including a builder's exception, which would otherwise leave
    // all later requests queued.
    ~Guard() { flag = false; }
  } guard{processingSceneOps};
  processingSceneOps = true;
  RunPendingUnloads();
  // With the list moved out, loads requested during this pass land in an empty queue and wait for
  // a later one.
  auto loads = std::move(pendingLoads);
  pendingLoads.clear();
  std::vector<PendingLoad> keep;
  for (auto& l : loads) {
    if (l.op) {
      if (l.framesLeft > 0) {
        // With three frames, successive passes report 0.3, 0.6 and 0.9; the third also runs the
        // load if activation is allowed.
        --l.framesLeft;
        // Worked in double so that the held value is exactly 0.9f: callers test progress >= 0.9f.
        l.op->SetProgress(float(0.9 * double(gAsyncFrames - l.framesLeft) / double(gAsyncFrames)));
      }
      // A held load doesn't block those behind it, so a later request can finish first.
      if (l.framesLeft > 0 || !l.op->allowSceneActivation) {
        keep.push_back(std::move(l));
        continue;
      }
    }
    DoLoad(l.name, l.mode);
    if (l.op) l.op->Complete();
  }
  // Loads asked for while these ran come after the ones still held.
  for (auto& l : pendingLoads) keep.push_back(std::move(l));
  pendingLoads = std::move(keep);
  // Unloads asked for by what the loads and unloads ran.
  RunPendingUnloads();
}

void SceneManager::Register(const std::string& name, Builder builder) { Builders()[name] = std::move(builder); }
bool SceneManager::IsRegistered(const std::string& name) { return Builders().count(name) != 0; }
std::vector<std::string> SceneManager::RegisteredNames() {
  std::vector<std::string> out;
  for (auto& [n, b] : Builders()) out.push_back(n);
  return out;
}

// True means accepted, not loaded: a deferred scene doesn't exist yet on return.
bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
    return false;
  }
  World& w = World::Get();
  if (Deferring()) {
    w.pendingLoads.push_back({name, mode, nullptr, 0});
  } else {
    // Done at once; what the unloaded scenes ask for while going is queued.
    struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
    } guard{w.processingSceneOps};
    w.processingSceneOps = true;
    w.DoLoad(name, mode);
    // Only unloads are drained here; loads queued meanwhile wait for the next ProcessSceneOps.
    w.RunPendingUnloads();
  }
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  World::Get().pendingLoads.push_back({name, mode, op, gAsyncFrames});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  Scene* s = GetSceneByName(name);
  if (!s) {
    Debug::LogError("Scene '" + name + "' can't be unloaded because it is not loaded");
    return nullptr;
  }
  World& w = World::Get();
  auto op = std::make_shared<AsyncOperation>();
  if (s->unloading_) {
    // Already on its way out (asked for by something it is tearing down).
    op->Complete();
    return op;
  }
  // A repeated request shares the first one's operation, so the scene is queued once.
  for (auto& u : w.pendingUnloads)
    if (u.handle == s->handle_) return u.op;
  w.pendingUnloads.push_back({s->handle_, op});
  // This runs a full pass, so it also moves waiting asynchronous loads one step on. The scene
  // pointer must not be used afterwards.
  if (!Deferring()) w.ProcessSceneOps();
  return op;
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene; }
bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->isLoaded()) return false;
  World::Get().activeScene = scene;
  return true;
}
Scene* SceneManager::GetSceneByName(const std::string& name) {
  auto& scenes = World::Get().scenes;
  // Searched newest first: when a name is loaded twice, the later scene is found.
  for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
    if ((*it)->name_ == name) return it->get();
  return nullptr;
}
bool SceneManager::IsSceneLoaded(const std::string& name) {
  Scene* s = GetSceneByName(name);
  return s && s->isLoaded();
}
int SceneManager::sceneCount() { return int(World::Get().scenes.size()); }
Scene* SceneManager::GetSceneAt(int index) {
  auto& scenes = World::Get().scenes;
  return index >= 0 && index < int(scenes.size()) ? scenes[size_t(index)].get() : nullptr;
}
Event<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() { return LoadedEvent(); }
Event<Scene&>& SceneManager::sceneUnloaded() { return UnloadedEvent(); }
// At least 1, because ProcessSceneOps divides by it.
void SceneManager::SetAsyncLoadFrames(int frames) { gAsyncFrames = frames < 1 ? 1 : frames; }

}  // namespace eng
