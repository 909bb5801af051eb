// The timed tween routines, on frames of 1/32 s (so 0.125 s is 4 exact frames).
#include <cmath>

#include "DMComponents/TweenyCodeIA.h"
#include "PresentationFixture.h"

namespace {

constexpr double kDt = 0.03125;

// Runs the routines of a test.
class Runner : public eng::Component {};

// a - b in degrees, in (-180, 180].
float AngleDiff(float a, float b) {
  float d = std::fmod(a - b, 360.f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class TweenyCodeIATest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    runner = eng::GameObject::Create("Runner")->AddComponent<Runner>();
    eng::Engine::Step(kDt);  // the frame time the first steps read
  }
  eng::Coroutine Run(eng::Routine r) { return runner->StartCoroutine(std::move(r)); }
  Runner* runner = nullptr;
};

TEST_F(TweenyCodeIATest, MovesReachTheirDestinationExactlyAtTheirTime) {
  auto* obj = eng::GameObject::Create("Obj");
  obj->transform().SetLocalPosition({1, 1, 5});
  eng::Coroutine move = Run(TweenyCodeIA::MoverGameObject(obj, {3, 1, 5}, 0.125f));
  EXPECT_FLOAT_EQ(obj->transform().position().x, 1.5f);  // the first step already moves
  Frames(3, kDt);
  EXPECT_EQ(obj->transform().position(), (eng::Vector3{3, 1, 5}));
  EXPECT_TRUE(move.IsRunning());
  Frames(1, kDt);
  EXPECT_FALSE(move.IsRunning());

  // A UI element's anchored position; the z of the destination plays no part.
  auto* canvas = eng::GameObject::Create("Canvas");
  canvas->AddComponent<eng::Canvas>();
  auto* panel = eng::CreateUiObject("Panel", canvas);
  auto* rt = panel->GetComponent<eng::RectTransform>();
  rt->SetAnchoredPosition({10, 20});
  move = Run(TweenyCodeIA::MoverGameObjectRT(panel, {30, 60, 99}, 0.125f));
  Frames(3, kDt);
  EXPECT_EQ(rt->anchoredPosition(), (eng::Vector2{30, 60}));
  EXPECT_EQ(panel->transform().localPosition().z, 0);

  // Game time: nothing moves while it is stopped.
  move = Run(TweenyCodeIA::MoverGameObject(obj, {0, 0, 0}, 0.125f));
  const eng::Vector3 at = obj->transform().position();
  eng::Time::SetTimeScale(0);
  Frames(10, kDt);
  EXPECT_EQ(obj->transform().position(), at);
  EXPECT_TRUE(move.IsRunning());
}

TEST_F(TweenyCodeIATest, ScaleStartsFromTheCurrentScaleAndEndsOnTheNewOne) {
  auto* obj = eng::GameObject::Create("Obj");
  obj->transform().SetLocalScale({1, 1, 1});
  eng::Coroutine scale = Run(TweenyCodeIA::ScaleGameObject(obj, {3, 3, 1}, 0.125f));
  EXPECT_EQ(obj->transform().localScale(), (eng::Vector3{1, 1, 1}));  // the first write is the current scale
  Frames(1, kDt);
  EXPECT_EQ(obj->transform().localScale(), (eng::Vector3{1.5f, 1.5f, 1}));
  Frames(3, kDt);
  EXPECT_EQ(obj->transform().localScale(), (eng::Vector3{3, 3, 1}));
  EXPECT_FALSE(scale.IsRunning());

  scale = Run(TweenyCodeIA::ScaleGameObject(obj, {0.5f, 0.5f, 0.5f}, 0));
  EXPECT_EQ(obj->transform().localScale(), (eng::Vector3{0.5f, 0.5f, 0.5f}));
  EXPECT_FALSE(scale.IsRunning());
}

TEST_F(TweenyCodeIATest, ScaleWithChildrenRunsOnTheGameStateAndSkipsGrandchildren) {
  MakeState();
  auto* parent = eng::GameObject::Create("Parent");
  auto* child = eng::GameObject::Create("Child", parent);
  auto* grandchild = eng::GameObject::Create("Grandchild", child);
  TweenyCodeIA::ScaleGameObjectAndChilds(parent, {2, 2, 2}, 0.125f);
  Frames(5, kDt);
  EXPECT_EQ(parent->transform().localScale(), (eng::Vector3{2, 2, 2}));
  EXPECT_EQ(child->transform().localScale(), (eng::Vector3{2, 2, 2}));
  EXPECT_EQ(grandchild->transform().localScale(), (eng::Vector3{1, 1, 1}));
  EXPECT_FLOAT_EQ(grandchild->transform().lossyScale().x, 4);  // through its parents only

  // Without a game state the end values are set at once.
  NewRun();
  auto* lone = eng::GameObject::Create("Lone");
  TweenyCodeIA::ScaleGameObjectAndChilds(lone, {3, 3, 3}, 1);
  EXPECT_EQ(lone->transform().localScale(), (eng::Vector3{3, 3, 3}));
}

TEST_F(TweenyCodeIATest, FadesJumpToTheFirstAlphaAndLandOnTheTarget) {
  auto* go = eng::CreateUiObject("Pic");
  auto* image = go->AddComponent<eng::Image>();
  image->color = {0.2f, 0.4f, 0.6f, 0.3f};
  eng::Coroutine fade = Run(TweenyCodeIA::Fade(image, 0.125f, 1, 0));
  EXPECT_EQ(image->color, (eng::Color{0.2f, 0.4f, 0.6f, 1}));
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);
  Frames(2, kDt);
  EXPECT_EQ(image->color, (eng::Color{0.2f, 0.4f, 0.6f, 0}));
  EXPECT_FALSE(fade.IsRunning());

