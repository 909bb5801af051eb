// Cameras: world <-> screen mapping, the main camera, and how window pointer
// positions map back through the letterbox.
#include <eng/render.h>

#include "fixture.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// One camera set-up and a point to send through it. The size is half the height of the view in
// world units, and the output is in pixels.
struct CameraCase {
  Vector3 cameraAt;
  float size;
  Vector2 output;
  Vector3 world;
};

// RenderTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class CameraMapping : public RenderTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraMapping, WorldToScreenAndBackIsTheSamePoint) {
  const CameraCase& c = GetParam();
  auto* go = eng::GameObject::Create("Cam");
  auto* cam = go->AddComponent<eng::Camera>();
  cam->orthographicSize = c.size;
  go->transform().SetLocalPosition(c.cameraAt);

  // The camera's own spot is the middle of the screen; half a height above it is the top edge.
  const Vector3 centre = cam->WorldToScreenPoint(c.cameraAt, c.output);
  EXPECT_NEAR(centre.x, c.output.x / 2, 1e-3);
  EXPECT_NEAR(centre.y, c.output.y / 2, 1e-3);
  // The size covers half the height, so half the width is size times aspect: at 1920 by 1080 and
  // size 5 the right edge is 5 * 1.778 = 8.89 units from the camera.
  const float aspect = c.output.x / c.output.y;
  const Vector3 topRight =
      cam->WorldToScreenPoint({c.cameraAt.x + c.size * aspect, c.cameraAt.y + c.size, 0}, c.output);
  EXPECT_NEAR(topRight.x, c.output.x, 1e-2);
  EXPECT_NEAR(topRight.y, c.output.y, 1e-2);

  // The screen point has to carry depth as well, or z could not come back; the case with z = 5 and
  // the camera at -10 shows this.
  const Vector3 screen = cam->WorldToScreenPoint(c.world, c.output);
  const Vector3 back = cam->ScreenToWorldPoint(screen, c.output);
  EXPECT_NEAR(back.x, c.world.x, 1e-3);
  EXPECT_NEAR(back.y, c.world.y, 1e-3);
  EXPECT_NEAR(back.z, c.world.z, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraMapping,
                         ::testing::Values(CameraCase{{0, 0, -10}, 5, {1920, 1080}, {1, 2, 0}},
                                           CameraCase{{3, -2, -10}, 5, {1920, 1080}, {-7.5f, 4.25f, 0}},
                                           CameraCase{{0, 0, -10}, 2.5f, {640, 360}, {10, -10, 5}},
                                           CameraCase{{100, 50, 0}, 7, {1080, 1920}, {101, 49, 0}},
                                           CameraCase{{0, 0, -10}, 5, {200, 200}, {0.25f, 0.5f, 0}}));

TEST_F(RenderTest, WithoutAnOutputSizeTheCameraUsesTheRendererScreen) {
  auto* cam = eng::GameObject::Create("Cam")->AddComponent<eng::Camera>();
  // No renderer: the reference screen.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).x, 960, 1e-3);
  // Merely constructing a renderer makes it the screen that cameras measure by; nothing is passed
  // to the camera.
  eng::Renderer r(std::make_unique<eng::OffscreenRenderBackend>(64, 32));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).x, 32, 1e-3);
  // Half of the 32 pixel height shows 5 units, so a point 5 up lies at 16 + 16 = 32, the top edge,
  // since y grows upwards.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 0}).y, 32, 1e-3);
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(eng::Camera::main(), nullptr);
  auto* plain = eng::GameObject::Create("Plain")->AddComponent<eng::Camera>();
  EXPECT_EQ(eng::Camera::main(), plain);  // no tagged camera: the first one
  auto* offGo = eng::GameObject::Create("TaggedOff");
  offGo->tag = "MainCamera";
  auto* tagOff = offGo->AddComponent<eng::Camera>();
  tagOff->SetEnabled(false);
  auto* hiddenGo = eng::GameObject::Create("TaggedHidden");
  hiddenGo->tag = "MainCamera";
  hiddenGo->AddComponent<eng::Camera>();
  hiddenGo->SetActive(false);
  // Two tagged cameras exist by now, but one is disabled and the other is on an inactive object,
  // so the choice still falls back to the untagged one.
  EXPECT_EQ(eng::Camera::main(), plain);
  auto* goodGo = eng::GameObject::Create("Tagged");
  goodGo->tag = "MainCamera";
  auto* good = goodGo->AddComponent<eng::Camera>();
  EXPECT_EQ(eng::Camera::main(), good);
  // The order of creation in this test matters: this camera was made before "Tagged", so once
  // enabled it takes over from it.
  tagOff->SetEnabled(true);
  EXPECT_EQ(eng::Camera::main(), tagOff);  // creation order among tagged ones
}

