// The save file: first-run state, what the file holds and in which order, the round trip,
// the load's repairs, the mending of damaged content, damaged files and the backup, and the
// atomic replacement of the file.
#include <nrbf/reader.h>

#include <functional>
#include <random>

#include "SaveFixture.h"
#include "SaveGraphEdit.h"
#include "SaveSample.h"

namespace save_test {
namespace {

using nrbf::Primitive;
using nrbf::Value;

// The listing of a state with the player name left out (a new player's name is random).
std::string ListingWithoutName(DatosAGuardar d) {
  // The state is taken by value, so the caller's copy keeps its name. With the same "-" on both
  // sides, two listings that differ only in a random name compare equal.
  d.equipment.playerName = "-";
  return ListingOf(d);
}

// Encodes the sample anew on each call, so a case can edit its graph without the change leaking
// into the next case.
nrbf::Graph SampleGraph() {
  return SaveFile::ToGraph(Sample());
}

// ---------------------------------------------------------------- first run and layout

TEST_F(SaveTest, WithoutAFileTheStateIsTheFirstRunOneAndNothingIsWritten) {
  EstadoJuego* state = MakeState();
  const DatosAGuardar now = DatosAGuardar::From(*state);
  // FirstRun() is called a second time here and draws a name of its own, so the name is left out
  // of both listings and checked separately by its prefix below.
  EXPECT_EQ(ListingWithoutName(now), ListingWithoutName(DatosAGuardar::FirstRun()));
  // The table's first-run values that matter most, spelled out.
  EXPECT_EQ(now.unitAttributes.size(), 67u);
  EXPECT_TRUE(now.unitAttributes[0].unlocked);
  EXPECT_EQ(now.trainingRooms[7].minBattlePassLevel, 50);
  EXPECT_EQ(now.challenges.challenges.size(), 122u);
  EXPECT_EQ(now.speedIndex, 1);
  EXPECT_EQ(now.waitTime, 3);
  EXPECT_EQ(now.musicMultiplier, 1.f);
  EXPECT_EQ(now.adShop.availableAds, 5);
  EXPECT_EQ(now.dailyRewards.amount, (std::array<int, 7>{5000, 2, 10000, 3, 20000, 4, 1}));
  // A search that starts from position 0 backwards can match only at position 0, so this means
  // "begins with Warrior_". Any other name gives npos.
  EXPECT_EQ(now.equipment.playerName.rfind("Warrior_", 0), 0u);
  // Starting the game must not create the file. It first appears with a call of Guardar.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(problems.empty());
}

// Reads the saved file with the nrbf reader rather than SaveFile::Parse and compares it with names
// written out by hand. A member renamed or moved in both the encoder and the decoder would still
// pass a round trip, but it fails here.
TEST_F(SaveTest, TheFileHoldsEveryRecordWithItsMembersInStoredOrder) {
  EstadoJuego* state = MakeState();
  // One relic and one prize guarantee that the file has a Relic and a PrizeBP record. An empty
  // list would leave the search below with nothing to find for those classes.
  state->relics.push_back(std::make_shared<Relic>(Relic::RelicType::FIRE, 4));
  state->battlePass.rewards.push_back(PrizeBP{3, true, PrizeTypes::CHEST, 1});
  state->Guardar();
  auto graph = nrbf::Read(ReadBytes(file));
  ASSERT_TRUE(graph) << graph.error().ToString();

  using Names = std::vector<std::string>;
  // The order of the classes in this table does not matter, but the order of the names within a
  // class does, because the vectors are compared position by position. The <X>k__BackingField
  // names belong to the fields behind C# auto-properties and are matched literally like the rest.
  const std::pair<std::string, Names> expected[] = {
      {"DatosAGuardar",
       {"notificationsEnabled",
        "nextLoadingTip",
        "unitAttributes",
        "fortressAttributes",
        "cardAttributes",
        "trainingRooms",
        "relics",
        "equipment",
        "battlePass",
        "challenges",
        "levelsProgress",
        "speedIndex",
        "waitTime",
        "dailyRewards",
        "numTotalSuccessGames",
        "bank",
        "adShop",
        "isFirstTime",
        "isFirstTimeWarriors",
        "isFirstTimeTraining",
        "isFirstTimeTreasure",
        "isFirstTimeSurvival",
        "survivalCheckpoint",
        "numDailyUsesEndTrainingNow",
        "numDailyGamesOracles",
        "numDailyGamesSurvival",
        "promoCodesUsed",
        "musicMultiplier",
        "sfxMultiplier",
        "lastWorldShared",
        "subscribed",
        "lastWorldRated",
        "rated",
        "motivation",
        "bonusCompleted",
        "numOnlineGames",
        "numOnlineWins"}},
      {"Equipment",
       {"playerName", "currentPlayerSubname", "playerSubnamesPurchased", "currentPlayerAvatar",
        "playerAvatarsPurchased", "actualLevel", "currentExp", "totalExp", "coins", "adsCoins", "timeElixirs",
        "healthElixirs", "army", "cards", "fortress", "probEnemyDropCoin", "probEnemyDropCard"}},
      {"UnitAttributes",
       {"collectedCards", "unlocked", "currentHealthLevel", "currentTrainingHealthLevel", "currentAttackLevel",
        "currentTrainingAttackLevel", "currentDefenseLevel", "currentTrainingDefenseLevel", "currentSpeedLevel",
        "currentTrainingSpeedLevel"}},
      {"FortressAttributes", {"currentHealthLevel", "currentDefenseLevel", "currentManaLevel"}},
      {"CardAttributes", {"collectedCards", "unlocked", "currentLevel"}},
      {"LevelsProgress", {"indexCurrentGameLevel", "indexLastLevel", "laps", "openedChests", "knivesPlayed"}},
      {"Relic",
       {"descriptionsES", "descriptionsEN", "azardRelicType", "descriptionES", "descriptionEN", "relicType", "amount",
        "unitID", "slot", "coinsRedeem"}},
      {"TrainingRoom", {"numRoom", "minBattlePassLevel", "idUnit", "attrTypeSelected", "startTime", "unlocked"}},
      {"PrizeBP", {"level", "isPremium", "type", "amount"}},
      {"BattlePass", {"id", "actualLevel", "currentExp", "rewards"}},
      {"Challenges", {"idDays", "idSeason", "challenges"}},
      {"Challenge",
       {"<ChallengeType>k__BackingField", "<CurrentAmount>k__BackingField", "targetAmount", "<Obtained>k__BackingField",
        "<DescriptionEn>k__BackingField", "<DescriptionEs>k__BackingField", "<Active>k__BackingField",
        "<Daily>k__BackingField", "<FirstTime>k__BackingField", "<MinWorld>k__BackingField"}},
      {"DailyRewards", {"lastConnectionDate", "concurrentDays", "obtained", "types", "amount"}},
      {"Bank", {"levelIncome", "levelCapacity", "lastCollectionDate", "partialCollectionDate", "partialAccumulated"}},
      {"AdShop", {"availableAds", "startBatchAdsDate", "difTime", "lastPurchaseDoubleCoins", "lastPurchaseDoubleExp"}},
  };
  for (const auto& [cls, names] : expected) {
    bool found = false;
    // Walks the object indexes until the first record of the class turns up. Objects that are not
    // class records give a null pointer and are skipped. One record per class is compared, so
    // later records of the same class are not looked at.
    for (std::uint32_t i = 0; i < graph->size() && !found; ++i) {
      const nrbf::ClassObject* c = graph->GetClass(nrbf::Ref{i});
      if (!c || c->layout.name != cls) continue;
      found = true;
      EXPECT_EQ(c->layout.memberNames, names) << cls;
      // The library is optional in the layout, so a record stored without one fails as well as a
      // record with another name.
      EXPECT_EQ(c->layout.library, std::optional<std::string>(SaveFile::kLibrary)) << cls;
    }
    // Without this check a class absent from the file would pass, since the loop would end without
    // having compared anything.
    EXPECT_TRUE(found) << cls << " is not in the file";
  }
  EXPECT_EQ(graph->GetClass(*graph->root)->layout.name, "DatosAGuardar");
}

// ---------------------------------------------------------------- round trip

TEST_F(SaveTest, EveryMemberSurvivesASaveAndTheNextStart) {
  EstadoJuego* state = MakeState();
  // The sample is a temporary that is moved from here. The comparison after the restart calls
  // Sample() again, so Sample() has to return equal content on each call.
  Sample().MoveInto(*state);
  EXPECT_TRUE(state->bonusShowing);  // stored as bonusCompleted
  state->Guardar();

  EstadoJuego* again = Restart();
  EXPECT_EQ(ListingOf(DatosAGuardar::From(*again)), ListingOf(Sample()));
  // The message is evaluated only when the expectation fails, that is when problems has an entry,
  // so front() is not reached on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// The file is a graph of references, so one object in two places must come back as one object.
// Loading it as two equal copies would let later changes to one slot miss the other.
TEST_F(SaveTest, ARelicHeldTwiceIsStoredOnceAndLoadsAsOneRelic) {
  EstadoJuego* state = MakeState();
  auto shared = std::make_shared<Relic>(Relic::RelicType::FROZEN, 6);
  // Three list slots but two relics: slots 0 and 2 point to the same object.
  state->relics = {shared, std::make_shared<Relic>(Relic::RelicType::FIRE, 2), shared};
  state->Guardar();
  EstadoJuego* again = Restart();
  ASSERT_EQ(again->relics.size(), 3u);
  // These compare the shared pointers, not the contents, so equal copies would not satisfy the
  // first and the second would hold even for equal relics.
  EXPECT_EQ(again->relics[0], again->relics[2]);
  EXPECT_NE(again->relics[0], again->relics[1]);
  // A write through slot 0 has to be visible through slot 2, which proves the sharing from the
  // user's side.
  again->relics[0]->slot = 1;
  EXPECT_EQ(again->relics[2]->slot, 1);
}

TEST_F(SaveTest, TextsAndDatesTheFormatCannotHoldAreStoredAsNearAsPossible) {
  EstadoJuego* state = MakeState();
  // The bytes FF and FE cannot occur in UTF-8. Each one is replaced on its own by U+FFFD, stored
  // as EF BF BD, so two bad bytes give two replacement characters and the text around them stays.
  state->equipment.playerName = "Bad\xff\xfe name";                       // not UTF-8
  state->adShop.startBatchAdsDate = DateTime(-5, DateTimeKind::Utc);      // before the first date
  // The shift gives about 4.6e18 ticks, while the last representable date is at about 3.16e18, so
  // the value is pulled back to that last date. The -5 above is pulled up to 0 in the same way,
  // and its Utc kind is kept.
  state->adShop.lastPurchaseDoubleExp = DateTime(std::int64_t(1) << 62);  // past the last date
  state->Guardar();
  // Adjusting a value to what the format can hold is not reported as a problem.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EstadoJuego* again = Restart();
  EXPECT_EQ(again->equipment.playerName, "Bad\xEF\xBF\xBD\xEF\xBF\xBD name");
  EXPECT_EQ(again->adShop.startBatchAdsDate.ticks, 0);
  EXPECT_EQ(again->adShop.startBatchAdsDate.kind, DateTimeKind::Utc);
  // A tick is 100 ns, so 9,999,999 ticks after 23:59:59 is the last tick before the year 10000.
  EXPECT_EQ(again->adShop.lastPurchaseDoubleExp, DateTime::Create(9999, 12, 31, 23, 59, 59) + TimeSpan(9'999'999));
}

// ---------------------------------------------------------------- the load's repairs

struct FileCase {
  const char* name;
  // Either edit may be null, and LoadCase then skips it. Use this one for values the C++ records
  // can hold, and editGraph for damage they cannot express, such as a null, a missing member or an
  // array of the wrong length.
  std::function<void(DatosAGuardar&)> editRecords;  // before encoding
  std::function<void(nrbf::Graph&)> editGraph;      // after
  // Called without a null test, so each case must supply it. It sees the state after the load has
  // finished.
  std::function<void(const EstadoJuego&)> check;
  // When left out, the case checks only the resulting state and says nothing about whether a
  // warning was logged.
  const char* logged = nullptr;  // a warning that must mention this, if set
};

// Runs table-driven cases inside a single test. The folder is not emptied between cases: each one
// overwrites the save file and clears the collected problems instead.
class SaveRepairTest : public SaveTest {
 protected:
  // Writes the sample save edited by the case, starts the game on it and checks.
  void LoadCase(const FileCase& c) {
    SCOPED_TRACE(c.name);
    // A warning left from the previous case could otherwise satisfy the Logged check of this one.
    problems.clear();
    DatosAGuardar d = Sample();
    if (c.editRecords) c.editRecords(d);
    nrbf::Graph g = SaveFile::ToGraph(d);
    if (c.editGraph) c.editGraph(g);
    // The edited graph goes straight to the file, bypassing Guardar, so the damage reaches the
    // load as the case made it.
    WriteBytes(file, Bytes(g));
    EstadoJuego* state = Restart();
    // A refused file could still end in a plausible first-run state and pass some of the checks
    // for the wrong reason. As the folder is kept between cases, one refusal also makes the later
    // cases of the same test fail here.
    EXPECT_TRUE(FilesStartingWith("datos.dat.damaged").empty()) << "the file was refused";
    c.check(*state);
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << "no warning mentions " << c.logged;
    }
  }
};

void SetActive(DatosAGuardar& d, int count) {
  // Sets the flag on every entry, so whatever the sample had active is overwritten. With count 4,
  // entries 0 to 3 are active and the rest are not.
  for (std::size_t i = 0; i < d.challenges.challenges.size(); ++i) d.challenges.challenges[i].Active = int(i) < count;
}

TEST_F(SaveRepairTest, TheLoadsOwnRepairs) {
  // The rule for the challenge book hits exactly 4 active entries, so 3 and 5 are tested as its
  // neighbours on both sides. A condition written as "4 or more" or "4 or fewer" would fail one of
  // them.
  const FileCase cases[] = {
      {"an empty player name gets a new one", [](DatosAGuardar& d) { d.equipment.playerName = ""; }, nullptr,
       [](const EstadoJuego& s) { EXPECT_EQ(s.equipment.playerName.rfind("Warrior_", 0), 0u); }},
      {"a null player name gets a new one", nullptr,
       [](nrbf::Graph& g) { SetMember(g, "equipment.playerName", Value::Null()); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.equipment.playerName.rfind("Warrior_", 0), 0u);
         // The prefix alone is 8 characters long, so something must follow it.
         EXPECT_GT(s.equipment.playerName.size(), 8u);
       }},
      {"exactly 4 active challenges: a new book", [](DatosAGuardar& d) { SetActive(d, 4); }, nullptr,
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.challenges.challenges.size(), 122u);
         EXPECT_TRUE(s.challenges.GetAllActiveChallenges().empty());
         EXPECT_EQ(s.challenges.idDays, "");
         // Compared with a newly built book, which shows that the texts also come from the
         // built-in set.
         EXPECT_EQ(s.challenges.challenges[5].DescriptionEn, Challenges("", "").challenges[5].DescriptionEn);
       }},
      {"3 active challenges: the book is kept", [](DatosAGuardar& d) { SetActive(d, 3); }, nullptr,
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.challenges.GetAllActiveChallenges().size(), 3u);
         // The sample's own id is still there. A replaced book would have an empty one, as in the
         // case before.
         EXPECT_EQ(s.challenges.idDays, "27122025");
       }},
      {"5 active challenges: the book is kept", [](DatosAGuardar& d) { SetActive(d, 5); }, nullptr,
       [](const EstadoJuego& s) { EXPECT_EQ(s.challenges.GetAllActiveChallenges().size(), 5u); }},
      {"no knivesPlayed member: 90 false flags", nullptr,
       [](nrbf::Graph& g) { RemoveMember(g, "levelsProgress.knivesPlayed"); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.levelsProgress.knivesPlayed, std::vector<bool>(90, false));
         // The value 2 comes from the file: only the missing flags are filled in, and the rest of
         // the record is not reset.
         EXPECT_EQ(s.levelsProgress.laps, 2);
       }},
      {"a null knivesPlayed: 90 false flags", nullptr,
       [](nrbf::Graph& g) { SetMember(g, "levelsProgress.knivesPlayed", Value::Null()); },
       [](const EstadoJuego& s) { EXPECT_EQ(s.levelsProgress.knivesPlayed, std::vector<bool>(90, false)); }},
  };
  for (const FileCase& c : cases) LoadCase(c);
}

