// Loading and checking of levels.json (the campaign) and survival.json (the
// survival waves).
#include <algorithm>
#include <array>
#include <string>

#include "Domain/AttrTypes.h"
#include "Scriptables/Levels.h"
#include "Scriptables/SurvivalLevel.h"
#include "Utils/ConstantsDM.h"
#include "content/CampaignFiles.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

// Reads the campaign levels and survival waves into GameContent and then checks that the AI can
// really play them. While a record is read, its unit, card and fortress ids are turned into
// pointers through the catalogs in the same GameContent, so those catalogs have to be loaded
// first. The check pass works on the finished levels, where a null pointer can mean an empty slot,
// an unknown id or a catalog that failed to load. That is why rules about missing units and
// fortresses first ask whether the catalog's file loaded. Problems are collected with file, record
// and field, and work continues after each one.
const char* const kLevelsFile = "levels.json";
const char* const kSurvivalFile = "survival.json";
const char* const kUnitsFile = "units.json";
const char* const kCardsFile = "cards.json";
const char* const kFortressesFile = "fortresses.json";

constexpr int kSlots = Level::NUM_SLOTS;
constexpr int kLevelsPerWorld = ConstantsDM::LEVELS_PER_WORLD;
constexpr int kNumWorlds = ConstantsDM::NUM_WORLDS;
constexpr int kNumLevels = kLevelsPerWorld * kNumWorlds;  // 468
constexpr int kMinSurvivalLevels = 100;
// The 4 spin-wheel and 5 knife-game stops leave 26 of a world's 35 map stops for levels.
constexpr int kWheelStops = 4;
constexpr int kKnifeStops = 5;
constexpr int kAiManaUpgrades = 3;  // the campaign AI upgrades its mana ball at most three times
constexpr int kTutorialEnemySlots = 3;

