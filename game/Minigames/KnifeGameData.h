#pragma once
// The knife game's authored data, read from knife_game.json: how a knife is
// thrown and the targets of the rounds, in round order (after the last the
// list starts again).
//
// Lengths are play-field units (one unit is 100 pixels of the reference
// screen), angles degrees, times seconds.
#include <string>
#include <vector>

#include <eng/math.h>

// One step of a target's turning: `speed` degrees per second (positive turns
// clockwise) for `duration` seconds of game time.
struct KnifeRotationElement {
  float speed = 0;
  float duration = 1;
};

struct KnifeTargetData {
  std::string name;    // "Oak", "Bullseye"...: names the template ("knife/target/<name>")
  std::string sprite;  // the disc's art key
  float radius = 2;    // the solid disc
  int knivesCount = 5;
  // Played in order and repeated; never empty.
  std::vector<KnifeRotationElement> rotationPattern;
  // Where the tomatoes sit on the rim: angles counter-clockwise from the
  // bottom of the unturned disc (the side the knives come from).
  std::vector<float> tomatoes;
  std::string hitSfx;     // a knife sticks
  std::string finalSfx;   // the target bursts
  std::string splinter;   // art key of the burst's splinters
};

struct KnifeGameData {
  // The impulse of a throw, straight up.
  eng::Vector2 throwForce{0, 22};
  std::vector<KnifeTargetData> targets;
};
