// Pointer and keyboard input, and their routing to the UI.
#include <array>
#include <deque>

#include "eng/engine.h"
#include "eng/time.h"
#include "eng/ui/ui_system.h"
#include "ui_internal.h"

namespace eng {
namespace {

constexpr int kButtons = 5;
constexpr int kKeys = int(KeyCode::Mouse2) + 1;

// One input waiting for ProcessPending; `kind` tells which of the other fields count.
struct Queued {
  enum class Kind { Pointer, Text, Key } kind = Kind::Pointer;
  UiPointerEvent pointer;
  std::string text;
  KeyCode key = KeyCode::None;
  bool down = true;
};

// Input as polled by the program, updated at push time, plus the queue the UI works through later.
// Frame fields hold the frame of the last change, and -1, which matches no frame, until there is
// one.
struct InputState {
  std::deque<Queued> queue;
  std::array<bool, kButtons> held{};
  std::array<long long, kButtons> downFrame{}, upFrame{};
  std::array<bool, kKeys> keyHeld{};
  std::array<long long, kKeys> keyDownFrame{}, keyUpFrame{};
  long long anyKeyFrame = -1;
  Vector2 position;
  std::string text;
  long long textFrame = -1;
  Input::WorldPicker picker;
  InputState() {
    downFrame.fill(-1);
    upFrame.fill(-1);
    keyDownFrame.fill(-1);
    keyUpFrame.fill(-1);
  }
};
InputState& In() {
  static InputState s;
  return s;
}

// The window's pointer hook and the UI's frame system are in place as soon as
// the program uses input at all, before any canvas exists.
const bool kInstalled = (Ui::Install(), true);

// The frame an event pushed now belongs to.
long long EventFrame() { return Engine::InFrame() ? Time::frameCount() : Time::frameCount() + 1; }

// The press in progress. worldPress marks one that began off the UI; it belongs to the picker
// until release.
struct PointerState {
  PointerEventData data;
  bool pressed = false;
  bool worldPress = false;
};

struct EventState {
  PointerState pointer;
  Ref<GameObject> selected;
  Ref<GameObject> lastClick;
  bool lastAccepted = false;
  long long clicks = 0;
  bool processing = false;
};
EventState& Ev() {
  static EventState s;
  return s;
}

// Enabled components of `go` implementing I, as live handles.
template <class I>
std::vector<std::pair<Ref<Component>, I*>> HandlersOn(GameObject* go) {
  // Collected before anything runs, so a handler may add or remove components without upsetting
  // the iteration.
  std::vector<std::pair<Ref<Component>, I*>> out;
  if (!go || go->IsDestroyed()) return out;
  for (auto& comp : go->components()) {
    Component* c = comp.get();
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(c)) out.emplace_back(c, h);
  }
  return out;
}

template <class I>
GameObject* GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent())
    if (!HandlersOn<I>(g).empty()) return g;
  return nullptr;
}

// Runs f on each handler of one object. The result says whether there were handlers, even if an
// earlier one destroyed the rest.
template <class I, class F>
bool Execute(GameObject* go, F&& f) {
  auto handlers = HandlersOn<I>(go);
  for (auto& [ref, h] : handlers)
    if (ref) f(h);
  return !handlers.empty();
}

// Only the nearest object at or above `go` with such a handler gets the event, and it is returned
// even if the handler destroyed it; callers must check before using it.
template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& f) {
  GameObject* target = GetEventHandler<I>(go);
  if (target) Execute<I>(target, f);
  return target;
}

void CallPicker(UiPointerPhase phase, Vector2 pos) {
  // Calls a local copy, so the picker may replace itself or reset the input while running.
  if (auto picker = In().picker) picker(phase, pos);
}

void PointerMove(Vector2 pos);

