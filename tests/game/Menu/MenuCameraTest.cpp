// The menu's zones: camera priorities, the glide of the view and the zone buttons.
#include "MenuFixture.h"
#include "UI/VirtualCamera.h"

namespace {

// Choosing a zone starts two movements: the view glides to the zone's camera, and the bottom bar's
// buttons trade sizes, the chosen one growing from 180 to 220 while the former one shrinks back.
// The tests step frames and look at both, midway and at rest.
class MenuCameraTest : public MenuTest {
 protected:
  static float Width(const eng::Ref<eng::RectTransform>& button) { return button->sizeDelta().x; }
  static float CameraX() { return eng::GameObject::FindByName("Main Camera")->transform().position().x; }
  // The order Tienda, Tesoros, Equipo, Jugar is also that of scenes::kZoneX, so position 3 means
  // the play zone in both. The live camera has priority 10 and the rest 0.
  static std::vector<int> Priorities(MenuCameraController* c) {
    return {c->CM_Tienda->priority, c->CM_Tesoros->priority, c->CM_Equipo->priority, c->CM_Jugar->priority};
  }
};

TEST_F(MenuCameraTest, TheMenuStartsOnThePlayZoneWithItsButtonChosen) {
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  MenuCameraController* c = Cameras();
  EXPECT_EQ(Priorities(c), (std::vector<int>{0, 0, 0, 10}));
  EXPECT_FLOAT_EQ(CameraX(), scenes::kZoneX[3]);
  EXPECT_FLOAT_EQ(Width(c->botonJugar), 220);
  EXPECT_FLOAT_EQ(c->botonJugar->pivot().y, 0.62f);
  EXPECT_FLOAT_EQ(c->botonJugar->gameObject()->GetChild(0)->GetComponent<eng::RectTransform>()->anchoredPosition().y,
                  5);
  EXPECT_FLOAT_EQ(Width(c->botonTienda), 180);
  EXPECT_FLOAT_EQ(c->botonTienda->pivot().y, 0.5f);
}

TEST_F(MenuCameraTest, ChoosingAZoneMovesItsCameraLiveAndAnimatesTheButtons) {
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  MenuCameraController* c = Cameras();
  const int clicks = Clicks();
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasUI/BottomBar/BotonTesoros"));
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_EQ(Priorities(c), (std::vector<int>{0, 10, 0, 0}));
  // Halfway through the 0.25 s the two buttons are halfway (frames of 1/60 s).
  Frames(7, kFrame);  // the click's step plus 7 frames: 8/60 s
  // The change is linear: 8/60 s is 0.533 of 0.25 s, so the growing button stands at about 201.3
  // and the shrinking one at about 198.7.
  EXPECT_NEAR(Width(c->botonTesoros), 180 + 40 * (8 / 60.0f) / 0.25f, 0.01f);
  EXPECT_NEAR(Width(c->botonJugar), 220 - 40 * (8 / 60.0f) / 0.25f, 0.01f);
  const float midway = CameraX();
  EXPECT_LT(midway, scenes::kZoneX[3]);
  EXPECT_GT(midway, scenes::kZoneX[1]);
  // That makes 18/60 s, or 0.3 s, past the 0.25 s of the buttons; the view takes longer and gets
  // 60 more frames below.
  Frames(10, kFrame);
  EXPECT_FLOAT_EQ(Width(c->botonTesoros), 220);
  EXPECT_FLOAT_EQ(Width(c->botonJugar), 180);
  EXPECT_FLOAT_EQ(c->botonJugar->pivot().y, 0.5f);
  EXPECT_FLOAT_EQ(c->botonTesoros->gameObject()->GetChild(0)->GetComponent<eng::RectTransform>()->anchoredPosition().y,
                  5);
  Frames(60, kFrame);
  EXPECT_FLOAT_EQ(CameraX(), scenes::kZoneX[1]);
  EXPECT_FALSE(eng::GameObject::FindByName("Main Camera")->GetComponent<CameraBrain>()->IsBlending());
}

TEST_F(MenuCameraTest, ChoosingTheSameZoneAgainChangesNothing) {
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  MenuCameraController* c = Cameras();
  c->GoToZona("Equipo");
  Frames(90, kFrame);
  c->GoToZona("Equipo");
  // Checked on every frame, because an animation started again by mistake would end at these same
  // values and show only on the way.
  for (int i = 0; i < 20; ++i) {
    Frames(1, kFrame);
    ASSERT_FLOAT_EQ(Width(c->botonEquipo), 220);
    ASSERT_FLOAT_EQ(Width(c->botonJugar), 180);
    ASSERT_FLOAT_EQ(CameraX(), scenes::kZoneX[2]);
  }
}

// Interrupts the growth of one button by choosing another zone. Starting from the fixed sizes 180
// and 220 instead of the current ones would make the half-grown button jump.
TEST_F(MenuCameraTest, ANewZoneMidwayStartsFromWhereTheButtonsAre) {
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  MenuCameraController* c = Cameras();
  c->GoToZona("Tienda");
  Frames(6, kFrame);
  const float tienda = Width(c->botonTienda);
  ASSERT_GT(tienda, 180);
  ASSERT_LT(tienda, 220);
  c->GoToZona("Equipo");
  // The first step moves on from the sizes reached, never jumping back.
  EXPECT_LE(Width(c->botonTienda), tienda);
  EXPECT_GT(Width(c->botonTienda), 180);
  Frames(30, kFrame);
  EXPECT_FLOAT_EQ(Width(c->botonTienda), 180);
  EXPECT_FLOAT_EQ(Width(c->botonEquipo), 220);
  Frames(90, kFrame);
  EXPECT_FLOAT_EQ(CameraX(), scenes::kZoneX[2]);
}

// The name is checked before anything is altered: one error is logged, the priorities stay, and
// neither the buttons nor the view move in the frames after.
TEST_F(MenuCameraTest, AnUnknownZoneIsRefusedWithNothingChanged) {
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  MenuCameraController* c = Cameras();
  c->GoToZona("Mazmorra");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(Priorities(c), (std::vector<int>{0, 0, 0, 10}));
  Frames(30, kFrame);
  EXPECT_FLOAT_EQ(Width(c->botonJugar), 220);
  EXPECT_FLOAT_EQ(CameraX(), scenes::kZoneX[3]);
}

// Runs without the menu's fixture, so it resets the engine itself, before and after, to keep other
// cameras out of the choice.
TEST(VirtualCameraTest, TheHighestPriorityWinsAndTiesGoToTheFirstEnabled) {
  eng::Engine::Reset();
  auto* a = eng::GameObject::Create("A")->AddComponent<VirtualCamera>();
  auto* b = eng::GameObject::Create("B")->AddComponent<VirtualCamera>();
  EXPECT_EQ(VirtualCamera::Live(), a);
  b->priority = 3;
  EXPECT_EQ(VirtualCamera::Live(), b);
  // A camera on an inactive object no longer competes, whatever its priority, so the lower one
  // takes over. With that one destroyed as well, nobody is live and the result is null.
  b->gameObject()->SetActive(false);
  EXPECT_EQ(VirtualCamera::Live(), a);
  eng::DestroyImmediate(a->gameObject());
  EXPECT_EQ(VirtualCamera::Live(), nullptr);
  eng::Engine::Reset();
}

}  // namespace
