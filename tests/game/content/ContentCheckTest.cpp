/*
 * Builds a complete game content in memory that breaks no rule, then damages it one rule at a time
 * and expects the checker to name the file, record and field at fault. Because the starting
 * content gives no problems, whatever is reported comes from the damage. The last test runs the
 * same checker over the game's real data folder and also pins the records that other code looks up
 * by id or name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/ContentFiles.h"
#include "content/ContentLoader.h"

namespace {

// A complete, valid synthetic content: 67 plain units, 25 cards named after
// the battle's effects (the catapult at 21, the extra-units card at 24) and 15
// fortresses.
Content::GameContent ValidContent() {
  // Records are added in id order, so a record's position equals its id; the helpers U and C
  // depend on that.
  Content::GameContent c;
  for (int id = 0; id < 67; ++id) {
    Unit u;
    u.id = id;
    // Unit 63 is the sorcerer and needs its own name and role. The other names carry the id, which
    // keeps them unique as the checker requires.
    u.name = id == 63 ? "BillySorcerer" : "Unit" + std::to_string(id);
    u.role = id == 63 ? "sorcerer" : "melee";
    u.unitType = Unit::UnitType::Infantry;
    // The last reward has a lower limit than the rest: 4 cards pass for unit 66, while the case
    // table shows that 5 are refused.
    u.necessaryCards = id == 66 ? 4 : 10;
    u.baseHealth = 100, u.baseAttack = 10, u.baseDefense = 1, u.baseSpeed = 20, u.manaCost = 20;
    u.basePrice = 100, u.reloadTime = 2;
    u.unitName = u.unitNameEN = u.unitDescription = u.unitDescriptionEN = "text";
    u.unitPrefabRef = u.unitPrefabOnlineRef = u.icoPrefabRef = u.frozenImageRef = u.prizePrefab = "key";
    c.units.units.push_back(u);
  }
  // Both minions start as copies of unit 0, so their remaining fields are already valid. They
  // share the sorcerer's id, 63, and differ from each other just in name.
  Unit minion = c.units.units[0];
  minion.id = 63, minion.role = "minion", minion.name = "MinionOne";
  c.units.unitMinionOne = minion;
  minion.name = "MinionTwo";
  c.units.unitMinionTwo = minion;

  // Two names must sit at fixed ids. Taking both out of 25 names leaves 23; inserting the catapult
  // at 21 pushes the last two to 22 and 23, and the name appended last lands at 24. Erasing first
  // matters, as otherwise both names would appear twice.
  std::vector<std::string> names = Content::KnownCardNames();
  std::erase(names, "Fire Catapult");
  std::erase(names, "Soul Mate");
  names.insert(names.begin() + 21, "Fire Catapult");
  names.push_back("Soul Mate");
  for (int id = 0; id < 25; ++id) {
    Card card;
    card.id = id;
    card.cardName = names[static_cast<std::size_t>(id)];
    card.cardNameES = card.propTextES = card.propTextEN = card.descriptionHeaderES = card.descriptionHeaderEN =
        card.descriptionES = card.descriptionEN = card.cardSprite = card.cardPrize = "text";
    // Each card gets a duration, so it passes whether or not its effect is a timed one.
    card.baseAmount = 10, card.baseDuration = 5;
    c.cards.cards.push_back(card);
  }
  for (int id = 0; id < 15; ++id) {
    Fortress f;
    f.id = id;
    f.fortressName = "Fort" + std::to_string(id);
    f.fortressNameES = f.fortressNameEN = f.descriptionES = f.descriptionEN = "text";
    f.baseHealth = 1000, f.baseDefense = 1, f.baseMana = 300, f.basePrice = 1000;
    c.fortresses.fortresses.push_back(f);
  }
  // Names the three files as loaded, the state that a successful read from disk leaves behind.
  c.loadedFiles = {"units.json", "cards.json", "fortresses.json"};
  return c;
}

// Looks up by position, not by the id field, so it must be called before a case removes or
// reorders records.
Unit& U(Content::GameContent& c, int id) { return c.units.units[static_cast<std::size_t>(id)]; }
Card& C(Content::GameContent& c, int id) { return c.cards.cards[static_cast<std::size_t>(id)]; }

TEST(ContentCheckTest, ValidContentHasNoProblems) {
  const Content::Problems problems = Content::CheckContent(ValidContent());
  EXPECT_TRUE(problems.empty()) << problems.front().ToString();
}

TEST(ContentCheckTest, EachBrokenRuleIsOneProblemAtItsField) {
  // `breakIt` does the damage, and the three strings say where the first problem must point.
  struct Case {
    const char* what;
    std::function<void(Content::GameContent&)> breakIt;
    const char* file;
    const char* record;
    const char* field;
    std::size_t count = 1;  // problems expected; the first is checked
  };
  // Each damage is kept small so that one rule breaks alone. A duplicate name is blamed on the
  // later record: unit 6 takes "Unit5" and unit 6 is reported. "arrow rain" fails because card
  // names are compared with their capitals. Swapping cards 20 and 21 gives one problem, at id 21,
  // since both names are still known and unique.
  const Case cases[] = {
      {"missing unit id", [](auto& c) { c.units.units.pop_back(); }, "units.json", "id 66", "id"},
      // An id moved out of range is reported, and so is the id left without a record.
      {"unit id out of range", [](auto& c) { U(c, 5).id = 67; }, "units.json", "id 67", "id", 2},
      {"no health", [](auto& c) { U(c, 5).baseHealth = 0; }, "units.json", "id 5", "baseHealth"},
      {"no reload time", [](auto& c) { U(c, 5).reloadTime = 0; }, "units.json", "id 5", "reloadTime"},
      {"crit above 100", [](auto& c) { U(c, 5).critProb = 120; }, "units.json", "id 5", "critProb"},
      {"negative fire damage", [](auto& c) { U(c, 5).fireDamage = -1; }, "units.json", "id 5", "fireDamage"},
      {"world out of range", [](auto& c) { U(c, 5).minWorldToReward = 18; }, "units.json", "id 5",
       "minWorldToReward"},
      {"missing English name", [](auto& c) { U(c, 5).unitNameEN.clear(); }, "units.json", "id 5", "unitNameEN"},
      {"duplicate unit name", [](auto& c) { U(c, 6).name = "Unit5"; }, "units.json", "id 6", "name"},
      {"unknown role", [](auto& c) { U(c, 5).role = "wizard"; }, "units.json", "id 5", "role"},
      {"kamikaze without its name", [](auto& c) { U(c, 5).role = "kamikaze"; }, "units.json", "id 5", "role"},
      {"last reward needs too many cards", [](auto& c) { U(c, 66).necessaryCards = 5; }, "units.json", "id 66",
       "necessaryCards"},
      {"tutorial reward needs too many cards", [](auto& c) { U(c, 29).necessaryCards = 11; }, "units.json",
       "id 29", "necessaryCards"},
      {"minion rewarded later", [](auto& c) { c.units.unitMinionOne->minWorldToReward = 1; }, "units.json",
       "minion 1", "minWorldToReward"},
      {"minion without the sorcerer's id", [](auto& c) { c.units.unitMinionTwo->id = 64; }, "units.json",
       "minion 2", "id"},
      {"minion misnamed", [](auto& c) { c.units.unitMinionTwo->name = "MinionOne"; }, "units.json", "minion 2",
       "name"},
      {"unknown card name", [](auto& c) { C(c, 3).cardName = "arrow rain"; }, "cards.json", "id 3", "cardName"},
      {"catapult elsewhere", [](auto& c) { std::swap(C(c, 21).cardName, C(c, 20).cardName); }, "cards.json",
       "id 21", "cardName"},
      {"timed card without duration", [](auto& c) { C(c, 0).baseDuration = 0; }, "cards.json", "id 0",
       "baseDuration"},
      {"negative amount", [](auto& c) { C(c, 2).baseAmount = -5; }, "cards.json", "id 2", "baseAmount"},
      {"missing card id", [](auto& c) { c.cards.cards.erase(c.cards.cards.begin()); }, "cards.json", "id 0", "id"},
      {"fortress without mana", [](auto& c) { c.fortresses.fortresses[3].baseMana = 0; }, "fortresses.json", "id 3",
       "baseMana"},
      {"duplicate fortress name", [](auto& c) { c.fortresses.fortresses[4].fortressName = "Fort3"; },
       "fortresses.json", "id 4", "fortressName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new content for each case, so that damage doesn't pile up from one row to the next.
    Content::GameContent content = ValidContent();
    c.breakIt(content);
    const Content::Problems problems = Content::CheckContent(content);
    // The exact count catches a rule that also fires on neighbouring fields, and the ASSERT keeps
    // the lines below from indexing an empty list.
    ASSERT_EQ(problems.size(), c.count) << (problems.empty() ? "none" : problems[0].ToString() + " ...");
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].record, c.record);
    EXPECT_EQ(problems[0].field, c.field);
    EXPECT_FALSE(problems[0].message.empty());
  }
}

TEST(ContentCheckTest, PassiveCardsAndTheCatapultNeedNoDuration) {
  Content::GameContent content = ValidContent();
  for (Card& card : content.cards.cards) {
    const auto& passive = Content::PassiveCardNames();
    // Sets the duration to 0 on exactly the cards that may lack one. The others keep 5, as a timed
    // card with 0 is a problem: see card 0 in the table above.
    if (card.id == 21 || std::find(passive.begin(), passive.end(), card.cardName) != passive.end()) {
      card.baseDuration = 0;
    }
  }
  EXPECT_TRUE(Content::CheckContent(content).empty());
}

TEST(ContentCheckTest, TheAuthoredDataIsClean) {
  const Content::Problems problems = Content::CheckContent(VELLMORA_TEST_DATA_DIR);
  // Each problem becomes a failure of its own, so one run lists everything to correct in the data.
  for (const auto& p : problems) ADD_FAILURE() << p.ToString();

  // The records other parts of the game name.
  const Content::LoadResult data = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  // A reference into `data`, which must stay alive for as long as `units` is used.
  const Units& units = data.content.units;
  ASSERT_EQ(units.units.size(), 67u);
  for (int id : {0, 29, 62, 66}) EXPECT_NE(units.GetUnitById(id), nullptr) << id;
  EXPECT_EQ(units.GetUnitById(63)->name, "BillySorcerer");
  EXPECT_EQ(units.unitMinionOne->minWorldToReward, 0);
  for (const char* name : {"Onager", "SkullBombBarrel"}) {
    bool found = false;
    // The |= keeps an earlier match when later units don't have the name.
    for (const Unit& u : units.units) found |= u.name == name;
    EXPECT_TRUE(found) << name;
  }
  // These two cards sit at the same ids in ValidContent, so the synthetic content and the real
  // data must move together.
  EXPECT_EQ(data.content.cards.GetCardById(21)->cardName, "Fire Catapult");
  EXPECT_EQ(data.content.cards.GetCardById(24)->cardName, "Soul Mate");
  EXPECT_EQ(data.content.fortresses.fortresses.size(), 15u);
}

}  // namespace
