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

// A burst of small pictures (UiBurst): `count` pieces of `size` pixels sent
// out at [speedMin, speedMax] pixels a second under `gravity`, each fading over
// `lifetime` seconds; coins wait instead for the coin counter to draw them in.
struct KnifeEffectData {
  std::string name;    // "spark", "tomatoSplash", "tomatoCoins", "coinsHit", "coinsExplode", "targetBurst"
  std::string sprite;  // art key; the target burst takes each target's splinter
  int count = 10;
  float size = 24;
  float speedMin = 200, speedMax = 600;
  float gravity = 0;
  float lifetime = 0.5f;
  bool coins = false;
};

struct KnifeGameData {
  // The effects the game needs, by name.
  static constexpr const char* kEffectNames[] = {"spark",    "tomatoSplash", "tomatoCoins",
                                                 "coinsHit", "coinsExplode", "targetBurst"};

  // The impulse of a throw, straight up.
  eng::Vector2 throwForce{0, 22};
  std::vector<KnifeTargetData> targets;
  std::vector<KnifeEffectData> effects;

  // The effect of that name; null when there is none.
  const KnifeEffectData* Effect(const std::string& name) const {
    for (const KnifeEffectData& e : effects)
      if (e.name == name) return &e;
    return nullptr;
  }
};