// The replacement name is random. If it did not reach the file with the next save, the second
// start would find the empty name again and draw a different one.
TEST_F(SaveRepairTest, ANewNameFromTheRepairIsStoredWithTheNextSave) {
  DatosAGuardar d = Sample();
  d.equipment.playerName = "";
  WriteBytes(file, *SaveFile::Serialize(d).value);
  EstadoJuego* state = MakeState();
  const std::string name = state->equipment.playerName;
  state->Guardar();
  EXPECT_EQ(Restart()->equipment.playerName, name);
}

// Damaged content of a readable file: brought to the fixed sizes and first-run records.
TEST_F(SaveRepairTest, MissingShortAndNullContentIsMended) {
  // Many checks look at a mended entry and at something beside it, to show that the repair stays
  // local. The last field is the text the warning must contain, starting in most cases with the
  // path of the damaged place.
  const FileCase cases[] = {
      {"unitAttributes null", nullptr, [](nrbf::Graph& g) { SetMember(g, "unitAttributes", Value::Null()); },
       [](const EstadoJuego& s) {
         // A fatal failure inside a lambda leaves only that lambda. LoadCase goes on to the
         // warning check, and the loop goes on to the next case.
         ASSERT_EQ(s.unitAttributes.size(), 67u);
         EXPECT_TRUE(s.unitAttributes[0].unlocked);
         EXPECT_EQ(s.unitAttributes[66], UnitAttributes{});
         EXPECT_EQ(s.equipment.coins, 123456);
       },
       "unitAttributes: null"},
      {"unitAttributes short", nullptr, [](nrbf::Graph& g) { Shorten(g, "unitAttributes", 10); },
       [](const EstadoJuego& s) {
         ASSERT_EQ(s.unitAttributes.size(), 67u);
         // Entry 9 is the last of the ten kept from the file, and entry 10 is the first one filled
         // in with a default record.
         EXPECT_EQ(s.unitAttributes[9].collectedCards, 28);
         EXPECT_EQ(s.unitAttributes[10], UnitAttributes{});
       },
       "unitAttributes: 10 entries, 67 expected"},
      {"a null unit record", nullptr, [](nrbf::Graph& g) { SlotAt(g, "unitAttributes[5]") = Value::Null(); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.unitAttributes[5], UnitAttributes{});
         // The null record is filled in place, so unit 6 keeps its index. Positions carry meaning
         // in this array, unlike in the relic list, where a null is dropped.
         EXPECT_EQ(s.unitAttributes[6].collectedCards, 19);
       },
       "unitAttributes[5]: null"},
      {"fortressAttributes missing", nullptr, [](nrbf::Graph& g) { RemoveMember(g, "fortressAttributes"); },
       [](const EstadoJuego& s) { EXPECT_EQ(s.fortressAttributes, std::vector<FortressAttributes>(15)); },
       "fortressAttributes: missing"},
      {"cardAttributes long", nullptr,
       [](nrbf::Graph& g) {
         auto& a = g.Array(*SlotAt(g, "cardAttributes").AsRef());
         // The added slots all refer to the same valid record as entry 0, so the length is the
         // only thing wrong. Passing an element of the vector itself to resize is allowed by the
         // standard.
         a.elements.resize(40, a.elements[0]);
       },
       [](const EstadoJuego& s) { EXPECT_EQ(s.cardAttributes.size(), 25u); },
       "cardAttributes: 40 entries, 25 expected"},
      {"trainingRooms short", nullptr, [](nrbf::Graph& g) { Shorten(g, "trainingRooms", 3); },
       [](const EstadoJuego& s) {
         ASSERT_EQ(s.trainingRooms.size(), 8u);
         EXPECT_EQ(s.trainingRooms[2].minBattlePassLevel, 11);
         EXPECT_EQ(s.trainingRooms[7].numRoom, 7);
         // Rooms 0 to 2 come from the file and the others are built from the first-run table, so
         // room 7 gets its own number and its level 50 rather than zeros.
         EXPECT_EQ(s.trainingRooms[7].minBattlePassLevel, 50);
         EXPECT_TRUE(s.trainingRooms[7].IsFree());
       },
       "trainingRooms: 3 entries"},
      {"equipment null", nullptr, [](nrbf::Graph& g) { SetMember(g, "equipment", Value::Null()); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.equipment.army, (std::array<int, 4>{62, -1, -1, -1}));
         EXPECT_EQ(s.equipment.playerName.rfind("Warrior_", 0), 0u);
         // A null record is replaced alone; the members next to it keep the file's values.
         EXPECT_EQ(s.numOnlineWins, 31);
       },
       "equipment: null"},
      {"army short", nullptr, [](nrbf::Graph& g) { Shorten(g, "equipment.army", 2); },
       [](const EstadoJuego& s) {
         // The first two entries are the file's. The gap is filled with the first-run army's -1,
         // not with 0.
         EXPECT_EQ(s.equipment.army, (std::array<int, 4>{62, 7, -1, -1}));
       },
       "equipment.army: 2 entries"},
      {"dailyRewards types null", nullptr, [](nrbf::Graph& g) { SetMember(g, "dailyRewards.types", Value::Null()); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.dailyRewards.types, DailyRewards().types);
         // The first-run amount for this day is 1, so 7 shows that the amounts were still read
         // from the file.
         EXPECT_EQ(s.dailyRewards.amount[6], 7);
       },
       "dailyRewards.types: null"},
      {"openedChests short", nullptr, [](nrbf::Graph& g) { Shorten(g, "levelsProgress.openedChests", 10); },
       [](const EstadoJuego& s) {
         ASSERT_EQ(s.levelsProgress.openedChests.size(), 72u);
         EXPECT_TRUE(s.levelsProgress.openedChests[9]);
         EXPECT_FALSE(s.levelsProgress.openedChests[12]);
       },
       "levelsProgress.openedChests: 10 entries"},
      {"a null relic in the list", nullptr, [](nrbf::Graph& g) { SlotAt(g, "relics[1]") = Value::Null(); },
       [](const EstadoJuego& s) {
         ASSERT_EQ(s.relics.size(), 2u);
         // Dropping the null closes the gap: the relic that was at index 2 is now at index 1.
         EXPECT_EQ(s.relics[1]->descriptionEN, "Relic 2");
       },
       "relics[1]: null; dropped"},
      {"a list counting more than it holds", nullptr,
       [](nrbf::Graph& g) {
         *g.Class(*SlotAt(g, "equipment.playerSubnamesPurchased").AsRef()).Find("_size") = Primitive::FromInt32(99);
       },
       [](const EstadoJuego& s) {
         // The claimed count of 99 is cut to the 4 entries the array holds, and all of them are
         // taken, including the last 0.
         EXPECT_EQ(s.equipment.playerSubnamesPurchased, (std::vector<int>{1, 3, 8, 0}));
       },
       "the list counts 99 entries but holds 4"},
      {"no challenges in the book", nullptr,
       [](nrbf::Graph& g) { SetMember(g, "challenges.challenges", Value::Null()); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.challenges.challenges.size(), 122u);
         EXPECT_EQ(s.challenges.idDays, "");
       },
       "the book is replaced"},
      {"promoCodesUsed missing", nullptr, [](nrbf::Graph& g) { RemoveMember(g, "promoCodesUsed"); },
       [](const EstadoJuego& s) { EXPECT_TRUE(s.promoCodesUsed.empty()); }, "promoCodesUsed: missing"},
      {"a relic description table short", nullptr, [](nrbf::Graph& g) { Shorten(g, "relics[0].descriptionsEN", 3); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.relics[0]->descriptionsEN[2], "Damage 2/0");  // the file's texts, not the built-in ones
         // Indexes 0 to 2 are kept from the file; from index 3 on the built-in texts fill the
         // table.
         EXPECT_EQ(s.relics[0]->descriptionsEN[3], "Frozen damage");
       },
       "relics[0].descriptionsEN: 3 entries"},
      {"a relic description table missing", nullptr, [](nrbf::Graph& g) { RemoveMember(g, "relics[0].descriptionsES"); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.relics[0]->descriptionsES, Relic::DefaultDescriptionsES());
         EXPECT_EQ(s.relics[0]->descriptionsEN[2], "Damage 2/0");  // the other table is still the file's
       },
       "relics[0].descriptionsES: missing"},
      {"a relic description table null", nullptr,
       [](nrbf::Graph& g) { SetMember(g, "relics[1].descriptionsEN", Value::Null()); },
       [](const EstadoJuego& s) { EXPECT_EQ(s.relics[1]->descriptionsEN, Relic::DefaultDescriptionsEN()); },
       "relics[1].descriptionsEN: null"},
      {"a null relic description", nullptr, [](nrbf::Graph& g) { SlotAt(g, "relics[0].descriptionsEN[5]") = Value::Null(); },
       [](const EstadoJuego& s) {
         EXPECT_EQ(s.relics[0]->descriptionsEN[4], "Damage 4/0");
         EXPECT_EQ(s.relics[0]->descriptionsEN[5], "Poison defense");
         EXPECT_EQ(s.relics[0]->descriptionsEN[6], "Damage 6/0");
       },
       "relics[0].descriptionsEN[5]: null; set to the built-in text"},
  };
  for (const FileCase& c : cases) LoadCase(c);
}

