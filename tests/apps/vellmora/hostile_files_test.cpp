// The game and `vellmora-sim --check-data` handed hostile files: special
// files in place of the catalogs, the art, the sounds and the settings;
// symbolic link loops; numbers too large for a double; drawings far outside
// any picture. Neither crashes nor waits: each run must end by itself within
// its time limit, and every fault is named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/ContentFiles.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Far longer than any of these runs takes, even on a loaded machine.
constexpr int kTimeLimit = 120;

// A FIFO with no writer: whoever opens it plainly for reading waits forever.
void Fifo(const fs::path& p) {
  // mkfifo fails if the path already exists, so a real catalog file has to go first. The assertion
  // below leaves only this helper when it fails, and the calling test carries on.
  fs::remove(p);
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
}
// Two links that point at each other.
void Loop(const fs::path& p) {
  // The path p points to p.other and p.other points back to p, so following either never reaches a
  // file. Only p is cleared beforehand: a leftover p.other makes the second create_symlink throw,
  // so a caller that reuses a path must remove both.
  fs::remove(p);
  fs::create_symlink(fs::path(p).concat(".other"), p);
  fs::create_symlink(p, fs::path(p).concat(".other"));
}
void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}
// A file that can't be opened reads as an empty string, not as an error.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a private copy of the assets and an empty data folder under one root, so hostile
// files can replace real ones without touching the source data. Game and CheckData both run
// against that copy.
class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::OwnTempDir("vellmora-hostile");
    // Clears what an earlier run may have left, since fs::copy would throw on files that are
    // already there.
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::copy(VELLMORA_TEST_DATA_DIR, assets(), fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path assets() const { return root / "assets"; }
  fs::path dataDir() const { return root / "data"; }
  fs::path settings() const { return dataDir() / "settings.json"; }

  // Lists the damaged settings files that were moved aside, found by their name prefix. They are
  // sorted because a directory iterator promises no order.
  std::vector<fs::path> SettingsSetAside() const {
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dataDir()))
      if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) aside.push_back(e.path());
    std::sort(aside.begin(), aside.end());
    return aside;
  }

  // A headless start that draws its last frame, so the art is read too.
  testsupport::ProgramRun Game(const std::string& more = "") const {
    // The time limit turns a hang into the kTimedOut code, which the tests check before anything
    // else. The extra arguments come last on the command line.
    return testsupport::RunWithin(kTimeLimit, VELLMORA_BIN,
                                  "--headless --frames 2 --screenshot '" + (root / "shot.png").string() +
                                      "' --assets '" + assets().string() + "' --data-dir '" + dataDir().string() +
                                      "' " + more);
  }
  testsupport::ProgramRun CheckData() const {
    return testsupport::RunWithin(kTimeLimit, VELLMORA_SIM_BIN, "--check-data --assets '" + assets().string() + "'");
  }

  fs::path root;
};

TEST_F(HostileFiles, EveryCatalogFileAFifoIsNamedAndNothingWaits) {
  for (const Content::FileEntry& entry : Content::ContentFiles()) Fifo(assets() / entry.file);
  // Both programs have finished before the loop body starts, the game first, as a braced list is
  // evaluated from left to right. Here the game must exit with 1 too, because the catalogs are
  // files it can't play without.
  for (const testsupport::ProgramRun& r : {Game(), CheckData()}) {
    ASSERT_NE(r.code, testsupport::kTimedOut) << "waited on a FIFO: " << r.out;
    EXPECT_EQ(r.code, 1) << r.out;
    for (const Content::FileEntry& entry : Content::ContentFiles())
      EXPECT_NE(r.out.find(entry.file + ": is not a regular file"), std::string::npos) << entry.file << "\n" << r.out;
  }
}

// Each case adds one hostile description file beside the real ones: the game
// plays on, drawing or playing what it can, and --check-data names the fault.
struct HostileAsset {
  const char* what;
  const char* file;  // under the assets folder
  // A plain function pointer, so the lambdas given for it can't capture anything; the path they
  // work on arrives as the argument.
  void (*make)(const fs::path&);
  // Must appear in the output of both the game and the data check. The texts for unreadable files
  // stop at the opening bracket, which leaves the reason after it open.
  const char* checkSays;
};

// HostileFiles already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HostileAssets : public HostileFiles, public ::testing::WithParamInterface<HostileAsset> {};

