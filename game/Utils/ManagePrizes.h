#pragma once
#include <eng/random.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Domain/PrizeTypes.h"
#include "Domain/PrizeUnit.h"

class Unit;
class Card;
struct Relic;

// The one place where random rewards are made, granted and handed to the prize
// overlay. A reward is a pool of PrizeUnit; each prize's kind is drawn from
// fixed weights and the prize itself from candidate lists that depend on the
// source (PrizeOriginTypes) and on a round counter or battle-pass level.
// `coinsPrizeCard` and `relicPrizeCard` are the template keys of the card
// visuals ("" = none). No saved state.
class ManagePrizes {
 public:
  // The coin table of chests, in this order.
  static const std::vector<int> possibleRewardCoinsChests;
  // The generator of the uniform draws, seeded from the time once.
  static eng::RandomStream& random();
  static void SeedRandom(std::uint32_t seed);

  // Highest number of fresh draws of a chest's second card before the chest
  // looks for any other card directly.
  static constexpr int MAX_SECOND_CARD_DRAWS = 32;
  static constexpr const char* GOT_PRIZE_SCENE = "CanvasGotPrizeScene";
  static constexpr const char* GOT_PRIZE_GAME_SCENE = "CanvasGotPrizeGameScene";

  // A pool of numPrizes prizes whose kinds are drawn with SetProbabilities(onlyUnitSpells).
  static std::vector<PrizeUnit> GetHazardPrizes(int numPrizes, const std::string& coinsPrizeCard,
                                                const std::string& relicPrizeCard, bool onlyUnitSpells,
                                                const std::vector<int>& possibleRewardCoins,
                                                PrizeOriginTypes prizeOrigin, int roundCounter);
  // One prize of the given kind (COINS, UNIT_CARD, SPELL_CARD or RELICS). A unit
  // card asked for when no unit can be won becomes a spell card; a spell card
  // when no card can be won holds no card (logged) and grants nothing.
  static PrizeUnit GetHazardPrizeOfType(PrizeTypes type, const std::string& coinsPrizeCard,
                                        const std::string& relicPrizeCard, const std::vector<int>& possibleRewardCoins,
                                        PrizeOriginTypes prizeOrigin, int roundCounterOrPrizeBPLevel);

  // One element of the list, uniformly; for ORACLES scaled by the round and
  // rounded up (saturating). 0 (logged) for an empty list.
  static int GetHazardCoins(const std::vector<int>& possibleRewardCoins, PrizeOriginTypes prizeOrigin,
                            int roundCounter);
  // The Oracles' coin factor for a round: 1, 1.5, 2, 2.5, 3, 3.5 or 4.
  static float OraclesCoinsMultiplier(int roundCounter);
  // The bonus added to a new relic's amount (ORACLES by round, BATTLE_PASS by level).
  static int RelicBonus(PrizeOriginTypes prizeOrigin, int roundCounterOrPrizeBPLevel);

  // A unit card: ORACLES weighs the first 7r + 1 candidates 1 + 0.1 i;
  // BATTLE_PASS draws uniformly among the first r + 5; others among all. Null
  // when no unit can be won.
  static const Unit* GetHazardUnit(PrizeOriginTypes prizeOrigin, int roundCounterOrPrizeBPLevel);
  // A spell card: ORACLES weighs the first 2r + 6 candidates 1 + 0.1 i; others
  // draw uniformly. Null when no card can be won.
  static const Card* GetHazardSpell(PrizeOriginTypes prizeOrigin, int roundCounter);
  // A new random relic with the source's bonus; coinsRedeem = 1000 x the amount.
  static std::shared_ptr<Relic> GetHazardRelic(PrizeOriginTypes prizeOrigin, int roundCounterOrPrizeBPLevel);

  // Units whose collected cards are below their necessary cards (within the
  // campaign world unless a lap is complete or fromShop), by id, at most 10.
  static std::vector<const Unit*> GetPossibleRewardUnits(bool fromShop);
  // Every card after a lap or fromShop, else those of the campaign world; by id.
  static std::vector<const Card*> GetPossibleRewardSpells(bool fromShop);

  // Weights of COINS, UNIT_CARD, SPELL_CARD, RELICS.
  static std::array<double, 4> SetProbabilities(bool onlyUnitsSpells);

  // A chest: counts an opened chest, a coin prize from the chest table
  // (reported as collected coins) first, then 1-3 copies of a first card and
  // 1-3 copies of a second, different card (none when no other card can be won).
  static std::vector<PrizeUnit> GetChestPrizes(PrizeOriginTypes prizeOrigin);

  // Grants the pool: coins (saturating), relics group by group, one collected
  // card per unit or spell card entry; then saves. Coins are not reported here.
  static void SavePrizes(const std::vector<PrizeUnit>& prizePool);
  // Hands the pool to the prize overlay through the game state and loads the
  // overlay scene over the open ones. Grants nothing.
  static void LoadGotPrize(const std::vector<PrizeUnit>& prizePool, PrizeOriginTypes prizeOrigin, bool isChest);

  // The sum of the pool's coin prizes (saturating).
  static int GetCoins(const std::vector<PrizeUnit>& prizePool);
  // The relic prizes grouped by (type, amount), id = the type; the unit cards
  // by unit id; the spell cards by card id. Groups in order of first member.
  static std::vector<RewardsGroup> GetRelicsGroups(const std::vector<PrizeUnit>& prizePool);
  static std::vector<RewardsGroup> GetUnitsGroups(const std::vector<PrizeUnit>& prizePool);
  static std::vector<RewardsGroup> GetSpellsGroups(const std::vector<PrizeUnit>& prizePool);
};
