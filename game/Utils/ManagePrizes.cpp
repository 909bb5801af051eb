/*
 * Draws random prizes, grants them to the game state and sorts them into groups. A draw first
 * picks a kind by weight, then GetHazardPrizeOfType picks the coin amount, unit, spell or relic,
 * with candidates taken afresh from the catalogs and current progress. Drawing grants nothing:
 * SavePrizes adds a pool to the game state, and LoadGotPrize only hands it to an overlay scene.
 * Even picks come from one shared random stream, while weighted picks go through Utils. Unit and
 * spell candidates are pointers into the game state's catalogs, so they must not outlive them.
 */
#include "Utils/ManagePrizes.h"

#include <eng/log.h>
#include <eng/scene.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "Domain/CoinMath.h"
#include "Domain/Relic.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Levels.h"
#include "Scriptables/Units.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/Utils.h"

// Each position is equally likely, so repeats act as weights: 5000 has 3 chances in 7 and 10000
// has 2 in 7.
const std::vector<int> ManagePrizes::possibleRewardCoinsChests{2000, 5000, 5000, 5000, 10000, 10000, 20000};

eng::RandomStream& ManagePrizes::random() {
  static eng::RandomStream generator(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
  return generator;
}

void ManagePrizes::SeedRandom(std::uint32_t seed) {
  random().InitState(seed);
}

namespace {

EstadoJuego* State() {
  return EstadoJuego::estadoJuego.get();
}

// A missing game state counts as no lap. Once a lap is done, the world limits on units and spells
// are lifted.
bool LapCompleted() {
  const EstadoJuego* state = State();
  return state && state->levelsProgress.laps > 0;
}

// Weights 1 + 0.1 i (single precision) over the first `count` positions, made
// to sum to 1, drawn with the shared weighted pick.
int WeightedIndex(std::size_t count) {
  std::vector<float> weights(count);
  float sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // With three positions the weights are 1, 1.1 and 1.2, about 0.303, 0.333 and 0.364 after
    // division by 3.3, so later entries, which have higher ids, are slightly favoured.
    weights[i] = 1.0f + 0.1f * float(i);
    sum += weights[i];
  }
  std::vector<double> probabilities(count);
  for (std::size_t i = 0; i < count; ++i) probabilities[i] = double(weights[i] / sum);
  return Utils::GetIndexByProbability(probabilities);
}

// How many leading candidates a window of `last` + 1 positions keeps: at least one.
std::size_t Window(std::size_t size, std::int64_t last) {
  // A negative bound is handled before the unsigned cast below, which would wrap it around.
  if (last < 0) return std::min<std::size_t>(size, 1);
  return std::min<std::size_t>(size, std::size_t(last) + 1);
}

// The catalog entry a card prize shows (null for other kinds).
const void* Entry(const PrizeUnit& p) {
  if (p.type == PrizeTypes::UNIT_CARD) return p.UnitPrize();
  if (p.type == PrizeTypes::SPELL_CARD) return p.CardPrize();
  return nullptr;
}

// Two card prizes that would show as the same card.
bool SameCard(const PrizeUnit& a, const PrizeUnit& b) {
  if (a.type != b.type) return false;
  // Two missing entries also compare equal, so two spell prizes without a card count as the same.
  // The name test catches different catalog entries that share one card.
  return Entry(a) == Entry(b) || (!a.cardPrize.empty() && a.cardPrize == b.cardPrize);
}

PrizeTypes CardKind() {
  const std::array<double, 4> weights = ManagePrizes::SetProbabilities(true);
  // The drawn position is cast straight to PrizeTypes, so the weights must stay in the enum's
  // order.
  return PrizeTypes(Utils::GetIndexByProbability(weights));
}

}  // namespace

// ---------------------------------------------------------------- weights and candidates

std::array<double, 4> ManagePrizes::SetProbabilities(bool onlyUnitsSpells) {
  // When no unit can be won its share moves on: with all kinds allowed, 0.08 of the unit's 0.1
  // goes to spells and 0.02 to relics, while coins keep 0.7.
  const bool unitsToWin = !GetPossibleRewardUnits(false).empty();
  if (onlyUnitsSpells) return unitsToWin ? std::array<double, 4>{0, 0.4, 0.6, 0} : std::array<double, 4>{0, 0, 1.0, 0};
  return unitsToWin ? std::array<double, 4>{0.7, 0.1, 0.18, 0.02} : std::array<double, 4>{0.7, 0, 0.26, 0.04};
}