// What replaces an unknown number depends on the place: a relic becomes STUNT, a training room
// loses its selection, a prize becomes COINS, and a challenge is removed from the book.
TEST_F(SaveRepairTest, EnumerationValuesOutOfRangeAreMended) {
  const FileCase cases[] = {
      {"relic type 99", nullptr,
       [](nrbf::Graph& g) { SlotAt(g, "relics[0].relicType") = EnumLike(g, "relics[0].relicType", 99); },
       [](const EstadoJuego& s) { EXPECT_EQ(s.relics[0]->relicType, Relic::RelicType::STUNT); },
       "unknown relic type 99"},
      {"training attribute 9", nullptr,
       [](nrbf::Graph& g) {
         SlotAt(g, "trainingRooms[1].attrTypeSelected") = EnumLike(g, "trainingRooms[1].attrTypeSelected", 9);
       },
       [](const EstadoJuego& s) { EXPECT_FALSE(s.trainingRooms[1].attrTypeSelected.has_value()); },
       "unknown attribute 9"},
      {"battle-pass prize type 7", nullptr,
       [](nrbf::Graph& g) { SlotAt(g, "battlePass.rewards[0].type") = EnumLike(g, "battlePass.rewards[0].type", 7); },
       [](const EstadoJuego& s) { EXPECT_EQ(s.battlePass.rewards[0].type, PrizeTypes::COINS); },
       "unknown prize type 7"},
      {"daily reward type 50", nullptr,
       [](nrbf::Graph& g) { SlotAt(g, "dailyRewards.types[2]") = EnumLike(g, "dailyRewards.types[2]", 50); },
       [](const EstadoJuego& s) { EXPECT_EQ(s.dailyRewards.types[2], PrizeTypes::COINS); }, "unknown prize type 50"},
      {"challenge kind 500", nullptr,
       [](nrbf::Graph& g) {
         const std::string p = "challenges.challenges[7].<ChallengeType>k__BackingField";
         // Since C++17 the right side of an assignment is evaluated first, so the slot reference
         // is taken only after EnumLike has finished with the graph.
         SlotAt(g, p) = EnumLike(g, p, 500);
       },
       [](const EstadoJuego& s) {
         // One of the 122 entries is dropped and the later ones move down, so index 7 now holds
         // the challenge of kind 8.
         EXPECT_EQ(s.challenges.challenges.size(), 121u);
         EXPECT_EQ(s.challenges.challenges[7].ChallengeType, ChallengeTypes(8));
       },
       "unknown challenge kind 500"},
  };
  for (const FileCase& c : cases) LoadCase(c);
}

