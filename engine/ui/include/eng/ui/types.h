#pragma once
// Small value types shared by the UI: rectangles, paddings, text anchors, the
// listener lists of widgets and the layout-element interface.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "eng/event.h"
#include "eng/math.h"

namespace eng {

// Where a text (or a layout group's children) sits inside its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// An axis-aligned rectangle: (x, y) is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // Minimum edges inclusive, maximum edges exclusive.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

// Padding of a layout group, in canvas units.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  constexpr int horizontal() const { return left + right; }
  constexpr int vertical() const { return top + bottom; }
  constexpr bool operator==(const RectOffset&) const = default;
};

// A value kept inside 0..1 (fill amounts): reads and writes like a float.
// NaN is stored as 0.
class Float01 {
 public:
  constexpr Float01(float v = 1) : v_(Clamp(v)) {}
  constexpr Float01& operator=(float v) {
    v_ = Clamp(v);
    return *this;
  }
  constexpr operator float() const { return v_; }
  constexpr Float01& operator+=(float d) { return *this = v_ + d; }
  constexpr Float01& operator-=(float d) { return *this = v_ - d; }

 private:
  static constexpr float Clamp(float v) { return !(v > 0) ? 0.f : (v > 1 ? 1.f : v); }
  float v_;
};

// The listener list of a widget (a button's onClick, a slider's
// onValueChanged). Listeners run in the order they were added; a listener
// added during a call is not called by it.
template <class... Args>
class UiEvent {
 public:
  using Token = std::uint64_t;
  Token AddListener(std::function<void(Args...)> fn) { return event_.Add(std::move(fn)); }
  void RemoveListener(Token t) { event_.Remove(t); }
  void RemoveAllListeners() { event_.Clear(); }
  void Invoke(Args... args) { event_.Invoke(args...); }
  std::size_t GetListenerCount() const { return event_.size(); }

 private:
  Event<Args...> event_;
};

// What a UI element asks of a layout group: its minimum, preferred and
// flexible sizes. -1 means "no opinion"; among the components of one object
// the highest LayoutPriority with an opinion wins.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float LayoutMinWidth() const { return -1; }
  virtual float LayoutPreferredWidth() const { return -1; }
  virtual float LayoutFlexibleWidth() const { return -1; }
  virtual float LayoutMinHeight() const { return -1; }
  virtual float LayoutPreferredHeight() const { return -1; }
  virtual float LayoutFlexibleHeight() const { return -1; }
  virtual int LayoutPriority() const { return 0; }
};

}  // namespace eng