void PointerDown(Vector2 pos, int button) {
  PointerState& st = Ev().pointer;
  st.data = PointerEventData{};
  PointerEventData& d = st.data;
  d.button = button;
  d.position = d.pressPosition = pos;
  d.eligibleForClick = true;
  const RaycastResult hit = EventSystem::Raycast(pos);
  d.pointerCurrentRaycast = d.pointerPressRaycast = hit;
  st.pressed = true;
  st.worldPress = false;
  GameObject* selectHandler = hit ? GetEventHandler<ISelectHandler>(hit.gameObject) : nullptr;
  // Pressing anywhere but on the selected object clears the selection. Selecting the new one is
  // left to its own handlers.
  if (selectHandler != Ev().selected.get()) EventSystem::SetSelectedGameObject(nullptr);
  if (!hit) {
    st.worldPress = true;
    CallPicker(UiPointerPhase::Down, pos);
    return;
  }
  // OnPointerDown may destroy the hit object, in which case the press has no target left.
  Ref<GameObject> hitRef(hit.gameObject);
  GameObject* press = ExecuteHierarchy<IPointerDownHandler>(hit.gameObject, [&](IPointerDownHandler* h) { h->OnPointerDown(d); });
  if (!hitRef) return;
  // Without a pointer-down handler the click handler becomes the press target, so objects that
  // only take clicks still get them.
  if (!press) press = GetEventHandler<IPointerClickHandler>(hit.gameObject);
  d.pointerPress = press;
  d.rawPointerPress = hit.gameObject;
  // Looked up separately from the press target: for a button inside a scroll view, the button is
  // pressed and the scroll view dragged.
  GameObject* drag = GetEventHandler<IDragHandler>(hit.gameObject);
  d.pointerDrag = drag;
  if (drag) Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler* h) { h->OnInitializePotentialDrag(d); });
}

void PointerMove(Vector2 pos) {
  PointerState& st = Ev().pointer;
  PointerEventData& d = st.data;
  d.delta = pos - d.position;
  d.position = pos;
  if (!st.pressed) return;
  if (st.worldPress) {
    CallPicker(UiPointerPhase::Move, pos);
    return;
  }
  GameObject* drag = d.pointerDrag.get();
  if (!drag) return;
  // Distance counts from the press, not from the last move. With a threshold of 10, a press at (0,
  // 0) moved to (6, 0) and then (6, 8) starts dragging at the second move, at distance 10.
  if (!d.dragging && (!d.useDragThreshold || (pos - d.pressPosition).magnitude() >= EventSystem::pixelDragThreshold)) {
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(d); });
    d.dragging = true;
  }
  if (!d.dragging) return;
  // The drag has gone to another object, so the pressed one is released and loses its click. That
  // is how scrolling from a button avoids pressing it; a slider, being both targets, keeps its
  // press.
  if (d.pointerPress.get() != d.pointerDrag.get()) {
    Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  // Fetched again because the begin-drag or pointer-up handlers may have destroyed it.
  if (GameObject* dg = d.pointerDrag.get()) Execute<IDragHandler>(dg, [&](IDragHandler* h) { h->OnDrag(d); });
}

// Whether a click on `go` can have an effect: a handler that is not a Selectable counts at once, a
// Selectable must be active and interactable. This is only recorded; the click is delivered
// regardless.
bool AcceptsClick(GameObject* go) {
  bool any = false;
  for (auto& [ref, h] : HandlersOn<IPointerClickHandler>(go)) {
    auto* s = dynamic_cast<Selectable*>(ref.get());
    if (!s || (s->IsActive() && s->IsInteractable())) any = true;
  }
  return any;
}

void PointerUp(Vector2 pos) {
  PointerState& st = Ev().pointer;
  PointerEventData& d = st.data;
  // A release at a new place counts as a move first, so dragging and delta include the last
  // stretch.
  if (!(pos == d.position)) PointerMove(pos);
  st.pressed = false;
  // A press begun in the world ends there, even when released over the UI.
  if (st.worldPress) {
    st.worldPress = false;
    CallPicker(UiPointerPhase::Up, pos);
    return;
  }
  const RaycastResult hit = EventSystem::Raycast(pos);
  d.pointerCurrentRaycast = hit;
  GameObject* press = d.pointerPress.get();
  Ref<GameObject> pressRef(press);
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
  GameObject* clickHandler = hit ? GetEventHandler<IPointerClickHandler>(hit.gameObject) : nullptr;
  // A click needs press and release to lead to the same handler object, not the same graphic:
  // pressing a button's label and releasing on its icon still clicks. pressRef guards against
  // OnPointerUp having destroyed it.
  if (pressRef && press == clickHandler && d.eligibleForClick) {
    EventState& ev = Ev();
    ev.lastClick = press;
    // Judged before the handlers run, since the click may disable or close the button.
    ev.lastAccepted = AcceptsClick(press);
    ++ev.clicks;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler* h) { h->OnPointerClick(d); });
  }
  if (d.dragging)
    if (GameObject* drag = d.pointerDrag.get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler* h) { h->OnEndDrag(d); });
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
}

