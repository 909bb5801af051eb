/*
 * Plays the game in a window until it is closed, the engine asks to quit or the given number of
 * frames has run. Each turn of the loop delivers the waiting events, steps the engine by the real
 * time since the last turn, then sleeps for what is left of the frame. The renderer and its window
 * live in an inner block, so they are gone before SDL itself is shut down.
 */
#include "window.h"

#include <SDL.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/platform.h>
#include <eng/render.h>
#include <eng/ui/draw_list.h>
#include <eng/ui/input.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path SettingsFile() {
  return fs::path(eng::Application::persistentDataPath()) / "settings.json";
}

}  // namespace

// A negative `frames` sets no limit. Returns 1 when the window cannot be opened or the screenshot
// cannot be written; missing sound is only a warning.
int RunWindowed(int frames, const std::string& screenshot) {
  int code = 0;
  {
    std::string error;
    eng::WindowRenderBackend::Options options;
    std::string warning;
    options.fullscreen = eng::LoadWindowSettings(SettingsFile(), &warning).fullscreen;
    if (!warning.empty()) eng::Debug::LogWarning(warning);
    auto created = eng::WindowRenderBackend::Create(options, error);
    if (!created) {
      eng::Debug::LogError("Cannot open a window: " + error + " (use --headless to run without a display)");
      SDL_Quit();
      return 1;
    }
    // Taken before the move: the renderer owns the window from the next line on, and this pointer
    // is valid only as long as the renderer lives.
    eng::WindowRenderBackend* window = created.get();
    eng::Renderer renderer(std::move(created));
    eng::Engine::AddSystem(&renderer);
    if (!eng::Audio::OpenDevice(error)) eng::Debug::LogWarning("Playing without sound: " + error);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Captures `start` by value, so the clock does not depend on this function's locals.
    eng::Time::SetRealtimeSource([start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
    auto last = Clock::now();
    // The loop caps itself to the target frame rate the game asks for (60 by
    // default); a frame-rate manager asking for a very high cap paces the game
    // itself at the end of each frame.
    auto frameBudget = [] {
      // Read again each frame, so a new target takes effect at once. A rate of 60 gives 16666
      // microseconds, 30 gives 33333.
      const int rate = eng::Application::targetFrameRate > 0 ? int(eng::Application::targetFrameRate) : 60;
      return std::chrono::microseconds(1000000 / rate);
    };
    bool running = true;
    SDL_StopTextInput();  // on only while an input field has the focus
    for (int n = 0; running && (frames < 0 || n < frames) && !eng::Engine::quitRequested(); ++n) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
        switch (eng::DeliverWindowEvent(ev, [window](eng::Vector2 p) { return window->WindowToScreen(p); })) {
          case eng::WindowEventOutcome::Close:
            running = false;
            break;
          case eng::WindowEventOutcome::ToggleFullscreen: {
            window->SetFullscreen(!window->fullscreen());
            std::string saveError;
            if (!eng::SaveWindowSettings(SettingsFile(), {window->fullscreen()}, saveError))
              eng::Debug::LogWarning("The fullscreen choice is not remembered: " + saveError);
            break;
          }
          case eng::WindowEventOutcome::None:
            break;
        }
      }
      if (eng::Input::wantsTextInput() != bool(SDL_IsTextInputActive()))
        eng::Input::wantsTextInput() ? SDL_StartTextInput() : SDL_StopTextInput();
      const auto now = Clock::now();
      eng::Engine::Step(std::chrono::duration<double>(now - last).count());  // draws and shows the frame
      last = now;
      const auto spent = Clock::now() - now;
      // The cast drops part milliseconds: after 10000 of 16666 microseconds, 6666 are left and the
      // delay is 6 ms.
      if (const auto budget = frameBudget(); spent < budget)
        SDL_Delay(Uint32(std::chrono::duration_cast<std::chrono::milliseconds>(budget - spent).count()));
    }
    if (!screenshot.empty()) {
      // The window's back buffer is gone once shown: draw the same state again and read it.
      renderer.DrawFrame(false);
      SDL_Surface* frame = window->CaptureFrame();
      if (!eng::SaveSurfacePng(frame, screenshot, error)) {
        std::fprintf(stderr, "vellmora: cannot write the screenshot '%s': %s\n", screenshot.c_str(), error.c_str());
        code = 1;
      }
      if (frame) SDL_FreeSurface(frame);
    }
    eng::Engine::Quit();
    eng::Audio::SetBackend(nullptr);
  }
  SDL_Quit();
  return code;
}
