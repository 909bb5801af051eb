#pragma once
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

// Opens an overlay scene with a wipe: a filled mask image grows from nothing
// to the whole screen while a full-screen overlay fades out; HideAndUnload
// plays the wipe backwards over a black overlay and then unloads the scene.
// The wipe follows a smoothstep curve over `duration` seconds of game time.
// Set the two images before the object is first active: waking sets the
// mask's fill to 0 and the overlay's alpha to 1.
class SceneRevealEffect : public eng::Component {
 public:
  eng::Ref<eng::Image> maskImage;
  eng::Ref<eng::Image> fadeOverlay;
  float duration = 1;

  // Closing wipe, then the scene of that name unloads. Deactivating the object
  // during the wipe stops it, and the scene then stays.
  void HideAndUnload(const std::string& sceneName);

  // 3p^2 - 2p^3 for p = elapsed / duration clamped to [0, 1].
  static float Curve(float elapsed, float duration);

  void Awake() override;
  void OnEnable() override;

 private:
  eng::Routine Reveal();
  eng::Routine Hide(std::string sceneName);
  void Write(float fill, float overlayAlpha);
};
