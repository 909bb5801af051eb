// Loading and checking of progression.json: what a player is expected to own
// in each world of each lap.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Domain/AttrTypes.h"
#include "Utils/ConstantsDM.h"
#include "content/GameContent.h"
#include "content/Progression.h"
#include "content/Record.h"

namespace Content {

using nlohmann::json;

namespace {

const char* const kProgressionFile = "progression.json";
const char* const kUnitsFile = "units.json";
const char* const kCardsFile = "cards.json";
const char* const kFortressesFile = "fortresses.json";

constexpr int kNumWorlds = ConstantsDM::NUM_WORLDS;
constexpr int kLaps = 2;  // the first lap and every later one
constexpr int kSlots = ExpectedProgress::NUM_SLOTS;

std::string Num(int v) { return std::to_string(v); }

std::string EntryLabel(int world, int lap) { return "world " + Num(world) + " lap " + Num(lap); }

// Reads the ids of the four slots. When the list is missing or has the wrong length, the problem
// is reported and all slots stay at -1, so the later checks see empty slots and not half a list.
std::array<int, kSlots> ReadSlots(Record& r, const char* key) {
  std::array<int, kSlots> out;
  out.fill(-1);
  if (!r.Has(key)) {
    // Returning here keeps a missing list to one problem; the length test below would add "found
    // 0" to it.
    r.IntList(key);  // reports it missing
    return out;
  }
  const std::vector<int> ids = r.IntList(key);
  // The length must match exactly before the copy, which would otherwise write past the fixed
  // array or leave slots unset. An entry that is no integer has been reported by IntList and
  // arrives here as id 0.
  if (ids.size() != std::size_t(kSlots)) {
    r.Fail(key, "must list " + Num(kSlots) + " ids (-1 for an empty slot), found " + Num(int(ids.size())));
    return out;
  }
  std::copy(ids.begin(), ids.end(), out.begin());
  return out;
}

// Collects problems for one entry of the progression; Within counts both of its limits as allowed.
struct Checker {
  Problems& problems;
  std::string record;

