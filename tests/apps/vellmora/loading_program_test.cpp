// A launch of the game program: where the loading screen takes it.
#include <gtest/gtest.h>

#include <eng/core.h>

#include <filesystem>
#include <string>

#include "Managers/EstadoJuego.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// A save in `dir` of a player who has been to the campaign map (or not).
void WriteSave(const std::filesystem::path& dir, bool firstTime) {
  eng::Engine::Reset();
  EstadoJuego::persistentDataPath = dir.string();
  EstadoJuego* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  state->isFirstTime = firstTime;
  state->Guardar();
  eng::Engine::Reset();
  EstadoJuego::persistentDataPath.clear();
}

std::string Launch(const std::filesystem::path& dir, int frames) {
  const auto r = testsupport::RunHeadless(
      VELLMORA_BIN, "--headless --print-scene --frames " + std::to_string(frames) + " --data-dir " + dir.string());
  EXPECT_EQ(r.code, 0) << r.out;
  const auto at = r.out.rfind("scene: ");
  if (at == std::string::npos) return "(nothing printed) " + r.out;
  return r.out.substr(at + 7, r.out.find('\n', at) - at - 7);
}

}  // namespace

struct LaunchCase {
  const char* name;
  int save;  // -1: no save; else the save's first-run flag
  int frames;
  const char* scene;
};

class ProgramLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(ProgramLaunch, ArrivesAtTheRightScene) {
  const LaunchCase& c = GetParam();
  const testsupport::OwnDataFolder dir("vellmora-launch");
  if (c.save >= 0) WriteSave(dir.path(), c.save != 0);
  EXPECT_EQ(Launch(dir.path(), c.frames), c.scene);
}

// 60 frames are one second of the game: the loading screen holds for 2.5 s.
INSTANTIATE_TEST_SUITE_P(Launches, ProgramLaunch,
                         ::testing::Values(LaunchCase{"fresh", -1, 300, "GameScene"},
                                           LaunchCase{"tutorial_not_done", 1, 300, "GameScene"},
                                           LaunchCase{"returning", 0, 300, "MainScene"},
                                           LaunchCase{"returning_early", 0, 120, "LoadingMainScene"}),
                         [](const auto& info) { return std::string(info.param.name); });