// The object must be selected and its field focused; a selected field that ended its edit gets no
// keyboard input.
InputField* FocusedField() {
  GameObject* sel = Ev().selected.get();
  if (!sel) return nullptr;
  InputField* f = sel->GetComponent<InputField>();
  return f && f->isFocused() ? f : nullptr;
}

void Dispatch(const Queued& q) {
  switch (q.kind) {
    case Queued::Kind::Pointer: {
      const UiPointerEvent& e = q.pointer;
      if (e.button != 0) return;  // the UI answers the primary button only
      PointerState& st = Ev().pointer;
      switch (e.phase) {
        case UiPointerPhase::Down:
          // A second press without a release in between first finishes the old one at its last
          // position, so its target still gets OnPointerUp.
          if (st.pressed) PointerUp(st.data.position);
          PointerDown(e.position, e.button);
          break;
        case UiPointerPhase::Move: PointerMove(e.position); break;
        case UiPointerPhase::Up:
          if (st.pressed) PointerUp(e.position);
          else PointerMove(e.position);
          break;
      }
      break;
    }
    case Queued::Kind::Text:
      if (InputField* f = FocusedField()) f->ProcessText(q.text);
      break;
    case Queued::Kind::Key:
      if (q.down)
        if (InputField* f = FocusedField()) f->ProcessKey(q.key);
      break;
  }
}

}  // namespace

// --- Input ---
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kButtons && In().downFrame[size_t(b)] == Time::frameCount(); }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kButtons && In().upFrame[size_t(b)] == Time::frameCount(); }
bool Input::GetMouseButton(int b) { return b >= 0 && b < kButtons && In().held[size_t(b)]; }
Vector2 Input::mousePosition() { return In().position; }
int Input::touchCount() { return In().held[0] ? 1 : 0; }
bool Input::GetKeyDown(KeyCode k) {
  // Mouse key codes are answered from the button arrays: Mouse0 is button 0, and so on.
  if (k >= KeyCode::Mouse0) return GetMouseButtonDown(int(k) - int(KeyCode::Mouse0));
  return In().keyDownFrame[size_t(k)] == Time::frameCount();
}
bool Input::GetKeyUp(KeyCode k) {
  if (k >= KeyCode::Mouse0) return GetMouseButtonUp(int(k) - int(KeyCode::Mouse0));
  return In().keyUpFrame[size_t(k)] == Time::frameCount();
}
bool Input::GetKey(KeyCode k) {
  if (k >= KeyCode::Mouse0) return GetMouseButton(int(k) - int(KeyCode::Mouse0));
  return In().keyHeld[size_t(k)];
}
bool Input::anyKeyDown() {
  const long long f = Time::frameCount();
  if (In().anyKeyFrame == f) return true;
  for (int b = 0; b < kButtons; ++b)
    if (In().downFrame[size_t(b)] == f) return true;
  return false;
}
std::string Input::inputString() { return In().textFrame == Time::frameCount() ? In().text : std::string(); }

// Polled state changes at once, while handlers wait for ProcessPending. A button outside the range
// leaves no polled state but is still queued.
void Input::PushPointer(const UiPointerEvent& e) {
  Ui::Install();
  InputState& s = In();
  s.position = e.position;
  if (e.button >= 0 && e.button < kButtons) {
    const size_t b = size_t(e.button);
    if (e.phase == UiPointerPhase::Down) {
      s.held[b] = true;
      // A press pushed between frames 7 and 8 is stamped 8, so GetMouseButtonDown sees it during
      // the whole of frame 8.
      s.downFrame[b] = EventFrame();
    } else if (e.phase == UiPointerPhase::Up) {
      s.held[b] = false;
      s.upFrame[b] = EventFrame();
    }
  }
  Queued q;
  q.kind = Queued::Kind::Pointer;
  q.pointer = e;
  s.queue.push_back(std::move(q));
}

