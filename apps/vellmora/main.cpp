// Vellmora: the game program.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/desktop_session.h>
#include <eng/platform.h>
#include <eng/render.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "options.h"
#include "scenes/BattleScene.h"
#include "scenes/PrizeOverlayScenes.h"
#include "scenes/Scenes.h"
#include "Services/NotifcationsService.h"
#include "scenes/TestingPanel.h"
#include "window.h"

namespace {
// The --print-scene line: the scene the player is looking at when the program ends.
void PrintActiveScene() {
  const eng::Scene* scene = eng::SceneManager::GetActiveScene();
  std::printf("scene: %s\n", scene ? scene->name().c_str() : "(none)");
  std::fflush(stdout);
}

int Run(int argc, char** argv) {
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

  if (opts->showReminder)
    return ShowReminderAndWait(eng::RunningProgramPath(), opts->dataDir, opts->reminderTitle, opts->reminderText);
  DesktopNotifications::openedFromNotification = opts->fromNotification;
  if (!opts->headless) {
    // Only a game played in a window leaves reminders behind on the desktop.
    const std::function<std::unique_ptr<LocalNotifications>()> desktop = [] {
      return DesktopNotifications::ForThisSession();
    };
    NotifcationsService::makePlatform.SetFresh(desktop);
    NotifcationsService::makePlatform = desktop;
  }

  scenes::RegisterAll();
  if (opts->testingPanel) scenes::OpenTestingPanelOnMenu();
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
  // Art and sounds come from the same assets folder.
  const Content::AssetsDir assetsDir = Content::FindAssetsDir(assets);
  eng::ArtLibrary::Default().SetDataDirectory(assetsDir.path);
  eng::AudioLibrary::Default().SetDataDirectory(assetsDir.path);

  const std::string first = opts->scene.empty() ? scenes::kStartScene : opts->scene;
  if (!eng::SceneManager::IsRegistered(first)) {
    std::fprintf(stderr, "vellmora: no scene is called '%s' (--list-scenes shows them)\n", first.c_str());
    return 2;
  }
  if (opts->battle >= 0) {
    // The sound, the frame pacing and the rewarded ads (revive, double coins) too.
    scenes::CreateLongLivedServices();
    std::string battleError;
    if (!scenes::OpenBattle(opts->battle, battleError)) {
      std::fprintf(stderr, "vellmora: --battle %d: %s\n", opts->battle, battleError.c_str());
      return 2;
    }
  } else {
    // Another start scene still gets what the start scene keeps alive.
    if (first != scenes::kStartScene) scenes::CreateLongLivedServices();
    // A prize overlay is never a screen of its own: it opens over the menu.
    if (!scenes::OpenPrizeOverlayOverTheMenu(first)) eng::SceneManager::LoadScene(first);
  }

  if (opts->headless) {
    // No display and no sound card: frames are drawn, when asked, into a picture.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<eng::Renderer> renderer;
    eng::OffscreenRenderBackend* frame = nullptr;
    if (!opts->screenshot.empty()) {
      // The whole logical screen (1920x1080), like a window at that size.
      auto backend = std::make_unique<eng::OffscreenRenderBackend>(1920, 1080);
      if (!backend->ok()) {
        std::fprintf(stderr, "vellmora: cannot draw the screenshot: %s\n", backend->error().c_str());
        return 1;
      }
      frame = backend.get();
      renderer = std::make_unique<eng::Renderer>(std::move(backend));
    }
    eng::Engine::RunFrames(opts->frames < 0 ? 1 : opts->frames);
    int code = 0;
    if (renderer) {
      // Only the last frame is kept, so only the last frame is drawn (the
      // software renderer is slow at 1920x1080).
      renderer->DrawFrame();
      SDL_Surface* picture = frame->CaptureFrame();
      std::string error;
      if (!eng::SaveSurfacePng(picture, opts->screenshot, error)) {
        std::fprintf(stderr, "vellmora: cannot write the screenshot '%s': %s\n", opts->screenshot.c_str(),
                     error.c_str());
        code = 1;
      }
      if (picture) SDL_FreeSurface(picture);
    }
    if (opts->printScene) PrintActiveScene();
    eng::Engine::Quit();
    eng::Engine::Reset();  // tear the objects down while everything they use is alive
    return code;
  }
  const int code = RunWindowed(opts->frames, opts->screenshot);
  if (opts->printScene) PrintActiveScene();
  eng::Engine::Reset();
  return code;
}

}  // namespace

// A scene or template that cannot be built (an animator described wrongly)
// stops the game with what cannot be built and why.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const eng::BuildError& e) {
    std::fprintf(stderr, "vellmora: %s\n", e.what());
    return 1;
  }
}
