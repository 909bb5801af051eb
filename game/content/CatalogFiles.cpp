// Loading and checking of the three catalog files: units.json, cards.json and
// fortresses.json.
#include <algorithm>
#include <map>

#include "content/ContentFiles.h"
#include "content/Record.h"
#include "Utils/ConstantsDM.h"

namespace Content {

using nlohmann::json;

namespace {

// Local names for the catalog sizes. CheckIdRange gets the first three, and the number of worlds
// bounds the minWorldToReward fields.
constexpr int kNumUnits = ConstantsDM::NUM_UNITS;
constexpr int kNumCards = ConstantsDM::NUM_CARDS;
constexpr int kNumFortresses = ConstantsDM::NUM_FORTRESSES;
constexpr int kNumWorlds = ConstantsDM::NUM_WORLDS;

// The sorcerer and both of its minions carry this id. CheckUnits enforces the link from both
// sides: the sorcerer role requires the id, and the id requires the role.
constexpr int kSorcererId = 63;
// Each reward id below is paired with the number of cards that reward hands out. CheckUnits uses
// the pair to make sure the gift is enough to meet the unit's necessaryCards.
constexpr int kLastLevelRewardId = 66;
constexpr int kLastLevelRewardCards = 4;   // cards of unit 66 given for finishing the campaign
constexpr int kTutorialRewardId = 29;
constexpr int kTutorialRewardCards = 10;   // cards of unit 29 given by the first-run victory

const char* const kUnitsFile = "units.json";
const char* const kCardsFile = "cards.json";
const char* const kFortressesFile = "fortresses.json";

// The roles allowed in the "units" list. "minion" is kept apart on purpose: it is refused there
// and is the only role accepted for the two minions. The error text in CheckUnits spells these
// roles out again, so a new role must be added in both places.
const std::vector<std::string> kUnitRoles = {"melee", "ranged", "shotgun", "kamikaze", "sorcerer", "siege"};
const char* const kMinionRole = "minion";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// ---- shared checks over one record ----

struct Checker {
  // A reference, so copies of a Checker still add to the caller's one list. That is why
  // CheckUnitValues can take its Checker by value.
  Problems& problems;
  std::string file;
  std::string record;

