/*
 * Keeps the tree of game objects and runs their components through waking, enabling, starting and
 * destruction. GameObject and Component methods change their own state and leave callbacks and
 * shared lists to the single World, which owns the objects. Activation flows down from a parent's
 * activeInHierarchy_ to AwakeAndEnable or CallDisable on the components. Destroy queues its
 * target; Purge later runs the teardown callbacks and then frees the memory, so raw pointers in
 * the lists stay readable in between. Numbers taken from nextOrder keep those lists in creation
 * order, which the binary searches rely on.
 */
#include "eng/gameobject.h"

#include <algorithm>
#include <atomic>

#include "world.h"

namespace eng {

World& World::Get() {
  static World w;
  return w;
}

// ---------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  World& w = World::Get();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  // The world owns the object from here on; the caller gets a plain pointer that stays valid until
  // the object is destroyed and purged.
  w.objects.push_back(std::move(owned));
  go->order_ = w.nextOrder++;
  if (parent && parent->IsDestroyed()) {
    Debug::LogError("GameObject '" + go->name + "' created under a destroyed parent; it is placed at the scene root");
    parent = nullptr;
  }
  if (parent) {
    go->parent_ = parent;
    parent->children_.push_back(go);
    // Copied without callbacks, since a new object has no components to notify yet.
    go->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    // The build target wins over the active scene. With neither, an "Untitled" scene is made and
    // becomes active, so a new root has a scene to belong to.
    Scene* s = w.buildTarget ? w.buildTarget : w.activeScene;
    if (!s) s = w.activeScene = w.CreateScene("Untitled");
    go->scene_ = s;
    s->roots_.push_back(go);
  }
  return go;
}

// SetParent clears scene_ on an object that gains a parent, so the answer has to be read from the
// root.
Scene* GameObject::scene() const {
  const GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g->scene_;
}

// Sets the object's own switch. Under an inactive parent the effective state stays false, so no
// callback runs until the parent is activated.
void GameObject::SetActive(bool on) {
  if (IsDestroyed() || activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// The effective state is the parent's state and the object's own switch together. An unchanged
// result ends the walk, because the children depend on nothing else from above. The new state is
// stored before any callback, so callbacks already see it.
void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  World& w = World::Get();
  if (now) {
    // Walked by index with the size read again each time, because a callback may add components
    // and reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      // While a batch is open, components that have not awoken are passed over: those added during
      // it wait in pendingAwake for EndBatch.
      if (c->IsDestroyed() || (w.batchDepth > 0 && !c->awoken_)) continue;
      w.AwakeAndEnable(c);
      if (!activeInHierarchy_) return;  // a callback deactivated us again
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->IsDestroyed()) continue;
      w.CallDisable(c);
      // The coroutines end here rather than pause; activating the object again does not bring them
      // back.
      c->StopAllCoroutines();
    }
  }
  // Passes the member and not `now`, because a callback above may have changed the state again.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) {
    Debug::LogError("GetChild(" + std::to_string(index) + ") out of range on '" + name + "' (" +
                    std::to_string(children_.size()) + " children)");
    return nullptr;
  }
  return children_[size_t(index)];
}

