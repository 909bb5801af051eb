/*
 * Creates relics, given or random, and attaches them to units. The random constructor builds on
 * the typed one for the tables and the detached state, then draws the type first and the amount
 * second from the shared generator. That order matters: with the same seed and campaign progress,
 * swapping the draws would give different relics.
 */
#include "Domain/Relic.h"

#include <chrono>

#include "Managers/EstadoJuego.h"
#include "Scriptables/Units.h"
#include "Utils/ConstantsDM.h"

const std::array<std::string, Relic::NUM_TYPES>& Relic::DefaultDescriptionsES() {
  static const std::array<std::string, NUM_TYPES> table{
      "Daño de aturdimiento",    "Daño de veneno",    "Daño de fuego",    "Daño de hielo",
      "Defensa de aturdimiento", "Defensa de veneno", "Defensa de fuego", "Defensa de hielo",
  };
  return table;
}

const std::array<std::string, Relic::NUM_TYPES>& Relic::DefaultDescriptionsEN() {
  static const std::array<std::string, NUM_TYPES> table{
      "Stunt damage",  "Poison damage",  "Fire damage",  "Frozen damage",
      "Stunt defense", "Poison defense", "Fire defense", "Frozen defense",
  };
  return table;
}

eng::RandomStream& Relic::Generator() {
  static eng::RandomStream generator(
      std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  return generator;
}

void Relic::SeedGenerator(std::uint32_t seed) { Generator().InitState(seed); }

// In the first world the division gives 0, so the result is 2.
int Relic::MaxAmountDraw(int laps, int indexLastLevel) {
  if (laps > 0) return 22;
  return indexLastLevel / ConstantsDM::LEVELS_PER_WORLD + 2;
}

// Examples: k = 2 gives 2, k = 3 gives 4 and k = -3 gives -4.
int Relic::AmountFromDraw(int k) {
  // k / 2 rounded half away from zero, then doubled.
  const int half = k >= 0 ? (k + 1) / 2 : -((-k + 1) / 2);
  return 2 * half;
}

Relic::Relic(RelicType type, int amount_)
    : descriptionsES(DefaultDescriptionsES()),
      descriptionsEN(DefaultDescriptionsEN()),
      azardRelicType(int(type)),
      relicType(type),
      amount(amount_),
      unitID(-1),
      slot(-1),
      coinsRedeem(1000 * amount_) {
  // A type outside the table leaves both texts empty instead of reading past the arrays.
  const int t = int(type);
  if (t >= 0 && t < NUM_TYPES) {
    descriptionES = descriptionsES[t];
    descriptionEN = descriptionsEN[t];
  }
}

Relic::Relic() : Relic(RelicType::STUNT, 0) {
  const int t = Generator().Range(0, NUM_TYPES);
  azardRelicType = t;
  relicType = RelicType(t);
  descriptionES = descriptionsES[t];
  descriptionEN = descriptionsEN[t];

  int laps = 0, indexLastLevel = 0;
  // Without a game state the draw uses the progress of a new campaign.
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) {
    laps = state->levelsProgress.laps;
    indexLastLevel = state->levelsProgress.indexLastLevel;
  }
  // With a bound of 22, k runs from 2 to 21 and the amount from 2 to 22; in the first world k is
  // 2, so the relic has amount 2 and is worth 2000 coins.
  const int k = Generator().Range(2, MaxAmountDraw(laps, indexLastLevel));  // 2 for an empty range
  amount = AmountFromDraw(k);
  coinsRedeem = 1000 * amount;
}

// The unit is remembered by id, so the relic holds no pointer to it.
void Relic::AssignRelic(const Unit& unit, int slot_) {
  unitID = unit.id;
  slot = slot_;
  EstadoJuego::RequestSave();
}

void Relic::RemoveRelic() {
  unitID = -1;
  slot = -1;
  EstadoJuego::RequestSave();
}
