// Interop with the reference serializer (Mono's BinaryFormatter) over the same record
// classes (tests/save/interop): a save Mono writes loads here value for value, and a save
// we write reads in Mono value for value.
#include <nrbf/reader.h>
#include <unistd.h>

#include "SaveBothWays.h"
#include "SaveFixture.h"
#include "SaveSample.h"

namespace save_test {
namespace {

// The interop program, compiled once per test process; "" (and `why`) when mono is missing.
struct Interop {
  std::string mono;
  std::string exe;
  std::string why;
};

const Interop& CompiledInterop() {
  static const Interop interop = [] {
    Interop i;
    const std::string mcs = FindProgram("mcs");
    i.mono = FindProgram("mono");
    if (mcs.empty() || i.mono.empty()) {
      i.why = "mono and mcs are needed for the interop tests (Debian package mono-devel, see scripts/install-deps)";
      return i;
    }
    const fs::path out = fs::path(::testing::TempDir()) / ("vellmora-save-interop-" + std::to_string(::getpid()));
    fs::create_directories(out);
    const fs::path src = fs::path(VELLMORA_TESTS_DIR) / "save" / "interop";
    const RunResult lib = Shell(Quote(mcs) + " -target:library -out:" + Quote((out / "Vellmora.dll").string()) + " " +
                                    Quote((src / "Records.cs").string()),
                                out);
    const RunResult exe =
        Shell(Quote(mcs) + " -out:" + Quote((out / "SaveInterop.exe").string()) +
                  " -r:" + Quote((out / "Vellmora.dll").string()) + " " + Quote((src / "SaveInterop.cs").string()),
              out);
    if (lib.exitCode != 0 || exe.exitCode != 0) {
      i.why = "compiling the interop program failed:\n" + lib.out + lib.err + exe.out + exe.err;
      i.mono.clear();
      return i;
    }
    i.exe = (out / "SaveInterop.exe").string();
    return i;
  }();
  return interop;
}

class SaveInteropTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    const Interop& i = CompiledInterop();
    if (i.mono.empty()) {
      if (i.why.rfind("compiling", 0) == 0) FAIL() << i.why;
      GTEST_SKIP() << i.why;
    }
  }
  RunResult Mono(const std::string& args) {
    const Interop& i = CompiledInterop();
    return Shell(Quote(i.mono) + " " + Quote(i.exe) + " " + args, dir);
  }
  // Our save of `save` (left in `file`) and Mono's rewrite of it.
  void WriteAndRewriteInMono(const DatosAGuardar& save, std::vector<std::uint8_t>* ours,
                             std::vector<std::uint8_t>* theirs) {
    auto written = SaveFile::Serialize(save);
    ASSERT_TRUE(written) << written.error;
    *ours = *written.value;
    WriteBytes(file, *ours);
    const RunResult r = Mono("rewrite " + Quote(file.string()) + " " + Quote((dir / "mono.dat").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    *theirs = ReadBytes(dir / "mono.dat");
  }
};

TEST_F(SaveInteropTest, ASaveMonoWritesLoadsValueForValue) {
  const RunResult written = Mono("write " + Quote(file.string()));
  ASSERT_EQ(written.exitCode, 0) << written.err;

  EstadoJuego* state = MakeState();  // loads the file at start
  const DatosAGuardar loaded = DatosAGuardar::From(*state);
  EXPECT_EQ(ListingOf(loaded), written.out);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The listing is not vacuous: a few values as Mono set them.
  EXPECT_EQ(state->equipment.playerName, "Ñandú_99");
  EXPECT_EQ(state->equipment.coins, 123456);
  EXPECT_TRUE(state->bonusShowing);
  EXPECT_EQ(state->challenges.challenges.at(121).DescriptionEs, "Desafío 121 ¡ñ!");
  EXPECT_EQ(state->trainingRooms.at(1).attrTypeSelected, UnitAttrTypes::ATTACK);
  EXPECT_EQ(state->relics.at(2)->relicType, Relic::RelicType::POISON_DEFENSE);
}

TEST_F(SaveInteropTest, ASaveWeWriteReadsInMonoValueForValue) {
  struct Case {
    const char* name;
    DatosAGuardar save;
  };
  const Case cases[] = {
      {"every member set", Sample()},
      {"first run: empty lists, no dates, no battle-pass id", DatosAGuardar::FirstRun()},
  };
  for (const Case& c : cases) {
    auto bytes = SaveFile::Serialize(c.save);
    ASSERT_TRUE(bytes) << bytes.error;
    WriteBytes(file, *bytes.value);
    const RunResult read = Mono("dump " + Quote(file.string()));
    ASSERT_EQ(read.exitCode, 0) << c.name << ": " << read.err;
    EXPECT_EQ(read.out, ListingOf(c.save)) << c.name;
  }
}

TEST_F(SaveInteropTest, ASaveOfTheGameStateReadsInMono) {
  EstadoJuego* state = MakeState();
  state->bonusShowing = true;
  state->equipment.coins = 4242;
  state->trainingRooms[3].attrTypeSelected = UnitAttrTypes::SPEED;
  state->relics.push_back(std::make_shared<Relic>(Relic::RelicType::POISON, 6));
  state->Guardar();
  const RunResult read = Mono("dump " + Quote(file.string()));
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, ListingOf(DatosAGuardar::From(*state)));
  EXPECT_NE(read.out.find("bonusCompleted=true\n"), std::string::npos);
}

// Mono's stream of a save is laid out as ours: the load reads it straight from the stream,
// to the same records as through a document of it.
TEST_F(SaveInteropTest, ASaveMonoWritesReadsDirectlyToWhatTheDocumentGives) {
  const RunResult written = Mono("write " + Quote(file.string()));
  ASSERT_EQ(written.exitCode, 0) << written.err;
  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  EXPECT_EQ(ExpectSameBothWays(bytes, "Mono's save"), SaveFile::ReadPath::Direct);
  const auto parsed = SaveFile::Parse(bytes);
  ASSERT_TRUE(parsed) << parsed.error;
  EXPECT_EQ(ListingOf(parsed.value->data), written.out);
}

// Mono's rewrite of a save we wrote (its own ids, each text it holds once written once)
// loads both ways to the records we wrote, straight from the stream.
TEST_F(SaveInteropTest, ASaveMonoRewritesLoadsBothWaysToTheRecordsWeWrote) {
  struct Case {
    const char* name;
    DatosAGuardar save;
  };
  DatosAGuardar shared = Sample();
  shared.relics.push_back(shared.relics[1]);  // one relic held twice
  shared.trainingRooms[1].attrTypeSelected.reset();
  shared.bank.lastCollectionDate.reset();
  const Case cases[] = {
      {"first run", DatosAGuardar::FirstRun()},
      {"every member set", Sample()},
      {"a relic held twice, some optional values unset", shared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> ours, theirs;
    ASSERT_NO_FATAL_FAILURE(WriteAndRewriteInMono(c.save, &ours, &theirs));
    EXPECT_EQ(ExpectSameBothWays(theirs, c.name), SaveFile::ReadPath::Direct);
    const auto parsed = SaveFile::Parse(theirs);
    ASSERT_TRUE(parsed) << parsed.error;
    EXPECT_TRUE(parsed.value->repairs.empty()) << parsed.value->repairs.front();
    EXPECT_EQ(ListingOf(parsed.value->data), ListingOf(c.save));
    EXPECT_EQ(RelicSharing(parsed.value->data), RelicSharing(c.save));
  }
}

// For the same records Mono's stream and ours hold the same graph: the same classes, type
// names, libraries, member names and types, values, shared objects and inline structs.
// (The bytes differ only in object ids: Mono spends an id on every repeated reference.)
TEST_F(SaveInteropTest, TheSameSaveGivesTheSameGraphAsMono) {
  const RunResult written = Mono("write " + Quote(file.string()));
  ASSERT_EQ(written.exitCode, 0) << written.err;
  auto theirs = nrbf::Read(ReadBytes(file));
  ASSERT_TRUE(theirs) << theirs.error().ToString();
  auto ours = SaveFile::Serialize(Sample());
  ASSERT_TRUE(ours) << ours.error;
  EXPECT_EQ(ours.value->size(), ReadBytes(file).size());
  auto ourGraph = nrbf::Read(*ours.value);
  ASSERT_TRUE(ourGraph) << ourGraph.error().ToString();
  EXPECT_TRUE(nrbf::Equivalent(ourGraph.value(), theirs.value()))
      << "ours:\n"
      << nrbf::Describe(ourGraph.value()).substr(0, 4000) << "\nMono's:\n"
      << nrbf::Describe(theirs.value()).substr(0, 4000);
}

// Mono, given the records of a save we wrote, writes them again as the same graph: our
// member types (optional values declared by what they hold, list types, enumerations)
// are the ones Mono chooses, for a new player's save as well as a full one.
TEST_F(SaveInteropTest, MonoWritesTheRecordsOfOurSaveAsTheSameGraph) {
  struct Case {
    const char* name;
    DatosAGuardar save;
  };
  DatosAGuardar mixed = Sample();
  mixed.trainingRooms[0].attrTypeSelected = UnitAttrTypes::DEFENSE;  // the first room holds a value
  mixed.trainingRooms[1].attrTypeSelected.reset();
  mixed.bank.lastCollectionDate.reset();
  mixed.dailyRewards.lastConnectionDate.reset();
  mixed.battlePass.id.reset();
  mixed.equipment.playerAvatarsPurchased.clear();
  mixed.promoCodesUsed.clear();
  const Case cases[] = {
      {"first run", DatosAGuardar::FirstRun()},
      {"every member set", Sample()},
      {"some optional values set", mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> ours, rewritten;
    ASSERT_NO_FATAL_FAILURE(WriteAndRewriteInMono(c.save, &ours, &rewritten));
    auto ourGraph = nrbf::Read(ours);
    auto theirs = nrbf::Read(rewritten);
    ASSERT_TRUE(ourGraph && theirs);
    EXPECT_TRUE(nrbf::Equivalent(ourGraph.value(), theirs.value()))
        << "ours:\n"
        << nrbf::Describe(ourGraph.value()).substr(0, 3000) << "\nMono's:\n"
        << nrbf::Describe(theirs.value()).substr(0, 3000);
  }
}

}  // namespace
}  // namespace save_test
