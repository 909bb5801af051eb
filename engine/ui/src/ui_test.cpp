/*
 * Drives the UI from tests the way a pointer would. Objects are found by path, their screen centre
 * is computed, and Move, Down and Up events go through Input to the EventSystem. A click therefore
 * lands on whatever the event system finds at that point, which may be something covering the
 * object asked for.
 */
#include "eng/ui/ui_test.h"

#include <string>

#include "eng/log.h"
#include "eng/scene.h"
#include "eng/ui/input.h"
#include "eng/ui/ui_system.h"
#include "ui_internal.h"

namespace eng {
namespace {

// An active root wins over an inactive one of the same name, even if it comes later; the first
// inactive match is only the fallback.
GameObject* FindRoot(std::string_view name) {
  GameObject* inactive = nullptr;
  for (int i = 0; i < SceneManager::sceneCount(); ++i) {
    Scene* s = SceneManager::GetSceneAt(i);
    if (!s) continue;
    for (GameObject* g : s->GetRootGameObjects())
      if (!g->IsDestroyed() && g->name == name) {
        if (g->activeSelf()) return g;
        if (!inactive) inactive = g;
      }
  }
  if (inactive) return inactive;
  // Objects kept across loads live outside the loaded scenes.
  return GameObject::FindByName(name);
}

void Push(UiPointerPhase phase, Vector2 p) { Input::PushPointer({phase, p, 0}); }

}  // namespace

GameObject* UiTest::FindPath(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  // "/Menu/Play" looks up the root "Menu" and then "Play" below it; without a slash the root
  // itself is the result.
  const size_t slash = path.find('/');
  GameObject* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->Find(path.substr(slash + 1));
}

std::optional<Vector2> UiTest::ScreenCenter(GameObject* obj) {
  if (!obj || obj->IsDestroyed()) return std::nullopt;
  const RectTransform* rt = obj->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  // ScreenCornersRaw takes the rectangle as it stands, so pending layout has to run first.
  Ui::Refresh(false);
  Vector2 c[4];
  uidetail::ScreenCornersRaw(rt, c);
  // The mean of the corners is the middle of a rotated rectangle too.
  return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

RaycastResult UiTest::TopGraphicAt(Vector2 p) { return EventSystem::Raycast(p); }

GameObject* UiTest::Tap(Vector2 p) {
  // Events already waiting are handled first, so that a click of theirs isn't taken for this
  // tap's.
  EventSystem::ProcessPending();
  const long long before = EventSystem::clickCount();
  Push(UiPointerPhase::Move, p);
  Push(UiPointerPhase::Down, p);
  Push(UiPointerPhase::Up, p);
  EventSystem::ProcessPending();
  if (EventSystem::clickCount() == before || !EventSystem::lastClickAccepted()) return nullptr;
  return EventSystem::lastClickTarget();
}

void UiTest::Drag(Vector2 from, Vector2 to, int steps) {
  EventSystem::ProcessPending();
  Push(UiPointerPhase::Move, from);
  Push(UiPointerPhase::Down, from);
  // From 0 to 100 in 4 steps the pointer moves to 25, 50, 75 and 100, so it is at the end before
  // the release. Fewer than 1 step counts as 1.
  const int n = steps < 1 ? 1 : steps;
  for (int i = 1; i <= n; ++i) Push(UiPointerPhase::Move, from + (to - from) * (float(i) / float(n)));
  Push(UiPointerPhase::Up, to);
  EventSystem::ProcessPending();
}

bool UiTest::Click(GameObject* obj) {
  if (!obj || obj->IsDestroyed()) {
    Debug::LogError("UiTest::Click: no object");
    return false;
  }
  if (!obj->activeInHierarchy()) return false;
  const auto center = ScreenCenter(obj);
  if (!center) {
    Debug::LogError("UiTest::Click: '" + obj->name + "' has no RectTransform");
    return false;
  }
  // A pointer never lies outside the screen: an object scrolled or panned away is not clicked.
  const Vector2 screen = Screen::size();
  if (center->x < 0 || center->y < 0 || center->x >= screen.x || center->y >= screen.y) return false;
  // The click may destroy its target, so the Ref is tested before the pointers are compared. A
  // click taken by another object, a child included, gives false.
  Ref<GameObject> target(obj);
  GameObject* clicked = Tap(*center);
  return target && clicked == target.get();
}

bool UiTest::ClickPath(std::string_view path) {
  GameObject* obj = FindPath(path);
  if (!obj) {
    Debug::LogError("UiTest::ClickPath: nothing at '" + std::string(path) + "'");
    return false;
  }
  return Click(obj);
}

}  // namespace eng
