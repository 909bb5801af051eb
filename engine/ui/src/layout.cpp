/*
 * Computes and applies automatic layout for groups, grids and size fitters. RunLayout collects the
 * enabled components under a root and finishes width before height; on each axis it calculates
 * group inputs in reverse visiting order, then sets sizes and positions in visiting order. Groups
 * gather their children in the axis 0 calculation and reuse that list and the stored totals
 * afterwards, so the order of calls matters. LayoutUtility works out what size a child wants by
 * combining its layout components. Each group remembers a signature of its inputs and skips
 * placement while that is unchanged.
 */
#include "eng/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "eng/ui/ui_system.h"
#include "ui_internal.h"

namespace eng {

using uidetail::Axis;

namespace {

// Clamp as the layout rules define it: below min gives min, else above max gives max.
float ClampLayout(float v, float lo, float hi) {
  // Unlike std::clamp this is defined when lo exceeds hi, which happens when a parent is smaller
  // than a child's minimum: v 50, lo 80, hi 60 gives 80.
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Combines the answers of an object's layout components: the highest priority wins, and equal
// priorities take the larger value. A negative answer means not supplied and leaves maxPriority
// alone, so a lower priority can still count. For example, 100 at priority 0 and -1 at priority 1
// give 100, while 100 and 40 give 40.
template <class Sel>
float GetLayoutProperty(const RectTransform* rt, Sel sel, float defaultValue) {
  if (!rt || !rt->gameObject()) return defaultValue;
  float value = defaultValue;
  int maxPriority = std::numeric_limits<int>::min();
  for (auto& comp : rt->gameObject()->components()) {
    Component* c = comp.get();
    // The kind flag rules out other components before the dearer dynamic_cast.
    if (c->IsDestroyed() || !(uidetail::KindOf(c) & uidetail::kLayoutElement)) continue;
    auto* e = dynamic_cast<ILayoutElement*>(c);
    if (!e || !c->isActiveAndEnabled()) continue;
    const int priority = e->LayoutPriority();
    if (priority < maxPriority) continue;
    const float prop = sel(e);
    if (prop < 0) continue;
    if (priority > maxPriority) {
      value = prop;
      maxPriority = priority;
    } else if (prop > value) {
      value = prop;
    }
  }
  return value;
}

bool IgnoresLayout(GameObject* go) {
  // One enabled LayoutElement that opts out is enough, whatever other elements on the object say.
  for (LayoutElement* le : go->GetComponents<LayoutElement>())
    if (le->enabled() && le->ignoreLayout) return true;
  return false;
}

}  // namespace

// --- LayoutUtility ---
float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
  return axis == 0 ? GetLayoutProperty(rt, [](ILayoutElement* e) { return e->LayoutMinWidth(); }, 0)
                   : GetLayoutProperty(rt, [](ILayoutElement* e) { return e->LayoutMinHeight(); }, 0);
}
float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
  const float pref = axis == 0 ? GetLayoutProperty(rt, [](ILayoutElement* e) { return e->LayoutPreferredWidth(); }, 0)
                               : GetLayoutProperty(rt, [](ILayoutElement* e) { return e->LayoutPreferredHeight(); }, 0);
  // Keeps preferred from falling below minimum, which the interpolation in PlaceAlongAxis relies
  // on: minimum 80 and preferred 50 give 80.
  return std::max(GetMinSize(rt, axis), pref);
}
float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
  return axis == 0 ? GetLayoutProperty(rt, [](ILayoutElement* e) { return e->LayoutFlexibleWidth(); }, 0)
                   : GetLayoutProperty(rt, [](ILayoutElement* e) { return e->LayoutFlexibleHeight(); }, 0);
}

// Neither call passes the rect on, so a request is not narrowed to that rect's subtree.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform*) { Ui::Refresh(true); }
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform*) { Ui::MarkDirty(); }

void LayoutElement::OnEnable() { Ui::MarkDirty(); }
void LayoutElement::OnDisable() { Ui::MarkDirty(); }
void ContentSizeFitter::OnEnable() { Ui::MarkDirty(); }
void ContentSizeFitter::OnDisable() { Ui::MarkDirty(); }

// Sizes the object to its own minimum or preferred size, allowing for anchors that stretch with
// the parent. RunLayout calls this before the groups on the same object, so they place their
// children in the new size.
void ContentSizeFitter::SetLayout(int axis) {
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) return;
  RectTransform* rt = RectTransform::Of(gameObject());
  const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// --- LayoutGroup ---
