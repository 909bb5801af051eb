#pragma once
// One knife of the knife game. It waits where it was made until the player
// taps, then flies under the throw's impulse and gravity and reports, exactly
// once, how the throw ended to KnifeGameController::Instance:
//   - its first contact is the target's disc ("KnifeTarget") and it touches
//     no stuck knife: it stops, becomes a child of the target's root (drawn
//     behind its siblings), turns with it, keeps only its handle solid and
//     reports a hit (OnSuccessfulKnifeHit, at its world position);
//   - its first contact is a stuck knife ("Knife"), or the disc while it
//     touches a stuck knife: the clang sounds, it drops away (2 units a second
//     downwards plus gravity, its collider off) and reports a failure
//     (OnFailedKnifeHit);
//   - its first contact is anything else, or it leaves the play area (20
//     units from where it was made, in that holder's units) without either:
//     it reports a failure too, so the game always goes on to its next knife
//     or its end.
// On its way, before it fails, it may pass through one tomato ("KnifeTomato",
// a trigger): the tomato bursts and the controller pays it (TomatoHit).
//
// The throw happens once: a tap while the knife flies neither pushes it again
// nor counts another knife, and a knife still waiting ignores every contact.
// A knife that leaves the play area is destroyed.
//
// Units. The throw's force, the gravity and the drop are in the units of the
// object the knife is made under (the spawn holder of the play field): the
// knife scales them by that holder's world scale, so the game plays the same
// whatever the screen's size.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/physics2d.h>

#include <memory>
#include <string>

class KnifeObject : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kKnifeTag = "Knife";
  static constexpr float kThrowGravity = 1;      // gravity scale of a thrown knife, in holder units
  static constexpr float kDropSpeed = 2;         // downward speed of a knife that failed
  static constexpr float kPlayAreaReach = 20;    // how far from its holder a knife may go
  static constexpr float kHandleOffsetY = -0.5f;  // the solid handle of a stuck knife
  static constexpr float kHandleSizeY = 0.5f;

  // ---- set by the template, in declaration order ----
  eng::Vector2 throwForce{0, 22};
  std::string tomatoEffect;  // template key of a tomato's splash
  Clip tomatoSFX, knifeSFX;
  bool isActive = true;       // until the first contact of the throw
  bool isTomatoTriggered = false;
  bool isFailed = false;
  eng::Ref<eng::Rigidbody2D> rb;
  eng::Ref<eng::BoxCollider2D> knifeCollider;

  bool isThrown() const { return thrown_; }
  bool isStuck() const { return stuck_; }
  // Whether the knife told the controller how its throw ended.
  bool hasReported() const { return reported_; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(eng::Collider2D* other) override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

 private:
  void Throw();
  void Stick(eng::Collider2D* disc);
  void Fail(bool clang);
  bool TouchesStuckKnife() const;
  eng::Collider2D* TouchedTomato() const;
  void TakeTomato(eng::Collider2D* tomato);
  float HolderScale() const;
  bool OutsidePlayArea() const;

  eng::Ref<eng::GameObject> holder_;  // what the knife was made under
  bool thrown_ = false;
  bool stuck_ = false;
  bool reported_ = false;
  float stuckAngle_ = 0;  // world angle when it stuck
};
