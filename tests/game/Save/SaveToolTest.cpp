// The vellmora-save tool, run as a program: dump, check, new, load-json and its usage errors.
#include <sys/stat.h>

#include <functional>

#include "Managers/SaveJson.h"
#include "SaveFixture.h"
#include "SaveGraphEdit.h"
#include "SaveSample.h"

namespace save_test {
namespace {

// Each test runs the real program in the fixture's directory and judges it by exit code, stdout
// and stderr. Many tests write through file and then name datos.dat to the tool, or the other way
// round, so the two must stay the same path.
class SaveToolTest : public SaveTest {
 protected:
  // The arguments go through a shell as one string, so words are split at spaces. Paths have to
  // come from At, which quotes them.
  RunResult Tool(const std::string& args) { return Shell(Quote(VELLMORA_SAVE_BIN) + " " + args, dir); }
  std::string At(const std::string& name) const { return Quote((dir / name).string()); }
  void WriteSample(const fs::path& p) { WriteBytes(p, *SaveFile::Serialize(Sample()).value); }
};

// Follows one file through the tool and then the game: new writes it, check calls it sound, and
// MakeState loads it as the game would. MakeState has to come last, since it reads the file the
// tool has made.
TEST_F(SaveToolTest, NewWritesAFirstRunSaveThatChecksAndLoads) {
  const RunResult made = Tool("new " + At("datos.dat"));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const RunResult checked = Tool("check " + At("datos.dat"));
  EXPECT_EQ(checked.exitCode, 0);
  EXPECT_NE(checked.out.find("sound"), std::string::npos);
  EstadoJuego* state = MakeState();
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(state->challenges.challenges.size(), 122u);
  EXPECT_TRUE(state->isFirstTime);
  // rfind with position 0 tests for a prefix; what follows Warrior_ is left open.
  EXPECT_EQ(state->equipment.playerName.rfind("Warrior_", 0), 0u);
}

// The expected values are those set in Sample, so a change there must be carried over here.
TEST_F(SaveToolTest, DumpPrintsTheStoredMembersNestedAsStored) {
  WriteSample(file);
  const RunResult dumped = Tool("dump " + At("datos.dat"));
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  const auto j = SaveJson::Json::parse(dumped.out);
  ASSERT_EQ(j.size(), 37u);
  // First and last key together check that the stored order is kept. Sorted by name, the document
  // would begin with adShop.
  EXPECT_EQ(j.begin().key(), "notificationsEnabled");
  EXPECT_EQ((--j.end()).key(), "numOnlineWins");
  EXPECT_EQ(j["bonusCompleted"], true);
  EXPECT_EQ(j["equipment"]["playerName"], "Ñandú_99");
  EXPECT_EQ(j["equipment"]["army"], SaveJson::Json::parse("[62, 7, -1, 19]"));
  EXPECT_EQ(j["equipment"]["playerSubnamesPurchased"], SaveJson::Json::parse("[1, 3, 8]"));  // the list's entries
  // Compares the printed text and not the number: the float nearest to 0.1 must appear as 0.1, not
  // with the extra digits it shows when widened to a double.
  EXPECT_EQ(j["equipment"]["probEnemyDropCard"].dump(), "0.1");
  EXPECT_EQ(j["sfxMultiplier"].dump(), "0.7");
  EXPECT_EQ(j["challenges"]["challenges"].size(), 122u);
  // Challenge members appear under their stored names, backing-field form included. Entry 3 has
  // type 3 and is active because 3 % 10 is 3.
  EXPECT_EQ(j["challenges"]["challenges"][3]["<ChallengeType>k__BackingField"], 3);
  EXPECT_EQ(j["challenges"]["challenges"][3]["<Active>k__BackingField"], true);
  EXPECT_EQ(j["relics"][0]["relicType"], 7);
  EXPECT_EQ(j["trainingRooms"][0]["attrTypeSelected"], nullptr);
  EXPECT_EQ(j["trainingRooms"][1]["attrTypeSelected"], 1);
  EXPECT_EQ(j["adShop"]["startBatchAdsDate"],
            SaveJson::Json::parse(R"({"date": "2025-12-27T11:00:00.0000000", "kind": "Utc"})"));
  // The sample's date ends in a single tick, so the seventh decimal must be 1.
  EXPECT_EQ(j["adShop"]["lastPurchaseDoubleExp"]["date"], "2022-09-28T22:13:20.0000001");
  EXPECT_EQ(j["adShop"]["lastPurchaseDoubleExp"]["kind"], "Unspecified");
  // The form is days.hours:minutes:seconds with seven decimals, so 5 ms print as .0050000.
  EXPECT_EQ(j["adShop"]["difTime"], "1.02:03:04.0050000");
  EXPECT_EQ(j["dailyRewards"]["types"][4], -1);
  EXPECT_EQ(j["battlePass"]["rewards"][2]["type"], -1);
}

// Goes from save to JSON, back to a save and to JSON again. Equal dumps show that the tool agrees
// with itself; the listing compared with a fresh Sample() shows that no value was lost on the way,
// even one that both dumps might leave out.
TEST_F(SaveToolTest, ADumpLoadsBackIntoTheSameSave) {
  WriteSample(file);
  const RunResult dumped = Tool("dump " + At("datos.dat"));
  ASSERT_EQ(dumped.exitCode, 0);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the tool reads it.
  std::ofstream(dir / "save.json") << dumped.out;
  const RunResult loaded = Tool("load-json " + At("save.json") + " " + At("copy.dat"));
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(Tool("dump " + At("copy.dat")).out, dumped.out);
  auto copy = SaveFile::Parse(ReadBytes(dir / "copy.dat"));
  ASSERT_TRUE(copy) << copy.error;
  EXPECT_EQ(ListingOf(copy.value->data), ListingOf(Sample()));
}

TEST_F(SaveToolTest, APartialDocumentChangesOnlyWhatItNames) {
  // Members not named here keep their first-run values. An empty object in a list, as for unit 0,
  // changes nothing in that entry, while the list itself gets the document's length: two units
  // here. The dates appear in both accepted forms, a plain ISO text and an object with date and
  // kind.
  std::ofstream(dir / "state.json") << R"({
    "equipment": {"playerName": "Tester", "coins": 5000, "army": [3, 4, -1, -1]},
    "unitAttributes": [{}, {"unlocked": true, "collectedCards": 9}],
    "relics": [{"relicType": 2, "amount": 6}],
    "adShop": {"startBatchAdsDate": "2025-01-02T03:04:05Z", "difTime": "00:10:00"},
    "bank": {"lastCollectionDate": {"date": "2025-01-01T00:00:00.0000000", "kind": "Utc"}},
    "levelsProgress": {"knivesPlayed": null},
    "isFirstTime": false,
    "musicMultiplier": 0.3
  })";
  const RunResult loaded = Tool("load-json " + At("state.json") + " " + At("datos.dat"));
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  // The game's own load comes on top of the tool's output, so the checks below see the lists after
  // mending.
  EstadoJuego* state = MakeState();
  EXPECT_EQ(state->equipment.playerName, "Tester");
  EXPECT_EQ(state->equipment.coins, 5000);
  EXPECT_EQ(state->equipment.army, (std::array<int, 4>{3, 4, -1, -1}));
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{-1, -1, -1, -1}));  // first-run value
  ASSERT_EQ(state->unitAttributes.size(), 67u);                             // a short array is mended by the load
  EXPECT_TRUE(state->unitAttributes[0].unlocked);
  EXPECT_EQ(state->unitAttributes[1].collectedCards, 9);
  ASSERT_EQ(state->relics.size(), 1u);
  // The document gave the type as the number 2, which is FIRE.
  EXPECT_EQ(state->relics[0]->relicType, Relic::RelicType::FIRE);
  EXPECT_EQ(state->relics[0]->amount, 6);
  EXPECT_EQ(state->relics[0]->descriptionsES, Relic::DefaultDescriptionsES());
  EXPECT_EQ(state->adShop.startBatchAdsDate, DateTime::Utc(2025, 1, 2, 3, 4, 5));
  EXPECT_EQ(state->adShop.startBatchAdsDate.kind, DateTimeKind::Utc);
  EXPECT_EQ(state->adShop.difTime, TimeSpan::FromMinutes(10));
  EXPECT_EQ(state->bank.lastCollectionDate, DateTime::Utc(2025, 1, 1));
  // The document stored null, and the load turns that into 90 flags, all false.
  EXPECT_EQ(state->levelsProgress.knivesPlayed, std::vector<bool>(90, false));
  EXPECT_FALSE(state->isFirstTime);
  EXPECT_EQ(state->musicMultiplier, 0.3f);
  EXPECT_EQ(state->challenges.challenges.size(), 122u);
  // The short list does not make the tool fail: it exits with 0 and reports the mending on stderr.
  EXPECT_NE(loaded.err.find("unitAttributes: 2 entries, 67 expected"), std::string::npos) << loaded.err;
}

