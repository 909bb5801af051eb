/*
 * Moves and fades a pooled label by its age. OnEnable puts it back at rest and resets the age,
 * Update then raises it and recomputes the alpha, and Deactive, called by the animation's end
 * event, hides the pooled object for reuse.
 */
#include "Game/GameText.h"

#include <eng/animation.h>

#include "Game/PooledObject.h"

void GameText::Awake() {
  textComponent = gameObject()->GetComponent<eng::Text>();
  RegisterMessage(kDeactiveEvent, [this](const std::any&) { Deactive(); });
}

void GameText::OnEnable() {
  if (eng::Text* t = textComponent.get()) {
    t->text = text;
    t->color = color;
  }
  // Read once: a reused label has already risen, so reading again would start it higher.
  if (!restKnown_) {
    restPosition_ = transform().localPosition();
    restKnown_ = true;
  }
  transform().SetLocalPosition(restPosition_);
  age_ = 0;
  ApplyFade();
  if (auto* anim = gameObject()->GetComponent<eng::Animator>(); anim && anim->HasState(kFloatState))
    anim->Play(kFloatState, 0, 0);
}

void GameText::Update() {
  eng::Vector3 p = transform().localPosition();
  p.y += riseSpeed * float(eng::Time::deltaTime());
  transform().SetLocalPosition(p);
  age_ += float(eng::Time::deltaTime());
  ApplyFade();
}

float GameText::FadeAt(float age) const {
  const float full = lifeSeconds * fullShare;
  if (age <= full) return 1;
  if (age >= lifeSeconds) return 0;
  // With life 1 and share 0.5, age 0.75 gives 1 - 0.25 / 0.5 = 0.5.
  return 1 - (age - full) / (lifeSeconds - full);
}

void GameText::ApplyFade() {
  const float strength = FadeAt(age_);
  if (eng::Text* t = textComponent.get()) t->color.a = color.a * strength;
  if (eng::Outline* outline = FindOutline()) {
    // The outline's own alpha is kept from before the first scaling, or the fades would pile up.
    if (!outlineKnown_) {
      outlineColor_ = outline->effectColor;
      outlineKnown_ = true;
    }
    outline->effectColor.a = outlineColor_.a * strength;
  }
}

eng::Outline* GameText::FindOutline() {
  if (const std::uint64_t now = eng::detail::HierarchyVersion(); outlineVersion_ != now) {
    outline_ = gameObject()->GetComponent<eng::Outline>();
    outlineVersion_ = now;
  }
  return outline_.get();
}

void GameText::Deactive() {
  // Without a pool mark above, this object itself is hidden.
  eng::GameObject* pooled = gameObject();
  for (eng::GameObject* g = gameObject(); g; g = g->parent()) {
    if (g->GetComponent<PooledObject>()) {
      pooled = g;
      break;
    }
  }
  pooled->SetActive(false);
}
