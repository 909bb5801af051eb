#pragma once
// Key presses as the window delivers them, for tests that drive the game
// through its window events without a window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <eng/render/window_events.h>

namespace testsupport {

// One press of Escape ("back"), which the window hands on without a result
// of its own.
inline void PressEscape() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  EXPECT_EQ(eng::DeliverWindowEvent(e, {}), eng::WindowEventOutcome::None);
}

}  // namespace testsupport