int GameObject::GetSiblingIndex() const {
  // One branch is a temporary, so the whole expression yields a copy of the sibling list, which
  // the reference keeps alive. An object found in no list reports 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : std::vector<GameObject*>{});
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : int(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
  std::vector<GameObject*>* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  auto it = std::find(list->begin(), list->end(), this);
  if (it == list->end()) return;
  list->erase(it);
  // Clamped after the erase, when the list is one shorter, so the last place stays reachable: with
  // 4 siblings and index 9, 3 remain, the index becomes 3 and the object goes to the end.
  index = std::clamp(index, 0, int(list->size()));
  list->insert(list->begin() + index, this);
}

// Looks at direct children, active or not; among equal names the first in sibling order wins.
GameObject* GameObject::FindChild(std::string_view childName) const {
  for (GameObject* c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

// Takes one name per round: "a/b" looks up "a" with "b" left over, then "b" with nothing left. A
// missing step makes cur null and ends the loop. An empty path returns this object itself, and
// "a/" gives the same as "a".
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    cur = cur->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

GameObject* GameObject::FindInDescendants(std::string_view exactName, bool includeInactive) {
  GameObject* found = nullptr;
  Visit(includeInactive, [&](GameObject* g) {
    if (g->name == exactName) found = g;
    // Answers false once there is a match, which asks Visit to stop, so a later object of the same
    // name does not replace it.
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindAllWithPrefix(std::string_view prefix, bool includeInactive) {
  std::vector<GameObject*> out;
  Visit(includeInactive, [&](GameObject* g) {
    if (g->name.starts_with(prefix)) out.push_back(g);
    return true;
  });
  return out;
}

// The walk starts at the object itself, so an object counts as its own child. SetParent relies on
// that to refuse both itself and its descendants, which would close a loop in the tree.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (g == ancestor) return true;
  return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (IsDestroyed() || newParent == parent_) return;
  if (newParent && (newParent->IsDestroyed() || newParent->IsChildOf(this))) {
    Debug::LogError("SetParent: '" + name + "' cannot be placed under itself, a descendant or a destroyed object");
    return;
  }
  // World position, rotation and scale must be read while the old parent is still in place; they
  // are what worldPositionStays restores below.
  const Vector3 pos = transform_.position();
  const float rot = transform_.eulerZ();
  const Vector3 scale = transform_.lossyScale();
  // Read before detaching, since a child finds its scene through its parents. An object moved to
  // the root stays in this scene.
  Scene* oldScene = scene();
  World::Get().DetachFromParentOrScene(this);
  // Detaching has just raised hierarchyVersion, so the stamp carries the new number.
  World::Get().StampLineage(this);
  if (newParent) {
    parent_ = newParent;
    scene_ = nullptr;
    newParent->children_.push_back(this);
  } else {
    parent_ = nullptr;
    scene_ = oldScene;
    if (scene_) scene_->roots_.push_back(this);
  }
  transform_.ParentChangedInternal();
  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetEulerZ(rot);
    // Local scale is world scale divided by the new parent's: 6 under a parent of 2 gives 3. An
    // axis where the parent's scale is 0 keeps the world value, which avoids dividing by zero.
    const Vector3 ps = newParent ? newParent->transform_.lossyScale() : Vector3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  }
  // Comes last, so enable and disable callbacks see the final parent and transform.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Ownership goes to this object while the world keeps a raw pointer. The fields and both lists are
// filled in before OnComponentAdded, which may run Awake at once, and Awake may look up this
// component or add others.
void GameObject::Attach(std::unique_ptr<Component> c, unsigned phases, detail::ComponentTypeId type) {
  World& w = World::Get();
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->typeId_ = type;
  raw->phases_ = phases;
  // Raised before the stamp below, so that the stamp is newer than anything cached earlier.
  ++w.hierarchyVersion;
  if (phases & kLineageTracked) w.StampLineage(this);
  raw->order_ = w.nextOrder++;
  components_.push_back(std::move(c));
  w.components.push_back(raw);
  if (IsDestroyed()) {
    // It goes with its object, which is freed at the end of the frame: it is born destroyed.
    Debug::LogError("AddComponent on the destroyed object '" + name + "'");
    w.Bury(raw);
    w.componentsDirty = true;
    return;
  }
  w.OnComponentAdded(raw);
}

// Returns how many components had a handler for the message. Components added by a handler do not
// get this message, and those destroyed meanwhile are skipped. Inactive objects and disabled
// components still receive it.
int GameObject::SendMessage(std::string_view message, const std::any& arg) {
  if (IsDestroyed()) return 0;
  // Handlers may add or destroy components: walk a snapshot of handles.
  std::vector<Ref<Component>> snapshot;
  snapshot.reserve(components_.size());
  for (auto& c : components_)
    if (!c->IsDestroyed()) snapshot.emplace_back(c.get());
  int handled = 0;
  for (auto& r : snapshot)
    if (Component* c = r.get()) handled += c->ReceiveMessage(message, arg) ? 1 : 0;
  return handled;
}

// Scans the objects in creation order, so the oldest active match is returned.
GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (auto& o : World::Get().objects)
    if (!o->IsDestroyed() && o->activeInHierarchy_ && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (auto& o : World::Get().objects)
    if (!o->IsDestroyed() && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
  return out;
}

GameObject* GameObject::FindByName(std::string_view n) {
  for (auto& o : World::Get().objects)
    if (!o->IsDestroyed() && o->activeInHierarchy_ && o->name == n) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Component

Component::~Component() {
  // Discarded rather than stopped: stopping would resume routines that wait for these, running
  // their code in the middle of a destructor.
  for (const detail::RoutineId id : routines_) detail::Discard(id);
}

const std::string& Component::name() const { return gameObject_->name; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is kept even when no callback may run yet; AwakeAndEnable reads it once the component
  // wakes or its object becomes active.
  if (IsDestroyed() || !gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
  World& w = World::Get();
  if (on)
    w.CallEnable(this);
  else
    w.CallDisable(this);
}

// A name has at most one handler; registering it again replaces the earlier one in place.
void Component::RegisterMessage(std::string name, MessageHandler fn) {
  for (auto& h : handlers_)
    if (h.first == name) {
      h.second = std::move(fn);
      return;
    }
  handlers_.emplace_back(std::move(name), std::move(fn));
}

bool Component::HasMessage(std::string_view name) const {
  for (auto& h : handlers_)
    if (h.first == name) return true;
  return false;
}

bool Component::ReceiveMessage(std::string_view name, const std::any& arg) {
  for (auto& h : handlers_)
    if (h.first == name) {
      auto fn = h.second;  // the handler may re-register itself
      fn(arg);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// World: lifecycle

void World::OnComponentAdded(Component* c) {
  if (batchDepth > 0) {
    pendingAwake.push_back(c);
    return;
  }
  if (c->gameObject_->activeInHierarchy()) AwakeAndEnable(c);
}

// Shared by adding, activation and the end of a batch, so it must stand repeated calls. awoken_ is
// set before Awake, so an Awake that switches its object off and on is not entered twice.
void World::AwakeAndEnable(Component* c) {
  if (c->IsDestroyed()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (c->IsDestroyed()) return;
  }
  // Both conditions are read after Awake, which may have disabled the component or deactivated its
  // object.
  if (c->enabled_ && c->gameObject_->activeInHierarchy()) CallEnable(c);
}

// The enabledCalled_ flag pairs OnEnable with OnDisable. A component disabled and enabled again
// before its Start is queued twice; RunPendingStarts skips the second entry because started_ is
// set by then.
void World::CallEnable(Component* c) {
  if (c->enabledCalled_ || c->IsDestroyed()) return;
  c->enabledCalled_ = true;
  TrackEnabled(c, true);
  if (!c->started_) pendingStart.push_back(c);
  c->OnEnable();
}

void World::CallDisable(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  TrackEnabled(c, false);
  c->OnDisable();
}

// Every component runs its phases only while enabledCalled_ (the frame also checks
// isActiveAndEnabled and Start, which imply it). Every destruction disables first,
// and Bury takes out one an OnDestroy enabled again, so the lists never hold a
// destroyed component.
void World::TrackEnabled(Component* c, bool on) {
  static constexpr unsigned kBits[kPhaseCount] = {GameObject::kPhaseUpdate, GameObject::kPhaseFixed,
                                                  GameObject::kPhaseLate, GameObject::kPhaseSystem};
  auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
  for (int p = 0; p < kPhaseCount; ++p) {
    // A component may take part in several phases and then sits in one list for each.
    if (!(c->phases_ & kBits[p])) continue;
    std::vector<Component*>& list = enabled[p];
    if (on) {
      if (list.empty() || list.back()->order_ < c->order_)
        list.push_back(c);  // the usual case: a new component
      else
        list.insert(std::lower_bound(list.begin(), list.end(), c, byOrder), c);
    } else {
      // Searched by order and then checked by identity, so removing a component that is not listed
      // changes nothing.
      auto it = std::lower_bound(list.begin(), list.end(), c, byOrder);
      if (it != list.end() && *it == c) list.erase(it);
    }
  }
}

// Batches nest: at depth 2 the first call leaves 1 and returns, and the outermost call wakes what
// was gathered. Components on inactive objects are left for RefreshActive.
void World::EndBatch() {
  if (--batchDepth > 0) return;
  std::vector<Component*> batch;
  // Swapped out first, so a batch opened by an Awake fills a fresh list instead of the one being
  // walked.
  batch.swap(pendingAwake);
  for (Component* c : batch)
    if (!c->IsDestroyed() && c->gameObject_->activeInHierarchy()) AwakeAndEnable(c);
}

// Repeats until nothing is queued, so a component enabled by another's Start gets its own Start in
// the same call.
void World::RunPendingStarts() {
  while (!pendingStart.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStart);
    for (Component* c : batch) {
      // One disabled before its turn is dropped here; CallEnable queues it again later, since
      // started_ is still false.
      if (c->IsDestroyed() || c->started_ || !c->enabledCalled_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

// Callers raise hierarchyVersion first; otherwise the stamp could equal the version of an answer
// cached before the change.
void World::StampLineage(GameObject* go) {
  go->lineageStamp_ = hierarchyVersion;
  lastLineageChange = hierarchyVersion;
}

// Takes the object out of its list but leaves parent_ and scene_ as they were; callers that move
// it set both afterwards.
void World::DetachFromParentOrScene(GameObject* go) {
  ++hierarchyVersion;
  if (go->parent_) {
    auto& list = go->parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), go), list.end());
  } else if (go->scene_) {
    auto& list = go->scene_->roots_;
    list.erase(std::remove(list.begin(), list.end(), go), list.end());
  }
}

void World::DestroyComponentNow(Component* c) {
  if (c->IsDestroyed()) return;
  c->destroyPending_ = true;
  CallDisable(c);
  c->StopAllCoroutines();
  if (c->awoken_) c->OnDestroy();
  // OnDestroy may have destroyed the component by another route, such as with its whole object.
  // Burying it again would list it twice in deadComponents.
  if (c->IsDestroyed()) return;
  Bury(c);
  GameObject* go = c->gameObject_;
  auto& list = go->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      // The memory must outlive this call: `components` still points to it, and the callback that
      // asked for this may be the component's own. Purge frees it.
      graveyard.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  componentsDirty = true;
}

void World::Bury(Component* c) {
  c->MarkDead();
  deadComponents.push_back(c);
  ++hierarchyVersion;
  if (c->phases_ & GameObject::kLineageTracked) StampLineage(c->gameObject_);
  // An OnDestroy may have enabled it again: the phase lists must not keep it.
  if (c->enabledCalled_) TrackEnabled(c, false);
}

void World::DestroyObjectNow(GameObject* root) {
  if (root->IsDestroyed()) return;
  // Handles rather than pointers, so an object destroyed by one of the callbacks below is passed
  // over.
  std::vector<Ref<GameObject>> tree;
  root->Visit(true, [&](GameObject* g) {
    g->destroyPending_ = true;
    tree.emplace_back(g);
    return true;
  });
  // Disable callbacks first, parents before children, then OnDestroy.
  for (auto& r : tree)
    if (GameObject* g = r.get())
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->IsDestroyed()) continue;
        CallDisable(c);
        c->StopAllCoroutines();
      }
  for (auto& r : tree)
    if (GameObject* g = r.get())
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (!c->IsDestroyed() && c->awoken_) {
          c->awoken_ = false;  // OnDestroy runs once
          c->OnDestroy();
        }
      }
  // A callback may have destroyed this root already, and then the rest has been done.
  if (root->IsDestroyed()) return;
  DetachFromParentOrScene(root);
  root->transform_.DetachedInternal();  // out of its parent's children, though parent_ stays
  for (auto& r : tree)
    if (GameObject* g = r.get()) {
      // Reads the components afresh, so one added during the teardown callbacks is buried too.
      for (auto& c : g->components_)
        if (!c->IsDestroyed()) Bury(c.get());
      g->MarkDead();
      deadObjects.push_back(g);
      ++hierarchyVersion;
      g->activeInHierarchy_ = false;
    }
  componentsDirty = true;
}

// Sends objects and components to their own teardown; any other kind of Object is left untouched.
void World::DestroyNow(Object* obj) {
  if (!obj || obj->IsDestroyed()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj))
    DestroyObjectNow(go);
  else if (auto* c = dynamic_cast<Component*>(obj))
    DestroyComponentNow(c);
}

void World::ProcessDelayedDestroys() {
  if (delayedDestroys.empty()) return;
  const double now = Time::timeAsDouble();
  // In place: the due ones join the destroy queue in the order they were asked
  // for, the others keep theirs, the dead ones are dropped.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < delayedDestroys.size(); ++i) {
    DelayedDestroy& d = delayedDestroys[i];
    // The token is asked before the pointer is used, since the object may be freed already.
    if (!d.life->alive) continue;
    if (d.at <= now + 1e-9) {
      destroyQueue.emplace_back(std::move(d.life), d.obj);
    } else {
      // Closes the gaps: if A is due and B and C are not, B moves to slot 0 and C to slot 1, and
      // the erase below cuts off the tail.
      if (kept != i) delayedDestroys[kept] = std::move(d);
      ++kept;
    }
  }
  delayedDestroys.erase(delayedDestroys.begin() + std::ptrdiff_t(kept), delayedDestroys.end());
}

void World::Purge() {
  ProcessDelayedDestroys();
  // An OnDestroy may queue more, so rounds go on until the queue stays empty. Something queued
  // twice is destroyed once, as its token is no longer alive the second time.
  while (!destroyQueue.empty()) {
    auto batch = std::move(destroyQueue);
    destroyQueue.clear();
    for (auto& [life, obj] : batch)
      if (life->alive) DestroyNow(obj);
  }
  if (!componentsDirty) return;
  componentsDirty = false;
  // Components are sifted before objects: DropDead reads their order_, and freeing an object frees
  // the components it still holds.
  DropDead(components, deadComponents);
  std::erase_if(pendingStart, [](Component* c) { return c->IsDestroyed(); });
  DropDead(objects, deadObjects);  // frees the objects, and their components with them
  graveyard.clear();
}

namespace {
template <class T>
T* RawOf(T* p) {
  return p;
}
template <class T>
T* RawOf(const std::unique_ptr<T>& p) {
  return p.get();
}
}  // namespace

// Both lists are in creation order, and every entry of `dead` is in `list` once.
// The walk compares pointers only, so the live entries' memory is never read.
template <class Entry, class T>
void World::DropDead(std::vector<Entry>& list, std::vector<T*>& dead) {
  if (dead.empty()) return;
  auto byOrder = [](const T* a, const T* b) { return a->order_ < b->order_; };
  std::sort(dead.begin(), dead.end(), byOrder);
  const auto first = std::lower_bound(list.begin(), list.end(), dead.front(),
                                      [&](const Entry& e, const T* d) { return byOrder(RawOf(e), d); });
  // Entries before the first dead one stay put. For orders 1 to 5 with 2 and 4 dead, writing
  // starts at index 1: 3 moves there, 5 moves to index 2, and the last two places are erased.
  std::size_t out = std::size_t(first - list.begin()), j = 0;
  for (std::size_t i = out; i < list.size(); ++i) {
    if (j < dead.size() && RawOf(list[i]) == dead[j]) {
      ++j;
      continue;
    }
    if (out != i) list[out] = std::move(list[i]);
    ++out;
  }
  list.erase(list.begin() + std::ptrdiff_t(out), list.end());
  // Not every one was where expected: ask each entry instead.
  if (j != dead.size()) std::erase_if(list, [](const Entry& e) { return RawOf(e)->IsDestroyed(); });
  dead.clear();
}

void World::Clear() {
  // Scene loads and unloads asked for by what is torn down are dropped.
  processingSceneOps = true;
  batchDepth = 0;
  pendingAwake.clear();
  // Gathered before any teardown, because an OnDestroy may create objects and so grow the list
  // being walked.
  std::vector<GameObject*> roots;
  for (auto& o : objects)
    if (!o->IsDestroyed() && !o->parent_) roots.push_back(o.get());
  for (auto& s : scenes) s->roots_.clear();
  if (keepScene) keepScene->roots_.clear();
  for (GameObject* r : roots) DestroyObjectNow(r);
  // Emptied after the teardown, so requests made by its callbacks go as well.
  destroyQueue.clear();
  delayedDestroys.clear();
  // Everything goes, so the lists are dropped whole rather than sifted for the
  // dead as Purge does: the objects are freed in creation order all the same
  // (any made while the others were torn down come last, as they were made).
  components.clear();
  pendingStart.clear();
  deadComponents.clear();
  deadObjects.clear();
  objects.clear();
  graveyard.clear();
  componentsDirty = false;
  for (auto& list : enabled) list.clear();
  pendingStart.clear();
  scenes.clear();
  keepScene.reset();
  activeScene = nullptr;
  buildTarget = nullptr;
  pendingLoads.clear();
  pendingUnloads.clear();
  isA.clear();
  systemsSnapshot.clear();
  deadComponents.clear();
  deadObjects.clear();
  ++hierarchyVersion;  // never reset: an answer cached before must not match again
  inFrame = inFixed = paused = quitRequested = nothingDrawn = false;
  processingSceneOps = false;
}

// ---------------------------------------------------------------------------
// Free functions

void Destroy(Object* obj, float delay) {
  if (!obj || obj->IsDestroyed()) return;
  World& w = World::Get();
  if (delay > 0) {
    w.delayedDestroys.push_back({obj->lifeToken(), obj, Time::timeAsDouble() + delay});
    return;
  }
  w.destroyQueue.emplace_back(obj->lifeToken(), obj);
}

void DestroyImmediate(Object* obj) { World::Get().DestroyNow(obj); }

void DontDestroyOnLoad(GameObject* obj) {
  if (!obj || obj->IsDestroyed()) return;
  GameObject* root = obj;
  while (root->parent()) root = root->parent();
  // The root is moved, since scene membership lies there; the whole tree around the object is kept
  // with it.
  World::Get().KeepAcrossLoads(root);
}

void World::KeepAcrossLoads(GameObject* root) {
  if (!keepScene) {
    keepScene = std::make_unique<Scene>();
    keepScene->name_ = "DontDestroyOnLoad";
    keepScene->handle_ = -1;
    keepScene->loaded_ = true;
  }
  if (root->scene() == keepScene.get()) return;
  DetachFromParentOrScene(root);
  root->scene_ = keepScene.get();
  keepScene->roots_.push_back(root);
  root->keepAcrossLoads_ = true;
}

namespace detail {

ComponentTypeId NewComponentTypeId() {
  // Type ids name the program's types, the same in every world: never reset.
  static std::atomic<ComponentTypeId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Remembers the probe's answer by concrete and asked type, so the probe runs once per pair until
// Clear. Both levels grow on demand: concrete 5 and asked 3 need 6 rows and 4 cells in row 5.
bool ComponentIsA(const Component& c, ComponentTypeId asked, bool (*probe)(const Component&)) {
  const ComponentTypeId concrete = c.typeIdInternal();
  if (concrete == 0) return probe(c);  // not attached by AddComponent: no type to key the answer on
  auto& table = World::Get().isA;
  if (table.size() <= concrete) table.resize(concrete + 1);
  auto& row = table[concrete];
  if (row.size() <= asked) row.resize(asked + 1, World::IsAnswer::Unknown);
  // A reference into the table, held while the probe runs, so the probe must not cause the table
  // to grow.
  World::IsAnswer& answer = row[asked];
  if (answer == World::IsAnswer::Unknown) answer = probe(c) ? World::IsAnswer::Yes : World::IsAnswer::No;
  return answer == World::IsAnswer::Yes;
}

const std::vector<Component*>& ComponentsInCreationOrder() { return World::Get().components; }

std::uint64_t HierarchyVersion() { return World::Get().hierarchyVersion; }

std::uint64_t LastLineageChange() { return World::Get().lastLineageChange; }

void ForEachEnabledSystemDriven(void (*f)(void* context, Component* c), void* context) {
  World& w = World::Get();
  World::WalkInOrder(w.enabled[World::kSystemPhase], w.nextOrder, [f, context](Component* c) { f(context, c); });
}

}  // namespace detail

}  // namespace eng