std::vector<const Unit*> ManagePrizes::GetPossibleRewardUnits(bool fromShop) {
  std::vector<const Unit*> out;
  const EstadoJuego* state = State();
  if (!state || !state->units) return out;
  const bool withinWorld = !LapCompleted() && !fromShop;
  const int world = Levels::GetProgressWorld(false);
  for (const Unit& unit : state->units->units) {
    // An id outside the saved list counts as zero cards collected, so such a unit stays a
    // candidate if it needs any.
    const int collected = unit.id >= 0 && std::size_t(unit.id) < state->unitAttributes.size()
                              ? state->unitAttributes[std::size_t(unit.id)].collectedCards
                              : 0;
    // A unit leaves the list as soon as enough cards are collected, so the list can become empty.
    if (collected >= unit.necessaryCards) continue;
    if (withinWorld && unit.minWorldToReward > world) continue;
    out.push_back(&unit);
  }
  // Sorting comes before the cut to ten, so the units left are those with the lowest ids.
  std::stable_sort(out.begin(), out.end(), [](const Unit* a, const Unit* b) { return a->id < b->id; });
  if (out.size() > 10) out.resize(10);
  return out;
}

std::vector<const Card*> ManagePrizes::GetPossibleRewardSpells(bool fromShop) {
  std::vector<const Card*> out;
  const EstadoJuego* state = State();
  if (!state || !state->cards) return out;
  const bool everyCard = LapCompleted() || fromShop;
  const int world = Levels::GetProgressWorld(false);
  for (const Card& card : state->cards->cards) {
    // No collected count is tested here, so a spell can be won again without limit.
    if (everyCard ? card.id >= 0 : card.minWorldToReward <= world) out.push_back(&card);
  }
  std::stable_sort(out.begin(), out.end(), [](const Card* a, const Card* b) { return a->id < b->id; });
  return out;
}

// ---------------------------------------------------------------- single prizes

float ManagePrizes::OraclesCoinsMultiplier(int r) {
  if (r < 3) return 1.0f;
  if (r < 5) return 1.5f;
  if (r < 8) return 2.0f;
  if (r < 10) return 2.5f;
  if (r < 14) return 3.0f;
  if (r < 18) return 3.5f;
  return 4.0f;
}

// The oracles' steps use integer division: r = 10 gives 10 / 4 = 2 and a bonus of 4, and from r =
// 24 the bonus stays at 12.
int ManagePrizes::RelicBonus(PrizeOriginTypes origin, int r) {
  if (origin == PrizeOriginTypes::ORACLES) {
    if (r < 4) return 0;
    return 2 * std::min(r / 4, 6);
  }
  if (origin == PrizeOriginTypes::BATTLE_PASS) {
    if (r < 10) return 0;
    if (r < 20) return 2;
    if (r < 30) return 4;
    if (r < 50) return 6;
    if (r < 75) return 8;
    if (r < 100) return 10;
    return 12;
  }
  return 0;
}

int ManagePrizes::GetHazardCoins(const std::vector<int>& possibleRewardCoins, PrizeOriginTypes prizeOrigin,
                                 int roundCounter) {
  if (possibleRewardCoins.empty()) {
    eng::Debug::LogError("ManagePrizes: a coin prize was asked for with no coin amounts");
    return 0;
  }
  const int pick = random().Range(0, int(possibleRewardCoins.size()));
  const int coins = possibleRewardCoins[std::size_t(pick)];
  if (prizeOrigin != PrizeOriginTypes::ORACLES) return coins;
  const float scaled = float(coins) * OraclesCoinsMultiplier(roundCounter);
  // Rounds up, so 2001 at 1.5 pays 3002. The bound of 4.0e18 keeps the cast within 64 bits before
  // the value is narrowed to int.
  return CoinMath::Saturate(std::int64_t(std::min(double(std::ceil(scaled)), 4.0e18)));
}

