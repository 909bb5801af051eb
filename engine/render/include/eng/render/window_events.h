#pragma once
// The window's events, delivered to the engine. The desktop frame loop polls
// SDL and hands every event here; a test hands made-up events the same way,
// with no window open.
//  - Pointer presses, moves and releases reach the UI pointer hook, their
//    position taken to screen space by `toScreen`.
//  - Keys the engine knows and typed text reach Input.
//  - Losing the focus or being minimized pauses the application
//    (Engine::SetApplicationPaused(true)); gaining the focus or being
//    restored resumes it. Components see both through OnApplicationPause.
//  - Escape pressed (not a key repeat) while no input field holds the
//    keyboard is "back" pressed (Engine::PressBack); inside an input field
//    Escape is the field's own.
//  - What only the frame loop can do comes back as the outcome: closing the
//    window, and F11 or Alt+Enter switching full screen.
#include <functional>

#include <SDL.h>

#include "eng/math.h"

namespace eng {

enum class WindowEventOutcome { None, Close, ToggleFullscreen };

using WindowToScreenFn = std::function<Vector2(Vector2 windowPoint)>;

WindowEventOutcome DeliverWindowEvent(const SDL_Event& ev, const WindowToScreenFn& toScreen);

}  // namespace eng