  // Frames that do not divide the time still end exactly on the target.
  fade = Run(TweenyCodeIA::Fade(image, 0.5f, 0, 1));
  Frames(40, 1.0 / 60);
  EXPECT_EQ(image->color.a, 1);

  // Time 0: the target at the first step, and done.
  auto* text = go->AddComponent<eng::Text>();
  fade = Run(TweenyCodeIA::Fade(text, 0, 1, 0.25f));
  EXPECT_EQ(text->color.a, 0.25f);
  EXPECT_FALSE(fade.IsRunning());
  auto* outline = go->AddComponent<eng::Outline>();
  Run(TweenyCodeIA::Fade(outline, 0.125f, 0, 0.8f));
  Frames(4, kDt);
  EXPECT_EQ(outline->effectColor, (eng::Color{0, 0, 0, 0.8f}));
}

TEST_F(TweenyCodeIATest, FadeAllColoursReachesEveryActiveElement) {
  MakeState();
  auto* root = eng::CreateUiObject("Panel");
  auto* image = root->AddComponent<eng::Image>();
  auto* label = eng::CreateUiObject("Label", root);
  auto* text = label->AddComponent<eng::Text>();
  auto* outline = label->AddComponent<eng::Outline>();
  auto* hidden = eng::CreateUiObject("Hidden", root);
  auto* hiddenImage = hidden->AddComponent<eng::Image>();
  hidden->SetActive(false);
  TweenyCodeIA::FadeOutAllColors(root, 0.125f, 1, 0);
  eng::Destroy(runner->gameObject());  // the caller may go: the fades live on the game state
  Frames(5, kDt);
  EXPECT_EQ(image->color.a, 0);
  EXPECT_EQ(text->color.a, 0);
  EXPECT_EQ(outline->effectColor.a, 0);
  EXPECT_EQ(hiddenImage->color.a, 1);
  TweenyCodeIA::FadeInAllColors(root, 0.125f, 0, 1);
  Frames(5, kDt);
  EXPECT_EQ(image->color.a, 1);
  EXPECT_EQ(outline->effectColor.a, 1);
}

