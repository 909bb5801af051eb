/*
 * Writes small JSON catalogs into a temporary folder and loads them, checking both the values that
 * arrive and the problems reported for broken input. The fixture holds each file's text in a map;
 * a test edits the map, calls Write and then loads the folder. A fault is expected to be located
 * by file, record and field, and to leave the other files usable. The last test covers the choice
 * of the assets folder, which reads no JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Holds the required fields and leaves optional ones out, such as necessaryCards and flyingUnit,
// so that the tests can see their defaults.
const char* const kUnit =
    R"({"id": 0, "name": "Swordsman", "unitType": "Infantry", "role": "melee", "minWorldToReward": 0,
        "baseHealth": 120, "baseAttack": 22, "baseDefense": 6, "baseSpeed": 30, "manaCost": 25,
        "basePrice": 600, "reloadTime": 3, "unitName": "Espadachín", "unitNameEN": "Swordsman",
        "unitDescription": "d", "unitDescriptionEN": "d"})";
// Used for both entries of the "minions" list, which units.json needs as well as "units".
const char* const kMinion =
    R"({"id": 63, "name": "Minion", "unitType": "Infantry", "role": "minion", "minWorldToReward": 0,
        "baseHealth": 50, "baseAttack": 10, "baseDefense": 1, "baseSpeed": 30, "manaCost": 5,
        "basePrice": 1, "reloadTime": 1, "unitName": "m", "unitNameEN": "m",
        "unitDescription": "m", "unitDescriptionEN": "m"})";
const char* const kCard =
    R"({"id": 3, "cardName": "Arrow Rain", "cardNameES": "Lluvia de Flechas", "minWorldToReward": 0,
        "amountType": "VALUE", "baseAmount": 12, "baseDuration": 5, "propTextES": "p", "propTextEN": "p",
        "descriptionHeaderES": "h", "descriptionHeaderEN": "h", "descriptionES": "d", "descriptionEN": "d"})";
const char* const kFortress =
    R"({"id": 0, "fortressName": "WoodenPalisade", "baseHealth": 1500, "baseDefense": 2, "baseMana": 300,
        "basePrice": 1000, "fortressNameES": "f", "fortressNameEN": "f", "descriptionES": "d", "descriptionEN": "d"})";

// The three catalog files of the registry (other data files are not written by these tests).
const std::vector<Content::FileEntry>& CatalogFiles() {
  // Built from the registry on the first call and kept, so that every test can use the same list
  // by reference.
  static const std::vector<Content::FileEntry> files = [] {
    std::vector<Content::FileEntry> out;
    for (const auto& entry : Content::ContentFiles()) {
      if (entry.file == "units.json" || entry.file == "cards.json" || entry.file == "fortresses.json") {
        out.push_back(entry);
      }
    }
    return out;
  }();
  return files;
}

std::string UnitsFile(const std::string& units) {
  // `units` is pasted in as raw JSON, so it may be broken on purpose. The minions around it are
  // valid, which leaves the unit record as the one source of problems.
  return R"({"units": [)" + units + R"(], "minions": [)" + kMinion + "," + kMinion + "]}";
}

// A unit record with one key replaced (or removed, with an empty value).
std::string UnitWith(const std::string& key, const std::string& value) {
  // `value` is itself JSON text, so a string needs its own quotes: "lots" in quotes gives a text,
  // while 2.5 gives a number. A key that the record lacks is added, which is how the misspelt
  // field gets in.
  nlohmann::json j = nlohmann::json::parse(kUnit);
  if (value.empty()) {
    j.erase(key);
  } else {
    j[key] = nlohmann::json::parse(value);
  }
  return j.dump();
}

// Gives each test an empty folder and a map of three valid files. Nothing reaches the disk until
// Write is called, so a test can change or drop a file first.
class ContentLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::OwnTempDir("vellmora-content");
    // Clears what an earlier pass left. The table test calls SetUp again for each row, and a file
    // dropped from the map must not survive from the row before.
    fs::remove_all(dir);
    fs::create_directories(dir);
    files = {{"units.json", UnitsFile(kUnit)},
             {"cards.json", std::string(R"({"cards": [)") + kCard + "]}"},
             {"fortresses.json", std::string(R"({"fortresses": [)") + kFortress + "]}"}};
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write() {
    // Writes what the map holds and deletes nothing; a file counts as absent because the folder
    // was emptied beforehand.
    for (const auto& [name, text] : files) std::ofstream(dir / name) << text;
  }

  fs::path dir;
  std::map<std::string, std::string> files;
};

TEST_F(ContentLoaderTest, ValidFilesLoadIntoTheCatalogs) {
  Write();
  const Content::LoadResult r = Content::LoadContent(dir, CatalogFiles());
  ASSERT_TRUE(r.ok()) << r.problems.front().ToString();
  ASSERT_EQ(r.content.units.units.size(), 1u);
  const Unit& u = r.content.units.units[0];
  EXPECT_EQ(u.name, "Swordsman");
  EXPECT_EQ(u.unitName, "Espadachín");
  EXPECT_EQ(u.necessaryCards, 10);  // the default
  EXPECT_FALSE(u.flyingUnit);
  EXPECT_FLOAT_EQ(u.reloadTime, 3.f);
  // The record has no such key: the reference is made from the unit's name, "Swordsman" giving
  // "units/Swordsman".
  EXPECT_EQ(u.unitPrefabRef, "units/Swordsman");
  // An ASSERT, because the next line reads through the second minion.
  ASSERT_TRUE(r.content.units.unitMinionOne && r.content.units.unitMinionTwo);
  EXPECT_EQ(r.content.units.unitMinionTwo->id, 63);
  ASSERT_NE(r.content.cards.GetCardById(3), nullptr);
  EXPECT_EQ(r.content.cards.GetCardById(3)->amountType, Card::AmountType::VALUE);
  EXPECT_EQ(r.content.fortresses.GetFortressById(0)->baseMana, 300);
  for (const char* f : {"units.json", "cards.json", "fortresses.json"}) EXPECT_TRUE(r.content.Loaded(f)) << f;
}

TEST_F(ContentLoaderTest, BrokenFilesAreReportedByFileRecordAndField) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;  // "" = the file is absent
    const char* record;
    const char* field;
    const char* message;  // the problem's message starts with this
  };
  // `record` shows how far the reader got: empty for a fault of the whole file, "index N" for a
  // record that is no object or repeats an id, and "id N" once the id is known. The columns count
  // from 1: in the malformed units file the second comma is character 22, and a file of one space
  // ends at column 2.
  const Case cases[] = {
      {"missing file", "cards.json", "", "", "", "file not found (looked for "},
      {"malformed JSON", "units.json", R"({"units": [ {"id": 0,, ]})", "", "",
       "malformed JSON: parse error at line 1, column 22"},
      {"empty file", "fortresses.json", " ", "", "", "malformed JSON: parse error at line 1, column 2"},
      {"missing field", "units.json", UnitsFile(UnitWith("baseHealth", "")), "id 0", "baseHealth", "missing"},
      {"mistyped field", "units.json", UnitsFile(UnitWith("baseHealth", R"("lots")")), "id 0", "baseHealth",
       "must be an integer, found a text"},
      {"fraction for an integer", "units.json", UnitsFile(UnitWith("manaCost", "2.5")), "id 0", "manaCost",
       "must be a whole number"},
      {"unknown unit type", "units.json", UnitsFile(UnitWith("unitType", R"("Hero")")), "id 0", "unitType",
       R"(must be one of "Infantry", "Ranged", "Epic", found "Hero")"},
      {"misspelt optional field", "units.json", UnitsFile(UnitWith("necesaryCards", "4")), "id 0", "necesaryCards",
       "unknown field"},
      {"duplicate id", "cards.json", std::string(R"({"cards": [)") + kCard + "," + kCard + "]}", "index 1", "id",
       "duplicate id 3 (also index 0)"},
      {"record that is no object", "cards.json", R"({"cards": [5]})", "index 0", "", "must be an object"},
      {"list missing", "fortresses.json", R"({"castles": []})", "", "fortresses", "missing"},
      {"top level no object", "fortresses.json", "[]", "", "", R"(the top level must be an object holding "fortresses")"},
      {"minions missing", "units.json", std::string(R"({"units": [)") + kUnit + "]}", "", "minions", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the valid files and the empty folder, so each row has a single fault.
    SetUp();
    if (std::string(c.text).empty()) {
      files.erase(c.file);
    } else {
      files[c.file] = c.text;
    }
    Write();
    const Content::LoadResult r = Content::LoadContent(dir, CatalogFiles());
    ASSERT_EQ(r.problems.size(), 1u) << r.problems.front().ToString();
    const Content::Problem& p = r.problems.front();
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.record, c.record);
    EXPECT_EQ(p.field, c.field);
    // rfind with position 0 can match nowhere but at the start, so this tests for a prefix. The
    // rest of a message may vary, such as the folder named after "looked for".
    EXPECT_EQ(p.message.rfind(c.message, 0), 0u) << p.message;
    EXPECT_EQ(p.ToString().rfind(c.file, 0), 0u) << p.ToString();
    // The broken file is not usable; the others still are.
    for (const auto& [name, text] : files) EXPECT_EQ(r.content.Loaded(name), name != c.file) << name;
  }
}

TEST_F(ContentLoaderTest, EveryFaultOfARecordIsReportedAtOnce) {
  // The id and unitType are good, two fields have the wrong type and thirteen required ones are
  // absent, which makes the fifteen names expected below. The reader must go on after the first
  // fault to find them all.
  files["units.json"] = UnitsFile(R"({"id": 4, "name": 7, "unitType": "Epic", "flyingUnit": "yes"})");
  Write();
  const Content::LoadResult r = Content::LoadContent(dir, CatalogFiles());
  std::vector<std::string> fields;
  for (const auto& p : r.problems) {
    EXPECT_EQ(p.record, "id 4");
    fields.push_back(p.field);
  }
  // The order is compared too. It is the reader's own field order and not that of the text:
  // flyingUnit comes after role and minWorldToReward, although the record doesn't contain those
  // two.
  EXPECT_EQ(fields, (std::vector<std::string>{"name", "role", "minWorldToReward", "flyingUnit", "baseHealth",
                                              "baseAttack", "baseDefense", "baseSpeed", "manaCost", "basePrice",
                                              "reloadTime", "unitName", "unitNameEN", "unitDescription",
                                              "unitDescriptionEN"}));
}

TEST_F(ContentLoaderTest, MissingAssetsFolderIsOneProblem) {
  // Three files are asked for, but a missing folder gives one problem for the folder itself and
  // not one for each file.
  const Content::Problems problems = Content::CheckContent(dir / "nowhere", CatalogFiles());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].ToString(), "(data): assets folder not found: " + (dir / "nowhere").string());
}

TEST_F(ContentLoaderTest, ChecksRunOnlyForFilesThatLoaded) {
  // A lone brace cannot be parsed, so no units are loaded. Checking the empty catalog anyway would
  // add a missing-id problem for every unit and bury the real cause.
  files["units.json"] = "{";
  Write();
  const Content::Problems problems = Content::CheckContent(dir, CatalogFiles());
  // The broken units file gives its parse error and nothing else; the two
  // small catalogs that loaded are checked (they miss most of their ids).
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].file, "units.json");
  int unitProblems = 0;
  for (const auto& p : problems) unitProblems += p.file == "units.json";
  EXPECT_EQ(unitProblems, 1);
  bool cardsChecked = false;
  // The cards file holds just id 3, so a report that id 0 is missing proves that the check ran on
  // it.
  for (const auto& p : problems) cardsChecked |= p.file == "cards.json" && p.record == "id 0" && p.field == "id";
  EXPECT_TRUE(cardsChecked);
}

TEST(FindAssetsDirTest, ExplicitFolderThenInstalledThenSource) {
  const fs::path base = testsupport::OwnTempDir("vellmora-assets-dir");
  fs::remove_all(base);
  const fs::path given = base / "given", installed = base / "installed", source = base / "source",
                 none = base / "none";
  // `none` is left out on purpose: it stands for a folder that doesn't exist.
  for (const auto& d : {given, installed, source}) fs::create_directories(d);
  struct Case {
    std::optional<fs::path> explicitDir;
    fs::path install, src;
    fs::path expected;  // empty = an error
  };
  // A folder given explicitly is final: if it is missing, or is an empty path, the result is an
  // error even though the installed and source folders exist. Without one, the installed folder
  // comes before the source folder, and having neither is an error.
  const Case cases[] = {
      {given, installed, source, given},   {none, installed, source, {}},   {std::nullopt, installed, source, installed},
      {std::nullopt, none, source, source}, {std::nullopt, none, none, {}}, {fs::path(), installed, source, {}},
  };
  for (const Case& c : cases) {
    const Content::AssetsDir found = Content::FindAssetsDir(c.explicitDir, c.install, c.src);
    if (c.expected.empty()) {
      EXPECT_FALSE(found.ok());
      EXPECT_FALSE(found.error.empty());
    } else {
      EXPECT_TRUE(found.ok()) << found.error;
      EXPECT_EQ(found.path, c.expected);
    }
  }
  // The error must name the folder that was asked for, so that a mistyped path can be recognised.
  EXPECT_NE(Content::FindAssetsDir(none, installed, source).error.find(none.string()), std::string::npos);
  fs::remove_all(base);
}

}  // namespace
