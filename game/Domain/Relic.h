#pragma once
#include <array>
#include <cstdint>
#include <string>

#include <eng/random.h>

class Unit;

// A unit booster of one of eight types with an amount and a coin value. A relic
// is attached to one of a unit's two relic slots or to none.
struct Relic {
  enum class RelicType : int {
    STUNT = 0,
    POISON = 1,
    FIRE = 2,
    FROZEN = 3,
    STUNT_DEFENSE = 4,
    POISON_DEFENSE = 5,
    FIRE_DEFENSE = 6,
    FROZEN_DEFENSE = 7,
  };
  static constexpr int NUM_TYPES = 8;

  // Each relic keeps its own copy of the description tables (they are saved with it).
  std::array<std::string, NUM_TYPES> descriptionsES{};
  std::array<std::string, NUM_TYPES> descriptionsEN{};
  int azardRelicType = 0;
  std::string descriptionES;
  std::string descriptionEN;
  RelicType relicType = RelicType::STUNT;
  int amount = 0;
  int unitID = -1;  // the unit it is attached to, -1 = none
  int slot = -1;    // the unit's relic slot 0 or 1, -1 = none
  int coinsRedeem = 0;

  // A new random relic: its type from the class-wide generator, its amount from
  // the campaign progress of the game state.
  Relic();
  // A relic of the given type and amount, attached to nothing.
  Relic(RelicType type, int amount);
  // A STUNT relic of amount 0 attached to nothing, with every text empty: what a load fills.
  struct Unfilled {};
  explicit Relic(Unfilled) {}

  // The built-in description tables.
  static const std::array<std::string, NUM_TYPES>& DefaultDescriptionsES();
  static const std::array<std::string, NUM_TYPES>& DefaultDescriptionsEN();

  // The largest value (exclusive) of the amount draw: 22 after a completed lap,
  // else the current world + 2.
  static int MaxAmountDraw(int laps, int indexLastLevel);
  // 2 x (k / 2 rounded half away from zero): always even.
  static int AmountFromDraw(int k);

  // Attach to the unit's slot; saves.
  void AssignRelic(const Unit& unit, int slot);
  // Detach; saves.
  void RemoveRelic();

  // The generator every relic draws from, made once, seeded from the time.
  static eng::RandomStream& Generator();
  static void SeedGenerator(std::uint32_t seed);
};
