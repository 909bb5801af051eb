/*
 * Implements the interactive widgets: pointer events change a widget's state, and RefreshVisuals
 * turns that state into tint, alpha or anchors. Pointer clicks and drags act only while the widget
 * is active and interactable, whereas setters called from code skip that test. Toggle and
 * ToggleGroup call each other: a toggle that goes on has its group switch the others off, which
 * comes back through Toggle::Set. Slider changes, from a drag or a setter, meet in Slider::Set.
 */
#include "eng/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "eng/ui/canvas.h"
#include "eng/ui/ui_system.h"
#include "ui_internal.h"

namespace eng {

namespace uidetail {
// Holds plain pointers that the Selectable constructor adds and the destructor removes. As a
// function-local static it exists before the first widget registers.
std::vector<Selectable*>& SelectableRegistry() {
  static std::vector<Selectable*> all;
  return all;
}
}  // namespace uidetail

// --- Selectable ---
Selectable::Selectable() { uidetail::SelectableRegistry().push_back(this); }
Selectable::~Selectable() { std::erase(uidetail::SelectableRegistry(), this); }

// Returns a copy, so the registry may change while the caller loops; the pointers themselves are
// good only as long as the widgets live.
std::vector<Selectable*> Selectable::All() {
  std::vector<Selectable*> out;
  for (Selectable* s : uidetail::SelectableRegistry())
    if (!s->IsDestroyed() && s->gameObject()) out.push_back(s);
  return out;
}

void Selectable::Awake() { RectTransform::Of(gameObject()); }

// Climbs from the widget's own object to the root; one enabled group that isn't interactable is
// enough to block it. ignoreParentGroups ends the climb only after the remaining components of the
// same object have been looked at.
bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (GameObject* g = gameObject(); g; g = g->parent()) {
    bool stop = false;
    for (auto& comp : g->components()) {
      // The kind bit is what makes the static_cast below valid, without a dynamic_cast for each
      // component on the way up.
      if (comp->IsDestroyed() || !(uidetail::KindOf(comp.get()) & uidetail::kCanvasGroup)) continue;
      const auto* cg = static_cast<const CanvasGroup*>(comp.get());
      if (cg->enabled() && !cg->interactable) return false;
      if (cg->ignoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return true;
}

// Disabled comes before Pressed, so a widget that is locked while held down shows as disabled.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  return SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != 0) return;
  pointerDown_ = true;
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != 0) return;
  pointerDown_ = false;
}

void Selectable::OnDisable() {
  // Without this, a widget disabled while held down could come back still marked as pressed.
  pointerDown_ = false;
  RefreshVisuals();
}

void Selectable::RefreshVisuals() {
  Graphic* g = targetGraphic ? targetGraphic.get() : GetComponent<Graphic>();
  if (!g) return;
  // Hands back the default tint, so that no earlier state colour stays on the graphic.
  if (transition == Transition::None || !isActiveAndEnabled()) {
    g->SetRendererColor(Color{});
    return;
  }
  Color c = colors.normalColor;
  switch (currentSelectionState()) {
    case SelectionState::Disabled: c = colors.disabledColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Normal: break;
  }
  // Applies to alpha too: a multiplier of 0.5 also halves the opacity.
  const float m = colors.colorMultiplier;
  g->SetRendererColor({c.r * m, c.g * m, c.b * m, c.a * m});
}

// --- Button ---
void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != 0) return;
  Press();
}
void Button::Press() {
  // Checked here and not in OnPointerClick, because BackButton calls Press without a pointer
  // event.
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

// --- BackButton ---
bool BackButton::OnBackPressed() {
  Button* button = GetComponent<Button>();
  if (!button || !button->isActiveAndEnabled()) return false;
  button->Press();
  // True even if Press invoked nothing because the button isn't interactable.
  return true;
}

// --- ToggleGroup ---
void ToggleGroup::RegisterToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}
void ToggleGroup::UnregisterToggle(Toggle* t) {
  // Entries of toggles that no longer exist are cleared out along the way.
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == t; });
}
bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return true;
  return false;
}
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.get());
  return out;
}
void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  // Works on a copy, since Set may run onValueChanged handlers that add or remove toggles and
  // would upset a loop over the member.
  std::vector<Ref<Toggle>> list = toggles_;
  for (auto& r : list)
    if (r && r.get() != toggle && r->isOn()) r->Set(false, sendCallback);
}
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool old = allowSwitchOff;
  // Lifted for the loop; otherwise Toggle::Set would turn the last toggle straight back on.
  allowSwitchOff = true;
  std::vector<Ref<Toggle>> list = toggles_;
  for (auto& r : list)
    if (r) r->Set(false, sendCallback);
  allowSwitchOff = old;
}

