/*
 * Keeps a UI rectangle's anchors, pivot, size and anchored position in agreement with the object's
 * local position. The position lives in two places: anchoredPosition_ and the Transform, with
 * written_ recording the last value sent there so that direct moves can be detected. Setters go
 * through BeginChange, which takes over such moves, then edit the fields, then EndChange, which
 * writes the result back and updates the subtree if needed. Public getters mostly refresh layout
 * first, while the Raw functions compute from the current fields.
 */
#include "eng/ui/rect_transform.h"

#include <cmath>

#include "eng/ui/canvas.h"
#include "ui_internal.h"

namespace eng {

using uidetail::Axis;
using uidetail::SetAxis;

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

namespace uidetail {
RectTransform* RectOf(const GameObject* go) {
  if (!go) return nullptr;
  // The found component is cached on the object. A miss is not cached, so a RectTransform added
  // later is still found.
  Ref<Component>& slot = go->uiRectSlot();
  if (Component* c = slot.get()) return static_cast<RectTransform*>(c);
  RectTransform* r = go->GetComponent<RectTransform>();
  if (r) slot = r;
  return r;
}
}  // namespace uidetail

RectTransform::~RectTransform() = default;

// Adds a RectTransform when the object has none, so null comes back only for a null or destroyed
// object. Use RectOf to look without adding.
RectTransform* RectTransform::Of(GameObject* go) {
  if (!go || go->IsDestroyed()) return nullptr;
  if (auto* rt = uidetail::RectOf(go)) return rt;
  return go->AddComponent<RectTransform>();
}

GameObject* CreateUiObject(std::string name, GameObject* parent) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  RectTransform::Of(go);
  return go;
}

RectTransform* RectTransform::parentRect() const {
  GameObject* go = gameObject();
  if (!go || !go->parent()) return nullptr;
  return uidetail::RectOf(go->parent());
}

Vector2 RectTransform::RawParentSize() const {
  const RectTransform* p = parentRect();
  return p ? p->RawRect().size() : Vector2{};
}

