/*
 * Turns SDL events into engine input and tells the window loop, through the returned outcome, when
 * to close or to toggle fullscreen. DeliverWindowEvent sorts events by type: keys and text are
 * pushed to Input, mouse events go through Pointer to the UI's hook, and focus changes pause or
 * resume the application. Everything handled here without the caller's help returns None.
 */
#include "eng/render/window_events.h"

#include <eng/engine.h>
#include <eng/ui/draw_list.h>
#include <eng/ui/input.h>

namespace eng {

namespace {

void Pointer(UiPointerPhase phase, float x, float y, int button, const WindowToScreenFn& toScreen) {
  // With no handler installed the event is dropped. An empty toScreen passes window coordinates on
  // unchanged.
  const UiPointerHandler& hook = UiPointerHook();
  if (!hook) return;
  hook({phase, toScreen ? toScreen({x, y}) : Vector2{x, y}, button});
}

// Buttons other than left and right, the middle one included, all become 2.
int SdlButton(Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2; }

// Keys outside this table become None, which callers must not push; typed characters arrive
// separately through SDL_TEXTINPUT.
KeyCode Key(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    default:
      return KeyCode::None;
  }
}

WindowEventOutcome KeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  // Tested before the table lookup, so the Return of Alt+Return is not pushed as a key press.
  // Auto-repeat yields None, so holding the keys toggles once.
  if (sym == SDLK_F11 || (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT)))
    return key.repeat ? WindowEventOutcome::None : WindowEventOutcome::ToggleFullscreen;
  const KeyCode k = Key(sym);
  if (k == KeyCode::None) return WindowEventOutcome::None;
  // Asked before the key is pushed: a field that has the keyboard keeps its Escape.
  const bool back = k == KeyCode::Escape && !key.repeat && !Input::wantsTextInput();
  Input::PushKey(k, true);
  if (back) Engine::PressBack();
  return WindowEventOutcome::None;
}

}  // namespace

WindowEventOutcome DeliverWindowEvent(const SDL_Event& ev, const WindowToScreenFn& toScreen) {
  switch (ev.type) {
    case SDL_QUIT:
      return WindowEventOutcome::Close;
    case SDL_KEYDOWN:
      return KeyDown(ev.key);
    case SDL_KEYUP:
      if (KeyCode k = Key(ev.key.keysym.sym); k != KeyCode::None) Input::PushKey(k, false);
      break;
    case SDL_TEXTINPUT:
      Input::PushText(ev.text.text);
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // Minimizing can report both events, so this may be called twice in a row with the same
          // value.
          Engine::SetApplicationPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          Engine::SetApplicationPaused(false);
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Pointer(ev.type == SDL_MOUSEBUTTONDOWN ? UiPointerPhase::Down : UiPointerPhase::Up, float(ev.button.x),
              float(ev.button.y), SdlButton(ev.button.button), toScreen);
      break;
    case SDL_MOUSEMOTION:
      // Motion carries no button, so 0 is only a filler here.
      Pointer(UiPointerPhase::Move, float(ev.motion.x), float(ev.motion.y), 0, toScreen);
      break;
    default:
      break;
  }
  return WindowEventOutcome::None;
}

}  // namespace eng
