#include "window.h"

#include <SDL.h>

#include <chrono>
#include <eng/core.h>

int RunWindowed(int frames) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    eng::Debug::LogError(std::string("Cannot open a window: ") + SDL_GetError() +
                         " (use --headless to run without a display)");
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Vellmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    eng::Debug::LogError(std::string("Cannot create the window: ") + SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  eng::Time::SetRealtimeSource([start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
  auto last = Clock::now();
  const auto frameBudget = std::chrono::microseconds(16667);
  bool fullscreen = false, running = true;
  for (int n = 0; running && (frames < 0 || n < frames) && !eng::Engine::quitRequested(); ++n) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) running = false;
      if (ev.type == SDL_KEYDOWN &&
          (ev.key.keysym.sym == SDLK_F11 || (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)))) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        eng::Engine::SetApplicationPaused(true);
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        eng::Engine::SetApplicationPaused(false);
    }
    const auto now = Clock::now();
    eng::Engine::Step(std::chrono::duration<double>(now - last).count());
    last = now;
    SDL_SetRenderDrawColor(renderer, 24, 32, 48, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const auto spent = Clock::now() - now;
    if (spent < frameBudget)
      SDL_Delay(Uint32(std::chrono::duration_cast<std::chrono::milliseconds>(frameBudget - spent).count()));
  }
  eng::Engine::Quit();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