// ---------------------------------------------------------------- graphs that are not saves

TEST(SaveGraphTest, AGraphThatIsNotASaveIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::function<void(nrbf::Graph&)> edit;
    const char* reason;
  };
  // The line between mending and refusing: nulls, missing members and wrong lengths are repaired,
  // but a value of the wrong type or class rejects the whole save, and the reason names the path
  // to it.
  const Case cases[] = {
      {"another root class", [](nrbf::Graph& g) { g.root = *SlotAt(g, "bank").AsRef(); },
       "the root object is a Bank record, not a DatosAGuardar record"},
      {"a text as root", [](nrbf::Graph& g) { g.root = g.AddString("DatosAGuardar"); }, "the root object is a text"},
      {"coins as a text", [](nrbf::Graph& g) { SetMember(g, "equipment.coins", g.AddString("lots")); },
       "equipment.coins: expected Int32, found a text"},
      {"a volume as an Int32", [](nrbf::Graph& g) { SetMember(g, "musicMultiplier", Primitive::FromInt32(1)); },
       "musicMultiplier: expected Single, found a Int32"},
      {"equipment of another class", [](nrbf::Graph& g) { SetMember(g, "equipment", *SlotAt(g, "bank").AsRef()); },
       "equipment: expected a Equipment record, found a Bank record"},
      {"a unit record of another class",
       [](nrbf::Graph& g) { SlotAt(g, "unitAttributes[3]") = *SlotAt(g, "cardAttributes[0]").AsRef(); },
       "unitAttributes[3]: expected a UnitAttributes record, found a CardAttributes record"},
      {"an army of texts",
       [](nrbf::Graph& g) {
         // This array is also too short, which alone would be mended. The wrong element type must
         // still win and be reported at index 0.
         SetMember(g, "equipment.army", g.AddArray(nrbf::MemberType::OfString(), {g.AddString("62")}));
       },
       "equipment.army[0]: expected Int32, found a text"},
      {"relics as an array, not a list",
       [](nrbf::Graph& g) { SetMember(g, "relics", g.AddArray(nrbf::MemberType::OfObject(), {})); },
       "relics: expected a list, found an array"},
      {"a relic type as a text", [](nrbf::Graph& g) { SlotAt(g, "relics[0].relicType") = g.AddString("FIRE"); },
       "relics[0].relicType: expected an enumeration value, found a text"},
      {"an optional date as a text",
       [](nrbf::Graph& g) { SetMember(g, "bank.lastCollectionDate", g.AddString("today")); },
       "bank.lastCollectionDate: expected a date or null"},
  };
  for (const Case& c : cases) {
    nrbf::Graph g = SampleGraph();
    c.edit(g);
    auto decoded = SaveFile::FromGraph(g);
    EXPECT_FALSE(decoded) << c.name;
    // A substring search, so the message may carry more text around the expected reason.
    EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << c.name << ": " << decoded.error;
    // The same through the bytes of a file, where the reader sees it first.
    auto bytes = nrbf::Write(g);
    ASSERT_TRUE(bytes) << c.name;
    // Only the refusal is checked here, as the wording may differ when the reader is the one to
    // object.
    EXPECT_FALSE(SaveFile::Parse(bytes.value())) << c.name;
  }
}

