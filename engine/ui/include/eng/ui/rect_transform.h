#pragma once
// The rectangle of a UI element, placed inside its parent's rectangle by
// anchors, pivot, anchored position and size delta.
#include <optional>
#include <string>

#include "eng/gameobject.h"
#include "eng/math.h"
#include "eng/ui/types.h"

namespace eng {

class Canvas;

// Every UI object carries one. The anchors are fractions of the parent's
// rectangle; sizeDelta is the size beyond the anchored span; anchoredPosition
// is the pivot's offset from the anchor reference point. With no RectTransform
// above it, the parent rectangle is an empty one at the parent's origin.
//
// The object's core Transform is kept in step: its localPosition (x, y) is the
// pivot's place in the parent's space, so transform().position() of a UI
// object reads as for any object. Writing transform().localPosition (or
// SetPosition) on a UI object is taken as a new anchoredPosition.
//
// Reading the rectangle brings the layout of its canvas up to date first.
// When the rectangle's size changes, every enabled, started component of the
// object gets OnRectTransformDimensionsChange (and so do descendants whose
// size changes with it): at once for a setter here, when the canvas is next
// laid out for a change by layout or by the screen (see Ui).
class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  ~RectTransform() override;

  // The object's RectTransform, added when it has none. Null for null.
  static RectTransform* Of(GameObject* go);

  Vector2 anchorMin() const;
  Vector2 anchorMax() const;
  Vector2 pivot() const;
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const;
  // Lower-left and upper-right corners relative to the anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  // The rectangle moves with the pivot (anchoredPosition is kept).
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Makes the rectangle `size` long on that axis, anchors unchanged.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the rectangle to one parent edge, `inset` from it, `size` long.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Local rectangle: relative to the pivot, in this object's own units.
  Rect rect() const;
  float width() const { return rect().width; }
  float height() const { return rect().height; }

  // Corners in the order bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 out[4]) const;
  void GetWorldCorners(Vector3 out[4]) const;
  void GetScreenCorners(Vector2 out[4]) const;
  // Axis-aligned bounds of the screen corners.
  Rect screenRect() const;

  // The parent's RectTransform, or null.
  RectTransform* parentRect() const;
  // The nearest Canvas on this object or above it; the topmost one.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

  // --- used by the UI itself ---
  // Raw access without bringing the layout up to date.
  Rect RawRect() const;
  Vector2 RawParentSize() const;
  Vector2 RawAnchoredPosition() const { return anchoredPosition_; }
  // Takes a foreign write of transform().localPosition() as a new anchoredPosition.
  void AdoptTransform() const;
  // Writes transform().localPosition() from the anchored placement.
  void WriteTransform() const;
  // Places a root rectangle (a canvas): pivot position in its parent's space.
  void PlaceRoot(Vector3 localPosition, Vector2 sizeDelta);
  // Sends OnRectTransformDimensionsChange when the size differs from the last seen.
  void NotifyIfResized();

 private:
  Vector2 AnchorReference() const;
  // Before and after a change: foreign transform writes are taken first, the
  // transforms below are written and size changes announced after.
  void BeginChange(bool subtree) const;
  void EndChange(bool sizeChanged);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_{};
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 written_{};  // the localPosition (x, y) last written
  std::optional<Vector2> seenSize_;
};

// A game object with a RectTransform, under `parent` (null: the scene root).
GameObject* CreateUiObject(std::string name, GameObject* parent = nullptr);

// Conversions between the screen and UI rectangles.
class RectTransformUtility {
 public:
  // The screen point in the rectangle's local space (relative to its pivot).
  // False when the canvas's mapping cannot be inverted.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screenPoint, Vector2* localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint);
  // Where a point of the UI's world space lands on the screen, for the canvas
  // the rectangle is drawn in.
  static Vector2 WorldToScreenPoint(const RectTransform* rt, Vector3 world);
  static Vector3 ScreenToWorldPoint(const RectTransform* rt, Vector2 screenPoint);
};

}  // namespace eng
