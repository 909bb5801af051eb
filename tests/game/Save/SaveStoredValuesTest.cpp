// Stored numbers no play can produce (the ends of 32 and 64 bits, indices far past their
// lists, dates and spans past the calendar): the load brings each into its range and says
// so, a save at the ends of the ranges loads unchanged, and what the game writes after a
// mended load loads without any repair.
#include <nrbf/reader.h>

#include <cstdint>
#include <limits>

#include "SaveFixture.h"
#include "SaveGraphEdit.h"
#include "SaveSample.h"

namespace save_test {
namespace {

using nrbf::Primitive;
using nrbf::Value;

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLongMin = std::numeric_limits<std::int64_t>::min();
// The platform's last date (9999-12-31 23:59:59.9999999), in ticks.
constexpr std::int64_t kLastDate = 3155378975999999999;

// One row puts a single bad number into a sound save. The path serves twice: it finds the slot in
// the graph, and it must appear in the text of the repair.
struct HostileCase {
  const char* path;  // the member or entry given the hostile value
  Value stored;
  // Reads the same member back from the loaded records, widened to 64 bits so that counters and
  // ticks share one signature. A lambda fits here only if it captures nothing.
  std::int64_t (*loaded)(const DatosAGuardar&);
  std::int64_t expected;
};

// These three wrap a raw number as a stored value. They write into the graph directly, past the
// game's own types, which is how a number no play produces gets into a file. The one-argument Date
// overloads the seven-argument one in SaveSample.h.
Value Int(int v) { return Primitive::FromInt32(v); }
Value Span(std::int64_t ticks) { return Primitive::FromTimeSpan(nrbf::TimeSpan{ticks}); }
Value Date(std::int64_t ticks) { return Primitive::FromDateTime(nrbf::DateTime{ticks, 1}); }

// Loads bytes that must be read (mended or not), failing the test otherwise.
SaveFile::Decoded MustLoad(const std::vector<std::uint8_t>& bytes, SaveFile::ReadPath* path = nullptr) {
  auto loaded = SaveFile::Parse(bytes, path);
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void. On failure the
  // caller gets an empty Decoded and the test is already marked as failed.
  EXPECT_TRUE(loaded) << loaded.error;
  return loaded ? std::move(*loaded.value) : SaveFile::Decoded{};
}

// Looks for a part of the text, because a repair says more than the path alone.
bool Mentions(const std::vector<std::string>& repairs, std::string_view text) {
  for (const std::string& r : repairs) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

// Each row is loaded twice. The first load must take the slower document reading, bring the number
// to the expected end of its range and report just that one repair. The records are then saved and
// loaded again, which must take the direct reading, find nothing to mend and give the same
// listing.
TEST(SaveStoredValuesTest, AHostileStoredNumberIsBroughtIntoItsRangeAndTheNextSaveIsSound) {
  // The expected values are the ends of the ranges. An index goes to the last entry of its list:
  // room number 587202562 becomes 7, the last of 8 rooms, and unit 2147483647 becomes 66, the last
  // of 67. Where both ends matter a member has two rows: equipment.actualLevel goes from 0 to 1,
  // and from the largest int to 2147483647 / 50 = 42949672. The hostile date, 2^62 - 1 ticks, lies
  // past kLastDate and comes back as kLastDate.
  const HostileCase cases[] = {
      {"trainingRooms[3].numRoom", Int(587202562), [](const DatosAGuardar& d) -> std::int64_t { return d.trainingRooms[3].numRoom; }, 7},
      {"trainingRooms[2].idUnit", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.trainingRooms[2].idUnit; }, 66},
      {"trainingRooms[1].minBattlePassLevel", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.trainingRooms[1].minBattlePassLevel; }, 0},
      {"fortressAttributes[0].currentManaLevel", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.fortressAttributes[0].currentManaLevel; }, 6},
      {"fortressAttributes[4].currentHealthLevel", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.fortressAttributes[4].currentHealthLevel; }, 0},
      {"unitAttributes[2].currentAttackLevel", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.unitAttributes[2].currentAttackLevel; }, 6},
      {"unitAttributes[2].currentTrainingSpeedLevel", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.unitAttributes[2].currentTrainingSpeedLevel; }, 100'000},
      {"unitAttributes[9].collectedCards", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.unitAttributes[9].collectedCards; }, 0},
      {"cardAttributes[1].currentLevel", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.cardAttributes[1].currentLevel; }, 10},
      {"relics[0].amount", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.relics[0]->amount; }, 1000},
      {"relics[1].unitID", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.relics[1]->unitID; }, 66},
      {"relics[2].slot", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.relics[2]->slot; }, -1},
      {"relics[2].azardRelicType", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.relics[2]->azardRelicType; }, 7},
      {"equipment.actualLevel", Int(0), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.actualLevel; }, 1},
      {"equipment.currentExp", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.currentExp; }, 0},
      {"equipment.coins", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.coins; }, 0},
      {"equipment.army[1]", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.army[1]; }, 66},
      {"equipment.cards[0]", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.cards[0]; }, -1},
      {"equipment.fortress", Int(99), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.fortress; }, 14},
      {"equipment.playerAvatarsPurchased[0]", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.playerAvatarsPurchased[0]; }, 0},
      {"levelsProgress.laps", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.levelsProgress.laps; }, 1'000'000},
      {"levelsProgress.indexLastLevel", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.levelsProgress.indexLastLevel; }, 467},
      {"levelsProgress.indexCurrentGameLevel", Int(-1), [](const DatosAGuardar& d) -> std::int64_t { return d.levelsProgress.indexCurrentGameLevel; }, 0},
      {"battlePass.actualLevel", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.battlePass.actualLevel; }, 0},
      {"equipment.actualLevel", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.equipment.actualLevel; }, kIntMax / 50},
      {"battlePass.rewards[0].level", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.battlePass.rewards[0].level; }, 0},
      {"challenges.challenges[3].<CurrentAmount>k__BackingField", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.challenges.challenges[3].CurrentAmount; }, 0},
      {"dailyRewards.concurrentDays", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.dailyRewards.concurrentDays; }, 6},
      {"dailyRewards.amount[2]", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.dailyRewards.amount[2]; }, 0},
      {"bank.levelIncome", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.bank.levelIncome; }, 20},
      {"bank.partialAccumulated", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.bank.partialAccumulated; }, 0},
      {"adShop.availableAds", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.adShop.availableAds; }, 5},
      {"adShop.difTime", Span(kLongMin), [](const DatosAGuardar& d) { return d.adShop.difTime.ticks; }, -kLastDate},
      {"adShop.difTime", Span(kLongMax), [](const DatosAGuardar& d) { return d.adShop.difTime.ticks; }, kLastDate},
      {"adShop.startBatchAdsDate", Date((std::int64_t(1) << 62) - 1), [](const DatosAGuardar& d) { return d.adShop.startBatchAdsDate.ticks; }, kLastDate},
      {"speedIndex", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.speedIndex; }, 2},
      {"nextLoadingTip", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.nextLoadingTip; }, 0},
      {"waitTime", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.waitTime; }, 0},
      {"numDailyGamesOracles", Int(kIntMin), [](const DatosAGuardar& d) -> std::int64_t { return d.numDailyGamesOracles; }, 0},
      {"lastWorldRated", Int(kIntMax), [](const DatosAGuardar& d) -> std::int64_t { return d.lastWorldRated; }, 18'000'018},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh graph for each row, so the bad values do not pile up and the count of one repair
    // below holds.
    nrbf::Graph g = SaveFile::ToGraph(Sample());
    // SlotAt gives access to the slot itself, so the assignment changes the graph that Bytes then
    // encodes.
    SlotAt(g, c.path) = c.stored;
    SaveFile::ReadPath path{};
    const SaveFile::Decoded first = MustLoad(Bytes(g), &path);
    EXPECT_EQ(path, SaveFile::ReadPath::Document) << "a value to mend leaves the direct reading";
    EXPECT_EQ(c.loaded(first.data), c.expected);
    EXPECT_TRUE(Mentions(first.repairs, c.path)) << "no repair names " << c.path;
    EXPECT_EQ(first.repairs.size(), 1u) << "only that value was mended";
    // The mended records make a sound save: read straight, nothing to mend, the same records.
    const SaveFile::Decoded second = MustLoad(*SaveFile::Serialize(first.data).value, &path);
    // The second load wrote its own reading into path, so this no longer looks at the first one.
    EXPECT_EQ(path, SaveFile::ReadPath::Direct);
    EXPECT_TRUE(second.repairs.empty());
    EXPECT_EQ(ListingOf(second.data), ListingOf(first.data));
  }
}

