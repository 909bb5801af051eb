#pragma once
// Pressing the UI the way a player does, for tests and tools.
#include <optional>
#include <string_view>

#include "eng/gameobject.h"
#include "eng/math.h"
#include "eng/ui/events.h"

namespace eng {

class UiTest {
 public:
  // Taps the centre of the object's rectangle on the screen through the input
  // pipeline (press, release, dispatched at once). True only when the tap's
  // click went to this object's click handler and it acted on it: a covered,
  // masked, off-screen, hidden or non-interactable button is not clicked.
  static bool Click(GameObject* obj);
  // The same for an object named by path: "Canvas/Panel/PlayButton" is a root
  // object "Canvas" (of any loaded scene, objects kept across loads included)
  // and then direct children. False (with a logged error) when not found.
  static bool ClickPath(std::string_view path);
  static GameObject* FindPath(std::string_view path);

  // A press and release at a screen point; returns the object clicked (null for none).
  static GameObject* Tap(Vector2 screenPoint);
  // Press at `from`, `steps` moves to `to`, release there; dispatched at once.
  static void Drag(Vector2 from, Vector2 to, int steps = 5);

  // The centre of the object's rectangle on the screen (layout brought up to date).
  static std::optional<Vector2> ScreenCenter(GameObject* obj);
  // What a tap at the point would hit.
  static RaycastResult TopGraphicAt(Vector2 screenPoint);
};

}  // namespace eng
