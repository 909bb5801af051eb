/*
 * Drops rain in an endless coroutine that OnEnable starts and OnDisable stops. SetValues must come
 * before the switch-on, because OnEnable takes the offset from the side.
 */
#include "Game/RainSpawner.h"

#include "Game/BattleState.h"
#include "Game/RainObject.h"

void RainSpawner::SetValues(int dmg, bool player) {
  damage = dmg;
  isPlayer = player;
}

void RainSpawner::OnEnable() {
  // Drops drift towards the other side as they fall, so the whole spawn range is shifted 5 units
  // back against the drift.
  offset = isPlayer ? -5.f : 5.f;
  spawned_ = 0;
  sounded_ = 0;
  if (gameObject()->activeInHierarchy()) routine_ = StartCoroutine(SpawnRain());
}

void RainSpawner::OnDisable() {
  if (routine_.IsRunning()) StopCoroutine(routine_);
  routine_ = eng::Coroutine{};
}

eng::Routine RainSpawner::SpawnRain() {
  for (int n = 1;; ++n) {
    const float wait = eng::Random::Range(0.05f, 0.1f);
    const float fromX = (playerFortress ? playerFortress->transform().position().x : 0.f) + offset;
    const float toX = (enemyFortress ? enemyFortress->transform().position().x : 0.f) + offset;
    const float x = eng::Random::Range(fromX, toX);
    co_await eng::WaitForSeconds{wait};
    if (n < kSoundedDrops + 1) {
      BattleState::PlaySfx(projectileSound, 0.3f);
      ++sounded_;
    }
    // The wait above has already passed in this round, so skipping a drop cannot make the loop
    // spin without pause.
    if (rainPrefab.empty()) continue;
    eng::GameObject* drop = eng::Instantiate(rainPrefab, gameObject()->parent());
    if (!drop) continue;
    drop->transform().SetPosition({x, dropHeight, transform().position().z});
    if (auto* r = drop->GetComponent<RainObject>()) {
      r->damage = damage;
      r->isPlayer = isPlayer;
    }
    ++spawned_;
  }
}
