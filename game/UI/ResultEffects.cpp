/*
 * Moves small UI pieces in code: OnEnable puts each component in its starting state and Update
 * advances it by the frame time, so showing an object again replays its motion. The pause panel
 * reads unscaled time, while the other pieces use scaled time. The coin gain and the checkpoint
 * banner switch themselves off through a message they register in Awake.
 */
#include "UI/ResultEffects.h"

#include <algorithm>
#include <cmath>

#include <eng/animation.h>
#include <eng/ui.h>

void ConfettiFall::OnEnable() {
  eng::RandomStream& rng = eng::Random::Cosmetic();
  for (int i = 0; i < gameObject()->childCount(); ++i) {
    eng::GameObject* piece = gameObject()->GetChild(i);
    eng::RectTransform::Of(piece)->SetAnchoredPosition(
        {rng.Range(-width / 2, width / 2), rng.Range(-height / 2, height / 2)});
  }
}

void ConfettiFall::Update() {
  const float dt = eng::Time::deltaTime();
  for (int i = 0; i < gameObject()->childCount(); ++i) {
    eng::GameObject* piece = gameObject()->GetChild(i);
    eng::RectTransform* rt = eng::RectTransform::Of(piece);
    // The child index sets the pace: at speed 260, child 0 falls 182 pixels per second and child 9
    // falls 322.4, and the factors repeat from child 10.
    eng::Vector2 p = rt->anchoredPosition();
    // Pieces fall at slightly different speeds so the shower never lines up.
    p.y -= speed * (0.7f + 0.06f * float(i % 10)) * dt;
    p.x += std::sin(float(i) + p.y * 0.01f) * 20.f * dt;
    // The margin of 20 puts the jump outside the area: with height 1080 a piece passing -560 goes
    // to 560.
    if (p.y < -height / 2 - 20) p.y = height / 2 + 20;
    rt->SetAnchoredPosition(p);
    piece->transform().Rotate((i % 2 ? 90.f : -120.f) * dt);
  }
}

void PauseScreenMotion::OnEnable() {
  t_ = 0;
  closing_ = false;
  if (panel) panel->transform().SetLocalScale({0, 0, 1});
}

void PauseScreenMotion::Update() {
  const eng::Animator* animator = GetComponent<eng::Animator>();
  const bool closing = animator && animator->IsInState("CanvasPauseOFF");
  // A change of state restarts the timer, so closing begins at scale 1 and opening at 0.
  if (closing != closing_) {
    closing_ = closing;
    t_ = 0;
  }
  t_ += eng::Time::unscaledDeltaTime();
  if (!panel) return;
  float s;
  if (closing_) {
    s = 1 - std::clamp(t_ / closeSeconds, 0.f, 1.f);
  } else {
    const float k = std::clamp(t_ / openSeconds, 0.f, 1.f);
    s = 1 - (1 - k) * (1 - k);  // eases out
  }
  panel->transform().SetLocalScale({s, s, 1});
}

void AdCoinsGain::Awake() {
  RegisterMessage("AdCoinsGainDone", [this] { gameObject()->SetActive(false); });
}

void AdCoinsGain::OnEnable() {
  eng::RectTransform* rt = eng::RectTransform::Of(gameObject());
  // Update moves the object itself, so the resting place is recorded on the first showing only;
  // reading it again later would start each rise higher than the last.
  if (!placed_) {
    start_ = rt->anchoredPosition();
    placed_ = true;
  }
  rt->SetAnchoredPosition(start_);
}

void AdCoinsGain::Update() {
  eng::RectTransform* rt = eng::RectTransform::Of(gameObject());
  eng::Vector2 p = rt->anchoredPosition();
  p.y += risePerSecond * eng::Time::deltaTime();
  rt->SetAnchoredPosition(p);
}

void CheckPointBanner::Awake() {
  RegisterMessage("CheckPointBannerDone", [this] { gameObject()->SetActive(false); });
}

void CheckPointBanner::OnEnable() {
  t_ = 0;
  gameObject()->transform().SetLocalScale({0, 0, 1});
}

void CheckPointBanner::Update() {
  t_ += eng::Time::deltaTime();
  constexpr float kGrow = 0.35f;
  // Grows to 1.15 and settles at 1.
  const float k = std::clamp(t_ / kGrow, 0.f, 1.f);
  // Peaks at k = 0.7 (0.245 s) with 1.15, passes 1.075 at k = 0.85 and ends at 1, where the clamp
  // holds it.
  const float s = k < 0.7f ? k / 0.7f * 1.15f : 1.15f - (k - 0.7f) / 0.3f * 0.15f;
  gameObject()->transform().SetLocalScale({s, s, 1});
}
