#pragma once
#include <eng/math.h>

// Straight-line blends of the tweens: a + (b - a) * t per component, and
// exactly b once t has reached 1 (so a finished tween lands on its target).
namespace tween {

inline float Lerp(float a, float b, float t) {
  return t >= 1 ? b : a + (b - a) * t;
}
inline eng::Vector2 Lerp(eng::Vector2 a, eng::Vector2 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
inline eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
inline eng::Color Lerp(eng::Color a, eng::Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace tween
