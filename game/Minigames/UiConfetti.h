#pragma once
// Confetti on a UI canvas: while emitting, the pieces (the object's children)
// leave the object's centre in a fan around `direction` degrees (counter-
// clockwise from right), fall under gravity, spin and fade, and start again
// from the centre; once it stops emitting, the pieces in the air finish their
// flight and hide. Game time; draws from the cosmetic random stream.
#include <eng/core.h>

#include <vector>

class UiConfetti : public eng::Component {
 public:
  float direction = 90;
  float spread = 60;
  float speedMin = 500, speedMax = 900;  // pixels per second
  float gravity = 900;                   // pixels per second squared
  float lifetime = 1.6f;                 // seconds of one flight

  void Play();
  void Stop();
  bool isEmitting() const { return emitting_; }
  // True while pieces fly.
  bool IsAlive() const;

  void Update() override;

 private:
  struct Piece {
    eng::Vector2 at, velocity;
    float age = 0, spin = 0;
    bool flying = false;
  };
  void Launch(Piece& piece, eng::GameObject* go, float age);
  std::vector<Piece> pieces_;
  bool emitting_ = false;
};
