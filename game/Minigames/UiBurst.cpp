/*
 * Creates one child UI object per piece and moves them all by hand each frame. Play() fills
 * pieces_ with launch velocities, and Update() takes each entry through one of three branches:
 * pulled to the target, held and slowed, or falling and fading. A piece that ends has its object
 * destroyed and its reference reset, its entry goes after the loop, and the emptied list then lets
 * the whole object destroy itself.
 */
#include "Minigames/UiBurst.h"

#include <algorithm>
#include <cmath>

#include <eng/random.h>

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
constexpr float kHoldDrag = 4;  // how fast a held coin slows, per second

eng::Vector2 Local(const eng::Vector3& v) { return {v.x, v.y}; }

}  // namespace

void UiBurst::Start() {
  if (playOnStart) Play();
}

void UiBurst::Play() {
  // Without this flag a burst with playOnStart off would find its list empty in the first Update()
  // and destroy itself before Play() was called.
  played_ = true;
  eng::RandomStream& random = eng::Random::Cosmetic();
  for (int i = 0; i < count; ++i) {
    eng::GameObject* go = eng::CreateUiObject("Piece", gameObject());
    auto* rt = eng::RectTransform::Of(go);
    rt->SetSizeDelta({size, size});
    rt->SetAnchoredPosition({0, 0});
    Piece piece;
    piece.colour = colours.empty() ? eng::Color{1, 1, 1, 1} : colours[std::size_t(i) % colours.size()];
    auto* image = go->AddComponent<eng::Image>();
    image->sprite = sprite;
    image->color = piece.colour;
    image->raycastTarget = false;
    const float a = (angle + random.Range(-spread / 2, spread / 2)) * kDegToRad;
    const float speed = random.Range(speedMin, speedMax);
    piece.go = go;
    piece.velocity = {std::cos(a) * speed, std::sin(a) * speed};
    go->transform().SetLocalEulerZ(random.Range(0.f, 360.f));
    pieces_.push_back(piece);
  }
}

void UiBurst::Update() {
  const float dt = eng::Time::deltaTime();
  const bool pulled = holdForMagnet && magnetOn && target;
  // Brought into this object's space, because the pieces are its children and move by local
  // position.
  const eng::Vector2 goal = pulled ? Local(transform().InverseTransformPoint(target->transform().position())) : eng::Vector2{};
  for (Piece& p : pieces_) {
    if (!p.go) continue;
    p.age += dt;
    eng::Transform& t = p.go->transform();
    eng::Vector2 at = Local(t.localPosition());
    if (pulled) {
      const eng::Vector2 to = goal - at;
      const float distance = to.magnitude();
      const float step = magnetSpeed * dt;
      // Counting a piece within one step as arrived stops it overshooting: at 2600 pixels a second
      // and 60 frames a second a step is about 43, more than arriveDistance.
      if (distance <= std::max(arriveDistance, step)) {
        eng::Destroy(p.go.get());
        p.go.reset();
        continue;
      }
      at = at + to * (step / distance);
    } else if (holdForMagnet && p.age < maxHold) {
      // The floor of 0 keeps a frame longer than a quarter of a second from turning the velocity
      // round.
      p.velocity = p.velocity * std::max(0.f, 1 - kHoldDrag * dt);
      at = at + p.velocity * dt;
    } else {
      p.velocity.y -= gravity * dt;
      at = at + p.velocity * dt;
      const float life = holdForMagnet ? maxHold + lifetime : lifetime;
      if (p.age >= life) {
        eng::Destroy(p.go.get());
        p.go.reset();
        continue;
      }
      if (auto* image = p.go->GetComponent<eng::Image>()) {
        eng::Color c = p.colour;
        const float start = holdForMagnet ? maxHold : 0;
        // Starts from the stored colour, since scaling the image's current alpha would compound
        // the fade. With maxHold 4 and lifetime 0.8, a held piece is at half alpha at age 4.4.
        c.a *= 1 - std::clamp((p.age - start) / lifetime, 0.f, 1.f);
        image->color = c;
      }
    }
    t.SetLocalPosition({at.x, at.y, 0});
  }
  std::erase_if(pieces_, [](const Piece& p) { return !p.go; });
  if (destroyWhenDone && played_ && pieces_.empty()) eng::Destroy(gameObject());
}