void Input::PushText(const std::string& utf8) {
  if (utf8.empty()) return;
  Ui::Install();
  InputState& s = In();
  const long long f = EventFrame();
  // Pieces arriving in one frame add up: "a" then "b" reads as "ab". The first piece of a later
  // frame starts anew.
  if (s.textFrame != f) {
    s.text.clear();
    s.textFrame = f;
  }
  s.text += utf8;
  Queued q;
  q.kind = Queued::Kind::Text;
  q.text = utf8;
  s.queue.push_back(std::move(q));
}

void Input::PushKey(KeyCode key, bool down) {
  if (key == KeyCode::None) return;
  if (key >= KeyCode::Mouse0) {
    PushPointer({down ? UiPointerPhase::Down : UiPointerPhase::Up, In().position, int(key) - int(KeyCode::Mouse0)});
    return;
  }
  Ui::Install();
  InputState& s = In();
  const size_t k = size_t(key);
  if (down) {
    // Key repeats arrive as further downs while held. They don't count as a new GetKeyDown, though
    // anyKeyDown and the queue do get them.
    if (!s.keyHeld[k]) s.keyDownFrame[k] = EventFrame();
    s.keyHeld[k] = true;
    s.anyKeyFrame = EventFrame();
  } else {
    s.keyHeld[k] = false;
    s.keyUpFrame[k] = EventFrame();
  }
  Queued q;
  q.kind = Queued::Kind::Key;
  q.key = key;
  q.down = down;
  s.queue.push_back(std::move(q));
}

bool Input::wantsTextInput() { return FocusedField() != nullptr; }

void Input::SetWorldPicker(WorldPicker picker) { In().picker = std::move(picker); }

void Input::Reset() {
  // Also drops queued events and held buttons and keys.
  In() = InputState{};  // the world picker too: whoever needs one sets it for the run
  uidetail::ResetEventSystem();
}

namespace uidetail {
void ResetEventSystem() { Ev() = EventState{}; }
}  // namespace uidetail

// --- EventSystem ---
void EventSystem::ProcessPending() {
  EventState& ev = Ev();
  // A handler calling back in here returns at once; the loop below already picks up whatever it
  // pushed.
  if (ev.processing) return;
  InputState& in = In();
  if (in.queue.empty()) return;
  ev.processing = true;
  Ui::Refresh(true);
  while (!in.queue.empty()) {
    // Taken off the queue before dispatch, because handlers may push more input or clear the queue
    // through Reset.
    Queued q = std::move(in.queue.front());
    in.queue.pop_front();
    Dispatch(q);
  }
  ev.processing = false;
}

// Everything under the point, topmost first: the entries are in paint order and are read
// backwards.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) {
  Ui::Refresh(false);
  std::vector<RaycastResult> out;
  const std::vector<uidetail::Entry> entries = uidetail::CollectEntries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
    // Both the group's canvas and its root must accept the pointer.
    if (!it->canvas->receivesPointer || !it->canvas->rootCanvas()->receivesPointer) continue;
    const RectTransform* rt = uidetail::RectOf(g->gameObject());
    if (!rt || !uidetail::ContainsScreenPointRaw(rt, p)) continue;
    if (!uidetail::RaycastValid(g, p)) continue;
    out.push_back({g->gameObject(), g, it->canvas});
  }
  return out;
}

RaycastResult EventSystem::Raycast(Vector2 p) {
  auto all = RaycastAll(p);
  return all.empty() ? RaycastResult{} : all.front();
}

bool EventSystem::IsPointerOverGameObject() { return bool(Raycast(In().position)); }

GameObject* EventSystem::currentSelectedGameObject() { return Ev().selected.get(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
  EventState& ev = Ev();
  if (ev.selected.get() == go) return;
  GameObject* old = ev.selected.get();
  // Stored before the handlers run, so they see the new selection and a nested call compares
  // against it.
  ev.selected = go;
  if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler* h) { h->OnDeselect(); });
  // OnDeselect may have selected something else or destroyed `go`; then OnSelect must not run for
  // it.
  if (go && ev.selected.get() == go) Execute<ISelectHandler>(go, [](ISelectHandler* h) { h->OnSelect(); });
}

GameObject* EventSystem::lastClickTarget() { return Ev().lastClick.get(); }
bool EventSystem::lastClickAccepted() { return Ev().lastAccepted; }
long long EventSystem::clickCount() { return Ev().clicks; }

}  // namespace eng