TEST_P(HostileAssets, TheGamePlaysOnAndTheCheckNamesTheFault) {
  const HostileAsset& c = GetParam();
  c.make(assets() / c.file);
  const testsupport::ProgramRun game = Game();
  ASSERT_NE(game.code, testsupport::kTimedOut) << "waited: " << game.out;
  // The same fault has two outcomes: the game logs it and exits with 0, while the data check below
  // exits with 1.
  EXPECT_EQ(game.code, 0) << game.out;
  EXPECT_NE(game.out.find(c.checkSays), std::string::npos) << "the game logs it too:\n" << game.out;
  // The picture shows that the run got as far as drawing and did not merely exit cleanly.
  EXPECT_TRUE(fs::is_regular_file(root / "shot.png"));

  const testsupport::ProgramRun check = CheckData();
  ASSERT_NE(check.code, testsupport::kTimedOut) << "waited: " << check.out;
  EXPECT_EQ(check.code, 1) << check.out;
  EXPECT_NE(check.out.find(c.checkSays), std::string::npos) << check.out;
  // Exactly one problem may be counted, so the authored data must itself be without faults, and a
  // hostile file must not be reported twice.
  EXPECT_NE(check.out.find("1 problem in "), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileAssets,
    ::testing::Values(
        HostileAsset{"an art FIFO", "art/zz_extra.json", [](const fs::path& p) { Fifo(p); },
                     "art/zz_extra.json: cannot be read ("},
        HostileAsset{"an art link loop", "art/zz_extra.json", [](const fs::path& p) { Loop(p); },
                     "art/zz_extra.json: cannot be read ("},
        HostileAsset{"a huge number in art", "art/zz_extra.json",
                     [](const fs::path& p) {
                       // A double ends near 1.8e308, so -1e400 doesn't fit. It is the fourth entry
                       // of the first shape's rect, which the message counts from zero as
                       // shapes[0].rect[3].
                       Write(p, R"({"sprites": {"extra/huge": {"size": [8, 8], "shapes": [
                           {"type": "rect", "rect": [0, 0, 4, -1e400], "fill": "#fff"}]}}})");
                     },
                     "art/zz_extra.json: extra/huge: a number out of range (-1e400) at shapes[0].rect[3]"},
        HostileAsset{"a drawing far outside its picture", "art/zz_extra.json",
                     [](const fs::path& p) {
                       // Unlike 1e400, a radius of 1e308 still fits in a double, so this case
                       // reaches the check on the drawable range. That message counts shapes from
                       // one.
                       Write(p, R"({"sprites": {"extra/far": {"size": [8, 8], "shapes": [
                           {"type": "circle", "center": [4, 4], "radius": 1e308, "fill": "#fff"}]}}})");
                     },
                     "art/zz_extra.json: extra/far: shape 1: 'radius' is out of the drawable range"},
        HostileAsset{"a sound FIFO", "audio/zz_extra.json", [](const fs::path& p) { Fifo(p); },
                     "audio/zz_extra.json: cannot be read ("},
        HostileAsset{"a sound link loop", "audio/zz_extra.json", [](const fs::path& p) { Loop(p); },
                     "audio/zz_extra.json: cannot be read ("},
        HostileAsset{"a huge number in a sound", "audio/zz_extra.json",
                     [](const fs::path& p) { Write(p, R"({"clips": {"extra/huge": {"duration": 1e999}}})"); },
                     "audio/zz_extra.json: extra/huge: a number out of range (1e999) at duration"}));

TEST_F(HostileFiles, DamagedSettingsAreSetAsideAtStartAndEachIsKept) {
  // The first two texts are well-formed JSON whose numbers overflow a double, and the third is not
  // JSON at all. All three must be treated alike.
  const std::string damaged[] = {R"({"fullscreen": true, "desktopAdSeconds": 1e999})", R"({"x": [-1e400]})",
                                 "{ not json"};
  for (const std::string& text : damaged) {
    Write(settings(), text);
    const testsupport::ProgramRun r = Game();
    ASSERT_NE(r.code, testsupport::kTimedOut) << r.out;
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("the settings file cannot be used"), std::string::npos) << r.out;
    // The damaged file is gone from its place after the start, so the next round writes a fresh
    // one.
    EXPECT_FALSE(fs::exists(settings()));
  }
  const std::vector<fs::path> aside = SettingsSetAside();
  // Three damaged files must leave three files behind; if two starts chose the same name, one
  // would overwrite the other and the count would be short.
  ASSERT_EQ(aside.size(), std::size(damaged));
  std::vector<std::string> kept, wanted(std::begin(damaged), std::end(damaged));
  for (const fs::path& p : aside) kept.push_back(Read(p));
  // Both lists are sorted because the order of the names need not be the order of writing. The
  // comparison then shows that each text was kept byte for byte.
  std::sort(kept.begin(), kept.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(kept, wanted);
}

TEST_F(HostileFiles, SettingsThatCannotBeReadAreLeftInPlaceAndNothingWaits) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
  };
  // None of these can be read as a file, so there is no damaged text to keep. The expected message
  // says "cannot be read", where damaged settings give "cannot be used".
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { Fifo(p); }},
      {"a link loop", [](const fs::path& p) { Loop(p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(settings());
    const testsupport::ProgramRun r = Game();
    ASSERT_NE(r.code, testsupport::kTimedOut) << "waited: " << r.out;
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("the settings file cannot be read"), std::string::npos) << r.out;
    // symlink_status looks at the link itself. A plain exists on the path would follow the loop
    // and throw.
    EXPECT_TRUE(fs::exists(fs::symlink_status(settings())));
    EXPECT_TRUE(SettingsSetAside().empty());
    // Clears the path for the next case, whether it is a FIFO, a link or a folder; remove_all
    // doesn't follow links. The loop's second link is removed separately, and for the other cases
    // that call finds nothing and does no harm.
    fs::remove_all(settings());
    fs::remove(fs::path(settings()).concat(".other"));
  }
}

}  // namespace