Rect RectTransform::RawRect() const {
  // The anchors claim a share of the parent and sizeDelta is added to it: a parent of 200, anchors
  // 0.25 and 0.75 and sizeDelta -20 give 80. Without a parent rect, sizeDelta alone is the size.
  const Vector2 size = Mul(RawParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect(Vector2{-pivot_.x * size.x, -pivot_.y * size.y}, size);
}

Vector2 RectTransform::AnchorReference() const {
  const RectTransform* p = parentRect();
  if (!p) return {};
  const Rect pr = p->RawRect();
  // The reference is the point at the pivot's fraction between the anchors. In a 200 by 100 parent
  // with a centred pivot, anchors at (0, 1) give (-100, 50), the top left corner.
  const Vector2 a = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
  return pr.min() + Mul(a, pr.size());
}

void RectTransform::AdoptTransform() const {
  if (!gameObject()) return;
  const Vector3& lp = transform().localPosition();
  // A difference from written_ means the Transform was moved directly, so that position is
  // converted into an anchored one. This must run before anchors, pivot or the parent's size
  // change, because AnchorReference would otherwise describe the new state.
  if (lp.x == written_.x && lp.y == written_.y) return;
  anchoredPosition_ = Vector2{lp.x, lp.y} - AnchorReference();
  written_ = {lp.x, lp.y};
}

void RectTransform::WriteTransform() const {
  if (!gameObject()) return;
  const Vector2 p = AnchorReference() + anchoredPosition_;
  transform().SetLocalPosition({p.x, p.y, transform().localPosition().z});
  written_ = p;
}

// Called before any field is edited. A change of size, anchors or pivot shifts the children's
// reference points, so direct moves in the subtree have to be adopted while the old values still
// hold.
void RectTransform::BeginChange(bool subtree) const {
  if (uidetail::InLayoutPass() || !subtree)
    AdoptTransform();
  else
    uidetail::AdoptSubtree(this);
}

void RectTransform::EndChange(bool sizeChanged) {
  // During a layout pass only this rect is written; the subtree update and resize notices below
  // are skipped.
  if (uidetail::InLayoutPass()) {
    WriteTransform();
    return;
  }
  if (!sizeChanged) {
    WriteTransform();
    return;
  }
  uidetail::BumpLayout();
  uidetail::WriteSubtree(this);
  uidetail::NotifySubtree(this);
}

// --- getters ---
Vector2 RectTransform::anchorMin() const {
  uidetail::EnsureFresh(this);
  return anchorMin_;
}
Vector2 RectTransform::anchorMax() const {
  uidetail::EnsureFresh(this);
  return anchorMax_;
}
Vector2 RectTransform::pivot() const { return pivot_; }
Vector2 RectTransform::anchoredPosition() const {
  uidetail::EnsureFresh(this);
  // Picks up a direct move of the Transform, which would otherwise give a stale answer.
  AdoptTransform();
  return anchoredPosition_;
}
Vector2 RectTransform::sizeDelta() const {
  uidetail::EnsureFresh(this);
  return sizeDelta_;
}
Vector2 RectTransform::offsetMin() const {
  // This call refreshes layout, so it must come before sizeDelta_ is read.
  const Vector2 ap = anchoredPosition();
  return ap - Mul(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
  const Vector2 ap = anchoredPosition();
  return ap + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}
Rect RectTransform::rect() const {
  uidetail::EnsureFresh(this);
  return RawRect();
}

// --- setters ---
void RectTransform::SetAnchorMin(Vector2 v) {
  if (v == anchorMin_) return;
  BeginChange(true);
  anchorMin_ = v;
  EndChange(true);
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (v == anchorMax_) return;
  BeginChange(true);
  anchorMax_ = v;
  EndChange(true);
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  BeginChange(true);
  anchorMin_ = min;
  anchorMax_ = max;
  EndChange(true);
}
void RectTransform::SetPivot(Vector2 v) {
  if (v == pivot_) return;
  BeginChange(true);
  pivot_ = v;
  EndChange(true);
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  // There is no early exit for an equal value, since the Transform may have been moved since the
  // last write. Children are positioned relative to this rect, so only this one needs writing.
  BeginChange(false);
  anchoredPosition_ = v;
  EndChange(false);
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == sizeDelta_) return;
  BeginChange(true);
  sizeDelta_ = v;
  EndChange(true);
}
void RectTransform::SetOffsetMin(Vector2 v) {
  BeginChange(true);
  // Moves the lower left corner and leaves the upper right in place. With position 0, size 100 and
  // pivot 0.5, moving the minimum from -50 to -30 gives size 80 and position 10, so the maximum is
  // still 50.
  const Vector2 offset = v - (anchoredPosition_ - Mul(sizeDelta_, pivot_));
  sizeDelta_ = sizeDelta_ - offset;
  anchoredPosition_ = anchoredPosition_ + Mul(offset, Vector2{1, 1} - pivot_);
  EndChange(true);
}
void RectTransform::SetOffsetMax(Vector2 v) {
  BeginChange(true);
  // The mirror case, with the lower left corner fixed: moving the maximum from 50 to 70 gives size
  // 120 and position 10.
  const Vector2 offset = v - (anchoredPosition_ + Mul(sizeDelta_, Vector2{1, 1} - pivot_));
  sizeDelta_ = sizeDelta_ + offset;
  anchoredPosition_ = anchoredPosition_ + Mul(offset, pivot_);
  EndChange(true);
}
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int a = int(axis);
  Vector2 sd = sizeDelta_;
  // Subtracts what the anchors already contribute: size 150 with full stretch in a parent of 200
  // needs sizeDelta -50.
  SetAxis(sd, a, size - uidetail::Axis(RawParentSize(), a) * (uidetail::Axis(anchorMax_, a) - uidetail::Axis(anchorMin_, a)));
  SetSizeDelta(sd);
}
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  BeginChange(true);
  const float anchor = end ? 1.f : 0.f;
  SetAxis(anchorMin_, a, anchor);
  SetAxis(anchorMax_, a, anchor);
  SetAxis(sizeDelta_, a, size);
  const float p = uidetail::Axis(pivot_, a);
  // Measured from the chosen edge to the pivot: inset 10, size 50 and pivot 0.5 give 35 from the
  // left edge and -35 from the right.
  SetAxis(anchoredPosition_, a, end ? -inset - size * (1 - p) : inset + size * p);
  EndChange(true);
}

