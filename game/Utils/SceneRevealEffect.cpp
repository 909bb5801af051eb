/*
 * Drives the mask's fill and the overlay's alpha in opposite directions from one eased progress
 * value; enabling the object starts the opening wipe, and HideAndUnload starts the closing one.
 */
#include "Utils/SceneRevealEffect.h"

float SceneRevealEffect::Curve(float elapsed, float duration) {
  // A duration of zero or less counts as finished, which avoids the division.
  const float p = duration > 0 ? eng::Clamp01(elapsed / duration) : 1.f;
  return p * p * (3 - 2 * p);
}

void SceneRevealEffect::Write(float fill, float overlayAlpha) {
  if (maskImage) maskImage->fillAmount = fill;
  if (fadeOverlay) fadeOverlay->color.a = overlayAlpha;
}

void SceneRevealEffect::Awake() {
  Write(0, 1);
}

void SceneRevealEffect::OnEnable() {
  StartCoroutine(Reveal());
}

eng::Routine SceneRevealEffect::Reveal() {
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += eng::Time::deltaTime();
    const float s = Curve(elapsed, duration);
    Write(s, 1 - s);
    co_await eng::NextFrame{};
  }
  // Sets the exact end state; with a duration of 0 the loop is skipped and this is the routine's
  // only write.
  Write(1, 0);
}

void SceneRevealEffect::HideAndUnload(const std::string& sceneName) {
  if (fadeOverlay) fadeOverlay->color = eng::Color{0, 0, 0, 1};
  StartCoroutine(Hide(sceneName));
}

// The name is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
eng::Routine SceneRevealEffect::Hide(std::string sceneName) {
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += eng::Time::deltaTime();
    const float s = Curve(elapsed, duration);
    Write(1 - s, s);
    co_await eng::NextFrame{};
  }
  Write(0, 1);
  eng::SceneManager::UnloadSceneAsync(sceneName);
}