const Unit* ManagePrizes::GetHazardUnit(PrizeOriginTypes prizeOrigin, int r) {
  std::vector<const Unit*> candidates = GetPossibleRewardUnits(prizeOrigin == PrizeOriginTypes::SHOP);
  if (candidates.empty()) return nullptr;
  if (prizeOrigin == PrizeOriginTypes::ORACLES) {
    // Units open up with r: 1 candidate at r = 0, 8 at r = 1 and, as the list holds at most ten,
    // all of them from r = 2. The product is taken in 64 bits to avoid overflow.
    const std::size_t count = Window(candidates.size(), 7 * std::int64_t(r));
    return candidates[std::size_t(WeightedIndex(count))];
  }
  if (prizeOrigin == PrizeOriginTypes::BATTLE_PASS) {
    const std::int64_t keep = std::int64_t(r) + 5;
    // Keeps the lowest r + 5 ids, such as 7 at r = 2; a very negative r still leaves one, so the
    // pick below has a range.
    if (std::int64_t(candidates.size()) > keep) candidates.resize(std::size_t(std::max<std::int64_t>(keep, 1)));
  }
  return candidates[std::size_t(random().Range(0, int(candidates.size())))];
}

const Card* ManagePrizes::GetHazardSpell(PrizeOriginTypes prizeOrigin, int r) {
  const std::vector<const Card*> candidates = GetPossibleRewardSpells(prizeOrigin == PrizeOriginTypes::SHOP);
  if (candidates.empty()) return nullptr;
  if (prizeOrigin == PrizeOriginTypes::ORACLES) {
    // Spells start wider than units: 6 candidates at r = 0, then two more for each step of r.
    const std::size_t count = Window(candidates.size(), 2 * std::int64_t(r) + 5);
    return candidates[std::size_t(WeightedIndex(count))];
  }
  return candidates[std::size_t(random().Range(0, int(candidates.size())))];
}

std::shared_ptr<Relic> ManagePrizes::GetHazardRelic(PrizeOriginTypes prizeOrigin, int r) {
  auto relic = std::make_shared<Relic>();
  // The bonus goes on top of the amount a new Relic starts with; the redeem value is worked out
  // afterwards so that it includes the bonus.
  relic->amount = CoinMath::Add(relic->amount, RelicBonus(prizeOrigin, r));
  relic->coinsRedeem = CoinMath::Saturate(1000 * std::int64_t(relic->amount));
  return relic;
}

PrizeUnit ManagePrizes::GetHazardPrizeOfType(PrizeTypes type, const std::string& coinsPrizeCard,
                                             const std::string& relicPrizeCard,
                                             const std::vector<int>& possibleRewardCoins, PrizeOriginTypes prizeOrigin,
                                             int r) {
  switch (type) {
    case PrizeTypes::UNIT_CARD:
      if (const Unit* unit = GetHazardUnit(prizeOrigin, r)) return PrizeUnit(type, unit, unit->prizePrefab);
      [[fallthrough]];  // no unit can be won: a spell card instead
    case PrizeTypes::SPELL_CARD: {
      const Card* card = GetHazardSpell(prizeOrigin, r);
      if (!card) eng::Debug::LogError("ManagePrizes: no spell card can be won at this world");
      // Without a card the prize is still returned, with a null entry and an empty name;
      // SavePrizes skips it.
      return PrizeUnit(PrizeTypes::SPELL_CARD, card, card ? card->cardPrize : std::string());
    }
    case PrizeTypes::RELICS:
      return PrizeUnit(type, GetHazardRelic(prizeOrigin, r), relicPrizeCard);
    default:  // COINS, and any other kind is paid as coins
      return PrizeUnit(PrizeTypes::COINS, GetHazardCoins(possibleRewardCoins, prizeOrigin, r), coinsPrizeCard);
  }
}

std::vector<PrizeUnit> ManagePrizes::GetHazardPrizes(int numPrizes, const std::string& coinsPrizeCard,
                                                     const std::string& relicPrizeCard, bool onlyUnitSpells,
                                                     const std::vector<int>& possibleRewardCoins,
                                                     PrizeOriginTypes prizeOrigin, int roundCounter) {
  std::vector<PrizeUnit> pool;
  if (numPrizes <= 0) return pool;
  // One set of weights serves every draw, since nothing is granted in between. Repeats are
  // possible, as draws aren't compared with one another.
  const std::array<double, 4> weights = SetProbabilities(onlyUnitSpells);
  pool.reserve(std::size_t(numPrizes));
  for (int i = 0; i < numPrizes; ++i) {
    const PrizeTypes kind = PrizeTypes(Utils::GetIndexByProbability(weights));
    pool.push_back(
        GetHazardPrizeOfType(kind, coinsPrizeCard, relicPrizeCard, possibleRewardCoins, prizeOrigin, roundCounter));
  }
  return pool;
}

