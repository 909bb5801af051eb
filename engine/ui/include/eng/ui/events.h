#pragma once
// Pointer events of the UI: what a handler is told, the handler interfaces a
// component may implement, the EventTrigger component and the EventSystem
// that routes the pointer to them.
#include <functional>
#include <vector>

#include "eng/component.h"
#include "eng/gameobject.h"
#include "eng/math.h"
#include "eng/object.h"
#include "eng/ui/types.h"
#include "eng/per_run.h"

namespace eng {

class Graphic;
class Canvas;

struct RaycastResult {
  GameObject* gameObject = nullptr;  // the object of the graphic hit
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the canvas it is drawn with
  explicit operator bool() const { return gameObject != nullptr; }
};

struct PointerEventData {
  int button = 0;  // 0 = primary
  Vector2 position;       // screen space
  Vector2 pressPosition;  // where the press began
  Vector2 delta;          // since the previous event
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerPress;     // the object that took the press (down or click handler)
  Ref<GameObject> rawPointerPress;  // the object hit by the press
  Ref<GameObject> pointerDrag;      // the drag handler of the press
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool used = false;
  void Use() { used = true; }
};

// Interfaces a component implements to receive pointer events. The event
// goes to the first object, from the one hit up through its parents, that
// has an enabled component implementing the interface; every such component
// of that object is called.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Press and release over the same object, without a drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Selection (the focused input field).
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

// Pointer events as listener lists, for objects without their own handler
// component. It takes presses and clicks only, so it never stops a scroll
// view above it from being dragged.
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  UiEvent<PointerEventData&> onPointerDown;
  UiEvent<PointerEventData&> onPointerUp;
  UiEvent<PointerEventData&> onPointerClick;
  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
};

// Routes the pointer to the UI. There is one, always present.
class EventSystem {
 public:
  // Distance in screen pixels a press must move before it becomes a drag.
  static inline PerRun<float> pixelDragThreshold = 10;

  // Dispatches every queued pointer and keyboard event now (the UI does this
  // once per frame, after the routines).
  static void ProcessPending();

  // Every graphic under the point that takes taps, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
  // The topmost one (what a tap there hits), or an empty result.
  static RaycastResult Raycast(Vector2 screenPoint);
  // A UI graphic that takes taps is under the pointer.
  static bool IsPointerOverGameObject();

  static GameObject* currentSelectedGameObject();
  // Deselects the old object (IDeselectHandler) and selects the new one (ISelectHandler).
  static void SetSelectedGameObject(GameObject* go);

  // The last click delivered: its object and whether that object acted on it
  // (a non-interactable Selectable takes the click but does not act).
  static GameObject* lastClickTarget();
  static bool lastClickAccepted();
  static long long clickCount();
};

}  // namespace eng