void RectTransform::PlaceRoot(Vector3 localPosition, Vector2 sizeDelta) {
  AdoptTransform();
  // Compared before the fields are overwritten, so that a mere move does not invalidate layout.
  const bool resized = !(sizeDelta == sizeDelta_) || !(anchorMin_ == Vector2{}) || !(anchorMax_ == Vector2{}) ||
                       !(pivot_ == Vector2{0.5f, 0.5f});
  anchorMin_ = anchorMax_ = Vector2{};
  pivot_ = {0.5f, 0.5f};
  sizeDelta_ = sizeDelta;
  // Uses the reference for the new anchors, so WriteTransform lands exactly on localPosition.
  anchoredPosition_ = Vector2{localPosition.x, localPosition.y} - AnchorReference();
  WriteTransform();
  const Vector3 lp = transform().localPosition();
  // WriteTransform keeps the old z, so the depth is set separately; x and y stay equal to
  // written_.
  transform().SetLocalPosition({lp.x, lp.y, localPosition.z});
  if (resized && !uidetail::InLayoutPass()) uidetail::BumpLayout();
}

// --- corners ---
void RectTransform::GetLocalCorners(Vector3 out[4]) const {
  const Rect r = rect();
  // The corners run bottom left, top left, top right, bottom right.
  out[0] = {r.xMin(), r.yMin(), 0};
  out[1] = {r.xMin(), r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.yMin(), 0};
}
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  GetLocalCorners(out);
  for (int i = 0; i < 4; ++i) out[i] = transform().TransformPoint(out[i]);
}
void RectTransform::GetScreenCorners(Vector2 out[4]) const {
  uidetail::EnsureFresh(this);
  uidetail::ScreenCornersRaw(this, out);
}
Rect RectTransform::screenRect() const {
  uidetail::EnsureFresh(this);
  const UiRect r = uidetail::ScreenBoundsRaw(this);
  return {r.x, r.y, r.width, r.height};
}

Canvas* RectTransform::canvas() const {
  for (GameObject* g = gameObject(); g; g = g->parent())
    if (Canvas* c = g->GetComponent<Canvas>()) return c;
  return nullptr;
}
Canvas* RectTransform::rootCanvas() const {
  Canvas* top = nullptr;
  for (GameObject* g = gameObject(); g; g = g->parent())
    if (Canvas* c = g->GetComponent<Canvas>()) top = c;
  return top;
}

void RectTransform::OnEnable() { uidetail::BumpLayout(); }
void RectTransform::OnDisable() { uidetail::BumpLayout(); }

void RectTransform::NotifyIfResized() {
  const Vector2 s = RawRect().size();
  if (!seenSize_) {
    // The first measurement is only a baseline and notifies no one.
    seenSize_ = s;
    return;
  }
  if (*seenSize_ == s) return;
  // Stored before the callbacks, so a nested call with the same size returns early. A resize while
  // inactive is recorded too and not announced later.
  seenSize_ = s;
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy()) return;
  // Callbacks may add or remove components, so the loop runs over a copy and checks each entry and
  // the object's active state again before calling.
  std::vector<Ref<Component>> snapshot;
  for (auto& c : go->components()) snapshot.emplace_back(c.get());
  for (auto& r : snapshot)
    if (Component* c = r.get(); c && c->enabled() && c->startedInternal() && go->activeInHierarchy())
      c->OnRectTransformDimensionsChange();
}

// --- utility ---
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screenPoint,
                                                              Vector2* localPoint) {
  // With no rect, localPoint is left untouched.
  if (!rt) return false;
  uidetail::EnsureFresh(rt);
  return uidetail::ScreenToLocalRaw(rt, screenPoint, localPoint);
}
bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint) {
  if (!rt) return false;
  uidetail::EnsureFresh(rt);
  return uidetail::ContainsScreenPointRaw(rt, screenPoint);
}
Vector2 RectTransformUtility::WorldToScreenPoint(const RectTransform* rt, Vector3 world) {
  uidetail::EnsureFresh(rt);
  return uidetail::WorldToScreen(rt, world);
}
Vector3 RectTransformUtility::ScreenToWorldPoint(const RectTransform* rt, Vector2 screenPoint) {
  uidetail::EnsureFresh(rt);
  return uidetail::ScreenToWorld(rt, screenPoint);
}

}  // namespace eng