// ---------------------------------------------------------------- chests

std::vector<PrizeUnit> ManagePrizes::GetChestPrizes(PrizeOriginTypes prizeOrigin) {
  // Counts the opened chest and, below, its coins toward challenges before the prizes are granted,
  // so calling this twice counts two chests.
  EventListenersChallenges::EL_OpenChests(1);
  std::vector<PrizeUnit> pool;
  pool.push_back(GetHazardPrizeOfType(PrizeTypes::COINS, "", "", possibleRewardCoinsChests, prizeOrigin, 0));
  EventListenersChallenges::EL_CollectCoins(pool.front().Coins());

  // CardKind gives coins a weight of 0, so no amounts are supplied.
  const std::vector<int> noCoins;
  const PrizeUnit first = GetHazardPrizeOfType(CardKind(), "", "", noCoins, prizeOrigin, 0);
  std::optional<PrizeUnit> second;
  // Bounded, because when only one card can be won every draw would match the first.
  for (int draw = 0; draw < MAX_SECOND_CARD_DRAWS && !second; ++draw) {
    PrizeUnit candidate = GetHazardPrizeOfType(CardKind(), "", "", noCoins, prizeOrigin, 0);
    if (!SameCard(candidate, first)) second = std::move(candidate);
  }
  if (!second) {
    // The draws keep giving the first card: take any other card that can be
    // won, or give the chest a single card when there is none.
    const bool fromShop = prizeOrigin == PrizeOriginTypes::SHOP;
    std::vector<PrizeUnit> others;
    for (const Unit* unit : GetPossibleRewardUnits(fromShop))
      others.emplace_back(PrizeTypes::UNIT_CARD, unit, unit->prizePrefab);
    for (const Card* card : GetPossibleRewardSpells(fromShop))
      others.emplace_back(PrizeTypes::SPELL_CARD, card, card->cardPrize);
    std::erase_if(others, [&](const PrizeUnit& p) { return SameCard(p, first); });
    if (!others.empty()) second = others[std::size_t(random().Range(0, int(others.size())))];
  }

  // A separate stream takes its seed from a single draw, so the shared stream moves on by the same
  // amount however many copies are drawn. Each card comes 1 to 3 times, giving a pool of 3 to 7
  // prizes, or 2 to 4 with a single card.
  eng::RandomStream copies(random().NextU32());
  const int firstCopies = copies.Range(1, 4);
  for (int i = 0; i < firstCopies; ++i) pool.push_back(first);
  if (second) {
    const int secondCopies = copies.Range(1, 4);
    for (int i = 0; i < secondCopies; ++i) pool.push_back(*second);
  }
  return pool;
}

// ---------------------------------------------------------------- granting and showing

void ManagePrizes::SavePrizes(const std::vector<PrizeUnit>& prizePool) {
  EstadoJuego* state = State();
  if (!state) {
    eng::Debug::LogError("ManagePrizes: prizes granted with no game state");
    return;
  }
  CoinMath::AddTo(state->equipment.coins, GetCoins(prizePool));
  for (const RewardsGroup& group : GetRelicsGroups(prizePool)) {
    for (const PrizeUnit& prize : group.prizes) {
      std::shared_ptr<Relic> relic = prize.RelicPrize();
      if (!relic) continue;
      // The same relic twice in a pool becomes two relics, not one shared twice.
      if (std::find(state->relics.begin(), state->relics.end(), relic) != state->relics.end())
        relic = std::make_shared<Relic>(*relic);
      state->relics.push_back(std::move(relic));
    }
  }
  for (const PrizeUnit& prize : prizePool) {
    if (prize.type == PrizeTypes::UNIT_CARD) {
      const Unit* unit = prize.UnitPrize();
      // Ids index the saved lists directly, so an entry outside them is skipped rather than
      // written out of bounds.
      if (unit && unit->id >= 0 && std::size_t(unit->id) < state->unitAttributes.size())
        CoinMath::AddTo(state->unitAttributes[std::size_t(unit->id)].collectedCards, 1);
    } else if (prize.type == PrizeTypes::SPELL_CARD) {
      const Card* card = prize.CardPrize();
      if (card && card->id >= 0 && std::size_t(card->id) < state->cardAttributes.size())
        CoinMath::AddTo(state->cardAttributes[std::size_t(card->id)].collectedCards, 1);
    }
  }
  // Called once at the end, so it sees coins, relics and cards together.
  state->Guardar();
}

