// The window's remembered fullscreen choice in the settings file.
#include <eng/render/window_settings.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

namespace {

// A scratch folder of this test alone (tests may run in parallel processes).
inline std::filesystem::path ScratchDir(const std::string& what) {
  // current_test_info() is null when no test is running, so call this from SetUp or a test body,
  // not from a static initialiser.
  return std::filesystem::temp_directory_path() /
         ("vellmora-" + what + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::getpid()));
}

namespace fs = std::filesystem;

class WindowSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir("window-settings");
    // A run that ended before TearDown may have left a folder of the same name, and its files
    // would upset the counts below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load. Binary mode keeps the bytes exactly as given.
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // A missing file and an empty one both read as an empty string.
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir, file;
};

TEST_F(WindowSettingsFile, TheChoiceIsRememberedAndOtherSettingsKept) {
  EXPECT_FALSE(eng::LoadWindowSettings(file).fullscreen);  // no file yet
  // The extra key is one that WindowSettings is not given here; saving has to merge into the file,
  // not rewrite it from scratch.
  Write(R"({"musicVolume": 0.3, "fullscreen": false})");
  std::string error;
  ASSERT_TRUE(eng::SaveWindowSettings(file, {true}, error)) << error;
  EXPECT_TRUE(eng::LoadWindowSettings(file).fullscreen);
  const auto j = nlohmann::json::parse(Read(file));
  EXPECT_EQ(j["musicVolume"], 0.3);
  // No temporary file may remain after a save. concat changes a path in place, hence the copy of
  // file.
  EXPECT_FALSE(fs::exists(fs::path(file).concat(".tmp")));
  ASSERT_TRUE(eng::SaveWindowSettings(file, {false}, error)) << error;
  EXPECT_FALSE(eng::LoadWindowSettings(file).fullscreen);
}

// The files set aside in the folder, by name.
std::vector<fs::path> SetAside(const fs::path& dir) {
  std::vector<fs::path> aside;
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) aside.push_back(e.path());
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(aside.begin(), aside.end());
  return aside;
}

TEST_F(WindowSettingsFile, ADamagedFileGivesDefaultsAndIsSetAsideAtOnce) {
  // what labels the trace, text is the file's exact bytes, and says is a phrase the warning must
  // contain.
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  // Several texts ask for fullscreen true, so a half-used parse would show up against the default
  // of false. The invalid bytes carry an explicit length of 11. The oversized text is one byte
  // over the limit and all spaces, which is not JSON either, so its message shows that size is
  // reported ahead of content.
  const Case cases[] = {
      {"not JSON", "{ not json", "not valid JSON"},
      {"a number too large", R"({"fullscreen": true, "musicVolume": 1e999})", "not valid JSON"},
      {"a number too small", R"({"fullscreen": true, "x": [-1e400]})", "not valid JSON"},
      {"only a huge number", "1e999", "not valid JSON"},
      {"cut short", R"({"fullscreen": tr)", "not valid JSON"},
      {"empty", "", "not valid JSON"},
      {"bytes that are no text", std::string("{\"a\": \"\xff\xfe\"}", 11), "not valid JSON"},
      {"a list", "[true]", "not a JSON object"},
      {"a number", "3", "not a JSON object"},
      {"larger than any settings file", std::string(eng::kMaxSettingsFileBytes + 1, ' '), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.text);
    std::string warning;
    EXPECT_FALSE(eng::LoadWindowSettings(file, &warning).fullscreen);
    EXPECT_NE(warning.find(c.says), std::string::npos) << warning;
    EXPECT_NE(warning.find("using the default settings"), std::string::npos) << warning;
    // Set aside whole, under the name the warning gives; nothing left in its place.
    EXPECT_FALSE(fs::exists(file));
    const std::vector<fs::path> aside = SetAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), c.text);
    EXPECT_NE(warning.find("kept as " + aside[0].string()), std::string::npos) << warning;
    // Clears the way for the next case, which again expects exactly one file set aside.
    fs::remove(aside[0]);
  }
}

TEST_F(WindowSettingsFile, TwoDamagedFilesInARowAreBothKept) {
  // Both numbers are beyond the range of a double, about 1.8e308. The second write happens after
  // the first file was moved away, so the two set-aside names must differ or one text would be
  // lost.
  for (const char* text : {R"({"a": 1e999})", R"({"b": -1e400})"}) {
    Write(text);
    EXPECT_FALSE(eng::LoadWindowSettings(file).fullscreen);
  }
  const std::vector<fs::path> aside = SetAside(dir);
  ASSERT_EQ(aside.size(), 2u);
  // Compared as a set because the sorted names need not follow the order of writing.
  std::set<std::string> texts{Read(aside[0]), Read(aside[1])};
  EXPECT_EQ(texts, (std::set<std::string>{R"({"a": 1e999})", R"({"b": -1e400})"}));
  // Once aside, the choice is remembered in a new file.
  std::string error;
  ASSERT_TRUE(eng::SaveWindowSettings(file, {true}, error)) << error;
  EXPECT_TRUE(eng::LoadWindowSettings(file).fullscreen);
}

TEST_F(WindowSettingsFile, ADamagedFileMetWhenSavingIsSetAsideNotLost) {
  Write("{ not json");
  std::string error;
  // No load comes first here, so the save itself has to notice the damage, move the file away and
  // still succeed.
  ASSERT_TRUE(eng::SaveWindowSettings(file, {true}, error)) << error;
  const std::vector<fs::path> aside = SetAside(dir);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Read(aside[0]), "{ not json");
  EXPECT_TRUE(eng::LoadWindowSettings(file).fullscreen);
}

TEST_F(WindowSettingsFile, WhatCannotBeReadIsLeftInPlaceAndNotReplaced) {
  // make puts something unreadable at the settings path; says is the reason expected in the
  // warning.
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    const char* says;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"a link that loops",
       [](const fs::path& p) {
         // The two links point at each other, p to p.loop and back, so following either never
         // reaches a file.
         fs::create_symlink(fs::path(p).concat(".loop"), p);
         fs::create_symlink(p, fs::path(p).concat(".loop"));
       },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(file);
    std::string warning, error;
    EXPECT_FALSE(eng::LoadWindowSettings(file, &warning).fullscreen);
    EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.says), std::string::npos) << warning;
    // Saving must refuse as well: replacing something that could not be read might destroy it.
    EXPECT_FALSE(eng::SaveWindowSettings(file, {true}, error));
    EXPECT_NE(error.find("not replaced"), std::string::npos) << error;
    // symlink_status looks at the link itself. Plain fs::exists(file) would follow the loop and
    // throw.
    EXPECT_TRUE(fs::exists(fs::symlink_status(file)));  // still there, as it was
    EXPECT_TRUE(SetAside(dir).empty());
    // remove_all deletes a link and not its target, so the second link needs its own removal. In
    // the folder case that path does not exist, and remove just returns false.
    fs::remove_all(file);
    fs::remove(fs::path(file).concat(".loop"));
  }
}

TEST_F(WindowSettingsFile, AFolderThatCannotBeWrittenIsReported) {
  std::string error;
  // The parent folder "missing" was never created, so there is nowhere to write.
  EXPECT_FALSE(eng::SaveWindowSettings(dir / "missing" / "settings.json", {true}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