TEST_F(RenderTest, TheUiMapsThroughTheMainCameraAndTheSortingLayers) {
  auto& ui = eng::UiServicesHook();
  auto* go = eng::GameObject::Create("Cam");
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<eng::Camera>();
  go->transform().SetLocalPosition({2, 1, -10});
  // Null camera: the main one. 5 units of half-height on 1080 pixels.
  const Vector2 s = ui.worldToScreen(nullptr, {2 + 1, 1, 0});
  EXPECT_NEAR(s.x, 960 + 108, 1e-2);
  EXPECT_NEAR(s.y, 540, 1e-2);
  auto* other = eng::GameObject::Create("Other")->AddComponent<eng::Camera>();
  other->orthographicSize = 10;
  // Twice the size halves the scale to 54 pixels per unit, and this camera stands at the origin,
  // so the point at x = 1 lands at 960 + 54.
  EXPECT_NEAR(ui.worldToScreen(other, {1, 0, 0}).x, 960 + 54, 1e-2);
  // The way back: 216 pixels above the middle is 216 / 108 = 2 units, added to the camera's y of
  // 1.
  const Vector3 w = ui.screenToWorld(cam, {960, 540 + 216});
  EXPECT_NEAR(w.x, 2, 1e-4);
  EXPECT_NEAR(w.y, 3, 1e-4);
  EXPECT_EQ(ui.sortingLayerIndex("Units"), 2);
  // An index is the position in the current list, looked up at each call, so replacing the list
  // moves "Units" from 2 to 0 and an index kept from before would be out of date.
  eng::SortingLayers::Set({"Units", "Default"});
  EXPECT_EQ(ui.sortingLayerIndex("Units"), 0);
}

struct PointerCase {
  const char* what;
  Vector2 window;   // window size in window coordinates
  Vector2 output;   // drawable size in pixels
  Vector2 pointer;  // where SDL reports the pointer
  Vector2 screen;   // expected screen point (logical 1920x1080, y up)
};

class LetterboxPointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(LetterboxPointer, WindowPointsMapToLogicalScreenPoints) {
  const PointerCase& c = GetParam();
  // For the square window the scale is 1000 / 1920, the picture is 562.5 high and each bar 218.75.
  // A pointer at y = 900 is 681.25 below the picture's top, or 1308 logical units, giving 1080 -
  // 1308 = -228. Points in the bars are not clamped, so a caller can see that they are off the
  // screen.
  const Vector2 got = eng::WindowToScreenPoint(c.pointer, c.window, c.output, {1920, 1080});
  EXPECT_NEAR(got.x, c.screen.x, 0.01) << c.what;
  EXPECT_NEAR(got.y, c.screen.y, 0.01) << c.what;
  // Drawing uses the same letterbox: the screen point lands back on the pointer's pixel.
  const eng::Letterbox lb = eng::Letterbox::Fit({1920, 1080}, c.output);
  const Vector2 px = lb.ToOutput(got);
  // The pointer is in window units while drawing is in pixels, so it is scaled by their ratio
  // first: at high density 640 becomes 1280, which at a scale of 1.333 is logical x = 960.
  EXPECT_NEAR(px.x, c.pointer.x * c.output.x / c.window.x, 0.01) << c.what;
  EXPECT_NEAR(px.y, c.pointer.y * c.output.y / c.window.y, 0.01) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxPointer,
    ::testing::Values(
        PointerCase{"exact size, top-left", {1920, 1080}, {1920, 1080}, {0, 0}, {0, 1080}},
        PointerCase{"exact size, centre", {1920, 1080}, {1920, 1080}, {960, 540}, {960, 540}},
        PointerCase{"720p, bottom-right", {1280, 720}, {1280, 720}, {1280, 720}, {1920, 0}},
        PointerCase{"720p, a button", {1280, 720}, {1280, 720}, {320, 180}, {480, 810}},
        PointerCase{"square: bars above and below", {1000, 1000}, {1000, 1000}, {500, 218.75f}, {960, 1080}},
        PointerCase{"square: in the lower bar", {1000, 1000}, {1000, 1000}, {0, 900}, {0, -228}},
        PointerCase{"ultra-wide: bars left and right", {2560, 1080}, {2560, 1080}, {320, 0}, {0, 1080}},
        PointerCase{"ultra-wide: in the left bar", {2560, 1080}, {2560, 1080}, {100, 540}, {-220, 540}},
        PointerCase{"high density: pixels twice the points", {1280, 720}, {2560, 1440}, {640, 360}, {960, 540}},
        PointerCase{"tall phone-like window", {600, 1200}, {600, 1200}, {300, 600}, {960, 540}}));

TEST(Letterbox, FitsTheLargestUniformScaleAndCentres) {
  // The smaller ratio wins, 1000 / 1920 against 1000 / 1080, so the width fills the output and the
  // height left over is split evenly between two bars.
  const eng::Letterbox lb = eng::Letterbox::Fit({1920, 1080}, {1000, 1000});
  EXPECT_FLOAT_EQ(lb.scale, 1000.f / 1920.f);
  EXPECT_NEAR(lb.offsetX, 0, 1e-3);
  EXPECT_NEAR(lb.offsetY, (1000 - 1080 * lb.scale) / 2, 1e-3);
  // Here the height decides: 1080 / 1080 = 1 is below 3840 / 1920 = 2, and the spare 1920 pixels
  // of width leave 960 on each side.
  const eng::Letterbox wide = eng::Letterbox::Fit({1920, 1080}, {3840, 1080});
  EXPECT_FLOAT_EQ(wide.scale, 1);
  EXPECT_FLOAT_EQ(wide.offsetX, 960);
}

}  // namespace