// Random damage to a sound save: every variant is refused cleanly or loads.
TEST(SaveGraphTest, RandomlyDamagedSavesNeverBreakTheLoad) {
  auto good = SaveFile::Serialize(Sample());
  ASSERT_TRUE(good);
  // The fixed seed gives the same damage on each run, so a failure reported for a round can be
  // reproduced.
  std::mt19937 rng(20251227);
  int loaded = 0;
  for (int round = 0; round < 800; ++round) {
    std::vector<std::uint8_t> b = *good.value;
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // The buffer must not be empty here, or the modulo would divide by zero. The refill at the
      // end of each edit sees to that.
      const std::size_t at = rng() % b.size();
      switch (rng() % 3) {
        case 0:
          b[at] = std::uint8_t(rng());
          break;
        case 1:
          // Removes 1 to 8 bytes, clipped at the end. With 100 bytes, at = 97 and a draw of 7, the
          // end would be 105 and is cut to 100, so 3 bytes go.
          b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + rng() % 8)));
          break;
        default:
          // Cuts the file at this point. Position 0 leaves nothing, which is the case the refill
          // below handles.
          b.resize(at);
          break;
      }
      if (b.empty()) b.push_back(0);
    }
    auto decoded = SaveFile::Parse(b);
    if (!decoded) {
      EXPECT_FALSE(decoded.error.empty());
      continue;
    }
    ++loaded;
    // Whatever the load accepts must be storable again, or the player could play on but not save.
    EXPECT_TRUE(SaveFile::Serialize(decoded.value->data)) << "round " << round;
  }
  // Keeps the test meaningful: if every variant were refused, the branch above would never run.
  EXPECT_GT(loaded, 0);  // some damage (in values) still loads
}

