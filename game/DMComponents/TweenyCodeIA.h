#pragma once
#include <eng/core.h>

namespace eng {
class Image;
class Outline;
class Text;
}  // namespace eng

// Timed routines that animate one object given to them, stepping once per
// frame on game time (they freeze while the time scale is 0). Most return a
// routine that the caller runs on a behaviour of its own (and may wait for);
// ScaleGameObjectAndChilds, FadeInAllColors and FadeOutAllColors start their
// routines on the game-state object, so they run to their end whatever
// becomes of the caller. A routine whose object is destroyed ends quietly.
class TweenyCodeIA {
 public:
  // World position to `destino` over `tiempo` seconds.
  static eng::Routine MoverGameObject(eng::GameObject* obj, eng::Vector3 destino, float tiempo);
  // Anchored position of a UI element to (destino.x, destino.y) over `tiempo` seconds.
  static eng::Routine MoverGameObjectRT(eng::GameObject* obj, eng::Vector3 destino, float tiempo);
  // Local scale to `newScale` over `time` seconds.
  static eng::Routine ScaleGameObject(eng::GameObject* gameObject, eng::Vector3 newScale, float time);
  // The object and each of its direct children, side by side.
  static void ScaleGameObjectAndChilds(eng::GameObject* gameObject, eng::Vector3 newScale, float time);
  // Endless: legs of 1/1.5 s towards random points of the square of half-side
  // `radius` around the first position (z never changes).
  static eng::Routine Floating(eng::GameObject* obj, float radius);
  // Endless: snaps the object upright, then swings it to random angles in
  // [-angleZ, angleZ] degrees, each swing lasting 1/speed seconds.
  static eng::Routine Rotating(eng::GameObject* go, float angleZ, float speed);
  // Colour alpha from originalAlpha (set at once) to targetAlpha over `time`
  // seconds; red, green and blue stay as they are.
  static eng::Routine Fade(eng::Image* img, float time, float originalAlpha, float targetAlpha);
  static eng::Routine Fade(eng::Text* txt, float time, float originalAlpha, float targetAlpha);
  static eng::Routine Fade(eng::Outline* otl, float time, float originalAlpha, float targetAlpha);
  // Every image, text and outline on the object and its active descendants.
  static void FadeInAllColors(eng::GameObject* gameObject, float time, float originalAlpha, float targetAlpha);
  static void FadeOutAllColors(eng::GameObject* gameObject, float time, float originalAlpha, float targetAlpha);
  // Types the text out, one UTF-16 unit per frame, the rest laid out but
  // transparent; "playerName" becomes the player's name. The mouth object (may
  // be null) is shown while typing and opens and closes every 0.1 s.
  static eng::Routine ShowTextByChar(eng::Text* uiText, eng::GameObject* bocaGO);

  // The Euler z angle of the normalised linear blend of two rotations about z
  // (the short way round), in [0, 360).
  static float BlendAngleZ(float fromDeg, float toDeg, float t);
};