TEST_F(SaveToolTest, TheExtremeSpansLoadFromADocumentAndAreBroughtIntoTheCalendar) {
  // The platform's last date, in ticks: the largest span a load keeps.
  constexpr std::int64_t kLastDate = 3155378975999999999;
  // The text goes into the document as it stands, so a row is either a quoted span or a bare
  // number of ticks. The first and third rows are the same value in both forms, the lowest 64-bit
  // number. 3652058 days and 23:59:59.9999999 are exactly kLastDate ticks, so the last row needs
  // no mending.
  const struct {
    const char* difTime;
    std::int64_t loaded;
  } cases[] = {
      {R"("-10675199.02:48:05.4775808")", -kLastDate},  // the smallest span there is
      {R"("10675199.02:48:05.4775807")", kLastDate},    // the largest
      {"-9223372036854775808", -kLastDate},
      {R"("-3652058.23:59:59.9999999")", -kLastDate},  // kept as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difTime);
    std::ofstream(dir / "span.json", std::ios::trunc) << R"({"adShop": {"difTime": )" << c.difTime << "}}";
    const RunResult r = Tool("load-json " + At("span.json") + " " + At("datos.dat"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto loaded = SaveFile::Parse(ReadBytes(file));
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.value->data.adShop.difTime.ticks, c.loaded);
  }
  // One tick past the smallest span is no span.
  std::ofstream(dir / "span.json", std::ios::trunc) << R"({"adShop": {"difTime": "-10675199.02:48:05.4775809"}})";
  // The text ends in 809 where the lowest span ends in 808, so it does not fit in 64 bits. It is
  // refused with its path and is not cut to the nearest value.
  const RunResult r = Tool("load-json " + At("span.json") + " " + At("out.dat"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("adShop.difTime: expected a time span"), std::string::npos) << r.err;
}

TEST_F(SaveToolTest, ADocumentThatCannotBeASaveIsRefusedWithThePath) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // Each row breaks one rule: an unknown member, a wrong type, a number past its type (3000000000
  // is above 2147483647), a null where none is allowed, an enum given by name, an unreadable date
  // or span, a root that is no object, and broken JSON. Where a member is at fault the reason
  // starts with its path, with an index for list entries.
  const Case cases[] = {
      {R"({"equipment": {"coinz": 1}})", "equipment.coinz: no such member in Equipment"},
      {R"({"equipment": {"coins": "many"}})", "equipment.coins: expected an integer"},
      {R"({"equipment": {"coins": 3000000000}})", "equipment.coins: out of range"},
      {R"({"isFirstTime": 1})", "isFirstTime: expected true or false"},
      {R"({"speedIndex": null})", "speedIndex: cannot be null"},
      {R"({"relics": [{"relicType": "FIRE"}]})", "relics[0].relicType: expected an integer"},
      {R"({"adShop": {"startBatchAdsDate": "yesterday"}})", "adShop.startBatchAdsDate: expected an ISO-8601 date"},
      {R"({"adShop": {"difTime": "10 minutes"}})", "adShop.difTime: expected a time span"},
      {R"([1, 2])", "the document: expected an object"},
      {R"({"equipment": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "bad.json", std::ios::trunc) << c.json;
    const RunResult r = Tool("load-json " + At("bad.json") + " " + At("out.dat"));
    EXPECT_EQ(r.exitCode, 1) << c.json;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.json << " -> " << r.err;
    // A refused document must leave no output file behind, not even a partial one. All rows share
    // the name out.dat, so a file left by one row would fail the following ones too.
    EXPECT_FALSE(fs::exists(dir / "out.dat")) << c.json;
  }
}

TEST_F(SaveToolTest, CheckTellsASoundSaveFromADamagedOne) {
  // The expected text is looked for on stdout, since the verdict is the result of check even when
  // the save is damaged.
  struct Case {
    const char* name;
    // A function and not the bytes themselves, so each save is built only when its row runs.
    std::function<std::vector<std::uint8_t>()> bytes;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"sound", [] { return *SaveFile::Serialize(Sample()).value; }, 0, "sound"},
      {"sound, with mending on load",
       [] {
         nrbf::Graph g = SaveFile::ToGraph(Sample());
         // Two entries instead of four can be mended on load, so the exit code stays 0 and the
         // finding is printed.
         Shorten(g, "equipment.army", 2);
         return Bytes(g);
       },
       0, "equipment.army: 2 entries, 4 expected"},
      {"empty", [] { return std::vector<std::uint8_t>(); }, 1, "damaged: the file is empty"},
      {"truncated",
       [] {
         auto b = *SaveFile::Serialize(Sample()).value;
         // Keeps just the first 100 bytes, so the stream stops in the middle of its records.
         b.resize(100);
         return b;
       },
       1, "damaged: not a readable save stream"},
      {"another root",
       [] {
         nrbf::Graph g = SaveFile::ToGraph(Sample());
         // The stream stays well formed but starts at the equipment record, so this row fails on
         // the type of the root and not on the reading.
         g.root = *SlotAt(g, "equipment").AsRef();
         return Bytes(g);
       },
       1, "damaged: the root object is a Equipment record"},
  };
  for (const Case& c : cases) {
    WriteBytes(file, c.bytes());
    const RunResult r = Tool("check " + At("datos.dat"));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ": " << r.out;
  }
  const RunResult missing = Tool("check " + At("none.dat"));
  EXPECT_EQ(missing.exitCode, 1);
  // With no file there is no verdict, so the message goes to stderr.
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

TEST_F(SaveToolTest, DumpOfAFileItCannotPrintFails) {
  nrbf::Graph cyclic = SaveFile::ToGraph(Sample());
  // The equipment member now refers to the root, which the stream format can store as a reference.
  // Printing it as nested JSON would never end, so dump has to notice the loop.
  SetMember(cyclic, "equipment", *cyclic.root);  // a record that contains itself
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{1, 2, 3}, "not a readable save stream"},
      {Bytes(cyclic), "refers back to itself"},
  };
  for (const auto& [bytes, reason] : cases) {
    WriteBytes(file, bytes);
    const RunResult r = Tool("dump " + At("datos.dat"));
    EXPECT_EQ(r.exitCode, 1) << reason;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    // On failure nothing may reach stdout, so a caller that redirects the output is not left with
    // half a document.
    EXPECT_TRUE(r.out.empty());
  }
  // The file still holds the bytes of the last row, the record that contains itself. The order of
  // the rows therefore matters here.
  EXPECT_EQ(Tool("check " + At("datos.dat")).exitCode, 1);
}