// ---------------------------------------------------------------- damaged files and the backup

struct DamagedFile {
  const char* name;
  // A function rather than ready bytes, so the samples are built when a test asks for them and not
  // during static initialization, where the order between source files is not fixed.
  std::function<std::vector<std::uint8_t>()> bytes;
};

// Seeded with a constant, so repeated calls return identical bytes.
std::vector<std::uint8_t> Garbage() {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> b(5000);
  for (auto& x : b) x = std::uint8_t(rng());
  return b;
}

// The entries fail at different depths: no bytes, a stream that breaks off, bytes that are no
// stream, a well-formed stream with a foreign root class, and a proper save with one value of the
// wrong type.
const DamagedFile kDamagedFiles[] = {
    {"empty", [] { return std::vector<std::uint8_t>(); }},
    {"truncated",
     [] {
       auto b = *SaveFile::Serialize(Sample()).value;
       b.resize(b.size() / 2);
       return b;
     }},
    {"garbage", Garbage},
    {"another program's stream",
     [] {
       nrbf::Graph g;
       g.root = g.AddClass("Settings", "Other, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
       g.AddMember(*g.root, "volume", Primitive::FromInt32(3));
       return Bytes(g);
     }},
    {"a member of the wrong type",
     [] {
       nrbf::Graph g = SampleGraph();
       SetMember(g, "equipment.coins", g.AddString("lots"));
       return Bytes(g);
     }},
};

TEST_F(SaveTest, ADamagedFileIsKeptAsideAndTheBackupLoads) {
  const std::vector<std::uint8_t> backup = *SaveFile::Serialize(Sample()).value;
  for (const DamagedFile& c : kDamagedFiles) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder, because the check below expects exactly one file set aside.
    fs::remove_all(dir);
    fs::create_directories(dir);
    problems.clear();
    const std::vector<std::uint8_t> damaged = c.bytes();
    WriteBytes(file, damaged);
    WriteBytes(SaveFile::BackupPath(file.string()), backup);

    EstadoJuego* state = Restart();
    EXPECT_EQ(ListingOf(DatosAGuardar::From(*state)), ListingOf(Sample()));
    const auto aside = FilesStartingWith("datos.dat.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), damaged);
    // The damaged file was moved, not copied, so its old path is free until the next save.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(Logged("cannot be read"));
    EXPECT_TRUE(Logged("loaded the backup"));

    // The next save writes a new file; the damaged one is left alone, the backup too.
    state->equipment.coins = 5;
    state->Guardar();
    EXPECT_EQ(Restart()->equipment.coins, 5);
    EXPECT_EQ(ReadBytes(aside[0]), damaged);
    // With no file at the main path, the save has nothing to turn into a backup. The sound backup
    // therefore survives and is not replaced by the damaged content.
    EXPECT_EQ(ReadBytes(SaveFile::BackupPath(file.string())), backup);
  }
}

TEST_F(SaveTest, ADamagedFileWithoutASoundBackupGivesTheFirstRunState) {
  for (const DamagedFile& c : kDamagedFiles) {
    for (const bool damagedBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (damagedBackup ? ", damaged backup" : ", no backup"));
      fs::remove_all(dir);
      fs::create_directories(dir);
      problems.clear();
      WriteBytes(file, c.bytes());
      if (damagedBackup) WriteBytes(SaveFile::BackupPath(file.string()), Garbage());

      EstadoJuego* state = Restart();
      EXPECT_EQ(ListingWithoutName(DatosAGuardar::From(*state)), ListingWithoutName(DatosAGuardar::FirstRun()));
      EXPECT_EQ(FilesStartingWith("datos.dat.damaged-").size(), 1u);
      // The backup is set aside under its own prefix. The two prefixes do not overlap, so neither
      // count includes the other's files.
      EXPECT_EQ(FilesStartingWith("datos.dat.bak.damaged-").size(), damagedBackup ? 1u : 0u);
      EXPECT_TRUE(Logged("starting with a new player's state"));
      state->Guardar();
      // After losing both files the game must still be able to write a save that parses.
      EXPECT_TRUE(SaveFile::Parse(ReadBytes(file)));
    }
  }
}