void LayoutGroup::OnEnable() {
  // Forces the next pass to place the children even if the signature equals the one remembered
  // before the group was disabled.
  placed_[0] = placed_[1] = false;
  Ui::MarkDirty();
}
void LayoutGroup::OnDisable() { Ui::MarkDirty(); }

RectTransform* LayoutGroup::rt() const { return RectTransform::Of(gameObject()); }

// Inactive children, those without a RectTransform and those that ignore layout take no space. The
// list is rebuilt only in the axis 0 calculation; every later step of the pass indexes into it.
void LayoutGroup::GatherChildren() {
  children_.clear();
  for (GameObject* child : gameObject()->children()) {
    if (!child->activeInHierarchy()) continue;
    RectTransform* r = uidetail::RectOf(child);
    if (!r || IgnoresLayout(child)) continue;
    children_.push_back(r);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  totalMin_[axis] = min;
  totalPreferred_[axis] = preferred;
  totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  // Alignment values form a 3 by 3 grid read row by row, giving 0, 0.5 or 1 per axis. Value 5 is 5
  // % 3 = 2, so 1 across, and 5 / 3 = 1, so 0.5 down.
  const int a = int(childAlignment);
  return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

// Distance from the left or top edge to the content, which the caller passes without padding. With
// width 200, padding 10 on each side, content 100 and centre alignment it is 10 + (200 - 120) *
// 0.5 = 50. Content that is too large makes the free space negative, so centred content sticks out
// on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + float(axis == 0 ? padding.horizontal() : padding.vertical());
  const float available = Axis(rt()->RawRect().size(), axis);
  return float(axis == 0 ? padding.left : padding.top) + (available - required) * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  SetChildAlongAxis(child, axis, pos, Axis(child->sizeDelta(), axis));
}

// Anchors the child to the parent's top left corner, which makes sizeDelta its full size, and
// takes pos as the distance from the left or top edge. Y points up, so downward distances are
// negated: pos 20, size 50 and pivot 0.5 give -20 - 25 = -45.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  child->SetAnchors({0, 1}, {0, 1});
  Vector2 sd = child->sizeDelta();
  uidetail::SetAxis(sd, axis, size);
  child->SetSizeDelta(sd);
  Vector2 ap = child->RawAnchoredPosition();
  const float p = Axis(child->pivot(), axis);
  uidetail::SetAxis(ap, axis, axis == 0 ? pos + size * p : -pos - size * (1 - p));
  child->SetAnchoredPosition(ap);
}

// The comparison is exact, and a group that has not placed this axis since it was enabled always
// counts as changed.
bool LayoutGroup::InputsChanged(int axis, const std::vector<double>& signature) const {
  return !placed_[axis] || signature != lastSignature_[axis];
}

void LayoutGroup::RememberInputs(int axis, std::vector<double> signature) {
  lastSignature_[axis] = std::move(signature);
  placed_[axis] = true;
}

