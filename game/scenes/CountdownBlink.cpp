/*
 * Drives the look and sound of the countdown's last seconds from component state alone: an enabled
 * Animator makes the text blink, and activating the alarm's object starts its loop.
 */
#include "scenes/CountdownBlink.h"

#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/ui.h>

std::shared_ptr<const eng::AnimatorController> CountdownBlink::Controller() {
  // Built on the first call and shared by every later caller.
  static const auto controller = [] {
    eng::AnimatorController::Builder b;
    b.State(kBlinkState, kBlinkLength).Loop();
    return b.Build();
  }();
  return controller;
}

void CountdownBlink::Start() {
  if (eng::Text* text = GetComponent<eng::Text>()) steadyColor = text->color;
}

void CountdownBlink::LateUpdate() {
  eng::Text* text = GetComponent<eng::Text>();
  if (!text) return;
  const eng::Animator* anim = GetComponent<eng::Animator>();
  eng::Color shown = steadyColor;
  if (anim && anim->enabled()) {
    const float cycle = anim->GetCurrentNormalizedTime();
    shown = kWarning;
    // The whole part counts finished cycles and is dropped: 2.75 leaves 0.75, the dim half, while
    // 3.2 leaves 0.2, the bright one.
    if (cycle - float(int(cycle)) >= 0.5f) shown.a = kDimAlpha;
  }
  if (!(text->color == shown)) text->color = shown;
}

void CountdownAlarm::OnEnable() {
  auto* source = GetComponent<eng::AudioSource>();
  if (!source || clip.empty()) return;
  // A clip already set on the source is kept.
  if (!source->clip) source->clip = eng::AudioClip::Load(clip);
  source->loop = true;
  source->Play();
}
