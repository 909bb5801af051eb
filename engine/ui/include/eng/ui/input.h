#pragma once
// Pointer and keyboard input. The window feeds it (pointer events through
// UiPointerHook, typed text and keys through PushText / PushKey); the game
// asks what happened this frame. An event pushed between two frames belongs
// to the next frame.
#include <functional>
#include <string>

#include "eng/math.h"
#include "eng/ui/draw_list.h"

namespace eng {

enum class KeyCode {
  None,
  Backspace,
  Delete,
  Tab,
  Return,
  KeypadEnter,
  Escape,
  Space,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  Mouse0,
  Mouse1,
  Mouse2,
};

class Input {
 public:
  // --- queries (this frame) ---
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Held now.
  static bool GetMouseButton(int button);
  // The pointer's last position in screen space.
  static Vector2 mousePosition();
  // Touches as mice: 1 while the primary button is held, else 0.
  static int touchCount();
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool anyKeyDown();
  // Text typed this frame (UTF-8).
  static std::string inputString();

  // --- feeding ---
  static void PushPointer(const UiPointerEvent& e);
  static void PushText(const std::string& utf8);
  static void PushKey(KeyCode key, bool down = true);
  // An input field has the keyboard focus (the window then turns on text input).
  static bool wantsTextInput();

  // Called for a pointer press that no UI graphic takes, and for the moves
  // and release of such a press: the world's turn (colliders, pickups).
  using WorldPicker = std::function<void(UiPointerPhase phase, Vector2 screenPosition)>;
  static void SetWorldPicker(WorldPicker picker);

  // Forgets every state and queued event (Engine::Reset does this).
  static void Reset();
};

}  // namespace eng
