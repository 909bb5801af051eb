/*
 * Drives pointer input through the UI and checks who receives it: which graphic is on top, when a
 * press and release become a click, and what falls through to the world picker. A typical test
 * builds a canvas with buttons that count their clicks, then taps by position or clicks a given
 * object. A click counts when the object is really reachable at its centre, so covering, masking
 * and disabling show up as a false result and an unchanged counter. Later tests follow input
 * through the engine's frames, by object path and through a camera canvas. Positions are screen
 * pixels from the bottom left, y up.
 */
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace uitest {
namespace {

// The middle of the 1000x500 screen, where elements at offset (0, 0) lie.
constexpr Vector2 kCenter{500, 250};

using HitTest = UiFixture;

TEST_F(HitTest, ACoveringImageTakesTheTapANonRaycastOneLetsItThrough) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* play = MakeButton("Play", canvas, {0, 0}, {100, 50}, &clicks);
  Image* cover = MakeImage("Cover", canvas, {0, 0}, {400, 400});  // later sibling: on top

  // Cover has no click handler, yet it is the top graphic and so keeps the tap from the button.
  EXPECT_EQ(UiTest::TopGraphicAt(kCenter).gameObject, cover->gameObject());
  EXPECT_FALSE(UiTest::Click(play->gameObject()));
  EXPECT_EQ(clicks, 0);

  cover->raycastTarget = false;
  EXPECT_TRUE(UiTest::Click(play->gameObject()));
  EXPECT_EQ(clicks, 1);

  cover->raycastTarget = true;
  // A second way to let taps through: the image stays a raycast target, but its group no longer
  // blocks.
  cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_TRUE(UiTest::Click(play->gameObject()));
  EXPECT_EQ(clicks, 2);
}

TEST_F(HitTest, HigherSortingCanvasIsHitFirst) {
  GameObject* low = MakeCanvas("Low", 0);
  GameObject* high = MakeCanvas("High", 5);
  int clicks = 0;
  Button* b = MakeButton("B", low, {0, 0}, {100, 50}, &clicks);
  // The veil fills the whole screen on the higher canvas, so it covers the button although the two
  // share no parent.
  MakeImage("Veil", high, {0, 0}, {1000, 500});
  EXPECT_FALSE(UiTest::Click(b->gameObject()));

  // Now 10 against 5: the button's canvas comes out on top without any change to the hierarchy.
  low->GetComponent<Canvas>()->sortingOrder = 10;
  EXPECT_TRUE(UiTest::Click(b->gameObject()));

  // A disabled canvas neither draws nor takes taps.
  low->GetComponent<Canvas>()->sortingOrder = 0;
  high->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(clicks, 2);
}

TEST_F(HitTest, MasksClipHitTesting) {
  for (bool rectMask : {false, true}) {
    SCOPED_TRACE(rectMask ? "RectMask2D" : "Mask");
    // SetUp does not run between the two passes, so the scene is cleared and the screen size set
    // again by hand.
    Engine::Reset();
    Screen::SetSize(1000, 500);
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeRect("View", canvas, {0, 0}, {200, 100});  // x 400..600
    if (rectMask) {
      view->AddComponent<RectMask2D>();
    } else {
      // Mask takes its shape from the graphic beside it, while RectMask2D needs none. The image is
      // no raycast target, so it cannot take taps itself.
      view->AddComponent<Image>()->raycastTarget = false;
      view->AddComponent<Mask>();
    }
    int clicks = 0;
    Button* inside = MakeButton("Inside", view, {0, 0}, {50, 50}, &clicks);
    Button* outside = MakeButton("Outside", view, {200, 0}, {50, 50}, &clicks);  // centre at x 700
    Button* straddling = MakeButton("Straddling", view, {100, 0}, {100, 50}, &clicks);  // x 550..650
    EXPECT_TRUE(UiTest::Click(inside->gameObject()));
    EXPECT_FALSE(UiTest::Click(outside->gameObject()));
    // The mask spans x 400..600 and its right edge does not count as inside.
    EXPECT_FALSE(UiTest::Click(straddling->gameObject()));  // its centre (600) is just outside
    // 580 lies in both the button (550..650) and the mask (400..600); 620 lies in the button
    // alone.
    EXPECT_EQ(UiTest::Tap({580, 250}), straddling->gameObject());  // the visible part takes taps
    EXPECT_EQ(UiTest::Tap({620, 250}), nullptr);
    // One click on Inside and the tap at 580; the blocked attempts add nothing.
    EXPECT_EQ(clicks, 2);
  }
}

TEST_F(HitTest, AVeilDrawnOutsideAMaskLetsTapsThroughItsHole) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* target = MakeButton("Target", canvas, {0, 0}, {100, 50}, &clicks);
  Button* other = MakeButton("Other", canvas, {300, 0}, {100, 50}, &clicks);
  // The hole covers x 440..560 and y 215..285, which contains the whole target (450..550,
  // 225..275). The other button is centred at x 800, under the veil.
  GameObject* hole = MakeRect("Hole", canvas, {0, 0}, {120, 70});
  hole->AddComponent<Image>()->raycastTarget = false;
  hole->AddComponent<Mask>()->showMaskGraphic = false;
  Image* veil = MakeImage("Veil", hole, {0, 0}, {1000, 500});
  // With NotEqual the veil takes taps outside the mask's rectangle and not inside it.
  veil->materialStencilComp = StencilCompare::NotEqual;
  EXPECT_TRUE(UiTest::Click(target->gameObject()));
  EXPECT_FALSE(UiTest::Click(other->gameObject()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, NonInteractableButtonSwallowsTheTap) {
  GameObject* canvas = MakeCanvas();
  int below = 0, above = 0, world = 0;
  MakeButton("Below", canvas, {0, 0}, {200, 100}, &below);
  Button* b = MakeButton("Above", canvas, {0, 0}, {100, 50}, &above);
  // The picker counts taps that get past the UI, so the sum below also catches a leak into the
  // world.
  Input::SetWorldPicker([&](UiPointerPhase, Vector2) { ++world; });
  b->interactable = false;
  EXPECT_FALSE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(UiTest::Tap(kCenter), nullptr);
  // A disabled button still occupies its place: the tap reaches neither the button below nor the
  // world.
  EXPECT_EQ(above + below + world, 0);

  // A canvas group that is not interactable does the same.
  b->interactable = true;
  // The group sits on the canvas, so its setting has to reach the button from an ancestor.
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_FALSE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(above, 0);
}

TEST_F(HitTest, ClickFiresOnReleaseOverTheSameButton) {
  GameObject* canvas = MakeCanvas();
  int a = 0, b = 0;
  MakeButton("A", canvas, {0, 0}, {100, 50}, &a);         // x 450..550
  MakeButton("B", canvas, {200, 0}, {100, 50}, &b);       // x 650..750
  // Where the pointer goes down and up, and how many clicks A and B should then have.
  struct Step {
    Vector2 down, up;
    int a, b;
  };
  const Step steps[] = {
      {kCenter, kCenter, 1, 0},            // press and release on A
      {kCenter, {520, 260}, 1, 0},         // moved a little, still on A
      {kCenter, {700, 250}, 0, 0},         // released on B
      {kCenter, {100, 100}, 0, 0},         // released on nothing
      {{100, 100}, kCenter, 0, 0},         // pressed on nothing
  };
  for (const Step& s : steps) {
    // Counters restart for each step, so the expected numbers are per gesture and not running
    // totals.
    a = b = 0;
    Push(UiPointerPhase::Down, s.down);
    EXPECT_EQ(a + b, 0) << "no click on the press";
    // The pointer is moved before release, so the release position is already the current one when
    // Up arrives.
    Push(UiPointerPhase::Move, s.up);
    Push(UiPointerPhase::Up, s.up);
    EXPECT_EQ(a, s.a);
    EXPECT_EQ(b, s.b);
  }
}

TEST_F(HitTest, TapsOnTheLabelReachTheButton) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton("Play", canvas, {0, 0}, {100, 50}, &clicks);
  CreateUiObject("Label", b->gameObject())->AddComponent<Text>()->text = "Play";
  // The label is a graphic of its own and lies over the button, so it is what gets hit; the click
  // then goes up to the parent that handles it.
  EXPECT_EQ(UiTest::TopGraphicAt(kCenter).gameObject->name, "Label");
  EXPECT_TRUE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, MirroredButtonsStillTakeTaps) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton("B", canvas, {200, 0}, {100, 50}, &clicks);  // x 650..750
  b->transform().SetLocalScale({-1, 1, 1});
  // The pivot sits at x 700, the element's anchored position. With the pivot on the left edge and
  // x scaled by -1, the 100 pixels extend to the left of it.
  b->GetComponent<RectTransform>()->SetPivot({0, 0.5f});  // mirrored about its left edge: x 600..700
  EXPECT_EQ(UiTest::Tap({620, 250}), b->gameObject());
  // 720 was inside the button before it was mirrored, so a hit test that ignored the scale would
  // wrongly accept it.
  EXPECT_EQ(UiTest::Tap({720, 250}), nullptr);
  EXPECT_TRUE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(clicks, 2);
}

