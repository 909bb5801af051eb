#pragma once
// Interactive widgets: buttons, toggles, sliders, input fields, scroll views.
#include <string>
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"
#include "eng/ui/events.h"
#include "eng/ui/graphic.h"
#include "eng/ui/input.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/text.h"
#include "eng/ui/types.h"

namespace eng {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.5f};
  float colorMultiplier = 1;
};

// Base of the widgets a player presses. Its state tints targetGraphic.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  Selectable();
  ~Selectable() override;

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  // Tinted by the state; the object's own Graphic when none is set.
  Ref<Graphic> targetGraphic;

  // interactable, and no CanvasGroup above says otherwise.
  bool IsInteractable() const;
  bool IsActive() const { return isActiveAndEnabled(); }
  SelectionState currentSelectionState() const;
  bool isPointerDown() const { return pointerDown_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void Awake() override;
  void OnDisable() override;

  // Applies the state's tint (the UI does this for every widget before drawing).
  virtual void RefreshVisuals();
  static std::vector<Selectable*> All();

 protected:
  bool pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Runs onClick when the button is active and interactable.
  void Press();
};

// Sits on a button and makes it the screen's "back": while the button is
// shown, "back" pressed (Engine::PressBack, Escape on a desktop) presses it as
// a click would, and goes no further even when the button takes no clicks
// just then. The newest shown back button takes the press, so the screen or
// popup opened last closes first.
class BackButton : public Component {
 public:
  bool OnBackPressed() override;
};

class Toggle;

// Toggles of one group: at most one is on; with allowSwitchOff false, one
// stays on once any was.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<bool> onValueChanged;
  // The checkmark: shown while on.
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;
  void OnDestroy() override;
  void RefreshVisuals() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool sendCallback);
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UiEvent<float> onValueChanged;
  // Stretched from the start to the value (anchors), when set.
  Ref<RectTransform> fillRect;
  // Anchored at the value, when set.
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  // Each re-clamps the value (with onValueChanged when it changes).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);

  float value() const { return value_; }
  // Clamped to min..max and rounded when wholeNumbers; onValueChanged when it changes.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  // The value clamped (and rounded) as SetValue would store it.
  float ClampValue(float v) const;

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // Places fillRect and handleRect for the value.
  void UpdateVisuals();
  void RefreshVisuals() override;

 private:
  void Set(float v, bool sendCallback);
  void UpdateDrag(const PointerEventData& e);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

// A single-line text entry. The caret is always at the end of the text.
class InputField : public Selectable, public ISelectHandler, public IDeselectHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, EmailAddress, Password, Pin };

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;  // shows the text
  Ref<Graphic> placeholder;  // shown while the text is empty

  const std::string& text() const { return text_; }
  // Kept to the content type and cut to characterLimit; onValueChanged when it changes.
  void SetText(const std::string& t) { Set(t, true); }
  void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
  // In UTF-16 units as C# counts them; 0 = no limit. A lower limit cuts the text.
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int n);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit: onEndEdit with the text.
  void DeactivateInputField();

  // Keyboard input while focused.
  void ProcessText(const std::string& utf8);
  void ProcessKey(KeyCode key);

  void OnPointerDown(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnDisable() override;
  void Start() override;
  void RefreshVisuals() override;

 private:
  void Set(std::string t, bool sendCallback);
  std::string Filter(const std::string& candidate) const;
  void UpdateLabel();
  std::string text_;
  std::string textAtFocus_;
  int limit_ = 0;
  bool focused_ = false;
};

// A view onto a larger content rectangle, moved by dragging. The content
// never leaves the view: where it is larger than the viewport it always
// covers it, where it is smaller it stays inside it.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  // The visible area; this object's rectangle when unset.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  // Elastic is kept in bounds as Clamped is.
  MovementType movementType = MovementType::Elastic;
  bool inertia = true;
  float decelerationRate = 0.135f;  // of the speed kept after one second
  Vector2 velocity;
  UiEvent<Vector2> onValueChanged;

  // 0 = content's left (bottom) edge at the view's, 1 = its right (top) edge at the view's.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  // Clamped to 0..1.
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void StopMovement() { velocity = {}; }
  bool isDragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

  // Moves the content back inside the bounds now.
  void ClampContent();

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  RectTransform* viewRect() const;
  // Brings the canvases of the view and the content up to date.
  void EnsureFresh() const;
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  // Moves the content by a distance in viewport units on the enabled axes.
  void MoveContent(Vector2 viewDelta);
  void SetNormalizedPosition(float v, int axis);

  bool dragging_ = false;
  Vector2 pointerStartLocal_;
  Vector2 contentStartView_;  // content pivot in viewport space at drag start
  Vector2 prevContentView_;
  bool hasPrev_ = false;
};

}  // namespace eng
