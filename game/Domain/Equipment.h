#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <eng/per_run.h>

class Unit;
class Card;
class Fortress;

// The player's profile and purse: name, title and avatar, level and experience,
// coins, elixirs, the four army slots, the four spell-card slots (catalog ids,
// -1 = empty) and the fortress. One, EstadoJuego::equipment.
struct Equipment {
  static constexpr int NUM_SLOTS = 4;

  std::string playerName;
  int currentPlayerSubname = 0;
  std::vector<int> playerSubnamesPurchased;
  int currentPlayerAvatar = 0;
  std::vector<int> playerAvatarsPurchased;
  int actualLevel = 1;
  int currentExp = 0;
  int totalExp = 0;
  int coins = 0;
  int adsCoins = 0;
  int timeElixirs = 0;
  int healthElixirs = 0;
  std::array<int, NUM_SLOTS> army{62, -1, -1, -1};
  std::array<int, NUM_SLOTS> cards{-1, -1, -1, -1};
  int fortress = 0;
  float probEnemyDropCoin = 50;  // percent
  float probEnemyDropCard = 20;  // percent

  // A new player: a random "Warrior_" name and the first-run loadout.
  Equipment();
  // The first-run loadout and no name: a record that a load fills (it reads the name, and
  // the state's load draws one for a save without it), so no name is drawn to be dropped.
  struct Unnamed {};
  explicit Equipment(Unnamed) {}

  // "Warrior_" followed by a number 0 <= n < 9999999 from a new time-seeded generator.
  static std::string SetRandomPlayerName();

  // Catalog entries of the equipped slots; null for an empty slot, an id missing
  // from the catalog or no catalog.
  Unit* GetEquippedUnit(int slot) const;
  Card* GetEquippedCard(int slot) const;
  Fortress* GetEquippedFortress() const;

  // First slot holding -1, or -1 when every slot is taken.
  int GetNextFreeArmySlot() const;
  int GetNextFreeCardsSlot() const;
  bool ExistsFreeArmySlot() const { return GetNextFreeArmySlot() >= 0; }
  bool ExistsFreeCardSlot() const { return GetNextFreeCardsSlot() >= 0; }

  // Store the id in the first free slot and save. With no free slot nothing
  // changes (callers check ExistsFreeArmySlot / ExistsFreeCardSlot first).
  void AddEquippedUnit(const Unit& unit);
  void AddEquippedCard(const Card& card);
  // Empty the slot and save.
  void RemoveEquippedUnit(int slot);
  void RemoveEquippedCard(int slot);
  // The next fortress of the catalog; saves.
  void UpgradeEquippedFortress();

  // Experience the current level needs: 50 x actualLevel.
  int GetTotalLevelExp() const { return 50 * actualLevel; }
  // Adds experience, reports the new total to the leaderboard and raises the
  // level while the experience reaches the need. True when a level was gained.
  // Does not save.
  bool AddExp(int exp);

  // Receives the new total experience (the games-service leaderboard plugs in here).
  static inline eng::PerRun<std::function<void(std::int64_t)>> onReportTotalScore;
};
