#pragma once
#include <string>

// One spell card of the card catalog: read-only data authored in
// data/cards.json. The player's progress with it lives in
// EstadoJuego::cardAttributes[id]. Reads of progress give 0/false when there
// is no game state or no saved record for this id.
class Card {
 public:
  enum class AmountType { VALUE = 0, PERCENTAGE = 1 };

  // Highest card level.
  static constexpr int MAX_LEVEL = 10;
  // Copies taken by an unlock or an upgrade, and needed for either.
  static constexpr int CARDS_PER_LEVEL = 10;
  // Catalog ids that the amount rules single out.
  static constexpr int FIRE_CATAPULT_ID = 21;
  static constexpr int EXTRA_UNITS_ID = 24;
  static constexpr int SLOW_GROWTH_ID_A = 4;
  static constexpr int SLOW_GROWTH_ID_B = 12;

  int id = 0;
  // The exact English name; the battle picks the card's effect by it.
  std::string cardName;
  int minWorldToReward = 0;
  // Asset keys of the prize card and of the card's picture.
  std::string cardPrize;
  std::string cardSprite;
  std::string propTextES;
  std::string propTextEN;
  std::string descriptionHeaderES;
  std::string descriptionHeaderEN;
  std::string descriptionES;
  std::string descriptionEN;
  AmountType amountType = AmountType::VALUE;
  int baseDuration = 0;
  int baseAmount = 0;
  // Spanish display name (the English one is cardName).
  std::string cardNameES;

  int GetCollectedCards() const;
  int GetActualLevel() const;
  // baseDuration + the player's level, in whole seconds.
  int GetActualDuration() const;
  // baseDuration + the given level.
  float GetActualDurationEnemy(int level) const;
  // The player's amount at the saved level.
  int GetActualAmount() const;
  // An enemy's (or online player's) amount at the given level.
  int GetActualAmountEnemy(int level) const;
  // At least 10 copies held and the level below 10.
  bool ReadyToUnlockOrUpgrade() const;
  bool IsMaxLevelReached() const;
  // Marks the card owned and takes 10 copies; saves. The caller tests
  // ReadyToUnlockOrUpgrade first.
  void Unlock() const;
  // Raises the level by 1, takes 10 copies, counts a spell upgrade and saves;
  // false at level 10 or more. The caller tests ReadyToUnlockOrUpgrade first.
  bool UpgradeLevel() const;
};
