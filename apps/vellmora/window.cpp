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

void Pointer(eng::UiPointerPhase phase, float x, float y, int button, const eng::WindowRenderBackend& window) {
  const eng::UiPointerHandler& hook = eng::UiPointerHook();
  if (!hook) return;
  hook({phase, window.WindowToScreen({x, y}), button});
}

int SdlButton(Uint8 b) {
  return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2;
}

eng::KeyCode Key(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return eng::KeyCode::Backspace;
    case SDLK_DELETE:
      return eng::KeyCode::Delete;
    case SDLK_TAB:
      return eng::KeyCode::Tab;
    case SDLK_RETURN:
      return eng::KeyCode::Return;
    case SDLK_KP_ENTER:
      return eng::KeyCode::KeypadEnter;
    case SDLK_ESCAPE:
      return eng::KeyCode::Escape;
    case SDLK_SPACE:
      return eng::KeyCode::Space;
    case SDLK_LEFT:
      return eng::KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return eng::KeyCode::RightArrow;
    case SDLK_UP:
      return eng::KeyCode::UpArrow;
    case SDLK_DOWN:
      return eng::KeyCode::DownArrow;
    case SDLK_HOME:
      return eng::KeyCode::Home;
    case SDLK_END:
      return eng::KeyCode::End;
    default:
      return eng::KeyCode::None;
  }
}

}  // namespace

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
    eng::WindowRenderBackend* window = created.get();
    eng::Renderer renderer(std::move(created));
    eng::Engine::AddSystem(&renderer);
    if (!eng::Audio::OpenDevice(error)) eng::Debug::LogWarning("Playing without sound: " + error);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    eng::Time::SetRealtimeSource([start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
    auto last = Clock::now();
    // The loop caps itself to the target frame rate the game asks for (60 by
    // default); a frame-rate manager asking for a very high cap paces the game
    // itself at the end of each frame.
    auto frameBudget = [] {
      const int rate = eng::Application::targetFrameRate > 0 ? int(eng::Application::targetFrameRate) : 60;
      return std::chrono::microseconds(1000000 / rate);
    };
    bool running = true;
    SDL_StopTextInput();  // on only while an input field has the focus
    for (int n = 0; running && (frames < 0 || n < frames) && !eng::Engine::quitRequested(); ++n) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
          case SDL_QUIT:
            running = false;
            break;
          case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_F11 || (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT))) {
              if (!ev.key.repeat) {
                window->SetFullscreen(!window->fullscreen());
                std::string saveError;
                if (!eng::SaveWindowSettings(SettingsFile(), {window->fullscreen()}, saveError))
                  eng::Debug::LogWarning("The fullscreen choice is not remembered: " + saveError);
              }
            } else if (eng::KeyCode k = Key(ev.key.keysym.sym); k != eng::KeyCode::None) {
              eng::Input::PushKey(k, true);
            }
            break;
          case SDL_KEYUP:
            if (eng::KeyCode k = Key(ev.key.keysym.sym); k != eng::KeyCode::None) eng::Input::PushKey(k, false);
            break;
          case SDL_TEXTINPUT:
            eng::Input::PushText(ev.text.text);
            break;
          case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) eng::Engine::SetApplicationPaused(true);
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) eng::Engine::SetApplicationPaused(false);
            break;
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
            Pointer(ev.type == SDL_MOUSEBUTTONDOWN ? eng::UiPointerPhase::Down : eng::UiPointerPhase::Up,
                    float(ev.button.x), float(ev.button.y), SdlButton(ev.button.button), *window);
            break;
          case SDL_MOUSEMOTION:
            Pointer(eng::UiPointerPhase::Move, float(ev.motion.x), float(ev.motion.y), 0, *window);
            break;
          default:
            break;
        }
      }
      if (eng::Input::wantsTextInput() != bool(SDL_IsTextInputActive()))
        eng::Input::wantsTextInput() ? SDL_StartTextInput() : SDL_StopTextInput();
      const auto now = Clock::now();
      eng::Engine::Step(std::chrono::duration<double>(now - last).count());  // draws and shows the frame
      last = now;
      const auto spent = Clock::now() - now;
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