TEST_F(TweenyCodeIATest, ShowTextByCharRevealsOneUnitPerFrameWithATalkingMouth) {
  MakeState()->equipment.playerName = "Ana";
  auto* label = eng::CreateUiObject("Label")->AddComponent<eng::Text>();
  label->richText = false;
  label->text = "¡Hola, playerName!";
  auto* mouth = eng::GameObject::Create("Mouth");
  mouth->SetActive(false);
  eng::Coroutine typing = Run(TweenyCodeIA::ShowTextByChar(label, mouth));
  EXPECT_TRUE(label->richText);
  EXPECT_EQ(label->text, "¡<color=#FFFFFF00>Hola, Ana!</color>");
  std::vector<bool> mouthShown{mouth->activeSelf()};
  std::vector<std::string> shown{label->text};
  for (int i = 0; i < 12 && typing.IsRunning(); ++i) {
    eng::Engine::Step(0.0625);
    mouthShown.push_back(mouth->activeSelf());
    shown.push_back(label->text);
  }
  EXPECT_FALSE(typing.IsRunning());
  EXPECT_EQ(shown[1], "¡H<color=#FFFFFF00>ola, Ana!</color>");
  EXPECT_EQ(shown[10], "¡Hola, Ana!<color=#FFFFFF00></color>");
  EXPECT_EQ(shown.back(), "¡Hola, Ana!");
  // Shown at once; the first switch (0.1 s of frame time in: the first step
  // counted the 1/32 s frame before it) keeps it shown, then it alternates
  // every 0.1 s; hidden when the typing ends.
  const std::vector<bool> expected{true, true, true, true, false, false, true, true, false, false, true, false};
  EXPECT_EQ(mouthShown, expected);

  // An empty text: the mouth is shown and hidden in the same step.
  label->text.clear();
  mouth->SetActive(false);
  typing = Run(TweenyCodeIA::ShowTextByChar(label, mouth));
  EXPECT_FALSE(typing.IsRunning());
  EXPECT_FALSE(mouth->activeSelf());
  EXPECT_EQ(label->text, "");
}

TEST_F(TweenyCodeIATest, RotatingSnapsUprightAndSwingsWithinItsAngle) {
  auto* obj = eng::GameObject::Create("Obj");
  obj->transform().SetLocalEulerZ(30);
  eng::RandomStream draws(0xC05Eu);         // the cosmetic stream after a reset
  Run(TweenyCodeIA::Rotating(obj, 20, 2));  // swings of 0.5 s: 8 frames of 1/16 s
  EXPECT_NEAR(AngleDiff(obj->transform().eulerZ(), 0), 0, 1e-4);
  const float first = draws.Range(-20.f, 20.f);
  const float second = draws.Range(-20.f, 20.f);
  auto signedZ = [&] { return AngleDiff(obj->transform().eulerZ(), 0); };
  for (int frame = 1; frame <= 16; ++frame) {
    eng::Engine::Step(0.0625);
    EXPECT_LE(std::abs(signedZ()), 20.001f) << frame;
    if (frame == 8) {
      EXPECT_NEAR(signedZ(), first, 1e-3);
    }
    if (frame == 16) {
      EXPECT_NEAR(signedZ(), second, 1e-3);
    }
  }
  // Half-way through a swing: the normalised blend of the two rotations.
  EXPECT_NEAR(AngleDiff(TweenyCodeIA::BlendAngleZ(350, 10, 0.5f), 0), 0, 1e-3);  // the short way round
  EXPECT_NEAR(AngleDiff(TweenyCodeIA::BlendAngleZ(-20, 20, 0.25f), -10), 0, 0.1);
}

TEST_F(TweenyCodeIATest, FloatingStaysInItsSquareAndNeverMovesInZ) {
  auto* obj = eng::GameObject::Create("Obj");
  obj->transform().SetLocalPosition({4, 2, -3});
  Run(TweenyCodeIA::Floating(obj, 0.5f));
  bool moved = false;
  for (int i = 0; i < 120; ++i) {
    eng::Engine::Step(1.0 / 60);
    const eng::Vector3 p = obj->transform().position();
    EXPECT_EQ(p.z, -3);
    EXPECT_LE(std::abs(p.x - 4), 0.5f + 1e-5f);
    EXPECT_LE(std::abs(p.y - 2), 0.5f + 1e-5f);
    moved = moved || p.x != 4;
  }
  EXPECT_TRUE(moved);
}

}  // namespace
