#pragma once
#include <string>

#include <eng/core.h>

// Drops rain objects at random points between the two fortresses while it is
// switched on (the arrow rain and fire storm spells switch it on and off).
class RainSpawner : public eng::Component {
 public:
  std::string rainPrefab;  // template key of one drop
  eng::Ref<eng::GameObject> playerFortress;
  eng::Ref<eng::GameObject> enemyFortress;
  std::string projectileSound;  // clip key; empty = none
  int damage = 0;
  bool isPlayer = false;
  float offset = 0;

  // Drops that play the rain sound at the start of a rain.
  static constexpr int kSoundedDrops = 9;
  // World height at which drops appear (6 on a field whose lanes stand at
  // about 4.5 to 5.5: a drop comes down about 1.5 units in its life). A scene
  // with lower lanes sets it about 1.5 above them.
  float dropHeight = 6.f;

  void SetValues(int damage, bool isPlayer);
  void OnEnable() override;
  void OnDisable() override;

  // Drops created since the spawner was last switched on.
  int dropsSpawned() const { return spawned_; }
  int dropsSounded() const { return sounded_; }

 private:
  eng::Routine SpawnRain();
  eng::Coroutine routine_;
  int spawned_ = 0;
  int sounded_ = 0;
};