TEST_F(SaveTest, TwoDamagedFilesInOneSecondKeepBothAside) {
  // The folder is not emptied between the two rounds, and both starts normally fall within one
  // second. Garbage() returns the same bytes each time, so only the number of files can show that
  // the second did not overwrite the first.
  for (int i = 0; i < 2; ++i) {
    WriteBytes(file, Garbage());
    Restart();
  }
  EXPECT_EQ(FilesStartingWith("datos.dat.damaged-").size(), 2u);
}

// ---------------------------------------------------------------- writing

TEST_F(SaveTest, ASaveReplacesTheFileWholeAndKeepsThePreviousOneAsBackup) {
  EstadoJuego* state = MakeState();
  state->equipment.coins = 1;
  state->Guardar();
  // The first save has no predecessor, so there is nothing to keep as a backup yet.
  EXPECT_FALSE(fs::exists(SaveFile::BackupPath(file.string())));
  state->equipment.coins = 2;
  state->Guardar();

  auto current = SaveFile::Parse(ReadBytes(file));
  auto previous = SaveFile::Parse(ReadBytes(SaveFile::BackupPath(file.string())));
  ASSERT_TRUE(current && previous);
  EXPECT_EQ(current.value->data.equipment.coins, 2);
  EXPECT_EQ(previous.value->data.equipment.coins, 1);
  // The temporary file must be gone once it has taken the place of the save.
  EXPECT_TRUE(FilesStartingWith("datos.dat.tmp").empty());
  EXPECT_EQ(state->saveRequests, 2);
}