// Records where presses arrive. It has no graphic of its own, so a press can reach it just through
// a child that is hit.
class DownProbe : public Component, public IPointerDownHandler {
 public:
  std::vector<Vector2> presses;
  void OnPointerDown(PointerEventData& e) override { presses.push_back(e.position); }
};

TEST_F(HitTest, PointerDownReachesHandlersUpTheHierarchy) {
  GameObject* canvas = MakeCanvas();
  GameObject* card = MakeRect("Card", canvas, {0, 0}, {100, 100});
  auto* probe = card->AddComponent<DownProbe>();
  MakeImage("Art", card, {0, 0}, {100, 100});  // the card's picture is what is hit
  auto* trigger = MakeImage("Coin", canvas, {300, 0}, {50, 50})->gameObject()->AddComponent<EventTrigger>();
  int coinDowns = 0, coinClicks = 0;
  trigger->onPointerDown.AddListener([&](PointerEventData&) { ++coinDowns; });
  trigger->onPointerClick.AddListener([&](PointerEventData&) { ++coinClicks; });
  Push(UiPointerPhase::Down, kCenter);
  Push(UiPointerPhase::Up, kCenter);
  EXPECT_EQ(probe->presses, (std::vector<Vector2>{kCenter}));
  // The coin spans x 775..825. One tap must raise both the down and the click event on its
  // trigger.
  EXPECT_EQ(UiTest::Tap({800, 250}), trigger->gameObject());
  EXPECT_EQ(coinDowns, 1);
  EXPECT_EQ(coinClicks, 1);
  probe->SetEnabled(false);  // a disabled handler is passed over
  Push(UiPointerPhase::Down, kCenter);
  Push(UiPointerPhase::Up, kCenter);
  // Still the single press from before the probe was disabled.
  EXPECT_EQ(probe->presses.size(), 1u);
}

