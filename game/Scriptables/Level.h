#pragma once
#include <array>

class Unit;
class Card;
class Fortress;

// One campaign battle: read-only data authored in data/levels.json. The enemy
// comes as two sets: the plain fields for the first run through the campaign
// and the `_lap2` twins, used instead once a lap has been completed
// (LevelsProgress::laps > 0). The references point into the unit, card and
// fortress catalogs loaded with the levels; an empty slot is null.
class Level {
 public:
  static constexpr int NUM_SLOTS = 4;

  float levelDuration = 120;  // battle countdown, seconds
  int background = 0;         // background index
  float distanceBetweenFortresses = 1504;
  float minWaitingTime = 1;  // shortest wait of the AI between its actions, seconds
  float maxWaitingTime = 8;  // longest wait
  const Fortress* enemyFortress = nullptr;
  int enemyFortressLevel = 0;  // the level of all three enemy fortress attributes
  std::array<const Unit*, NUM_SLOTS> enemyArmy{};
  std::array<int, NUM_SLOTS> enemyArmyLevels{};
  std::array<const Card*, NUM_SLOTS> enemyCards{};
  std::array<int, NUM_SLOTS> enemyCardsLevels{};
  std::array<float, NUM_SLOTS> enemyCardsProbs{};  // percent chance of use per card slot
  float minWaitingTime_lap2 = 1;
  float maxWaitingTime_lap2 = 8;
  const Fortress* enemyFortress_lap2 = nullptr;
  int enemyFortressLevel_lap2 = 0;
  std::array<const Unit*, NUM_SLOTS> enemyArmy_lap2{};
  std::array<int, NUM_SLOTS> enemyArmyLevels_lap2{};
  std::array<const Card*, NUM_SLOTS> enemyCards_lap2{};
  std::array<int, NUM_SLOTS> enemyCardsLevels_lap2{};
  std::array<float, NUM_SLOTS> enemyCardsProbs_lap2{};
};
