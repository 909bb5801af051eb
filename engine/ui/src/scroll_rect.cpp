/*
 * Scrolls a content rectangle behind a view by changing its anchored position, with bounds and
 * deltas worked out in the view's local space. CalculateOffset gives the correction that keeps the
 * content over the view, and MoveContent applies every move and tells the listeners. A drag moves
 * the content from its recorded start, while LateUpdate measures velocity during the drag and
 * coasts with it afterwards. The bounds are raw reads, so layout must be refreshed by EnsureFresh
 * first.
 */
#include <cmath>

#include "eng/time.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"
#include "ui_internal.h"

namespace eng {

using uidetail::Axis;
using uidetail::SetAxis;

namespace {
// Where a point of `from`'s local space lies in `to`'s local space.
Vector2 Convert(const RectTransform* from, const RectTransform* to, Vector2 p) {
  const Vector3 w = from->transform().TransformPoint({p.x, p.y, 0});
  const Vector3 l = to->transform().InverseTransformPoint(w);
  return {l.x, l.y};
}
}  // namespace

// The view and the content are read laid out: their canvases are brought up to date.
void ScrollRect::EnsureFresh() const {
  uidetail::EnsureFresh(viewRect());
  if (const RectTransform* c = content.get()) uidetail::EnsureFresh(c);
}

RectTransform* ScrollRect::viewRect() const {
  return viewport ? viewport.get() : RectTransform::Of(gameObject());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  const Rect r = viewRect()->RawRect();
  return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  RectTransform* c = content.get();
  if (!c) return {};
  const RectTransform* view = viewRect();
  const Rect r = c->RawRect();
  const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  // All four corners are needed, since rotation or a negative scale can make any of them the
  // extreme one.
  Vector2 lo = Convert(c, view, corners[0]), hi = lo;
  for (int i = 1; i < 4; ++i) {
    const Vector2 p = Convert(c, view, corners[i]);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as view-sized, placed by its pivot.
  const Bounds vb = ViewBounds();
  Vector2 size = hi - lo;
  Vector2 center = (lo + hi) * 0.5f;
  const Vector2 excess = vb.size() - size;
  const Vector2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a)
    if (Axis(excess, a) > 0) {
      // The padding goes on the side away from the pivot. With a view 100 wide and content from 0
      // to 60, pivot 0 moves the center from 30 to 50, giving 0 to 100; pivot 1 moves it to 10,
      // giving -40 to 60.
      SetAxis(center, a, Axis(center, a) - Axis(excess, a) * (Axis(pivot, a) - 0.5f));
      SetAxis(size, a, Axis(vb.size(), a));
    }
  return {center - size * 0.5f, center + size * 0.5f};
}

// Returns what must be added to delta so that no gap opens at an edge. With the view at 0 to 100
// and content at -50 to 150, a delta of 70 puts the left edge at 20, so the offset is -20 and the
// real move is 50.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted || !content) return offset;
  const Bounds vb = ViewBounds(), cb = ContentBounds();
  const Vector2 min = cb.min + delta, max = cb.max + delta;
  if (horizontal) {
    if (min.x > vb.min.x)
      offset.x = vb.min.x - min.x;
    else if (max.x < vb.max.x)
      offset.x = vb.max.x - max.x;
  }
  if (vertical) {
    if (max.y < vb.max.y)
      offset.y = vb.max.y - max.y;
    else if (min.y > vb.min.y)
      offset.y = vb.min.y - min.y;
  }
  return offset;
}

