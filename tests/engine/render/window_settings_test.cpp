// The window's remembered fullscreen choice in the settings file.
#include <eng/render/window_settings.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// A scratch folder of this test alone (tests may run in parallel processes).
inline std::filesystem::path ScratchDir(const std::string& what) {
  return std::filesystem::temp_directory_path() /
         ("vellmora-" + what + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::getpid()));
}

namespace fs = std::filesystem;

class WindowSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir("window-settings");
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(file) << text; }
  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir, file;
};

TEST_F(WindowSettingsFile, TheChoiceIsRememberedAndOtherSettingsKept) {
  EXPECT_FALSE(eng::LoadWindowSettings(file).fullscreen);  // no file yet
  Write(R"({"musicVolume": 0.3, "fullscreen": false})");
  std::string error;
  ASSERT_TRUE(eng::SaveWindowSettings(file, {true}, error)) << error;
  EXPECT_TRUE(eng::LoadWindowSettings(file).fullscreen);
  const auto j = nlohmann::json::parse(Read(file));
  EXPECT_EQ(j["musicVolume"], 0.3);
  EXPECT_FALSE(fs::exists(fs::path(file).concat(".tmp")));
  ASSERT_TRUE(eng::SaveWindowSettings(file, {false}, error)) << error;
  EXPECT_FALSE(eng::LoadWindowSettings(file).fullscreen);
}

TEST_F(WindowSettingsFile, ADamagedFileGivesDefaultsAndIsKeptAsideNotLost) {
  Write("{ not json");
  std::string warning;
  EXPECT_FALSE(eng::LoadWindowSettings(file, &warning).fullscreen);
  EXPECT_NE(warning.find("cannot be read"), std::string::npos);
  std::string error;
  ASSERT_TRUE(eng::SaveWindowSettings(file, {true}, error)) << error;
  EXPECT_EQ(Read(fs::path(file).concat(".bad")), "{ not json");
  EXPECT_TRUE(eng::LoadWindowSettings(file).fullscreen);
}

TEST_F(WindowSettingsFile, AFolderThatCannotBeWrittenIsReported) {
  std::string error;
  EXPECT_FALSE(eng::SaveWindowSettings(dir / "missing" / "settings.json", {true}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
