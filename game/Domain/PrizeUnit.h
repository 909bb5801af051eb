#pragma once
#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Domain/PrizeTypes.h"

class Unit;
class Card;
struct Relic;

// One prize to grant and show. `prize` carries, by `type`: the coin amount as an
// int (COINS), the catalog `const Unit*` (UNIT_CARD), the catalog `const Card*`
// (SPELL_CARD) or a `std::shared_ptr<Relic>` (RELICS). `cardPrize` is the
// template key of the card that shows it ("" = none). Never saved.
struct PrizeUnit {
  PrizeTypes type = PrizeTypes::COINS;
  std::any prize;
  std::string cardPrize;

  PrizeUnit() = default;
  PrizeUnit(PrizeTypes type_, std::any prize_, std::string cardPrize_ = {})
      : type(type_), prize(std::move(prize_)), cardPrize(std::move(cardPrize_)) {}

  // Typed reads of `prize`: 0 / null when it holds something else.
  int Coins() const {
    const int* v = std::any_cast<int>(&prize);
    return v ? *v : 0;
  }
  const Unit* UnitPrize() const { return Get<const Unit*>(); }
  const Card* CardPrize() const { return Get<const Card*>(); }
  std::shared_ptr<Relic> RelicPrize() const { return Get<std::shared_ptr<Relic>>(); }

 private:
  template <class T>
  T Get() const {
    const T* v = std::any_cast<T>(&prize);
    return v ? *v : T{};
  }
};

// A group of equal prizes, shown together by the prize overlay. Never saved.
struct RewardsGroup {
  int id = 0;
  std::vector<PrizeUnit> prizes;

  RewardsGroup() = default;
  RewardsGroup(int id_, std::vector<PrizeUnit> prizes_) : id(id_), prizes(std::move(prizes_)) {}
};