  void Fail(const std::string& field, const std::string& message) const {
    problems.push_back({kProgressionFile, record, field, message});
  }
  void Within(const std::string& field, int value, int min, int max) const {
    if (value < min || value > max)
      Fail(field, "must lie between " + Num(min) + " and " + Num(max) + ", found " + Num(value));
  }
};

// Slots hold distinct ids; -1 is an empty slot.
void CheckDistinct(const std::array<int, kSlots>& ids, const char* field, const Checker& c) {
  // Empty slots may repeat, while {3, -1, 3, -1} gives one problem, for the second 3. Ids below -1
  // are reported and kept out of the set.
  std::set<int> seen;
  for (int id : ids) {
    if (id < -1) c.Fail(field, "ids are -1 (empty) or a catalog id, found " + Num(id));
    if (id >= 0 && !seen.insert(id).second) c.Fail(field, "id " + Num(id) + " is equipped twice");
  }
}

}  // namespace

const ExpectedProgress* Progression::Find(int world, int lap) const {
  // Lap 5 looks up lap 1's entry, and lap 0 its own. If a pair is given twice the first entry
  // wins. The pointer leads into the vector, so it is valid only until entries are added or
  // removed.
  const int l = std::min(lap, 1);
  for (const ExpectedProgress& e : entries)
    if (e.world == world && e.lap == l) return &e;
  return nullptr;
}

void LoadProgression(const json& root, GameContent& out, Problems& problems) {
  const json* list = ReadList(root, kProgressionFile, "progression", problems);
  // ReadList has already reported why there is no list.
  if (!list) return;
  CheckTopLevelKeys(root, kProgressionFile, {"progression"}, problems);
  std::map<std::pair<int, int>, int> seen;  // (world, lap) -> index
  for (std::size_t i = 0; i < list->size(); ++i) {
    // The entry is labelled by its index until its world and lap are known.
    Record r(problems, kProgressionFile, IndexLabel(int(i)), (*list)[i]);
    if (!r.IsObject()) continue;
    ExpectedProgress e;
    e.world = r.Int("world");
    e.lap = r.Int("lap");
    // Both keys must be present, because a missing one reads as 0 and could pass for a duplicate
    // of world 0 or lap 0.
    if (r.Has("world") && r.Has("lap")) {
      const auto [it, inserted] = seen.emplace(std::make_pair(e.world, e.lap), int(i));
      // Comes before the label changes, so the problem still carries the index of the second entry
      // and names that of the first.
      if (!inserted) r.Fail("world", EntryLabel(e.world, e.lap) + " is also given at index " + Num(it->second));
      r.SetLabel(EntryLabel(e.world, e.lap));
    }
    e.army = ReadSlots(r, "army");
    e.unitLevel = r.Int("unitLevel");
    // The one optional number of an entry: when absent it is 0 without a problem, unlike the other
    // levels.
    e.trainingLevel = r.Int("trainingLevel", 0);
    e.cards = ReadSlots(r, "cards");
    e.cardLevel = r.Int("cardLevel");
    e.fortress = r.Int("fortress");
    e.fortressLevel = r.Int("fortressLevel");
    r.CheckNoUnknownKeys();
    // Faulty and duplicate entries are stored as well, so CheckProgression can report on their
    // remaining fields.
    out.progression.entries.push_back(e);
  }
}

void CheckProgression(const GameContent& content, Problems& problems) {
  const Progression& p = content.progression;
  // Asks for every pair of world and lap, so each gap gets its own problem, filed under the whole
  // list because there is no entry to name.
  for (int lap = 0; lap < kLaps; ++lap)
    for (int world = 0; world < kNumWorlds; ++world)
      if (!p.Find(world, lap))
        problems.push_back({kProgressionFile, "", "progression", EntryLabel(world, lap) + " is missing"});

  // Ids are compared with another catalog only if its file was loaded; otherwise every id would be
  // reported as not existing.
  const bool unitsLoaded = content.Loaded(kUnitsFile);
  const bool cardsLoaded = content.Loaded(kCardsFile);
  const bool fortressesLoaded = content.Loaded(kFortressesFile);
  for (const ExpectedProgress& e : p.entries) {
    const Checker c{problems, EntryLabel(e.world, e.lap)};
    c.Within("world", e.world, 0, kNumWorlds - 1);
    c.Within("lap", e.lap, 0, kLaps - 1);
    c.Within("unitLevel", e.unitLevel, 0, Unit::MAX_LEVEL);
    if (e.trainingLevel < 0) c.Fail("trainingLevel", "must be at least 0, found " + Num(e.trainingLevel));
    c.Within("cardLevel", e.cardLevel, 0, Card::MAX_LEVEL);
    c.Within("fortressLevel", e.fortressLevel, 0, Fortress::MAX_LEVEL);
    CheckDistinct(e.army, "army", c);
    CheckDistinct(e.cards, "cards", c);
    // The other slots may be empty, but an army needs a unit in the first one.
    if (e.army[0] < 0) c.Fail("army", "slot 0 must hold a unit");

    // The fortress sets the top of the mana ball: a unit costing more could never be summoned.
    int manaTop = -1;
    // The mana top stays at -1 when the fortress file is not loaded or the id is unknown, and the
    // cost test below is then skipped, as there is nothing to compare with.
    if (fortressesLoaded) {
      if (const Fortress* f = content.fortresses.GetFortressById(e.fortress))
        manaTop = f->GetActualPropertyEnemyValue(FortressAttrTypes::MANA, e.fortressLevel);
      else
        c.Fail("fortress", "fortress id " + Num(e.fortress) + " does not exist");
    }
    // In the first lap a player owns only what the worlds reached so far can give.
    if (unitsLoaded) {
      for (int id : e.army) {
        if (id < 0) continue;
        const Unit* u = content.units.GetUnitById(id);
        if (!u) {
          c.Fail("army", "unit id " + Num(id) + " does not exist");
          continue;
        }
        // In lap 0, a unit first given in world 5 fails for world 4 and passes for world 5. In
        // later laps this test does not apply.
        if (e.lap == 0 && u->minWorldToReward > e.world)
          c.Fail("army", "unit id " + Num(id) + " is first given in world " + Num(u->minWorldToReward));
        // A cost equal to the top passes: 10 mana with a top of 10 is allowed, 11 is not.
        if (manaTop >= 0 && u->manaCost > manaTop)
          c.Fail("army", "unit id " + Num(id) + " costs " + Num(u->manaCost) + " mana, more than the fortress's " +
                             Num(manaTop));
      }
    }
    if (cardsLoaded) {
      // Cards follow the same rules of existence and first world as units, but have no mana test
      // here.
      for (int id : e.cards) {
        if (id < 0) continue;
        const Card* card = content.cards.GetCardById(id);
        if (!card)
          c.Fail("cards", "spell card id " + Num(id) + " does not exist");
        else if (e.lap == 0 && card->minWorldToReward > e.world)
          c.Fail("cards", "spell card id " + Num(id) + " is first given in world " + Num(card->minWorldToReward));
      }
    }
  }
}

}  // namespace Content