// A missing minimum level is filled in from the room's number, so the number has to be mended
// first. Here 587202562 becomes 7, and the level must be the 50 that goes with room 7. The
// sample's own value for room 3 was 5 * 3 + 1 = 16, so 50 can come only from the fill-in.
TEST(SaveStoredValuesTest, ARoomNumberFarOutOfRangeGivesAMissingLevelOfItsMendedRoom) {
  nrbf::Graph g = SaveFile::ToGraph(Sample());
  SlotAt(g, "trainingRooms[3].numRoom") = Int(587202562);
  // Takes the member out of the record altogether, which is a different case from storing a bad
  // number in it.
  RemoveMember(g, "trainingRooms[3].minBattlePassLevel");
  const SaveFile::Decoded d = MustLoad(Bytes(g));
  EXPECT_EQ(d.data.trainingRooms[3].numRoom, 7);
  EXPECT_EQ(d.data.trainingRooms[3].minBattlePassLevel, 50);
}

// The counterpart of the hostile rows: values that sit exactly on a limit must pass without a
// repair. A check that was off by one, such as refusing 66 as a unit, would fail here and not
// above. When a range changes, this test and the table have to change together.
TEST(SaveStoredValuesTest, ASaveAtTheEndsOfEveryRangeLoadsUnchanged) {
  DatosAGuardar d = Sample();
  // These counters have no upper limit below that of the int itself.
  d.equipment.coins = d.equipment.adsCoins = d.equipment.totalExp = d.equipment.currentExp = kIntMax;
  d.equipment.actualLevel = kIntMax / 50;
  // Holds both ends of the unit range, 66 and -1, along with values just inside them.
  d.equipment.army = {66, -1, 0, 65};
  d.equipment.fortress = 14;
  d.levelsProgress.laps = 1'000'000;
  d.levelsProgress.indexLastLevel = d.levelsProgress.indexCurrentGameLevel = 467;
  d.unitAttributes[66].currentHealthLevel = 6;
  d.unitAttributes[66].currentTrainingHealthLevel = 100'000;
  d.unitAttributes[3].collectedCards = kIntMax;
  // Index 14 is the last of the 15 entries, with all three levels at their top of 6.
  d.fortressAttributes[14] = {6, 6, 6};
  d.cardAttributes[24].currentLevel = 10;
  d.trainingRooms[7].minBattlePassLevel = 50;
  // Changes the relic through its pointer. Sample made it for this call alone, so no other test
  // sees the change.
  d.relics[0]->coinsRedeem = kIntMax;
  d.challenges.challenges[0].CurrentAmount = kIntMax;
  d.battlePass.actualLevel = kIntMax;
  d.dailyRewards.concurrentDays = 6;
  d.bank.levelCapacity = 20;
  // The lower end of this range is far below zero, while the upper end in the table above is 5.
  d.adShop.availableAds = -1'000'000'000;
  // Spans are kept between minus and plus the last date, so this is the lowest one that survives
  // unchanged.
  d.adShop.difTime = TimeSpan(-kLastDate);
  d.adShop.lastPurchaseDoubleExp = DateTime(kLastDate, DateTimeKind::Utc);
  d.numTotalSuccessGames = kIntMax;
  d.speedIndex = 2;
  SaveFile::ReadPath path{};
  const SaveFile::Decoded loaded = MustLoad(*SaveFile::Serialize(d).value, &path);
  EXPECT_EQ(path, SaveFile::ReadPath::Direct);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(loaded.repairs.empty()) << loaded.repairs.front();
  EXPECT_EQ(ListingOf(loaded.data), ListingOf(d));
}

