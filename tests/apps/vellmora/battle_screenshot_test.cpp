// The campaign battle drawn headless: a sky and ground, the two fortresses at
// the ends of the field, and the units walking between them.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Rgb;

int RunGame(const std::string& args, std::string& out) {
  const testsupport::ProgramRun r = testsupport::RunHeadless(VELLMORA_BIN, args);
  out += r.out;
  return r.code;
}

using testsupport::Picture;

Picture Load(const fs::path& file) { return testsupport::LoadPicture(file); }

// The solid fill colours of a drawing in data/art.
std::vector<Rgb> FillColours(const std::string& artFile, const std::string& key) {
  std::ifstream in(fs::path(VELLMORA_TEST_DATA_DIR) / "art" / artFile);
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  std::vector<Rgb> colours;
  if (root.is_discarded() || !root["sprites"].contains(key)) return colours;
  for (const auto& shape : root["sprites"][key]["shapes"]) {
    if (!shape.contains("fill") || !shape["fill"].is_string()) continue;
    const std::string hex = shape["fill"];
    if (hex.size() != 7) continue;  // opaque "#RRGGBB" only
    colours.push_back({std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                       std::stoi(hex.substr(5, 2), nullptr, 16)});
  }
  return colours;
}

// The colours at least `distance` away (on some channel) from every colour of `others`.
std::vector<Rgb> FarFrom(const std::vector<Rgb>& colours, const std::vector<Rgb>& others, int distance) {
  std::vector<Rgb> out;
  for (const Rgb& c : colours) {
    bool far = true;
    for (const Rgb& o : others)
      if (std::abs(c[0] - o[0]) < distance && std::abs(c[1] - o[1]) < distance && std::abs(c[2] - o[2]) < distance)
        far = false;
    if (far) out.push_back(c);
  }
  return out;
}

// Pixels of the region (fractions of the screen, y from the bottom) within
// `tolerance` of one of the colours.
int CountMatching(const Picture& pic, float x0, float x1, float y0, float y1, const std::vector<Rgb>& colours,
                  int tolerance = 6) {
  int count = 0;
  for (int y = int(y0 * float(pic.h)); y < int(y1 * float(pic.h)); ++y) {
    for (int x = int(x0 * float(pic.w)); x < int(x1 * float(pic.w)); ++x) {
      const Rgb p = pic.at(x, y);
      for (const Rgb& c : colours) {
        if (std::abs(p[0] - c[0]) <= tolerance && std::abs(p[1] - c[1]) <= tolerance &&
            std::abs(p[2] - c[2]) <= tolerance) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

class BattleScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vellmora-battle-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  Picture Shot(int frames) {
    const fs::path file = dir / ("battle-" + std::to_string(frames) + ".png");
    std::string out;
    const int code = RunGame("--battle 3 --headless --frames " + std::to_string(frames) + " --screenshot '" +
                             file.string() + "' --data-dir '" + (dir / "data").string() + "'",
                         out);
    EXPECT_EQ(code, 0) << out;
    // Every sprite of the battle has its drawing: no placeholder is logged.
    EXPECT_EQ(out.find("no drawing or picture"), std::string::npos) << out;
    return Load(file);
  }
  fs::path dir;
};

TEST_F(BattleScreenshot, TheFieldItsFortressesAndItsUnitsAreDrawn) {
  // Level 3: both sides hold the first fortress; the enemy sends swordsmen.
  const std::vector<Rgb> fortress = FillColours("fortresses.json", "fortresses/WoodenPalisade");
  // The swordsman's colours that the sky and the ground (stretched, so blended) cannot show.
  std::vector<Rgb> background = FillColours("battle.json", "battle/sky");
  for (const Rgb& c : FillColours("battle.json", "battle/ground")) background.push_back(c);
  const std::vector<Rgb> swordsman = FarFrom(FillColours("units.json", "units/Swordsman"), background, 40);
  ASSERT_FALSE(fortress.empty());
  ASSERT_FALSE(swordsman.empty());

  const Picture early = Shot(600);
  ASSERT_EQ(early.w, 1920);
  ASSERT_EQ(early.h, 1080);
  std::set<Rgb> colours;
  for (int y = 0; y < early.h; y += 5)
    for (int x = 0; x < early.w; x += 5) colours.insert(early.at(x, y));
  EXPECT_GT(colours.size(), 100u) << "the picture looks blank";

  // The fortresses stand at the two ends, above the heads-up widgets.
  EXPECT_GT(CountMatching(early, 0.0f, 0.25f, 0.15f, 0.6f, fortress), 500) << "no player fortress on the left";
  EXPECT_GT(CountMatching(early, 0.75f, 1.0f, 0.15f, 0.6f, fortress), 500) << "no enemy fortress on the right";
  EXPECT_LT(CountMatching(early, 0.3f, 0.7f, 0.15f, 0.6f, fortress), 50) << "a fortress in the middle of the field";

  // Some seconds later the enemy's swordsmen walk the lanes between them.
  const Picture later = Shot(1500);
  EXPECT_GT(CountMatching(later, 0.2f, 0.8f, 0.15f, 0.6f, swordsman), 40) << "no unit between the fortresses";
}

}  // namespace
