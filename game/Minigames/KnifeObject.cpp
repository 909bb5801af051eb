/*
 * Drives a single knife from the tap to the report of its outcome. Update throws it, the physics
 * callbacks then decide between Stick and Fail, and both hand the result to the controller when
 * there is one. The flags thrown_, isActive, stuck_ and reported_ carry the state between these
 * calls, so a late contact or a late exit from the play area cannot count a second time. Force,
 * gravity, drop speed and range are all measured against the holder remembered in Awake.
 */
#include "Minigames/KnifeObject.h"

#include <cmath>

#include <eng/templates.h>
#include <eng/ui.h>

#include "Managers/SoundManager.h"
#include "Minigames/KnifeGameController.h"
#include "Minigames/KnifeTarget.h"

namespace {

void PlaySfx(const KnifeObject::Clip& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

KnifeGameController* Controller() { return KnifeGameController::Instance.value().get(); }

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

}  // namespace

void KnifeObject::Awake() {
  rb = GetComponent<eng::Rigidbody2D>();
  knifeCollider = GetComponent<eng::BoxCollider2D>();
  // Remembered now because Stick moves the knife under the target's root; scale and play area must
  // keep referring to the original parent.
  holder_ = gameObject()->parent();
}

float KnifeObject::HolderScale() const {
  if (!holder_) return 1;
  const float s = std::fabs(holder_->transform().lossyScale().y);
  // The absolute value keeps a mirrored holder from reversing the throw, and a zero scale falls
  // back to 1 so that force and gravity do not vanish.
  return s > 0 ? s : 1;
}

bool KnifeObject::OutsidePlayArea() const {
  if (!holder_) return false;
  const eng::Vector3 p = holder_->transform().InverseTransformPoint(transform().position());
  // Each axis is tested on its own, so the area is a square around the holder: a local position of
  // (19, 19) is still inside, (0, 21) is not.
  return std::fabs(p.x) > kPlayAreaReach || std::fabs(p.y) > kPlayAreaReach;
}

void KnifeObject::Update() {
  if (eng::Input::GetMouseButtonDown(0) && isActive && !thrown_) Throw();
  if (!OutsidePlayArea()) return;
  // A knife that already stuck or failed has reported, so it is only destroyed here.
  if (!reported_) Fail(false);
  eng::Destroy(gameObject());
}

void KnifeObject::Throw() {
  thrown_ = true;
  const float scale = HolderScale();
  if (rb) {
    rb->gravityScale = kThrowGravity * scale;
    rb->AddForce(throwForce * scale, eng::ForceMode2D::Impulse);
  }
  if (KnifeGameController* c = Controller()) {
    c->HideText();
    c->DecrementDisplayedKnifeCount();
  }
}

// A stuck knife turns with the target but its box stays upright: keep the
// handle's box where the handle is.
void KnifeObject::FixedUpdate() {
  if (!stuck_ || !knifeCollider) return;
  const float a = (transform().eulerZ() - stuckAngle_) * kDegToRad;
  // This is the point (0, kHandleOffsetY) rotated by the turn since sticking. After 90 degrees sin
  // is 1 and cos is 0, so (0, -0.5) becomes (0.5, 0).
  knifeCollider->offset = {-kHandleOffsetY * std::sin(a), kHandleOffsetY * std::cos(a)};
}

void KnifeObject::OnCollisionEnter2D(eng::Collider2D* other) {
  if (!thrown_ || !isActive || !other) return;
  // Cleared before the outcome is worked out, so the first contact decides and later ones stop at
  // the guard above.
  isActive = false;
  if (other->CompareTag(KnifeTarget::kTargetTag)) {
    if (TouchesStuckKnife()) {
      Fail(true);
    } else {
      // A tomato reached in the same step as the disc is passed through first
      // (sticking ends the knife's other contacts of that step).
      if (eng::Collider2D* tomato = TouchedTomato()) TakeTomato(tomato);
      Stick(other);
    }
  } else if (other->CompareTag(kKnifeTag)) {
    Fail(true);
  } else {
    Fail(false);
  }
}

bool KnifeObject::TouchesStuckKnife() const {
  if (!knifeCollider) return false;
  const eng::Bounds2D box = knifeCollider->bounds();
  // The query can also return this knife's own box, which must be skipped or the knife could fail
  // against itself.
  for (eng::Collider2D* c : eng::Physics2D::OverlapBoxAll(box.center, box.size))
    if (c != knifeCollider.get() && c->CompareTag(kKnifeTag)) return true;
  return false;
}

eng::Collider2D* KnifeObject::TouchedTomato() const {
  if (!knifeCollider) return nullptr;
  const eng::Bounds2D box = knifeCollider->bounds();
  // The box query only yields candidates; the shape test then confirms that the tomato really
  // overlaps the knife's collider.
  for (eng::Collider2D* c : eng::Physics2D::OverlapBoxAll(box.center, box.size))
    if (c->CompareTag(KnifeTarget::kTomatoTag) && eng::Physics2D::Overlaps(c->worldShape(), knifeCollider->worldShape()))
      return c;
  return nullptr;
}

void KnifeObject::Stick(eng::Collider2D* disc) {
  stuck_ = true;
  if (rb) {
    rb->velocity = {};
    // A kinematic body is no longer moved by gravity or impulses, so the knife can follow its new
    // parent.
    rb->bodyType = eng::RigidbodyType2D::Kinematic;
  }
  if (eng::GameObject* root = disc->gameObject()->parent()) {
    gameObject()->SetParent(root, true);
    gameObject()->SetAsFirstSibling();
  }
  // The zero point for FixedUpdate, which turns the box's offset by the difference from this
  // angle.
  stuckAngle_ = transform().eulerZ();
  if (knifeCollider) {
    knifeCollider->offset.y = kHandleOffsetY;
    knifeCollider->size.y = kHandleSizeY;
  }
  // Set before the controller is called, so that leaving the play area later does not turn this
  // hit into a failure.
  reported_ = true;
  if (KnifeGameController* c = Controller()) c->OnSuccessfulKnifeHit(transform().position());
}

void KnifeObject::Fail(bool clang) {
  isActive = false;
  isFailed = true;
  if (clang) PlaySfx(knifeSFX, 1);
  // Replaces only the vertical speed, so sideways motion is kept. Under a holder of world scale 2
  // the knife starts to drop at 4 world units a second.
  if (rb) rb->velocity.y = -kDropSpeed * HolderScale();
  // It drops away through everything: no later knife takes it for a stuck one.
  if (knifeCollider) knifeCollider->SetEnabled(false);
  if (reported_) return;
  reported_ = true;
  if (KnifeGameController* c = Controller()) c->OnFailedKnifeHit();
}

void KnifeObject::OnTriggerEnter2D(eng::Collider2D* other) {
  if (other && other->CompareTag(KnifeTarget::kTomatoTag)) TakeTomato(other);
}

void KnifeObject::TakeTomato(eng::Collider2D* other) {
  // Both the trigger callback and the disc contact can lead here in one throw, so the flag limits
  // a knife to one tomato. The last test skips a tomato already on its way out.
  if (!thrown_ || isTomatoTriggered || isFailed || other->gameObject()->isBeingDestroyed()) return;
  isTomatoTriggered = true;
  PlaySfx(tomatoSFX, 0.3f);
  eng::GameObject* tomato = other->gameObject();
  const eng::Vector3 at = tomato->transform().position();
  if (KnifeGameController* c = Controller()) c->TomatoHit(at);
  if (!tomatoEffect.empty() && eng::Templates::Has(tomatoEffect)) {
    // The splash goes under the holder's parent, not under the tomato, which is destroyed below.
    eng::GameObject* parent = holder_ ? holder_->parent() : nullptr;
    if (eng::GameObject* fx = eng::Instantiate(tomatoEffect, parent)) fx->transform().SetPosition(at);
  }
  eng::Destroy(tomato);
}