// --- Horizontal / vertical ---
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  // A child whose size is not controlled reports its present sizeDelta as both minimum and
  // preferred, so it is never squeezed.
  if (!controlSize) {
    min = Axis(child->sizeDelta(), axis);
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Applies to uncontrolled children too: their cell then grows, while the child keeps its own
  // size inside it.
  if (forceExpand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  if (axis == 0) GatherChildren();
  const float combinedPadding = float(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True when the axis runs across the stacking direction: width in a vertical group, height in a
  // horizontal one. Across, the largest child decides the totals; along, the children add up.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : children_) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      const float s = axis == 0 ? child->transform().localScale().x : child->transform().localScale().y;
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop adds spacing after each child, so the last one is taken back. Three children of 50
  // with spacing 10 and padding 20 in total give 20 + 180 - 10 = 190. An empty group has no
  // spacing to remove.
  if (!alongOtherAxis && !children_.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = Axis(rt()->RawRect().size(), axis);
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignmentOnAxis = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical ^ (axis == 1);

  std::vector<ChildSizes> sizes;
  // Builds the list of values that placement depends on and, as a side effect, refills sizes for
  // PlaceAlongAxis. The children's anchored positions are not included, so moving a child alone
  // does not cause a new placement.
  auto signature = [&] {
    sizes.clear();
    std::vector<double> sig{size,
                            double(padding.left),
                            double(padding.right),
                            double(padding.top),
                            double(padding.bottom),
                            spacing,
                            double(int(childAlignment)),
                            double(controlSize),
                            double(useScale),
                            double(forceExpand),
                            double(reverseArrangement),
                            totalMin_[axis],
                            totalPreferred_[axis],
                            totalFlexible_[axis]};
    for (RectTransform* child : children_) {
      ChildSizes z;
      GetChildSizes(child, axis, controlSize, forceExpand, z.min, z.preferred, z.flexible);
      z.scale = useScale ? (axis == 0 ? child->transform().localScale().x : child->transform().localScale().y) : 1.f;
      z.own = Axis(child->sizeDelta(), axis);
      sizes.push_back(z);
      sig.insert(sig.end(), {double(child->GetInstanceID()), z.min, z.preferred, z.flexible, z.scale, z.own,
                             Axis(child->pivot(), axis), child->anchorMin().x, child->anchorMin().y,
                             child->anchorMax().x, child->anchorMax().y});
    }
    return sig;
  };
  // The signature is built before InputsChanged runs, so sizes is filled whenever placement goes
  // ahead.
  if (!InputsChanged(axis, signature())) return;
  PlaceAlongAxis(axis, isVertical, size, controlSize, alignmentOnAxis, alongOtherAxis, sizes);
  // Built again because placement changes the children's anchors and possibly their sizeDelta.
  // Storing the earlier signature would make the next pass see a change and place everything
  // again.
  RememberInputs(axis, signature());
}

void HorizontalOrVerticalLayoutGroup::PlaceAlongAxis(int axis, bool, float size, bool controlSize,
                                                     float alignmentOnAxis, bool alongOtherAxis,
                                                     const std::vector<ChildSizes>& sizes) {
  const int n = int(children_.size());
  auto place = [&](int i, float pos, float childSize) {
    RectTransform* child = children_[size_t(i)];
    const ChildSizes& s = sizes[size_t(i)];
    if (controlSize) {
      child->SetAnchors({0, 1}, {0, 1});
      Vector2 sd = child->sizeDelta();
      uidetail::SetAxis(sd, axis, childSize);
      child->SetSizeDelta(sd);
      Vector2 ap = child->RawAnchoredPosition();
      const float p = Axis(child->pivot(), axis);
      // The pivot offset is scaled because a scaled child extends from its pivot by its scaled
      // size; without this its edge would miss pos.
      uidetail::SetAxis(ap, axis, axis == 0 ? pos + childSize * p * s.scale : -pos - childSize * (1 - p) * s.scale);
      child->SetAnchoredPosition(ap);
    } else {
      // The child keeps its own size and is aligned within its cell: a cell of 100, a child of 60
      // and alignment 0.5 shift it by 20.
      const float offsetInCell = (childSize - s.own) * alignmentOnAxis;
      child->SetAnchors({0, 1}, {0, 1});
      Vector2 ap = child->RawAnchoredPosition();
      const float p = Axis(child->pivot(), axis);
      const float at = pos + offsetInCell;
      uidetail::SetAxis(ap, axis, axis == 0 ? at + s.own * p * s.scale : -at - s.own * (1 - p) * s.scale);
      child->SetAnchoredPosition(ap);
    }
  };

  if (alongOtherAxis) {
    const float innerSize = size - float(axis == 0 ? padding.horizontal() : padding.vertical());
    for (int k = 0; k < n; ++k) {
      const int i = reverseArrangement ? n - 1 - k : k;
      const ChildSizes& s = sizes[size_t(i)];
      // A flexible child may fill the inner space, others stop at their preferred size. With inner
      // space 180, minimum 50 and preferred 120, the result is 180 if flexible and 120 if not.
      const float required = ClampLayout(innerSize, s.min, s.flexible > 0 ? size : s.preferred);
      place(i, GetStartOffset(axis, required * s.scale), required);
    }
    return;
  }

  float pos = float(axis == 0 ? padding.left : padding.top);
  float itemFlexibleMultiplier = 0;
  const float totalPreferred = totalPreferred_[axis], totalMin = totalMin_[axis], totalFlexible = totalFlexible_[axis];
  const float surplus = size - totalPreferred;
  // Spare space goes either to alignment or to the children, not both. With no flexible child the
  // whole block is shifted; otherwise a surplus of 60 over a flexible total of 3 gives 20 per
  // unit. GetStartOffset adds the padding itself, hence the subtraction.
  if (surplus > 0) {
    if (totalFlexible == 0)
      pos = GetStartOffset(axis, totalPreferred - float(axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (totalFlexible > 0)
      itemFlexibleMultiplier = surplus / totalFlexible;
  }
  float minMaxLerp = 0;
  // Shows how far the children can grow from minimum to preferred: size 150 between totals 100 and
  // 200 gives 0.5. Below the minimum it stays 0 and the children overflow. Equal totals are
  // skipped to avoid dividing by zero.
  if (totalMin != totalPreferred) minMaxLerp = Clamp01((size - totalMin) / (totalPreferred - totalMin));
  for (int k = 0; k < n; ++k) {
    const int i = reverseArrangement ? n - 1 - k : k;
    const ChildSizes& s = sizes[size_t(i)];
    float childSize = Lerp(s.min, s.preferred, minMaxLerp);
    childSize += s.flexible * itemFlexibleMultiplier;
    place(i, pos, childSize);
    // Advances by the scaled size, in line with the totals, which CalcAlongAxis also scaled.
    pos += childSize * s.scale + spacing;
  }
}

// --- Grid ---
void GridLayoutGroup::CalculateLayoutInput(int axis) {
  if (axis == 0) {
    GatherChildren();
    const int n = int(children_.size());
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
      minColumns = preferredColumns = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
      // Rounds up to whole columns; the small subtraction absorbs float error in exact divisions.
      // Seven children in 3 rows need 3 columns, six need 2.
      minColumns = preferredColumns = int(std::ceil(float(n) / float(std::max(1, constraintCount)) - 0.001f));
    } else {
      minColumns = 1;
      // Prefers a roughly square grid: 10 children ask for 4 columns.
      preferredColumns = int(std::ceil(std::sqrt(float(n))));
    }
    // The last column needs no spacing after it: padding 20, cells of 100, spacing 10 and 3
    // columns give 20 + 330 - 10 = 340. Flexible is -1, which GetLayoutProperty would skip as not
    // supplied.
    SetLayoutInputForAxis(float(padding.horizontal()) + (cellSize.x + spacing.x) * float(minColumns) - spacing.x,
                          float(padding.horizontal()) + (cellSize.x + spacing.x) * float(preferredColumns) - spacing.x,
                          -1, 0);
    return;
  }
  const int n = int(children_.size());
  int minRows;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = int(std::ceil(float(n) / float(std::max(1, constraintCount)) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = std::max(1, constraintCount);
  } else {
    // The width is already final here, because RunLayout finishes axis 0 for all nodes before it
    // calculates axis 1.
    const float width = rt()->RawRect().width;
    const int cellCountX =
        std::max(1, int(std::floor((width - float(padding.horizontal()) + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    minRows = int(std::ceil(float(n) / float(cellCountX)));
  }
  const float minSpace = float(padding.vertical()) + (cellSize.y + spacing.y) * float(minRows) - spacing.y;
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayout(int axis) {
  const Vector2 size = rt()->RawRect().size();
  // Holds both width and height for either axis, since cell positions can depend on both.
  auto signature = [&] {
    std::vector<double> sig{size.x,
                            size.y,
                            double(padding.left),
                            double(padding.right),
                            double(padding.top),
                            double(padding.bottom),
                            cellSize.x,
                            cellSize.y,
                            spacing.x,
                            spacing.y,
                            double(int(startCorner)),
                            double(int(startAxis)),
                            double(int(constraint)),
                            double(constraintCount),
                            double(int(childAlignment))};
    for (RectTransform* c : children_)
      sig.insert(sig.end(), {double(c->GetInstanceID()), c->pivot().x, c->pivot().y, c->anchorMin().x,
                             c->anchorMin().y, c->anchorMax().x, c->anchorMax().y, c->sizeDelta().x,
                             c->sizeDelta().y});
    return sig;
  };
  if (!InputsChanged(axis, signature())) return;
  PlaceCells(axis, size);
  // PlaceCells alters anchors and sizes, so the signature is taken again to describe the state it
  // leaves.
  RememberInputs(axis, signature());
}

void GridLayoutGroup::PlaceCells(int axis, Vector2 size) {
  // The first axis only sets cell sizes. Positions wait for axis 1, because with a vertical start
  // axis a cell's column depends on how many rows fit, and so on the final height.
  if (axis == 0) {
    for (RectTransform* c : children_) {
      c->SetAnchors({0, 1}, {0, 1});
      c->SetSizeDelta(cellSize);
    }
    return;
  }
  const int count = int(children_.size());
  if (count == 0) return;
  const float width = size.x, height = size.y;
  int cellCountX = 1, cellCountY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = std::max(1, constraintCount);
    // Integer division rounded up: 7 children in 3 columns take 2 full rows and one more, so 3.
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = std::max(1, constraintCount);
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    // A step of zero or less would break the division, so any number of cells is taken to fit.
    cellCountX = cellSize.x + spacing.x <= 0
                     ? INT_MAX
                     : std::max(1, int(std::floor((width - float(padding.horizontal()) + spacing.x + 0.001f) /
                                                  (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0
                     ? INT_MAX
                     : std::max(1, int(std::floor((height - float(padding.vertical()) + spacing.y + 0.001f) /
                                                  (cellSize.y + spacing.y))));
  }
  // The remainder picks the right side and the quotient the bottom, so corner 3 mirrors both
  // directions.
  const int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
  int cellsPerMainAxis, actualCellCountX, actualCellCountY;
  if (startAxis == Axis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    // Counts only the cells in use, so alignment works on the filled block: 2 children in a grid 5
    // cells wide are aligned as 2 columns. The early return for no children keeps the upper bounds
    // at 1 or more, as std::clamp requires.
    actualCellCountX = std::clamp(cellCountX, 1, count);
    actualCellCountY = std::clamp(cellCountY, 1, int(std::ceil(float(count) / float(cellsPerMainAxis))));
  } else {
    cellsPerMainAxis = cellCountY;
    actualCellCountY = std::clamp(cellCountY, 1, count);
    actualCellCountX = std::clamp(cellCountX, 1, int(std::ceil(float(count) / float(cellsPerMainAxis))));
  }
  const Vector2 required{float(actualCellCountX) * cellSize.x + float(actualCellCountX - 1) * spacing.x,
                         float(actualCellCountY) * cellSize.y + float(actualCellCountY - 1) * spacing.y};
  const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < count; ++i) {
    int px, py;
    if (startAxis == Axis::Horizontal) {
      // Fills the main axis first: with 3 cells per row, index 4 lands in column 1, row 1.
      px = i % cellsPerMainAxis;
      py = i / cellsPerMainAxis;
    } else {
      px = i / cellsPerMainAxis;
      py = i % cellsPerMainAxis;
    }
    // Mirrors within the used columns, so in a block of 3 the first cell goes to column 2.
    if (cornerX == 1) px = actualCellCountX - 1 - px;
    if (cornerY == 1) py = actualCellCountY - 1 - py;
    RectTransform* c = children_[size_t(i)];
    SetChildAlongAxis(c, 0, start.x + (cellSize.x + spacing.x) * float(px), cellSize.x);
    SetChildAlongAxis(c, 1, start.y + (cellSize.y + spacing.y) * float(py), cellSize.y);
  }
}

// --- the pass ---
namespace uidetail {

// Runs one full layout pass below root. The component pointers are collected once and used for
// both axes, so the components must stay alive until the pass ends.
void RunLayout(RectTransform* root) {
  struct Node {
    std::vector<LayoutGroup*> groups;
    std::vector<ContentSizeFitter*> fitters;
  };
  std::vector<Node> nodes;
  root->gameObject()->Visit(false, [&](GameObject* g) {
    Node n;
    for (auto& comp : g->components()) {
      Component* c = comp.get();
      if (c->IsDestroyed() || !c->enabled()) continue;
      const unsigned kind = KindOf(c);
      if (kind & kLayoutGroup) n.groups.push_back(static_cast<LayoutGroup*>(c));
      else if (kind & kFitter) n.fitters.push_back(static_cast<ContentSizeFitter*>(c));
    }
    if (!n.groups.empty() || !n.fitters.empty()) nodes.push_back(std::move(n));
    return true;
  });
  if (nodes.empty()) return;
  // Width comes first because heights can depend on it, as with wrapped text or the rows of a
  // flexible grid.
  for (int axis = 0; axis < 2; ++axis) {
    // Given a parent-first Visit, the reverse walk calculates nested groups before the groups that
    // contain them, so outer totals build on fresh inner ones.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      for (LayoutGroup* g : it->groups) g->CalculateLayoutInput(axis);
    for (Node& n : nodes) {
      // Going forward, a parent's size is set before its children's layout reads it. On one object
      // the fitter goes first, since the group places children inside the size it sets.
      for (ContentSizeFitter* f : n.fitters) f->SetLayout(axis);
      for (LayoutGroup* g : n.groups) g->SetLayout(axis);
    }
  }
}

}  // namespace uidetail

}  // namespace eng