  void Fail(const std::string& field, const std::string& message) { problems.push_back({file, record, field, message}); }
  // The value and its bounds share one type T, so float fields need float literals such as 0.f;
  // mixing int and float does not compile.
  template <class T>
  void AtLeast(const char* field, T value, T min) {
    if (value < min) Fail(field, "must be at least " + Num(min) + ", found " + Num(value));
  }
  // Both ends are allowed: a critProb of 0 or 100 passes.
  template <class T>
  void Within(const char* field, T value, T min, T max) {
    if (value < min || value > max) {
      Fail(field, "must lie between " + Num(min) + " and " + Num(max) + ", found " + Num(value));
    }
  }
  void NotEmpty(const char* field, const std::string& value) {
    if (value.empty()) Fail(field, "must not be empty");
  }
  template <class T>
  static std::string Num(T v) {
    // std::to_string prints a float with six decimals, and the trailing zeros are trimmed for the
    // message: 0.5 goes from "0.500000" to "0.5", and 100 from "100.000000" to "100." and then
    // "100". Integers must skip the trimming, or 100 would become "1".
    if constexpr (std::is_floating_point_v<T>) {
      std::string s = std::to_string(v);
      s.erase(s.find_last_not_of('0') + 1);
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    } else {
      return std::to_string(v);
    }
  }
};

// ---- units ----

Unit ReadUnit(Record& r, bool minion) {
  Unit u;
  u.id = r.Int("id");
  // A minion keeps the label "minion 1" or "minion 2", because both carry the sorcerer's id and
  // could not be told apart by it.
  if (!minion && r.Has("id")) r.SetLabel(IdLabel(u.id));
  u.name = r.Text("name");
  // The file spells the type as a word; Choice turns it into the number behind the enum value, so
  // these numbers must match Unit::UnitType.
  u.unitType = static_cast<Unit::UnitType>(
      r.Choice("unitType", {{"Infantry", 1}, {"Ranged", 2}, {"Epic", 3}}));
  // Kept as free text here; CheckUnits decides whether the role is known and fits the name.
  u.role = r.Text("role");
  u.minWorldToReward = r.Int("minWorldToReward");
  // A second argument is the value used when the file leaves the field out. Fields read without
  // one are expected in each record.
  u.necessaryCards = r.Int("necessaryCards", 10);
  u.flyingUnit = r.Bool("flyingUnit", false);
  u.baseHealth = r.Int("baseHealth");
  u.baseAttack = r.Int("baseAttack");
  u.multipleAttack = r.Int("multipleAttack", 0);
  u.baseDefense = r.Int("baseDefense");
  u.baseSpeed = r.Int("baseSpeed");
  u.manaCost = r.Int("manaCost");
  u.critProb = r.Float("critProb", 0);
  u.basePrice = r.Int("basePrice");
  u.reloadTime = r.Float("reloadTime");
  u.poisonDefense = r.Float("poisonDefense", 0);
  u.fireDefense = r.Float("fireDefense", 0);
  u.frozenDefense = r.Float("frozenDefense", 0);
  u.fireDamage = r.Float("fireDamage", 0);
  u.poisonDamage = r.Float("poisonDamage", 0);
  u.frozenDamage = r.Float("frozenDamage", 0);
  u.stuntProb = r.Float("stuntProb", 0);
  u.stuntDefense = r.Float("stuntDefense", 0);
  u.damageReflectPercentage = r.Int("damageReflectPercentage", 0);
  // The art and prefab keys default to paths built from the name, so the name has to be read
  // first. For "Onager" they are "units/Onager", "units/Onager/online", "units/Onager/icon",
  // "units/Onager/frozen" and "units/Onager/prize"; a record only spells out a key that differs.
  const std::string key = "units/" + u.name;
  u.unitPrefabRef = r.Text("unitPrefabRef", key);
  u.unitPrefabOnlineRef = r.Text("unitPrefabOnlineRef", key + "/online");
  u.icoPrefabRef = r.Text("icoPrefabRef", key + "/icon");
  u.frozenImageRef = r.Text("frozenImageRef", key + "/frozen");
  u.prizePrefab = r.Text("prizePrefab", key + "/prize");
  u.unitName = r.Text("unitName");
  u.unitNameEN = r.Text("unitNameEN");
  u.unitDescription = r.Text("unitDescription");
  u.unitDescriptionEN = r.Text("unitDescriptionEN");
  r.CheckNoUnknownKeys();
  return u;
}

// The rules shared by ordinary units and minions. It reports each broken rule and does not stop at
// the first; rules on role, id and unique names stay in CheckUnits, since they differ between the
// two.
void CheckUnitValues(const Unit& u, Checker c) {
  c.NotEmpty("name", u.name);
  c.NotEmpty("unitName", u.unitName);
  c.NotEmpty("unitNameEN", u.unitNameEN);
  c.NotEmpty("unitDescription", u.unitDescription);
  c.NotEmpty("unitDescriptionEN", u.unitDescriptionEN);
  // Worlds count from 0 here, so the highest allowed value is one below the number of worlds: 17
  // for a campaign of 18.
  c.Within("minWorldToReward", u.minWorldToReward, 0, kNumWorlds - 1);
  c.AtLeast("necessaryCards", u.necessaryCards, 1);
  c.AtLeast("baseHealth", u.baseHealth, 1);
  c.AtLeast("baseAttack", u.baseAttack, 0);
  c.AtLeast("multipleAttack", u.multipleAttack, 0);
  c.AtLeast("baseDefense", u.baseDefense, 0);
  c.AtLeast("baseSpeed", u.baseSpeed, 1);
  c.AtLeast("manaCost", u.manaCost, 1);
  c.AtLeast("basePrice", u.basePrice, 1);
  // Zero itself is refused, which AtLeast cannot express for a float because it accepts its
  // minimum.
  if (!(u.reloadTime > 0)) c.Fail("reloadTime", "must be above 0, found " + Checker::Num(u.reloadTime));
  c.Within("critProb", u.critProb, 0.f, 100.f);
  c.Within("stuntProb", u.stuntProb, 0.f, 100.f);
  c.Within("damageReflectPercentage", u.damageReflectPercentage, 0, 100);
  // The damage and defense values have a floor of 0 but no upper limit, unlike the percentages
  // above.
  const std::pair<const char*, float> nonNegative[] = {
      {"poisonDefense", u.poisonDefense}, {"fireDefense", u.fireDefense},   {"frozenDefense", u.frozenDefense},
      {"fireDamage", u.fireDamage},       {"poisonDamage", u.poisonDamage}, {"frozenDamage", u.frozenDamage},
      {"stuntDefense", u.stuntDefense}};
  for (const auto& [field, value] : nonNegative) c.AtLeast(field, value, 0.f);
  // Holds pointers to avoid copying the strings; they stay valid because `u` outlives the loop.
  // The built-in defaults begin with "units/", so an omitted key does not fail here.
  const std::pair<const char*, const std::string*> refs[] = {{"unitPrefabRef", &u.unitPrefabRef},
                                                             {"unitPrefabOnlineRef", &u.unitPrefabOnlineRef},
                                                             {"icoPrefabRef", &u.icoPrefabRef},
                                                             {"frozenImageRef", &u.frozenImageRef},
                                                             {"prizePrefab", &u.prizePrefab}};
  for (const auto& [field, value] : refs) c.NotEmpty(field, *value);
}

}  // namespace

void LoadUnits(const json& root, GameContent& out, Problems& problems) {
  const json* list = ReadList(root, kUnitsFile, "units", problems);
  // Without a unit list the minions are not looked at either.
  if (!list) return;
  CheckTopLevelKeys(root, kUnitsFile, {"units", "minions"}, problems);
  std::vector<std::pair<int, std::string>> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kUnitsFile, IndexLabel(static_cast<int>(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    out.units.units.push_back(ReadUnit(r, false));
    // Notes the list position and not the id, so a repeated id can be traced to its entries. Units
    // without an id are left out, or they would look like repeats of each other.
    if (r.Has("id")) ids.emplace_back(out.units.units.back().id, IndexLabel(static_cast<int>(i)));
  }
  CheckUniqueIds(ids, kUnitsFile, problems);

  // The sorcerer's two minions.
  const auto found = root.find("minions");
  // A null pointer stands for an absent key. The units already read stay in `out` when the minions
  // are missing or malformed.
  const json* minions = found == root.end() ? nullptr : &*found;
  if (!minions) {
    problems.push_back({kUnitsFile, "", "minions", "missing"});
    return;
  }
  // The count must be exact because the position decides the slot: the first entry becomes
  // unitMinionOne and the second unitMinionTwo.
  if (!minions->is_array() || minions->size() != 2) {
    problems.push_back({kUnitsFile, "", "minions", "must be a list of exactly two units (minion one and minion two)"});
    return;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    Record r(problems, kUnitsFile, "minion " + std::to_string(i + 1), (*minions)[i]);
    // The slot stays empty for an entry that is not an object, and CheckUnits then skips that
    // minion.
    if (!r.IsObject()) continue;
    (i == 0 ? out.units.unitMinionOne : out.units.unitMinionTwo) = ReadUnit(r, true);
  }
}

// Checks the ids as a set first, then each unit by itself, then the units with a fixed part in the
// game, and last the two minions. It reads the loaded content only, so the same rules hold for
// values that came from defaults.
void CheckUnits(const GameContent& content, Problems& problems) {
  const auto& units = content.units.units;
  std::vector<int> ids;
  for (const Unit& u : units) ids.push_back(u.id);
  CheckIdRange(ids, kNumUnits, kUnitsFile, problems);

  std::map<std::string, int> names;
  for (const Unit& u : units) {
    Checker c{problems, kUnitsFile, IdLabel(u.id)};
    CheckUnitValues(u, c);
    // The map keeps the first id for each name, so later repeats all point back to that one. Empty
    // names are not called duplicates, as CheckUnitValues has already reported them.
    if (auto [it, inserted] = names.emplace(u.name, u.id); !inserted && !u.name.empty()) {
      c.Fail("name", "\"" + u.name + "\" is also the name of id " + std::to_string(it->second));
    }
    if (std::find(kUnitRoles.begin(), kUnitRoles.end(), u.role) == kUnitRoles.end()) {
      c.Fail("role", "\"" + u.role + "\" is not a unit role (melee, ranged, shotgun, kamikaze, sorcerer, siege)");
    }
    // The battle recognises the suicide unit and the sorcerer by name.
    if (StartsWith(u.name, "SkullBombBarrel") != (u.role == "kamikaze")) {
      // Comparing the two conditions with != catches both directions: a "SkullBombBarrel" with the
      // role melee fails, and so does a kamikaze named "Onager". Only the start of the name
      // counts, so "SkullBombBarrel2" would still be a kamikaze.
      c.Fail("role", "a unit is the kamikaze exactly when its name starts with \"SkullBombBarrel\"");
    }
    if (StartsWith(u.name, "BillySorcerer") != (u.role == "sorcerer")) {
      c.Fail("role", "a unit is the sorcerer exactly when its name starts with \"BillySorcerer\"");
    }
    // Covers a sorcerer with the wrong id; the test after the loop covers id 63 with the wrong
    // role.
    if (u.role == "sorcerer" && u.id != kSorcererId) {
      c.Fail("id", "the sorcerer must have id " + std::to_string(kSorcererId) + " (the battle finds its minions' slot by it)");
    }
  }

  // If no unit has id 63, the lookup gives null and this rule is passed over.
  const Unit* sorcerer = content.units.GetUnitById(kSorcererId);
  if (sorcerer && sorcerer->role != "sorcerer") {
    problems.push_back({kUnitsFile, IdLabel(kSorcererId), "role", "unit 63 must be the sorcerer"});
  }
  // The `necessaryCards` default of 10 is too high for this unit, since 10 > 4, so its record has
  // to set 4 or less explicitly.
  if (const Unit* u = content.units.GetUnitById(kLastLevelRewardId); u && u->necessaryCards > kLastLevelRewardCards) {
    problems.push_back({kUnitsFile, IdLabel(kLastLevelRewardId), "necessaryCards",
                        "the campaign's last reward gives 4 cards of this unit, so it must need at most 4"});
  }
  // Here the default of 10 just passes, since the reward also gives 10; 11 would be reported.
  if (const Unit* u = content.units.GetUnitById(kTutorialRewardId); u && u->necessaryCards > kTutorialRewardCards) {
    problems.push_back({kUnitsFile, IdLabel(kTutorialRewardId), "necessaryCards",
                        "the first-run victory gives 10 cards of this unit, so it must need at most 10"});
  }

  // Same order as the "minions" list, so index 0 is "minion 1" in the messages. The entries point
  // at the optionals because either one may be empty.
  const std::pair<const std::optional<Unit>*, const char*> minions[] = {
      {&content.units.unitMinionOne, "MinionOne"}, {&content.units.unitMinionTwo, "MinionTwo"}};
  for (int i = 0; i < 2; ++i) {
    const auto& [minion, marker] = minions[i];
    if (!*minion) continue;  // reported by the loader
    const Unit& m = **minion;
    Checker c{problems, kUnitsFile, "minion " + std::to_string(i + 1)};
    CheckUnitValues(m, c);
    // The minions are not in the main unit list, so sharing id 63 does not break the uniqueness of
    // ids there.
    if (m.id != kSorcererId) c.Fail("id", "a minion must carry the sorcerer's id 63");
    if (m.minWorldToReward != 0) c.Fail("minWorldToReward", "a minion must have 0");
    // The marker may stand anywhere in the name, unlike the sorcerer and kamikaze names, which are
    // matched at the start.
    if (m.name.find(marker) == std::string::npos) {
      c.Fail("name", std::string("must contain \"") + marker + "\" (the online battle numbers the template by it)");
    }
    if (m.role != kMinionRole) c.Fail("role", "must be \"minion\"");
  }
}

// ---- cards ----

const std::vector<std::string>& KnownCardNames() {
  // Built on the first call and shared after that, so returning a reference is fine. The spelling
  // is compared exactly, capitals included: "Coins Of Charon" has a capital "Of", while "Source of
  // Mana" does not.
  static const std::vector<std::string> names = {
      "Arrow Rain",      "Breath of Life", "Broken Armor",   "Burning Spirit", "Coins Of Charon",
      "Demon Rage",      "Drunk Blacksmith", "Fire Catapult", "Fire Defense",  "Fire Storm",
      "Flaming Blade",   "Frozen Spirit",  "Ghost Guard",    "Iron Defense",   "Lucky Clover",
      "Mirror Shield",   "Poison Defense", "Silence",        "Snake Blade",    "Soul Mate",
      "Source of Mana",  "Swamp Ground",   "Time Control",   "Toxic Atmosphere", "Winged Boots"};
  return names;
}

// These names must be spelled as in KnownCardNames. CheckCards exempts them from the minimum
// duration, so a card missing here would have to last at least 1 s.
const std::vector<std::string>& PassiveCardNames() {
  static const std::vector<std::string> names = {"Fire Defense", "Poison Defense", "Source of Mana",
                                                 "Coins Of Charon", "Lucky Clover"};
  return names;
}

void LoadCards(const json& root, GameContent& out, Problems& problems) {
  const json* list = ReadList(root, kCardsFile, "cards", problems);
  if (!list) return;
  CheckTopLevelKeys(root, kCardsFile, {"cards"}, problems);
  std::vector<std::pair<int, std::string>> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kCardsFile, IndexLabel(static_cast<int>(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    Card c;
    c.id = r.Int("id");
    // The id serves as the label only if the record has one; otherwise problems go on naming the
    // list position. The duplicate test gets the position in either case.
    if (r.Has("id")) {
      ids.emplace_back(c.id, IndexLabel(static_cast<int>(i)));
      r.SetLabel(IdLabel(c.id));
    }
    c.cardName = r.Text("cardName");
    c.cardNameES = r.Text("cardNameES");
    c.minWorldToReward = r.Int("minWorldToReward");
    // The numbers must match the values of Card::AmountType, as they are cast straight to it.
    c.amountType = static_cast<Card::AmountType>(r.Choice("amountType", {{"VALUE", 0}, {"PERCENTAGE", 1}}));
    c.baseDuration = r.Int("baseDuration");
    c.baseAmount = r.Int("baseAmount");
    std::string key = "cards/" + c.cardName;
    // Default keys drop the spaces of the name: "Fire Storm" gives "cards/FireStorm" for the
    // picture and "cards/FireStorm/prize" for the prize. This has to happen before the two reads
    // below use the key.
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    c.cardSprite = r.Text("cardSprite", key);
    c.cardPrize = r.Text("cardPrize", key + "/prize");
    c.propTextES = r.Text("propTextES");
    c.propTextEN = r.Text("propTextEN");
    c.descriptionHeaderES = r.Text("descriptionHeaderES");
    c.descriptionHeaderEN = r.Text("descriptionHeaderEN");
    c.descriptionES = r.Text("descriptionES");
    c.descriptionEN = r.Text("descriptionEN");
    r.CheckNoUnknownKeys();
    out.cards.cards.push_back(std::move(c));
  }
  CheckUniqueIds(ids, kCardsFile, problems);
}

// Ties the data to the effects the game knows by name: each card needs a known name that no other
// card has. The ids are checked as a set first, and the two cards with fixed ids are compared with
// their names at the end.
void CheckCards(const GameContent& content, Problems& problems) {
  const auto& cards = content.cards.cards;
  std::vector<int> ids;
  for (const Card& c : cards) ids.push_back(c.id);
  CheckIdRange(ids, kNumCards, kCardsFile, problems);

  const auto& known = KnownCardNames();
  const auto& passive = PassiveCardNames();
  std::map<std::string, int> names;
  for (const Card& card : cards) {
    Checker c{problems, kCardsFile, IdLabel(card.id)};
    // An unknown name is not entered in `names`, so two cards with the same wrong spelling are
    // each reported as unknown and not as duplicates as well.
    if (std::find(known.begin(), known.end(), card.cardName) == known.end()) {
      c.Fail("cardName", "\"" + card.cardName + "\" is not the name of a card effect (names are exact, case included)");
    } else if (auto [it, inserted] = names.emplace(card.cardName, card.id); !inserted) {
      c.Fail("cardName", "\"" + card.cardName + "\" is also the name of id " + std::to_string(it->second));
    }
    c.NotEmpty("cardNameES", card.cardNameES);
    // The first entry names the pair type and the others take it over. The pointers refer to
    // fields of `card`, which outlives the loop.
    for (const auto& [field, value] :
         {std::pair<const char*, const std::string*>{"propTextES", &card.propTextES},
          {"propTextEN", &card.propTextEN},
          {"descriptionHeaderES", &card.descriptionHeaderES},
          {"descriptionHeaderEN", &card.descriptionHeaderEN},
          {"descriptionES", &card.descriptionES},
          {"descriptionEN", &card.descriptionEN},
          {"cardSprite", &card.cardSprite},
          {"cardPrize", &card.cardPrize}}) {
      c.NotEmpty(field, *value);
    }
    c.Within("minWorldToReward", card.minWorldToReward, 0, kNumWorlds - 1);
    c.AtLeast("baseAmount", card.baseAmount, 0);
    c.AtLeast("baseDuration", card.baseDuration, 0);
    // Passive cards and the Fire Catapult count as not timed and may have a duration of 0. The
    // catapult is recognised by id, the passive cards by name.
    const bool timed = card.id != Card::FIRE_CATAPULT_ID &&
                       std::find(passive.begin(), passive.end(), card.cardName) == passive.end();
    // A timed card shorter than a second would end before its effect starts
    // (the rains and spirits begin 1 s or more after the card is played).
    if (timed && card.baseDuration < 1) {
      c.Fail("baseDuration", "a timed card must last at least 1 s, found " + std::to_string(card.baseDuration));
    }
  }
  // Ids that Card defines as constants must belong to these cards; swapping two records' ids in
  // the file would otherwise go unnoticed. An id with no card is skipped here.
  const std::pair<int, const char*> fixed[] = {{Card::FIRE_CATAPULT_ID, "Fire Catapult"},
                                               {Card::EXTRA_UNITS_ID, "Soul Mate"}};
  for (const auto& [id, name] : fixed) {
    if (const Card* card = content.cards.GetCardById(id); card && card->cardName != name) {
      problems.push_back({kCardsFile, IdLabel(id), "cardName",
                          std::string("card ") + std::to_string(id) + " must be \"" + name + "\", found \"" +
                              card->cardName + "\""});
    }
  }
}

// ---- fortresses ----

void LoadFortresses(const json& root, GameContent& out, Problems& problems) {
  // Follows the same path as the card loader: read the list, label each record by its id once
  // known, keep the record even if a field failed, and test for repeated ids at the end.
  const json* list = ReadList(root, kFortressesFile, "fortresses", problems);
  if (!list) return;
  CheckTopLevelKeys(root, kFortressesFile, {"fortresses"}, problems);
  std::vector<std::pair<int, std::string>> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kFortressesFile, IndexLabel(static_cast<int>(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    Fortress f;
    f.id = r.Int("id");
    // Without this test, fortresses lacking an id would be reported as repeats of one another.
    if (r.Has("id")) {
      ids.emplace_back(f.id, IndexLabel(static_cast<int>(i)));
      r.SetLabel(IdLabel(f.id));
    }
    f.fortressName = r.Text("fortressName");
    f.baseHealth = r.Int("baseHealth");
    f.baseDefense = r.Int("baseDefense");
    f.baseMana = r.Int("baseMana");
    f.basePrice = r.Int("basePrice");
    f.fortressNameES = r.Text("fortressNameES");
    f.fortressNameEN = r.Text("fortressNameEN");
    f.descriptionES = r.Text("descriptionES");
    f.descriptionEN = r.Text("descriptionEN");
    r.CheckNoUnknownKeys();
    out.fortresses.fortresses.push_back(std::move(f));
  }
  CheckUniqueIds(ids, kFortressesFile, problems);
}

// Limits the values one by one; it does not compare fortresses with each other except for their
// ids and names.
void CheckFortresses(const GameContent& content, Problems& problems) {
  const auto& fortresses = content.fortresses.fortresses;
  std::vector<int> ids;
  for (const Fortress& f : fortresses) ids.push_back(f.id);
  CheckIdRange(ids, kNumFortresses, kFortressesFile, problems);
  std::map<std::string, int> names;
  for (const Fortress& f : fortresses) {
    Checker c{problems, kFortressesFile, IdLabel(f.id)};
    c.NotEmpty("fortressName", f.fortressName);
    // The first fortress with a name owns it and later ones are reported against its id. An empty
    // name was already reported by NotEmpty just above.
    if (auto [it, inserted] = names.emplace(f.fortressName, f.id); !inserted && !f.fortressName.empty()) {
      c.Fail("fortressName", "\"" + f.fortressName + "\" is also the name of id " + std::to_string(it->second));
    }
    c.NotEmpty("fortressNameES", f.fortressNameES);
    c.NotEmpty("fortressNameEN", f.fortressNameEN);
    c.NotEmpty("descriptionES", f.descriptionES);
    c.NotEmpty("descriptionEN", f.descriptionEN);
    // Health, mana and price must be at least 1, while a defense of 0 is allowed.
    c.AtLeast("baseHealth", f.baseHealth, 1);
    c.AtLeast("baseDefense", f.baseDefense, 0);
    c.AtLeast("baseMana", f.baseMana, 1);
    c.AtLeast("basePrice", f.basePrice, 1);
  }
}

}  // namespace Content