// The knife stops are mended once, in the reading, to what the knife game needs: a save
// without them loads with 90 flags, and saving that changes the file no further.
TEST(SaveStoredValuesTest, MissingOrShortKnifeStopsLoadAsNinetyFlagsThatTheNextSaveKeeps) {
  const struct {
    const char* name;
    // A plain function pointer is enough, because the edits capture nothing and get the graph as
    // an argument.
    void (*edit)(nrbf::Graph&);
  } cases[] = {
      {"missing", [](nrbf::Graph& g) { RemoveMember(g, "levelsProgress.knivesPlayed"); }},
      {"null", [](nrbf::Graph& g) { SetMember(g, "levelsProgress.knivesPlayed", Value::Null()); }},
      {"short", [](nrbf::Graph& g) { Shorten(g, "levelsProgress.knivesPlayed", 6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nrbf::Graph g = SaveFile::ToGraph(Sample());
    c.edit(g);
    const SaveFile::Decoded first = MustLoad(Bytes(g));
    // The size is asserted first, since the comparisons further down are only meaningful for a
    // full list.
    ASSERT_EQ(first.data.levelsProgress.knivesPlayed.size(), 90u);
    EXPECT_TRUE(Mentions(first.repairs, "levelsProgress.knivesPlayed"));
    const std::vector<std::uint8_t> saved = *SaveFile::Serialize(first.data).value;
    const SaveFile::Decoded second = MustLoad(saved);
    // The second load must have nothing left to mend, and saving its records must give the very
    // same bytes. Together these show that the repair settles after one round and is not applied
    // again on each start.
    EXPECT_TRUE(second.repairs.empty());
    EXPECT_EQ(second.data.levelsProgress.knivesPlayed, first.data.levelsProgress.knivesPlayed);
    EXPECT_EQ(*SaveFile::Serialize(second.data).value, saved);
  }
}

}  // namespace
}  // namespace save_test