// --- Toggle ---
void Toggle::SetGroup(ToggleGroup* g) {
  if (group_.get() == g) return;
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = g;
  if (g) {
    g->RegisterToggle(this);
    // A toggle that joins while on wins over the ones already on in the group.
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool on, bool sendCallback) {
  if (isOn_ == on) return;
  // Stored before the group is asked, because AnyTogglesOn has to see the new state of this
  // toggle.
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && IsActive()) {
    // Switching off the last toggle that is on, in a group that forbids this, puts it back on.
    // While others are switched off this one already counts as on, so they aren't held on by the
    // same rule.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(this, sendCallback);
    }
  }
  RefreshVisuals();
  // If the group turned the change down, isOn_ differs from `on` and no callback is sent.
  if (sendCallback && isOn_ == on) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::RefreshVisuals() {
  Selectable::RefreshVisuals();
  if (Graphic* g = graphic.get()) g->SetRendererAlpha(isOn_ ? 1.f : 0.f);
}

// --- Slider ---
namespace {
bool Reversed(Slider::Direction d) { return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom; }
int SliderAxis(Slider::Direction d) {
  return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft ? 0 : 1;
}
}  // namespace

float Slider::ClampValue(float v) const {
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  // std::clamp would let NaN through, so it becomes the lower bound. The bounds may be given in
  // either order.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool sendCallback) {
  const float nv = ClampValue(v);
  // The visuals are updated even for an unchanged value, because the range may have changed: with
  // value 5, raising the maximum from 10 to 20 moves the handle from 0.5 to 0.25 without a
  // callback.
  if (nv == value_) {
    UpdateVisuals();
    return;
  }
  value_ = nv;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  if (v == min_) return;
  min_ = v;
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  if (v == max_) return;
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
  if (on == whole_) return;
  whole_ = on;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  // Keeps a range of almost no width from being divided by.
  if (std::fabs(max_ - min_) < 1e-6f) return 0;
  return Clamp01((value_ - min_) / (max_ - min_));
}
void Slider::SetNormalizedValue(float v) { SetValue(Lerp(min_, max_, Clamp01(v))); }

void Slider::UpdateVisuals() {
  const int axis = SliderAxis(direction);
  const bool rev = Reversed(direction);
  const float nv = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Image* img = fill->gameObject()->GetComponent<Image>();
    if (img && img->type == Image::Type::Filled) {
      // A filled image shows the value through fillAmount and spans its whole parent. Any other
      // fill is sized by anchors: at 0.3 it covers 0 to 0.3, or 0.7 to 1 when reversed.
      img->fillAmount = nv;
      fill->SetAnchors({0, 0}, {1, 1});
    } else {
      Vector2 amin{0, 0}, amax{1, 1};
      if (rev)
        uidetail::SetAxis(amin, axis, 1 - nv);
      else
        uidetail::SetAxis(amax, axis, nv);
      fill->SetAnchors(amin, amax);
    }
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    const float at = rev ? 1 - nv : nv;
    uidetail::SetAxis(amin, axis, at);
    // Both anchors sit at the same point on the slider's axis, so the handle moves with the value
    // without being stretched along it.
    uidetail::SetAxis(amax, axis, at);
    handle->SetAnchors(amin, amax);
  }
}

void Slider::RefreshVisuals() {
  Selectable::RefreshVisuals();
  UpdateVisuals();
}

void Slider::UpdateDrag(const PointerEventData& e) {
  // The handle's and fill's anchors are fractions of their parent, so the pointer is measured in
  // that same rectangle; the slider's own is the last resort.
  RectTransform* area = nullptr;
  if (handleRect) area = handleRect->parentRect();
  if (!area && fillRect) area = fillRect->parentRect();
  if (!area) area = RectTransform::Of(gameObject());
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, &local)) return;
  const Rect r = area->rect();
  const int axis = SliderAxis(direction);
  const float len = uidetail::Axis(r.size(), axis);
  if (!(len > 0)) return;
  // In an area from -100 to 100 a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
  // Points outside the area are held to its ends.
  float v = Clamp01((uidetail::Axis(local, axis) - uidetail::Axis(r.min(), axis)) / len);
  if (Reversed(direction)) v = 1 - v;
  SetNormalizedValue(v);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  Selectable::OnPointerDown(e);
  // The value jumps to the pointer on the press itself, before any drag.
  UpdateDrag(e);
}
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }
void Slider::OnDrag(PointerEventData& e) {
  if (e.button != 0 || !IsActive() || !IsInteractable()) return;
  UpdateDrag(e);
}

}  // namespace eng
