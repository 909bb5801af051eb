#pragma once
// A headless screen and helpers to build UI trees for the UI tests.
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/ui.h>

namespace uitest {

using namespace eng;

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Screen::SetSize(1000, 500);
  }
  void TearDown() override {
    Engine::Reset();
  }

  // An overlay canvas covering the 1000x500 screen.
  static GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject* go = GameObject::Create(name);
    Canvas* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return go;
  }
  // A child rectangle with centred anchors at `pos` (relative to the parent's centre).
  static GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* go = CreateUiObject(name, parent);
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
  }
  static Image* MakeImage(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    return MakeRect(name, parent, pos, size)->AddComponent<Image>();
  }
  static Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, int* clicks) {
    GameObject* go = MakeRect(name, parent, pos, size);
    go->AddComponent<Image>();
    Button* b = go->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  static void Push(UiPointerPhase phase, Vector2 p) {
    Input::PushPointer({phase, p, 0});
    EventSystem::ProcessPending();
  }
};

}  // namespace uitest
