#pragma once
#include <array>

class Unit;
class Card;

// One kind of enemy in a survival wave: which unit and how many of it.
struct WaveUnit {
  const Unit* enemyToSpawn = nullptr;
  int amountToSpawn = 0;
};

// One survival wave: read-only data authored in data/survival.json, indexed
// by wave. The wave's units are sent in streaks of `spawnAmount`, one every
// `spawnInterval` seconds, a new streak every `spawnStreakInterval` seconds,
// and the enemy casts a spell `spellUseInterval` seconds after each streak.
// The references point into the unit and card catalogs loaded with the waves.
class SurvivalLevel {
 public:
  static constexpr int NUM_SLOTS = 4;

  int background = 0;
  float distanceBetweenFortresses = 2200;
  float spawnInterval = 0.5f;
  int spawnAmount = 6;
  float spawnStreakInterval = 10;
  float spellUseInterval = 10;
  std::array<WaveUnit, NUM_SLOTS> waveUnits{};
  std::array<int, NUM_SLOTS> waveUnitsLevels{};
  std::array<const Card*, NUM_SLOTS> enemyCards{};
  std::array<int, NUM_SLOTS> enemyCardsLevels{};

  // Units the wave sends in all: the sum of amountToSpawn.
  int TotalAmountUnits() const {
    int total = 0;
    for (const WaveUnit& w : waveUnits) total += w.amountToSpawn;
    return total;
  }
};
