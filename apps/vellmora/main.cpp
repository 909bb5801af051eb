// Vellmora: the game program.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <eng/core.h>
#include <eng/platform.h>
#include <string>
#include <vector>

#include "content/Startup.h"
#include "options.h"
#include "scenes/Scenes.h"
#include "window.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opts = ParseOptions(args, error);
  if (!opts) {
    std::fprintf(stderr, "vellmora: %s\n%s", error.c_str(), Usage());
    return 2;
  }
  if (opts->help) {
    std::fputs(Usage(), stdout);
    return 0;
  }

  scenes::RegisterAll();
  if (opts->listScenes) {
    for (const auto& n : eng::SceneManager::RegisteredNames()) std::printf("%s\n", n.c_str());
    return 0;
  }
  if (!opts->dataDir.empty()) eng::Application::SetPersistentDataPath(opts->dataDir);
  (void)eng::Application::persistentDataPath();  // made on first start
  if (!opts->lang.empty()) eng::Application::SetLanguageOverride(opts->lang);

  std::string report;
  std::optional<std::filesystem::path> assets;
  if (!opts->assets.empty()) assets = opts->assets;
  if (!Content::LoadForGame(assets, report)) {
    std::fprintf(stderr, "vellmora: the game data cannot be used, %s", report.c_str());
    return 1;
  }

  const std::string first = opts->scene.empty() ? scenes::kStartScene : opts->scene;
  if (!eng::SceneManager::IsRegistered(first)) {
    std::fprintf(stderr, "vellmora: no scene is called '%s' (--list-scenes shows them)\n", first.c_str());
    return 2;
  }
  eng::SceneManager::LoadScene(first);

  if (opts->headless) {
    eng::Engine::RunFrames(opts->frames < 0 ? 1 : opts->frames);
    eng::Engine::Quit();
    return 0;
  }
  return RunWindowed(opts->frames);
}
