#pragma once
// Internal state of the engine: every object, component, scene and routine.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "eng/core.h"

namespace eng {

struct DelayedDestroy {
  std::shared_ptr<detail::Life> life;
  Object* obj;
  double at;  // scaled time
};

struct PendingLoad {
  std::string name;
  LoadSceneMode mode;
  std::shared_ptr<AsyncOperation> op;  // null for a synchronous load
  int framesLeft = 0;
};

struct PendingUnload {
  int handle;  // the scene's handle: a pointer could be reused by a later scene
  std::shared_ptr<AsyncOperation> op;
};

struct World {
  static World& Get();

  // --- look-ups by type ---
  // isA[concrete][asked]: whether a component created as type `concrete` is an
  // `asked` (detail::ComponentIsA). Declared first so that it outlives the objects.
  enum class IsAnswer : std::uint8_t { Unknown, No, Yes };
  std::vector<std::vector<IsAnswer>> isA;

  // --- objects ---
  std::vector<std::unique_ptr<GameObject>> objects;   // owned, creation order
  std::vector<Component*> components;                 // creation order, compacted at purge
  // Per phase (Update, FixedUpdate, LateUpdate, advanced by a system), the
  // components that take part in it and are enabled: OnEnable called, OnDisable
  // not yet. In creation order. A frame walks these, never the disabled ones.
  enum Phase { kUpdatePhase, kFixedPhase, kLatePhase, kSystemPhase, kPhaseCount };
  std::vector<Component*> enabled[kPhaseCount];
  void TrackEnabled(Component* c, bool on);
  // Calls f on the components of `list` in creation order, each once, as the list
  // stands when the walk reaches it (f may enable and disable components); stops
  // at the first one created at or after `limit`.
  template <class F>
  static void WalkInOrder(const std::vector<Component*>& list, std::uint64_t limit, F&& f);
  std::vector<std::unique_ptr<Object>> graveyard;      // freed at the end of the frame
  std::vector<Component*> pendingAwake;               // created during a build batch
  std::vector<Component*> pendingStart;
  std::vector<std::pair<std::shared_ptr<detail::Life>, Object*>> destroyQueue;
  std::vector<DelayedDestroy> delayedDestroys;
  // Destroyed since the last purge, which drops them from `components` and `objects`.
  std::vector<Component*> deadComponents;
  std::vector<GameObject*> deadObjects;
  // Bumped whenever a component is added or destroyed, an object destroyed or
  // moved to another parent (see detail::HierarchyVersion). Never goes back.
  std::uint64_t hierarchyVersion = 1;
  // The greatest GameObject::lineageStampInternal() there is: the version of
  // the latest lineage change anywhere (detail::LastLineageChange). Never goes back.
  std::uint64_t lastLineageChange = 0;
  // Stamps `go` (and the world) with a lineage change, after the bump of hierarchyVersion it brought.
  void StampLineage(GameObject* go);
  int batchDepth = 0;
  std::uint64_t nextOrder = 0;
  bool componentsDirty = false;

  // --- scenes ---
  std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes, load order
  std::unique_ptr<Scene> keepScene;            // objects kept across loads
  Scene* activeScene = nullptr;
  Scene* buildTarget = nullptr;
  int nextSceneHandle = 1;
  std::vector<PendingLoad> pendingLoads;
  std::vector<PendingUnload> pendingUnloads;
  // True while scene loads and unloads are carried out: what they ask for
  // meanwhile (a handler unloading its own scene, say) is queued, not nested.
  bool processingSceneOps = false;
  void RunPendingUnloads();

  // --- frame ---
  std::vector<System*> systemsSnapshot;  // scratch of Engine::Step
  bool inFrame = false;
  bool inFixed = false;
  bool paused = false;
  bool quitRequested = false;
  bool nothingDrawn = false;  // Engine::SetNothingDrawn

  // Object lifecycle helpers.
  void Register(GameObject* go);
  void OnComponentAdded(Component* c);
  void AwakeAndEnable(Component* c);
  void ActivateTree(GameObject* go);    // object became active in hierarchy
  void DeactivateTree(GameObject* go);  // object became inactive in hierarchy
  void CallDisable(Component* c);
  void CallEnable(Component* c);
  void DestroyNow(Object* obj);
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  // Marks it destroyed and due to leave the world's lists at the next purge.
  void Bury(Component* c);
  void Purge();
  template <class Entry, class T>
  static void DropDead(std::vector<Entry>& list, std::vector<T*>& dead);
  void ProcessDelayedDestroys();
  void RunPendingStarts();
  void EndBatch();
  // Destroys every object made since objects.size() was firstObject (a
  // failed build) before any of its components awoke.
  void UndoBuild(std::size_t firstObject);
  // Runs a template's or scene's builder; when it throws, `undo` tears the
  // build down and the error goes on as a BuildError naming it.
  template <class Build, class Undo>
  static void RunBuilder(BuildError::Kind kind, const std::string& name, Build&& build, Undo&& undo) {
    try {
      build();
    } catch (const BuildError&) {
      undo();
      throw;  // the innermost build names itself
    } catch (const std::exception& e) {
      undo();
      throw BuildError(kind, name, e.what());
    } catch (...) {
      undo();
      throw;
    }
  }
  void DetachFromParentOrScene(GameObject* go);
  void KeepAcrossLoads(GameObject* root);
  void Clear();

  // Scenes.
  Scene* CreateScene(const std::string& name);
  void DoLoad(const std::string& name, LoadSceneMode mode);
  void DoUnload(Scene* s);
  void ProcessSceneOps();
};

template <class F>
void World::WalkInOrder(const std::vector<Component*>& list, std::uint64_t limit, F&& f) {
  // The list is sorted by creation order, so the next one due is the first after
  // the one just run. When f left that one where it was, the next is simply at
  // the following index; when f changed the list around it (enabled or disabled
  // something before it, or the one just run), the walk searches for it again.
  // Either way it is the first component created after the one just run. A
  // component f destroys stays allocated until the end of the frame, so a
  // pointer found at the remembered index is never a newcomer at a reused address.
  std::uint64_t next = 0;  // creation order of the next component due
  std::size_t at = 0;      // where that one is, when the list did not change under us
  Component* last = nullptr;
  for (;;) {
    if (last != nullptr && (at == 0 || at > list.size() || list[at - 1] != last))
      at = static_cast<std::size_t>(
          std::lower_bound(list.begin(), list.end(), next,
                           [](const Component* c, std::uint64_t order) { return c->order_ < order; }) -
          list.begin());
    if (at == list.size() || list[at]->order_ >= limit) return;
    last = list[at];
    next = last->order_ + 1;
    ++at;
    f(last);
  }
}

// Routines.
namespace sched {
void StopAllOf(Component* c);
void ResumeNextFrame();
void ResumeEndOfFrame();
void ResumeFixed();
void Clear();
std::size_t Count();
}  // namespace sched

// Time.
namespace timing {
void BeginFrame(double unscaledDt);
void BeginFixed();
void EndFixed();
bool NextFixedStep();
void Reset();
}  // namespace timing

std::vector<System*>& Systems();

}  // namespace eng