// Exit code 2 is for a wrong command line, 1 for a file or document that cannot be used. The rows
// cover no command, too few and too many arguments, an unknown command, and --help with a word
// after it.
TEST_F(SaveToolTest, BadUsageExitsWithTwo) {
  for (const char* args : {"", "dump", "check a b", "new", "load-json only.json", "convert a b", "--help me"}) {
    const RunResult r = Tool(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("usage: vellmora-save"), std::string::npos) << args;
  }
}

// Asked for, the usage text goes to stdout with code 0 and stderr stays empty; after a mistake it
// goes to stderr with code 2.
TEST_F(SaveToolTest, HelpPrintsTheUsageAndExitsWithZero) {
  for (const char* args : {"--help", "-h"}) {
    const RunResult r = Tool(args);
    EXPECT_EQ(r.exitCode, 0) << args;
    EXPECT_EQ(r.out.rfind("usage: vellmora-save dump FILE", 0), 0u) << args << ": " << r.out;
    EXPECT_NE(r.out.find("load-json JSON FILE"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
}

TEST_F(SaveToolTest, AJsonDocumentThatIsNoRegularFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here. The tool must therefore find out what kind of file it has without such a wait.
  ASSERT_EQ(::mkfifo((dir / "document.json").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.json");
  for (const char* name : {"document.json", "folder.json"}) {
    // Stopped after a minute if it waits on the FIFO (timeout(1) then exits 124).
    const RunResult r =
        Shell("timeout -k 5 60 " + Quote(VELLMORA_SAVE_BIN) + " load-json " + At(name) + " " + At("datos.dat"), dir);
    // Code 1 shows that the tool refused by itself; a run stopped by timeout would not give it.
    EXPECT_EQ(r.exitCode, 1) << name << ": " << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(file));
  }
}

}  // namespace
}  // namespace save_test
