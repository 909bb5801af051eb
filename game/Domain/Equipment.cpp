/*
 * Keeps the player's loadout as catalog ids and turns them into Unit, Card and Fortress pointers
 * by asking the global EstadoJuego on each call. Equipping takes the slot found by FirstFree, and
 * removing first passes ValidSlot. A change to a slot or to the fortress requests a save, while a
 * refused one only logs an error. AddExp keeps two sums, a running total and the experience
 * towards the next level.
 */
#include "Domain/Equipment.h"

#include <chrono>
#include <random>

#include <eng/log.h>

#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Fortresses.h"
#include "Scriptables/Units.h"

namespace {

int FirstFree(const std::array<int, Equipment::NUM_SLOTS>& slots) {
  for (int i = 0; i < Equipment::NUM_SLOTS; ++i)
    if (slots[i] == -1) return i;
  return -1;
}

bool ValidSlot(int slot, const char* what) {
  if (slot >= 0 && slot < Equipment::NUM_SLOTS) return true;
  eng::Debug::LogError(std::string("Equipment: ") + what + " slot " + std::to_string(slot) + " does not exist");
  return false;
}

}  // namespace

Equipment::Equipment() : playerName(SetRandomPlayerName()) {}

std::string Equipment::SetRandomPlayerName() {
  std::mt19937 generator(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  // Both ends of the distribution are included, hence the - 1: the largest number drawn is
  // 9999998.
  std::uniform_int_distribution<int> number(0, 9999999 - 1);
  return "Warrior_" + std::to_string(number(generator));
}

Unit* Equipment::GetEquippedUnit(int slot) const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // The order matters: the slot range is tested before army[slot] is read, and an empty slot (-1)
  // never reaches the catalog.
  if (!state || !state->units || slot < 0 || slot >= NUM_SLOTS || army[slot] < 0) return nullptr;
  return state->units->GetUnitById(army[slot]);
}

Card* Equipment::GetEquippedCard(int slot) const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->cards || slot < 0 || slot >= NUM_SLOTS || cards[slot] < 0) return nullptr;
  return state->cards->GetCardById(cards[slot]);
}

Fortress* Equipment::GetEquippedFortress() const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->fortresses) return nullptr;
  return state->fortresses->GetFortressById(fortress);
}

int Equipment::GetNextFreeArmySlot() const { return FirstFree(army); }
int Equipment::GetNextFreeCardsSlot() const { return FirstFree(cards); }

void Equipment::AddEquippedUnit(const Unit& unit) {
  const int slot = GetNextFreeArmySlot();
  if (slot < 0) {
    eng::Debug::LogError("Equipment: no free army slot for unit " + std::to_string(unit.id));
    return;
  }
  army[slot] = unit.id;
  EstadoJuego::RequestSave();
}

void Equipment::AddEquippedCard(const Card& card) {
  const int slot = GetNextFreeCardsSlot();
  if (slot < 0) {
    eng::Debug::LogError("Equipment: no free card slot for card " + std::to_string(card.id));
    return;
  }
  cards[slot] = card.id;
  EstadoJuego::RequestSave();
}

void Equipment::RemoveEquippedUnit(int slot) {
  if (!ValidSlot(slot, "army")) return;
  army[slot] = -1;
  EstadoJuego::RequestSave();
}

void Equipment::RemoveEquippedCard(int slot) {
  if (!ValidSlot(slot, "card")) return;
  cards[slot] = -1;
  EstadoJuego::RequestSave();
}

void Equipment::UpgradeEquippedFortress() {
  ++fortress;
  EstadoJuego::RequestSave();
}

bool Equipment::AddExp(int exp) {
  // Saturating sums: a purse of experience at the 32-bit limit stays there.
  CoinMath::AddTo(totalExp, exp);
  // Reports the total after saturation and before any levelling; with no receiver set the report
  // is skipped.
  if (onReportTotalScore) onReportTotalScore(totalExp);
  CoinMath::AddTo(currentExp, exp);
  // A level below 1 would need no experience and never stop levelling; the need of a
  // level (50 x level) fits 32 bits up to the last level counted here.
  if (actualLevel < 1) actualLevel = 1;
  bool levelGained = false;
  // The need grows with the level, so it is subtracted before the level goes up. From level 1 with
  // 160 experience, 50 leaves 110, then 100 leaves 10 at level 3, which needs 150 and ends the
  // loop.
  while (currentExp >= GetTotalLevelExp() && actualLevel < CoinMath::MAX / 50) {
    currentExp -= GetTotalLevelExp();
    ++actualLevel;
    levelGained = true;
  }
  return levelGained;
}