void ManagePrizes::LoadGotPrize(const std::vector<PrizeUnit>& prizePool, PrizeOriginTypes prizeOrigin, bool isChest) {
  EstadoJuego* state = State();
  if (!state) {
    eng::Debug::LogError("ManagePrizes: the prize overlay needs the game state");
    return;
  }
  // Must be set before the scene load, as the pool, origin and chest flag aren't passed to it.
  state->prizePool = prizePool;
  state->prizeOrigin = prizeOrigin;
  state->isChest = isChest;
  const char* scene = prizeOrigin == PrizeOriginTypes::ON_GAME ? GOT_PRIZE_GAME_SCENE : GOT_PRIZE_SCENE;
  eng::SceneManager::LoadScene(scene, eng::LoadSceneMode::Additive);
}

int ManagePrizes::GetCoins(const std::vector<PrizeUnit>& prizePool) {
  // Summed in 64 bits, so a large total is limited at the end instead of overflowing on the way.
  std::int64_t sum = 0;
  for (const PrizeUnit& prize : prizePool)
    if (prize.type == PrizeTypes::COINS) sum += prize.Coins();
  return CoinMath::Saturate(sum);
}

namespace {

template <class Key, class KeyOf>
std::vector<RewardsGroup> Group(const std::vector<PrizeUnit>& pool, PrizeTypes type, KeyOf keyOf) {
  // Both lists grow together, so a key's position is also its group's. Groups follow first
  // appearance: units 3, 5, 3 give group 3 with two prizes, then group 5 with one.
  std::vector<RewardsGroup> groups;
  std::vector<Key> keys;
  for (const PrizeUnit& prize : pool) {
    if (prize.type != type) continue;
    const std::optional<std::pair<Key, int>> key = keyOf(prize);
    if (!key) continue;
    const auto at = std::find(keys.begin(), keys.end(), key->first);
    if (at == keys.end()) {
      keys.push_back(key->first);
      groups.emplace_back(key->second, std::vector<PrizeUnit>{prize});
    } else {
      groups[std::size_t(at - keys.begin())].prizes.push_back(prize);
    }
  }
  return groups;
}

}  // namespace

// The key is type and amount but the group is labelled with the type alone, so relics of one type
// with different amounts make separate groups with the same label.
std::vector<RewardsGroup> ManagePrizes::GetRelicsGroups(const std::vector<PrizeUnit>& prizePool) {
  return Group<std::pair<int, int>>(prizePool, PrizeTypes::RELICS,
                                    [](const PrizeUnit& p) -> std::optional<std::pair<std::pair<int, int>, int>> {
                                      const std::shared_ptr<Relic> relic = p.RelicPrize();
                                      if (!relic) return std::nullopt;
                                      const int type = int(relic->relicType);
                                      return std::pair{std::pair{type, relic->amount}, type};
                                    });
}

// The id is both key and label; a prize without a unit is left out.
std::vector<RewardsGroup> ManagePrizes::GetUnitsGroups(const std::vector<PrizeUnit>& prizePool) {
  return Group<int>(prizePool, PrizeTypes::UNIT_CARD, [](const PrizeUnit& p) -> std::optional<std::pair<int, int>> {
    const Unit* unit = p.UnitPrize();
    if (!unit) return std::nullopt;
    return std::pair{unit->id, unit->id};
  });
}

std::vector<RewardsGroup> ManagePrizes::GetSpellsGroups(const std::vector<PrizeUnit>& prizePool) {
  return Group<int>(prizePool, PrizeTypes::SPELL_CARD, [](const PrizeUnit& p) -> std::optional<std::pair<int, int>> {
    const Card* card = p.CardPrize();
    if (!card) return std::nullopt;
    return std::pair{card->id, card->id};
  });
}