void ScrollRect::MoveContent(Vector2 viewDelta) {
  RectTransform* c = content.get();
  if (!c || (viewDelta.x == 0 && viewDelta.y == 0)) return;
  const RectTransform* view = viewRect();
  // Anchored position is counted in the parent's space. Converting two points and subtracting them
  // cancels the translation and leaves just the rotated and scaled delta.
  const Vector3 w0 = view->transform().TransformPoint({0, 0, 0});
  const Vector3 w1 = view->transform().TransformPoint({viewDelta.x, viewDelta.y, 0});
  const Transform* parent = c->transform().parent();
  const Vector3 d = parent ? parent->InverseTransformPoint(w1) - parent->InverseTransformPoint(w0) : w1 - w0;
  c->SetAnchoredPosition(c->RawAnchoredPosition() + Vector2{d.x, d.y});
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ClampContent() {
  EnsureFresh();
  MoveContent(CalculateOffset({}));
}

float ScrollRect::horizontalNormalizedPosition() const {
  EnsureFresh();
  const Bounds vb = ViewBounds(), cb = ContentBounds();
  const float hidden = cb.size().x - vb.size().x;
  if (hidden <= 1e-4f) return vb.min.x > cb.min.x + 1e-4f ? 1.f : 0.f;
  // View 0 to 100 over content -50 to 150 hides 100 and gives 50 / 100 = 0.5.
  return Clamp01((vb.min.x - cb.min.x) / hidden);
}

float ScrollRect::verticalNormalizedPosition() const {
  EnsureFresh();
  const Bounds vb = ViewBounds(), cb = ContentBounds();
  const float hidden = cb.size().y - vb.size().y;
  if (hidden <= 1e-4f) return vb.min.y > cb.min.y + 1e-4f ? 1.f : 0.f;
  return Clamp01((vb.min.y - cb.min.y) / hidden);
}

Vector2 ScrollRect::normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float v, int axis) {
  if (!content) return;
  EnsureFresh();
  v = Clamp01(v);
  const Bounds vb = ViewBounds(), cb = ContentBounds();
  const float hidden = Axis(cb.size(), axis) - Axis(vb.size(), axis);
  // Inverse of the getters: v of 0.5 with 100 hidden puts the content's min 50 below the view's.
  const float desiredMin = Axis(vb.min, axis) - v * hidden;
  Vector2 delta;
  SetAxis(delta, axis, desiredMin - Axis(cb.min, axis));
  if (std::fabs(Axis(delta, axis)) <= 0.001f) return;
  SetAxis(velocity, axis, 0);
  MoveContent(delta);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != 0) return;
  velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != 0 || !isActiveAndEnabled() || !content) return;
  EnsureFresh();
  // Starts from the press point, so pointer travel before the drag began still counts.
  if (!uidetail::ScreenToLocalRaw(viewRect(), e.pressPosition, &pointerStartLocal_)) return;
  contentStartView_ = Convert(content.get(), viewRect(), {0, 0});
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != 0 || !isActiveAndEnabled() || !content) return;
  EnsureFresh();
  Vector2 local;
  if (!uidetail::ScreenToLocalRaw(viewRect(), e.position, &local)) return;
  // The target is taken from the drag's start, not summed from steps. If a pull of 70 is held at
  // 50 by the edge, moving the pointer back to 60 still shows 50.
  Vector2 target = contentStartView_ + (local - pointerStartLocal_);
  const Vector2 current = Convert(content.get(), viewRect(), {0, 0});
  Vector2 delta = target - current;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  delta = delta + CalculateOffset(delta);
  MoveContent(delta);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != 0) return;
  dragging_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
  // Forgets the old position, so a later drag does not read the gap as speed.
  hasPrev_ = false;
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  EnsureFresh();
  const float dt = Time::unscaledDeltaTime();
  const Vector2 pos = Convert(content.get(), viewRect(), {0, 0});
  if (!dragging_ && inertia && dt > 0 && (velocity.x != 0 || velocity.y != 0)) {
    // Raising the rate to dt makes the decay independent of frame length: at rate 0.25 and dt 0.5,
    // keep is 0.5, so 200 drops to 100 and the step is 50.
    const float keep = std::pow(std::max(0.f, decelerationRate), dt);
    velocity = velocity * keep;
    // The decay alone only approaches zero, so speeds below 1 unit per second are cut off.
    if (std::fabs(velocity.x) < 1) velocity.x = 0;
    if (std::fabs(velocity.y) < 1) velocity.y = 0;
    Vector2 step = velocity * dt;
    if (!horizontal) step.x = 0;
    if (!vertical) step.y = 0;
    const Vector2 offset = CalculateOffset(step);
    if (offset.x != 0) velocity.x = 0;
    if (offset.y != 0) velocity.y = 0;
    MoveContent(step + offset);
  } else if (!inertia) {
    velocity = {};
  }
  if (dragging_ && inertia && dt > 0 && hasPrev_) {
    const Vector2 newVelocity = (pos - prevContentView_) * (1 / dt);
    // Blends in a share of the new speed to smooth jitter: at dt 0.02, a 4 unit move is 200 per
    // second and lifts a resting velocity to 40.
    velocity = velocity + (newVelocity - velocity) * std::min(1.f, dt * 10);
  }
  // Runs even without motion, so a resized view or content is pulled back to its edges.
  if (!dragging_) MoveContent(CalculateOffset({}));
  // Stored after the moves above, so the next difference holds just what happened since this
  // point.
  prevContentView_ = Convert(content.get(), viewRect(), {0, 0});
  hasPrev_ = true;
}

}  // namespace eng
