#pragma once
// Automatic layout: layout groups place their children, layout elements and
// graphics tell them their sizes, content size fitters size an object to its
// content. Layout runs before drawing, before hit-testing and when a
// rectangle is read after a change; a group places its children again only
// when what it places them from has changed (so a tween moving one child is
// not undone every frame).
#include <cstdint>
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/types.h"

namespace eng {

// Sizes for layout groups, overriding the graphics' own (priority 1).
// ignoreLayout takes the object out of its parent group's layout.
class LayoutElement : public Component, public ILayoutElement {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int layoutPriority = 1;

  float LayoutMinWidth() const override { return minWidth; }
  float LayoutPreferredWidth() const override { return preferredWidth; }
  float LayoutFlexibleWidth() const override { return flexibleWidth; }
  float LayoutMinHeight() const override { return minHeight; }
  float LayoutPreferredHeight() const override { return preferredHeight; }
  float LayoutFlexibleHeight() const override { return flexibleHeight; }
  int LayoutPriority() const override { return layoutPriority; }

  void OnEnable() override;
  void OnDisable() override;
};

// Base of the layout groups. Children taken: active ones with a
// RectTransform that do not ignore layout, in sibling order.
class LayoutGroup : public Component, public ILayoutElement {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  float LayoutMinWidth() const override { return totalMin_[0]; }
  float LayoutPreferredWidth() const override { return totalPreferred_[0]; }
  float LayoutFlexibleWidth() const override { return totalFlexible_[0]; }
  float LayoutMinHeight() const override { return totalMin_[1]; }
  float LayoutPreferredHeight() const override { return totalPreferred_[1]; }
  float LayoutFlexibleHeight() const override { return totalFlexible_[1]; }

  // The children this group lays out (as of the last layout).
  const std::vector<RectTransform*>& rectChildren() const { return children_; }

  // --- run by the layout pass: sizes bottom-up, then placement top-down, per axis ---
  virtual void CalculateLayoutInput(int axis) = 0;
  virtual void SetLayout(int axis) = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  RectTransform* rt() const;
  void GatherChildren();
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  float GetAlignmentOnAxis(int axis) const;
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  // The inputs of a placement along `axis` differ from those the last
  // placement left (or there was none).
  bool InputsChanged(int axis, const std::vector<double>& signature) const;
  void RememberInputs(int axis, std::vector<double> signature);

  std::vector<RectTransform*> children_;
  float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};

 private:
  std::vector<double> lastSignature_[2];
  bool placed_[2] = {false, false};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childScaleWidth = false;
  bool childScaleHeight = false;
  bool reverseArrangement = false;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  struct ChildSizes {
    float min, preferred, flexible, scale, own;
  };
  void PlaceAlongAxis(int axis, bool isVertical, float size, bool controlSize, float alignmentOnAxis,
                      bool alongOtherAxis, const std::vector<ChildSizes>& sizes);
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInput(int axis) override { CalcAlongAxis(axis, false); }
  void SetLayout(int axis) override { SetChildrenAlongAxis(axis, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInput(int axis) override { CalcAlongAxis(axis, true); }
  void SetLayout(int axis) override { SetChildrenAlongAxis(axis, true); }
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInput(int axis) override;
  void SetLayout(int axis) override;

 private:
  void PlaceCells(int axis, Vector2 size);
};

// Sizes its own object to its content's minimum or preferred size.
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayout(int axis);
  void OnEnable() override;
  void OnDisable() override;
};

class LayoutUtility {
 public:
  // axis 0 = width, 1 = height. Preferred is at least min; none known = 0.
  static float GetMinSize(const RectTransform* rt, int axis);
  static float GetPreferredSize(const RectTransform* rt, int axis);
  static float GetFlexibleSize(const RectTransform* rt, int axis);
};

class LayoutRebuilder {
 public:
  // Lays out the canvas of `rt` now.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // Lays out again before the next read, hit-test or drawing.
  static void MarkLayoutForRebuild(RectTransform* rt);
};

}  // namespace eng
