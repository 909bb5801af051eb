#pragma once
// A burst of small pictures drawn by the UI (sparks, splinters, tomato
// splashes, coins, confetti): the knife game is drawn on a screen canvas,
// above everything the cameras draw, so its effects are UI pieces too.
//
// Play() sends `count` pieces out from the object's place, `angle` degrees
// (counter-clockwise from +x) give or take `spread` / 2, at a speed drawn from
// [speedMin, speedMax] pixels a second (the cosmetic random stream), under
// `gravity`; each fades out over its `lifetime` of game time and is removed.
//
// A coin burst holds its pieces instead (`holdForMagnet`): they slow to a
// stop and wait until magnetOn is set with a target, then fly to the target's
// place at magnetSpeed and are removed as they arrive there. Pieces left
// waiting longer than maxHold fade out as the others do.
//
// With destroyWhenDone the object removes itself once its pieces are gone.
#include <eng/core.h>
#include <eng/ui.h>

#include <string>
#include <vector>

class UiBurst : public eng::Component {
 public:
  std::string sprite;                      // art key of a piece
  std::vector<eng::Color> colours{{1, 1, 1, 1}};  // a piece's tint, in turn
  int count = 12;
  float size = 24;  // pixels
  float speedMin = 200, speedMax = 600;
  float angle = 90, spread = 360;
  float gravity = 900;  // pixels per second squared, downwards
  float lifetime = 0.8f;
  bool playOnStart = true;
  bool destroyWhenDone = true;
  // ---- the magnet ----
  bool holdForMagnet = false;
  float maxHold = 4;
  eng::Ref<eng::GameObject> target;
  bool magnetOn = false;
  float magnetSpeed = 2600;
  float arriveDistance = 40;

  void Play();
  // Pieces still shown.
  int liveCount() const { return int(pieces_.size()); }

  void Start() override;
  void Update() override;

 private:
  struct Piece {
    eng::Ref<eng::GameObject> go;
    eng::Vector2 velocity;
    float age = 0;
    eng::Color colour;
  };
  std::vector<Piece> pieces_;
  bool played_ = false;
};
