/*
 * Reuses the child objects as an endless stream of falling pieces, pairing pieces_[i] with child
 * i. Play() gives the pieces staggered ages, and Update() works out each position directly from
 * the age and relaunches finished pieces while emitting_ is set. Stop() only clears that flag, so
 * IsAlive() stays true until the last flight ends, including those of pieces still waiting to
 * start.
 */
#include "Minigames/UiConfetti.h"

#include <eng/ui.h>

#include <cmath>

namespace {
constexpr float kDegToRad = 3.14159265f / 180.f;
}

void UiConfetti::Play() {
  emitting_ = true;
  const auto& children = gameObject()->children();
  // With four children and a lifetime of 1.6 the ages start at 0, -0.4, -0.8 and -1.2.
  pieces_.resize(children.size());
  // Staggered starts: a stream, not one puff.
  for (std::size_t i = 0; i < pieces_.size(); ++i)
    Launch(pieces_[i], children[i], -lifetime * float(i) / float(pieces_.size()));
}

void UiConfetti::Stop() { emitting_ = false; }

bool UiConfetti::IsAlive() const {
  for (const Piece& p : pieces_)
    if (p.flying) return true;
  return false;
}

void UiConfetti::Launch(Piece& piece, eng::GameObject* go, float age) {
  eng::RandomStream& random = eng::Random::Cosmetic();
  const float angle = (direction + random.Range(-spread / 2, spread / 2)) * kDegToRad;
  const float speed = random.Range(speedMin, speedMax);
  piece.at = {};
  piece.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
  piece.age = age;
  piece.spin = random.Range(-540.f, 540.f);
  piece.flying = true;
  // Hidden until Update() has placed it, or it would show where its last flight ended.
  if (go) go->SetActive(false);
}

void UiConfetti::Update() {
  const float dt = eng::Time::deltaTime();
  const auto& children = gameObject()->children();
  for (std::size_t i = 0; i < pieces_.size() && i < children.size(); ++i) {
    Piece& p = pieces_[i];
    eng::GameObject* go = children[i];
    if (!p.flying) continue;
    p.age += dt;
    if (p.age < 0) continue;  // not launched yet
    if (p.age >= lifetime) {
      if (emitting_) {
        // The overshoot carries over, so the stagger doesn't drift with the frame rate.
        Launch(p, go, p.age - lifetime);
      } else {
        p.flying = false;
        go->SetActive(false);
      }
      continue;
    }
    const float t = p.age;
    const eng::Vector2 at{p.velocity.x * t, p.velocity.y * t - gravity * t * t / 2};
    auto* rt = eng::RectTransform::Of(go);
    rt->SetAnchoredPosition(at);
    go->transform().SetLocalEulerZ(p.spin * t);
    if (auto* image = go->GetComponent<eng::Image>()) image->color.a = 1 - t / lifetime;
    go->SetActive(true);
  }
}
