#pragma once
// Small catalogs for the level, survival and cosmetics loaders: four units,
// two cards and two fortresses, loaded as if their files had been read.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace campaign_fixture {

inline Unit MakeUnit(int id, Unit::UnitType type, int manaCost) {
  Unit u;
  u.id = id;
  u.name = "Unit" + std::to_string(id);
  u.unitType = type;
  u.manaCost = manaCost;
  return u;
}

inline Fortress MakeFortress(int id, int baseMana) {
  Fortress f;
  f.id = id;
  f.fortressName = "Fortress" + std::to_string(id);
  f.baseHealth = 1000;
  f.baseMana = baseMana;
  return f;
}

// Unit 0 infantry (30 mana), 1 ranged (40), 2 epic (400: only ever a boss),
// 3 infantry costing 300; cards 0 and 1; fortress 0 with MANA 300 (the AI's
// mana reaches 280) and fortress 1 with MANA 600.
inline Content::GameContent MakeContent() {
  Content::GameContent content;
  content.units.units = {MakeUnit(0, Unit::UnitType::Infantry, 30), MakeUnit(1, Unit::UnitType::Ranged, 40),
                         MakeUnit(2, Unit::UnitType::Epic, 400), MakeUnit(3, Unit::UnitType::Infantry, 300)};
  for (int id : {0, 1}) {
    Card c;
    c.id = id;
    c.cardName = "Card" + std::to_string(id);
    content.cards.cards.push_back(c);
  }
  content.fortresses.fortresses = {MakeFortress(0, 300), MakeFortress(1, 600)};
  content.loadedFiles = {"units.json", "cards.json", "fortresses.json"};
  return content;
}

inline std::vector<std::string> Strings(const Content::Problems& problems) {
  std::vector<std::string> out;
  for (const auto& p : problems) out.push_back(p.ToString());
  return out;
}

}  // namespace campaign_fixture