TEST_F(HitTest, WorldPickerGetsWhatTheUiDoesNotTake) {
  GameObject* canvas = MakeCanvas();
  MakeImage("Bar", canvas, {0, 200}, {1000, 100});  // y 400..500
  std::vector<std::pair<UiPointerPhase, Vector2>> calls;
  Input::SetWorldPicker([&](UiPointerPhase ph, Vector2 p) { calls.emplace_back(ph, p); });
  // The bar takes this tap, so the picker must hear nothing of it.
  UiTest::Tap({300, 450});
  EXPECT_TRUE(calls.empty());
  UiTest::Drag({300, 100}, {320, 480}, 2);  // pressed on the world, released over the bar
  // Down, two moves and Up. A gesture that began on the world stays with the picker to the end,
  // even when released over the UI.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].first, UiPointerPhase::Down);
  EXPECT_EQ(calls[1].first, UiPointerPhase::Move);
  EXPECT_EQ(calls[3].first, UiPointerPhase::Up);
  EXPECT_EQ(calls[3].second, (Vector2{320, 480}));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());  // the pointer ended over the bar
}

// Notes the frame numbers in which Update sees a button go down or up, so a repeated or missed
// signal shows in the lists.
class PressProbe : public Component {
 public:
  std::vector<long long> downFrames, upFrames;
  void Update() override {
    if (Input::GetMouseButtonDown(0)) downFrames.push_back(Time::frameCount());
    if (Input::GetMouseButtonUp(0)) upFrames.push_back(Time::frameCount());
  }
};