TEST_F(SaveTest, AFailedWriteLeavesThePreviousSaveUntouched) {
  EstadoJuego* state = MakeState();
  state->equipment.coins = 1;
  state->Guardar();
  const auto before = ReadBytes(file);
  {
    // The limit holds only within this block. It has to be smaller than a whole save, otherwise
    // the write would succeed and the checks below would fail.
    ScopedFileSizeLimit full(4096);  // the temporary file cannot be written whole
    state->equipment.coins = 2;
    state->Guardar();
  }
  EXPECT_TRUE(Logged("the save failed, the previous one is kept"));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(FilesStartingWith("datos.dat.tmp").empty());

  // The failed save left the value 2 in memory, so simply saving again stores it once there is
  // room.
  state->Guardar();
  EXPECT_EQ(Restart()->equipment.coins, 2);
}

TEST_F(SaveTest, TheSaveFolderIsMadeWhenMissing) {
  // Set before the state is made, with two folder levels missing, so the folders have to be
  // created recursively.
  EstadoJuego::persistentDataPath = (dir / "new" / "folder").string();
  EstadoJuego* state = MakeState();
  state->Guardar();
  EXPECT_TRUE(SaveFile::Parse(ReadBytes(dir / "new" / "folder" / "datos.dat")));
}

TEST_F(SaveTest, ResetDeletesTheSaveAndItsBackupAndStartsOver) {
  EstadoJuego* state = MakeState();
  state->equipment.coins = 1;
  state->Guardar();
  // The second save is needed to produce a backup; after a single one there would be nothing for
  // Reset to delete there.
  state->Guardar();
  ASSERT_TRUE(fs::exists(SaveFile::BackupPath(file.string())));

  state->Reset();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(SaveFile::BackupPath(file.string())));
  // Reset works on the same object, so the pointer stays usable and now shows first-run values.
  EXPECT_EQ(state->equipment.coins, 0);
  EXPECT_TRUE(state->isFirstTime);
}

TEST_F(SaveTest, SavesGoOnlyWhereTheHooksSay) {
  EstadoJuego::onSave = nullptr;  // in memory: counted only
  EstadoJuego* state = MakeState();
  state->Guardar();
  // The request is counted even though no hook is set to write it.
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_FALSE(fs::exists(file));

  // Guardar saves the state it is called on, even when another one is registered.
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  EstadoJuego other;
  // This state has a path of its own. If the save used the registered state instead, the coins
  // would not be 77 and the main file would appear, which the last check rules out.
  other.rutaArchivo = (dir / "other.dat").string();
  other.equipment.coins = 77;
  other.Guardar();
  EXPECT_EQ(SaveFile::Parse(ReadBytes(dir / "other.dat")).value->data.equipment.coins, 77);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace save_test