std::string Num(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
// This overload lets the Within and AtLeast templates format whole numbers and floats with the
// same call.
std::string Num(int v) { return std::to_string(v); }

// Problems about one record.
struct Checker {
  // Being a reference, the list can be appended to from the const methods, and every Checker built
  // for a pass writes to the caller's one list.
  Problems& problems;
  std::string file;
  std::string record;

  void Fail(const std::string& field, const std::string& message) const {
    problems.push_back({file, record, field, message});
  }
  template <class T>
  void Within(const std::string& field, T value, T min, T max) const {
    // Both bounds are allowed values. T is deduced from all three arguments, so they must share
    // one type, which is why the float callers write 0.f and 100.f.
    if (value < min || value > max)
      Fail(field, "must lie between " + Num(min) + " and " + Num(max) + ", found " + Num(value));
  }
  template <class T>
  void AtLeast(const std::string& field, T value, T min) const {
    if (value < min) Fail(field, "must be at least " + Num(min) + ", found " + Num(value));
  }
  void Positive(const std::string& field, float value) const {
    // The negation makes NaN fail as well as zero and negative values.
    if (!(value > 0)) Fail(field, "must be above 0, found " + Num(value));
  }
};

// ---- reading references into the catalogs ----

// Resolves catalog ids while a record is read. An id that the catalog lacks
// is a problem only when that catalog's file loaded (a broken catalog file is
// reported on its own).
struct Resolver {
  // Refers to the content that is still being filled: the catalogs are read from it while levels
  // are added to it.
  const GameContent& content;

  const Unit* UnitById(Record& r, const std::string& field, int id) const {
    // A negative id is the written form of an empty slot and gives null without a problem. Only an
    // id of 0 or more that a loaded catalog lacks is reported.
    if (id < 0) return nullptr;
    const Unit* u = content.units.GetUnitById(id);
    if (!u && content.Loaded(kUnitsFile)) r.Fail(field, "unit id " + Num(id) + " does not exist");
    return u;
  }
  const Card* CardById(Record& r, const std::string& field, int id) const {
    if (id < 0) return nullptr;
    const Card* c = content.cards.GetCardById(id);
    if (!c && content.Loaded(kCardsFile)) r.Fail(field, "card id " + Num(id) + " does not exist");
    return c;
  }
  const Fortress* FortressById(Record& r, const std::string& field, int id) const {
    // A level without an enemyFortress key arrives here as -1 and leaves with null and no problem;
    // CheckEnemySet is what reports the lack of a fortress.
    if (id < 0) return nullptr;
    const Fortress* f = content.fortresses.GetFortressById(id);
    if (!f && content.Loaded(kFortressesFile)) r.Fail(field, "fortress id " + Num(id) + " does not exist");
    return f;
  }
};

// An optional list of exactly four entries; `def` when absent.
template <class T, class Read>
std::array<T, kSlots> ReadSlots(Record& r, const char* key, std::array<T, kSlots> def, Read read) {
  if (!r.Has(key)) return def;
  auto values = read(key);
  // A list of the wrong length is dropped as a whole in favour of the default, so [3, 7] does not
  // fill slots 0 and 1. Copying it regardless would leave slots unset or write past the end of the
  // array.
  if (values.size() != kSlots) {
    r.Fail(key, "must hold " + Num(kSlots) + " entries (one per slot), found " + Num(static_cast<int>(values.size())));
    return def;
  }
  std::array<T, kSlots> out{};
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// The default fills all four slots. Callers pass -1 for ids, because the Resolver takes 0 as a
// real id and only negatives as empty, and 0 for levels.
std::array<int, kSlots> ReadIntSlots(Record& r, const char* key, int def) {
  std::array<int, kSlots> d;
  d.fill(def);
  return ReadSlots<int>(r, key, d, [&](const char* k) { return r.IntList(k); });
}

std::array<float, kSlots> ReadFloatSlots(Record& r, const char* key) {
  // The empty braces give four zeros. A level that fills a card slot must therefore also list
  // chances, since CheckEnemySet reports a card whose chance is 0.
  return ReadSlots<float>(r, key, {}, [&](const char* k) { return r.FloatList(k); });
}

// The names of one enemy set's fields and where they live in a Level.
struct EnemySet {
  const char* suffix;  // "" or "_lap2"
  // These are pointers to members, applied as level.*set.minWaitingTime. They let one reader and
  // one check serve both laps; a new per-lap field needs an entry here and in both rows of
  // kEnemySets.
  float Level::*minWaitingTime;
  float Level::*maxWaitingTime;
  const Fortress* Level::*enemyFortress;
  int Level::*enemyFortressLevel;
  std::array<const Unit*, kSlots> Level::*enemyArmy;
  std::array<int, kSlots> Level::*enemyArmyLevels;
  std::array<const Card*, kSlots> Level::*enemyCards;
  std::array<int, kSlots> Level::*enemyCardsLevels;
  std::array<float, kSlots> Level::*enemyCardsProbs;

  // Gives the JSON key of this set's field: "enemyArmy" becomes "enemyArmy_lap2" for the second
  // set and stays as it is for the first.
  std::string Key(const char* base) const { return std::string(base) + suffix; }
};

// The initialisers follow the field order of EnemySet. Several members share a type, such as the
// two waiting times and the two level arrays, so swapping them would still compile but read one
// field into the other.
const std::array<EnemySet, 2> kEnemySets = {{
    {"", &Level::minWaitingTime, &Level::maxWaitingTime, &Level::enemyFortress, &Level::enemyFortressLevel,
     &Level::enemyArmy, &Level::enemyArmyLevels, &Level::enemyCards, &Level::enemyCardsLevels,
     &Level::enemyCardsProbs},
    {"_lap2", &Level::minWaitingTime_lap2, &Level::maxWaitingTime_lap2, &Level::enemyFortress_lap2,
     &Level::enemyFortressLevel_lap2, &Level::enemyArmy_lap2, &Level::enemyArmyLevels_lap2, &Level::enemyCards_lap2,
     &Level::enemyCardsLevels_lap2, &Level::enemyCardsProbs_lap2},
}};

Level ReadLevel(Record& r, const Resolver& resolve) {
  // The fresh Level supplies the fallback for each plain field, so an absent key keeps the
  // struct's own default. The campaign, bonus and tutorial levels are all read through here.
  Level level;
  level.levelDuration = r.Float("levelDuration", level.levelDuration);
  level.background = r.Int("background", level.background);
  level.distanceBetweenFortresses = r.Float("distanceBetweenFortresses", level.distanceBetweenFortresses);
  for (const EnemySet& set : kEnemySets) {
    std::string key = set.Key("minWaitingTime");
    // An absent second-lap time falls back to the default of the second-lap member, not to the
    // value read for the first lap.
    level.*set.minWaitingTime = r.Float(key.c_str(), level.*set.minWaitingTime);
    key = set.Key("maxWaitingTime");
    level.*set.maxWaitingTime = r.Float(key.c_str(), level.*set.maxWaitingTime);
    key = set.Key("enemyFortress");
    level.*set.enemyFortress = resolve.FortressById(r, key, r.Int(key.c_str(), -1));
    key = set.Key("enemyFortressLevel");
    level.*set.enemyFortressLevel = r.Int(key.c_str(), 0);
    key = set.Key("enemyArmy");
    const auto army = ReadIntSlots(r, key.c_str(), -1);
    // The parentheses are needed because indexing binds tighter than the .* operator. Each slot is
    // resolved separately, so two unknown ids in one army give two problems.
    for (int i = 0; i < kSlots; ++i) (level.*set.enemyArmy)[i] = resolve.UnitById(r, key, army[i]);
    key = set.Key("enemyArmyLevels");
    level.*set.enemyArmyLevels = ReadIntSlots(r, key.c_str(), 0);
    key = set.Key("enemyCards");
    const auto cards = ReadIntSlots(r, key.c_str(), -1);
    for (int i = 0; i < kSlots; ++i) (level.*set.enemyCards)[i] = resolve.CardById(r, key, cards[i]);
    key = set.Key("enemyCardsLevels");
    level.*set.enemyCardsLevels = ReadIntSlots(r, key.c_str(), 0);
    key = set.Key("enemyCardsProbs");
    level.*set.enemyCardsProbs = ReadFloatSlots(r, key.c_str());
  }
  // Has to follow the loop over both sets: it is given no list of keys, so the record can know the
  // allowed ones only from the reads before it.
  r.CheckNoUnknownKeys();
  return level;
}

// Reads the list under `key` into `out`, one Level per entry, labelled `labelPrefix` + "index i".
void ReadLevelList(const json& root, const char* key, const std::string& labelPrefix, const Resolver& resolve,
                   std::vector<Level>& out, Problems& problems) {
  const json* list = ReadList(root, kLevelsFile, key, problems);
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // The label uses the entry's place in the JSON. An entry that is not an object is left out of
    // the result, which moves the levels after it one place down.
    Record r(problems, kLevelsFile, labelPrefix + IndexLabel(static_cast<int>(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    out.push_back(ReadLevel(r, resolve));
  }
}

std::vector<int> ReadStops(const json& root, const char* key, std::vector<int> def, Problems& problems) {
  // With no such key the caller's default comes back, which LoadLevels fills with the positions
  // already in Levels.
  if (!root.is_object() || !root.contains(key)) return def;
  Record r(problems, kLevelsFile, "", root);
  return r.IntList(key);
}

// ---- checking one level ----

enum class LevelKind { Campaign, Boss, Bonus, Tutorial };

void CheckEnemySet(const Level& level, const EnemySet& set, LevelKind kind, const GameContent& content,
                   const Checker& c) {
  // Both laps come through here for every level, so the second lap needs its own valid fortress,
  // first unit and waiting times. The kind only tightens the army rules for boss and tutorial
  // levels; campaign and bonus levels are treated alike.
  const float minWait = level.*set.minWaitingTime;
  const float maxWait = level.*set.maxWaitingTime;
  c.Positive(set.Key("minWaitingTime"), minWait);
  if (maxWait < minWait)
    c.Fail(set.Key("maxWaitingTime"), "must not be below minWaitingTime" + std::string(set.suffix) + " (" +
                                          Num(minWait) + "), found " + Num(maxWait));

  const Fortress* fortress = level.*set.enemyFortress;
  const bool fortressesLoaded = content.Loaded(kFortressesFile);
  // When the fortress file did not load, a null here may be only a consequence of that, so it is
  // not reported a second time.
  if (!fortress && fortressesLoaded) c.Fail(set.Key("enemyFortress"), "every level needs an enemy fortress");
  c.Within(set.Key("enemyFortressLevel"), level.*set.enemyFortressLevel, 0, Fortress::MAX_LEVEL);

  const auto& army = level.*set.enemyArmy;
  const auto& armyLevels = level.*set.enemyArmyLevels;
  for (int i = 0; i < kSlots; ++i) c.AtLeast(set.Key("enemyArmyLevels"), armyLevels[i], 0);
  if (content.Loaded(kUnitsFile)) {
    const std::string armyKey = set.Key("enemyArmy");
    if (!army[0]) c.Fail(armyKey, "slot 0 must hold a unit: the AI summons from it in every level");
    if (kind == LevelKind::Boss) {
      if (!army[1]) c.Fail(armyKey, "a boss level needs a unit in slot 1 beside the boss");
      // An empty slot 0 has already been reported above, and testing it again keeps the unit type
      // from being read through null.
      if (army[0] && army[0]->unitType != Unit::UnitType::Epic)
        c.Fail(armyKey, "the boss in slot 0 must be an Epic unit, found unit id " + Num(army[0]->id));
    }
    if (kind == LevelKind::Tutorial) {
      for (int i = 0; i < kTutorialEnemySlots; ++i)
        if (!army[i]) c.Fail(armyKey, "the tutorial level needs units in slots 0 to 2, slot " + Num(i) + " is empty");
    }
    if (army[3] && !army[2]) c.Fail(armyKey, "slot 3 holds a unit while slot 2 is empty: the AI never summons it");
    // The AI never summons a unit whose mana cost reaches its mana capacity.
    // The enemy's mana comes from the plain enemy fortress in every lap.
    if (level.enemyFortress && fortressesLoaded) {
      // The fortress is that of the first lap even while the second is checked, but its level
      // comes from the set at hand, so the two laps can have different mana.
      const int mana = level.enemyFortress->GetActualPropertyEnemyValue(FortressAttrTypes::MANA,
                                                                        level.*set.enemyFortressLevel);
      const int capacity = ReachableEnemyManaCapacity(mana);
      for (int i = 0; i < kSlots; ++i) {
        // Only the boss itself is exempt from the mana rule; its companions in slots 1 to 3 are
        // still held to it.
        const bool summonedWithoutMana = kind == LevelKind::Boss && i == 0;
        // A cost equal to the capacity is already too much: with a capacity of 280, a unit costing
        // 279 passes and one costing 280 is reported.
        if (!army[i] || summonedWithoutMana || army[i]->manaCost < capacity) continue;
        c.Fail(armyKey, "unit id " + Num(army[i]->id) + " in slot " + Num(i) + " costs " + Num(army[i]->manaCost) +
                            " mana, but the enemy's mana capacity reaches only " + Num(capacity) +
                            ": the AI would never summon it");
      }
    }
  }

  const auto& cards = level.*set.enemyCards;
  const auto& cardLevels = level.*set.enemyCardsLevels;
  const auto& probs = level.*set.enemyCardsProbs;
  for (int i = 0; i < kSlots; ++i) {
    // Levels and chances are held to their ranges even in slots without a card.
    c.Within(set.Key("enemyCardsLevels"), cardLevels[i], 0, Card::MAX_LEVEL);
    c.Within(set.Key("enemyCardsProbs"), probs[i], 0.f, 100.f);
    if (cards[i] && !(probs[i] > 0))
      c.Fail(set.Key("enemyCardsProbs"), "the card in slot " + Num(i) + " has chance 0 and would never be played");
    // Only the slot directly before is looked at, so a gap is reported once, at the card that
    // follows it. With cards in slots 1, 2 and 3 and none in slot 0, only slot 1 fails. An id that
    // did not resolve counts as empty here.
    if (cards[i] && i > 0 && !cards[i - 1])
      c.Fail(set.Key("enemyCards"), "slot " + Num(i) + " holds a card while slot " + Num(i - 1) +
                                        " is empty: fill the card slots from slot 0");
  }
}

void CheckLevel(const Level& level, LevelKind kind, const GameContent& content, const Checker& c) {
  c.Positive("levelDuration", level.levelDuration);
  c.Positive("distanceBetweenFortresses", level.distanceBetweenFortresses);
  c.Within("background", level.background, 0, Levels::NUM_BACKGROUNDS - 1);
  for (const EnemySet& set : kEnemySets) CheckEnemySet(level, set, kind, content, c);
}

void CheckStops(const std::vector<int>& stops, const char* key, int count, const std::vector<int>& others,
                Problems& problems) {
  const Checker c{problems, kLevelsFile, ""};
  // A wrong count does not end the check; the positions that are listed are still judged one by
  // one.
  if (static_cast<int>(stops.size()) != count)
    c.Fail(key, "must list " + Num(count) + " map positions, found " + Num(static_cast<int>(stops.size())));
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const int p = stops[i];
    // Position 34 is the boss stop.
    if (p < 0 || p >= Levels::MAP_STOPS_PER_WORLD - 1)
      c.Fail(key, "map position " + Num(p) + " must lie between 0 and " + Num(Levels::MAP_STOPS_PER_WORLD - 2));
    // Searches only the entries before this one, so the first use of a position passes and each
    // repeat is reported: 3, 8, 3 gives one problem, at the last entry.
    if (std::find(stops.begin(), stops.begin() + static_cast<long>(i), p) != stops.begin() + static_cast<long>(i))
      c.Fail(key, "map position " + Num(p) + " is listed twice");
    if (std::find(others.begin(), others.end(), p) != others.end())
      c.Fail(key, "map position " + Num(p) + " is both a spin-wheel and a knife-game stop");
  }
}

// ---- survival ----

SurvivalLevel ReadSurvivalLevel(Record& r, const Resolver& resolve) {
  SurvivalLevel level;
  level.background = r.Int("background", level.background);
  level.distanceBetweenFortresses = r.Float("distanceBetweenFortresses", level.distanceBetweenFortresses);
  level.spawnInterval = r.Float("spawnInterval", level.spawnInterval);
  level.spawnAmount = r.Int("spawnAmount", level.spawnAmount);
  level.spawnStreakInterval = r.Float("spawnStreakInterval", level.spawnStreakInterval);
  level.spellUseInterval = r.Float("spellUseInterval", level.spellUseInterval);
  if (const json* units = r.Array("waveUnits")) {
    // With the wrong number of entries none is read, and all four wave units keep their defaults.
    if (units->size() != kSlots) {
      r.Fail("waveUnits", "must hold " + Num(kSlots) + " wave units, found " + Num(static_cast<int>(units->size())));
    } else {
      for (int i = 0; i < kSlots; ++i) {
        // Problems inside a wave unit are gathered in a list of their own so that their fields can
        // be renamed before they reach the real list. It is declared before the Record that writes
        // to it.
        Problems inner;
        Record w(inner, kSurvivalFile, r.label(), (*units)[static_cast<size_t>(i)]);
        const std::string field = "waveUnits[" + Num(i) + "]";
        if (w.IsObject()) {
          level.waveUnits[i].amountToSpawn = w.Int("amountToSpawn");
          level.waveUnits[i].enemyToSpawn = resolve.UnitById(w, "enemyToSpawn", w.Int("enemyToSpawn"));
          w.CheckNoUnknownKeys();
        }
        // Name the wave unit in the field of each problem found inside it.
        for (Problem& p : inner) {
          // A problem with "amountToSpawn" in the third entry becomes
          // "waveUnits[2].amountToSpawn"; one about the entry as a whole has no field and becomes
          // plain "waveUnits[2]".
          p.field = p.field.empty() ? field : field + "." + p.field;
          r.Fail(p.field, p.message);
        }
      }
    }
  }
  level.waveUnitsLevels = ReadIntSlots(r, "waveUnitsLevels", 0);
  const auto cards = ReadIntSlots(r, "enemyCards", -1);
  for (int i = 0; i < kSlots; ++i) level.enemyCards[i] = resolve.CardById(r, "enemyCards", cards[i]);
  level.enemyCardsLevels = ReadIntSlots(r, "enemyCardsLevels", 0);
  r.CheckNoUnknownKeys();
  return level;
}

void CheckSurvivalLevel(const SurvivalLevel& level, const GameContent& content, const Checker& c) {
  c.Within("background", level.background, 0, Levels::NUM_BACKGROUNDS - 1);
  c.Positive("distanceBetweenFortresses", level.distanceBetweenFortresses);
  c.Positive("spawnInterval", level.spawnInterval);
  c.AtLeast("spawnAmount", level.spawnAmount, 1);
  c.Positive("spawnStreakInterval", level.spawnStreakInterval);
  c.Positive("spellUseInterval", level.spellUseInterval);
  for (int i = 0; i < kSlots; ++i) {
    const std::string field = "waveUnits[" + Num(i) + "]";
    const WaveUnit& w = level.waveUnits[i];
    if (!w.enemyToSpawn && content.Loaded(kUnitsFile)) c.Fail(field + ".enemyToSpawn", "every wave unit needs a unit");
    c.AtLeast(field + ".amountToSpawn", w.amountToSpawn, 1);
    c.AtLeast("waveUnitsLevels", level.waveUnitsLevels[i], 0);
    c.Within("enemyCardsLevels", level.enemyCardsLevels[i], 0, Card::MAX_LEVEL);
  }
  // A streak of spawnAmount units counts each kind afresh, so a kind sent across
  // the end of a streak would be sent again in the next one: the mix sent would
  // differ from the one written. Each streak must end where a kind ends.
  if (level.spawnAmount >= 1) {
    // Counts the units sent before the current slot. The condition around this block keeps a
    // spawnAmount of 0 from being divided by below.
    int sent = 0;
    for (int i = 0; i < kSlots; ++i) {
      // A negative amount has been reported already; taking it as 0 keeps the running total from
      // moving backwards.
      const int amount = std::max(level.waveUnits[i].amountToSpawn, 0);
      // Finds the end of the streak in which this kind starts. With a spawnAmount of 10 and
      // amounts 4, 6, 15 and 5, the second kind ends exactly at 10 and passes. The third starts
      // after 10, so its streak ends at 20, and units 11 to 25 are reported.
      const int streakEnd = (sent / level.spawnAmount + 1) * level.spawnAmount;
      // The last wave unit may run on: the wave ends when its total is sent.
      if (sent + amount > streakEnd && i < kSlots - 1) {
        c.Fail("waveUnits[" + Num(i) + "].amountToSpawn",
               "units " + Num(sent + 1) + " to " + Num(sent + amount) + " cross the end of a streak of " +
                   Num(level.spawnAmount) + " (after unit " + Num(streakEnd) +
                   "): every streak must end where a wave unit ends, or the wave sends another mix");
      }
      sent += amount;
    }
  }
}

}  // namespace

int ReachableEnemyManaCapacity(int fortressMana) {
  // Integer division first gives more than 100 at 505 (505 / 5 = 101), so the start is a fifth of
  // the mana but never below 100, with no jump at the threshold.
  int capacity = fortressMana < 505 ? 100 : fortressMana / 5;
  // Each upgrade adds another fifth, up to the full mana. A mana of 300 goes 100, 160, 220, 280;
  // 1000 goes 200, 400, 600, 800; 110 is capped at 110 after one step. With 80 the loop never runs
  // and the result stays 100.
  for (int i = 0; i < kAiManaUpgrades && capacity < fortressMana; ++i)
    capacity = std::min(capacity + fortressMana / 5, fortressMana);
  return capacity;
}

void LoadLevels(const json& root, GameContent& out, Problems& problems) {
  CheckTopLevelKeys(root, kLevelsFile,
                    {"levels", "spinWheelsLevelsIndex", "knivesLevelsIndex", "bonusLevels", "tutorialLevel"},
                    problems);
  const Resolver resolve{out};
  Levels& levels = out.levels;
  // Levels are appended to what the lists already hold, so loading twice into the same content
  // would add the second set after the first.
  ReadLevelList(root, "levels", "", resolve, levels.levels, problems);
  ReadLevelList(root, "bonusLevels", "bonus level ", resolve, levels.bonusLevels, problems);
  if (root.is_object()) {
    auto it = root.find("tutorialLevel");
    if (it == root.end()) {
      // Absence is reported here because CheckLevels passes silently over a tutorial level that
      // was never set.
      problems.push_back({kLevelsFile, "", "tutorialLevel", "missing"});
    } else {
      Record r(problems, kLevelsFile, "tutorial level", *it);
      if (r.IsObject()) levels.tutorialLevel = ReadLevel(r, resolve);
    }
  }
  levels.spinWheelsLevelsIndex = ReadStops(root, "spinWheelsLevelsIndex", levels.spinWheelsLevelsIndex, problems);
  levels.knivesLevelsIndex = ReadStops(root, "knivesLevelsIndex", levels.knivesLevelsIndex, problems);
}

void CheckLevels(const GameContent& content, Problems& problems) {
  const Levels& levels = content.levels;
  const int count = static_cast<int>(levels.levels.size());
  if (count != kNumLevels)
    problems.push_back({kLevelsFile, "", "levels",
                        "must hold " + Num(kNumLevels) + " levels (" + Num(kNumWorlds) + " worlds of " +
                            Num(kLevelsPerWorld) + "), found " + Num(count)});
  for (int i = 0; i < count; ++i) {
    // The last level of every block of kLevelsPerWorld is the boss; i counts from 0, hence the +
    // 1. The kind follows from position alone, so one level too few or too many early in the list
    // shifts the boss rules for all later worlds.
    const LevelKind kind = (i + 1) % kLevelsPerWorld == 0 ? LevelKind::Boss : LevelKind::Campaign;
    CheckLevel(levels.levels[static_cast<size_t>(i)], kind, content, Checker{problems, kLevelsFile, IndexLabel(i)});
  }
  const int bonus = static_cast<int>(levels.bonusLevels.size());
  if (bonus != kNumWorlds)
    problems.push_back({kLevelsFile, "", "bonusLevels",
                        "must hold one bonus level per world (" + Num(kNumWorlds) + "), found " + Num(bonus)});
  for (int i = 0; i < bonus; ++i)
    CheckLevel(levels.bonusLevels[static_cast<size_t>(i)], LevelKind::Bonus, content,
               Checker{problems, kLevelsFile, "bonus level " + IndexLabel(i)});
  if (levels.tutorialLevel)
    CheckLevel(*levels.tutorialLevel, LevelKind::Tutorial, content, Checker{problems, kLevelsFile, "tutorial level"});
  CheckStops(levels.spinWheelsLevelsIndex, "spinWheelsLevelsIndex", kWheelStops, levels.knivesLevelsIndex, problems);
  // The other list is left empty on this call because the one before has already compared the two;
  // passing it again would report each shared position twice.
  CheckStops(levels.knivesLevelsIndex, "knivesLevelsIndex", kKnifeStops, {}, problems);
}

void LoadSurvival(const json& root, GameContent& out, Problems& problems) {
  const json* list = ReadList(root, kSurvivalFile, "survivalLevels", problems);
  // Without a usable list the load ends here, before unknown top-level keys are looked for.
  if (!list) return;
  CheckTopLevelKeys(root, kSurvivalFile, {"survivalLevels"}, problems);
  const Resolver resolve{out};
  for (std::size_t i = 0; i < list->size(); ++i) {
    Record r(problems, kSurvivalFile, IndexLabel(static_cast<int>(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    out.survivalLevels.push_back(ReadSurvivalLevel(r, resolve));
  }
}

void CheckSurvival(const GameContent& content, Problems& problems) {
  const int count = static_cast<int>(content.survivalLevels.size());
  // This is a minimum, unlike the exact count demanded of the campaign, so further waves can be
  // added freely.
  if (count < kMinSurvivalLevels)
    problems.push_back({kSurvivalFile, "", "survivalLevels",
                        "must hold at least " + Num(kMinSurvivalLevels) + " waves, found " + Num(count)});
  for (int i = 0; i < count; ++i)
    CheckSurvivalLevel(content.survivalLevels[static_cast<size_t>(i)], content,
                       Checker{problems, kSurvivalFile, IndexLabel(i)});
}

}  // namespace Content