TEST_F(HitTest, MouseButtonQueriesHoldForTheFrameAfterThePush) {
  auto* probe = GameObject::Create("Probe")->AddComponent<PressProbe>();
  Engine::Step(1.0 / 60);  // frame 1
  Input::PushPointer({UiPointerPhase::Down, {10, 10}, 0});
  // The held state and the touch count change at the push itself; the down signal waits for the
  // next frame.
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 1);
  Engine::Step(1.0 / 60);  // frame 2 sees the press
  // Frame 3 has the button still held, and the down signal must not be seen again.
  Engine::Step(1.0 / 60);
  Input::PushPointer({UiPointerPhase::Up, {10, 10}, 0});
  Engine::Step(1.0 / 60);  // frame 4 sees the release
  Engine::Step(1.0 / 60);
  EXPECT_EQ(probe->downFrames, (std::vector<long long>{2}));
  EXPECT_EQ(probe->upFrames, (std::vector<long long>{4}));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The position outlasts the release.
  EXPECT_EQ(Input::mousePosition(), (Vector2{10, 10}));
}

TEST_F(HitTest, ClicksArriveDuringTheFrameFromTheWindowHook) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  MakeButton("B", canvas, {0, 0}, {100, 50}, &clicks);
  ASSERT_TRUE(bool(UiPointerHook()));
  // Both events come in before any frame runs, so a single step has to process them in order and
  // make one click.
  UiPointerHook()({UiPointerPhase::Down, kCenter, 0});
  UiPointerHook()({UiPointerPhase::Up, kCenter, 0});
  EXPECT_EQ(clicks, 0);  // queued until the frame
  Engine::Step(1.0 / 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, ClickPathFindsButtonsByObjectPath) {
  GameObject* canvas = MakeCanvas();
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {400, 300});
  int clicks = 0;
  MakeButton("PlayButton", panel, {0, 0}, {100, 50}, &clicks);
  std::vector<std::string> errors;
  // Collects error messages. The sink refers to the local vector, so the old one must be put back
  // before the test returns.
  auto old = Debug::SetSink([&](LogLevel l, std::string_view m) {
    if (l == LogLevel::Error) errors.emplace_back(m);
  });
  EXPECT_TRUE(UiTest::ClickPath("Canvas/Panel/PlayButton"));
  EXPECT_FALSE(UiTest::ClickPath("Canvas/Panel/Missing"));
  // Just the missing path logs an error; the successful click before it logs none.
  EXPECT_EQ(errors.size(), 1u);
  panel->SetActive(false);
  // The path is still spelled correctly, but an inactive parent makes the button unclickable.
  EXPECT_FALSE(UiTest::ClickPath("Canvas/Panel/PlayButton"));
  Debug::SetSink(old);
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, CameraCanvasMapsThroughTheCamera) {
  // An orthographic camera: 100 screen pixels per world unit, screen centre at the origin.
  UiServicesHook().screenToWorld = [](Component*, Vector2 s) { return Vector3{(s.x - 500) / 100, (s.y - 250) / 100, 0}; };
  UiServicesHook().worldToScreen = [](Component*, Vector3 w) { return Vector2{w.x * 100 + 500, w.y * 100 + 250}; };
  GameObject* cam = GameObject::Create("Camera");
  // A plain component is enough as the camera because both functions above ignore that argument.
  Component* camera = cam->AddComponent<Component>();
  GameObject* canvasGo = MakeCanvas();
  auto* canvas = canvasGo->GetComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera;
  int clicks = 0;
  Button* b = MakeButton("B", canvasGo, {200, 0}, {100, 50}, &clicks);
  // Places the canvas in front of the camera now, so the transforms can be read without stepping a
  // frame.
  Canvas::ForceUpdateCanvases();
  // At 100 pixels per world unit, one canvas pixel is 0.01 units.
  EXPECT_NEAR(canvasGo->transform().localScale().x, 0.01f, 1e-6);
  EXPECT_NEAR(b->transform().position().x, 2.0f, 1e-4);  // 200 pixels right of the centre
  // Although the button lives in world units, its screen rectangle is back in pixels: centred on x
  // 700, so 650..750.
  EXPECT_EQ(b->GetComponent<RectTransform>()->screenRect(), (Rect{650, 225, 100, 50}));
  EXPECT_TRUE(UiTest::Click(b->gameObject()));
  EXPECT_EQ(UiTest::Tap({700, 250}), b->gameObject());
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace uitest
