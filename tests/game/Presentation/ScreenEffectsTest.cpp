// The scene wipe, the safe-area panels and the inverted mask.
#include "PresentationFixture.h"
#include "Utils/InvertedUIMask.h"
#include "Utils/SafeArea.h"
#include "Utils/SceneRevealEffect.h"

namespace {

// Drives three screen effects on a 1000 by 500 canvas and compares exact fills, colours, anchors
// and rectangles. The wipe tests step the engine in quarter seconds, so each step lands on a known
// point of the curve. The safe-area tests change the screen's reported area or orientation and
// read the panel's RectTransform afterwards. The mask test inspects the draw list and then taps
// the same places. SetUp calls the base first, because its engine reset would otherwise discard
// the canvas.
class ScreenEffectsTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    eng::Screen::SetSize(1000, 500);
    canvas = eng::GameObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
  }
  // A wipe with its two images, set up before the object first wakes.
  static SceneRevealEffect* MakeReveal(eng::GameObject* parent) {
    auto* go = eng::CreateUiObject("Reveal", parent);
    // Kept inactive until both images are assigned, since the wipe starts as soon as the object is
    // enabled; callers activate it themselves.
    go->SetActive(false);
    auto* mask = eng::CreateUiObject("Mask", go)->AddComponent<eng::Image>();
    mask->type = eng::Image::Type::Filled;
    auto* overlay = eng::CreateUiObject("Overlay", go)->AddComponent<eng::Image>();
    overlay->color = {0.2f, 0.5f, 0.9f, 0.4f};
    auto* reveal = go->AddComponent<SceneRevealEffect>();
    reveal->maskImage = mask;
    reveal->fadeOverlay = overlay;
    return reveal;
  }
  eng::GameObject* canvas = nullptr;
};

TEST_F(ScreenEffectsTest, TheRevealFollowsTheSmoothstepCurve) {
  // Makes the latest frame time 0.25 s, which the wipe already uses for its first step at the
  // moment it is enabled.
  eng::Engine::Step(0.25);
  SceneRevealEffect* reveal = MakeReveal(canvas);
  reveal->gameObject()->SetActive(true);
  std::vector<float> fills{reveal->maskImage->fillAmount};
  for (int i = 0; i < 4; ++i) {
    eng::Engine::Step(0.25);
    fills.push_back(reveal->maskImage->fillAmount);
  }
  // Smoothstep is 3t² - 2t³: t = 0.25 gives 0.1875 - 0.03125 = 0.15625, t = 0.5 gives 0.5 and t =
  // 0.75 gives 0.84375. The first value is read before any further frame, and the last shows that
  // the fill stays at 1.
  EXPECT_EQ(fills, (std::vector<float>{0.15625f, 0.5f, 0.84375f, 1, 1}));
  EXPECT_EQ(reveal->fadeOverlay->color, (eng::Color{0.2f, 0.5f, 0.9f, 0}));  // colour kept, alpha 0

  // Each enabling reveals anew, from the creation state.
  reveal->gameObject()->SetActive(false);
  // The last frame was 0.25 s long too, so the restarted wipe lands on the same first value.
  reveal->gameObject()->SetActive(true);
  EXPECT_EQ(float(reveal->maskImage->fillAmount), 0.15625f);
}

TEST_F(ScreenEffectsTest, HideAndUnloadWipesToBlackThenUnloadsTheScene) {
  // Reassigned by the scene builder at every load, so each round of the loop works on the reveal
  // of the newly loaded scene.
  eng::Ref<SceneRevealEffect> reveal;
  eng::SceneManager::Register("CanvasKnifeStrikeMinigame", [&](eng::Scene&) {
    auto* root = eng::GameObject::Create("CanvasKnife");
    root->AddComponent<eng::Canvas>();
    reveal = MakeReveal(root);
    reveal->gameObject()->SetActive(true);
  });
  for (bool interrupted : {false, true}) {
    ASSERT_TRUE(eng::SceneManager::LoadScene("CanvasKnifeStrikeMinigame", eng::LoadSceneMode::Additive));
    // Lets the opening wipe finish; it needs the step made on enabling and three more.
    Frames(6, 0.25);
    ASSERT_TRUE(reveal);
    reveal->HideAndUnload("CanvasKnifeStrikeMinigame");
    // Black at once, nearly transparent at the first step, darkening as it closes.
    EXPECT_EQ(reveal->fadeOverlay->color, (eng::Color{0, 0, 0, 0.15625f}));
    // Closing runs the curve backwards: 1 - 0.15625 = 0.84375, while the overlay's alpha takes the
    // 0.15625 itself.
    EXPECT_EQ(float(reveal->maskImage->fillAmount), 0.84375f);
    if (interrupted) {
      // Disabling the object stops the wipe and with it the pending unload. Eight frames are more
      // than the five the other round needs, so the scene would be gone by then had it continued.
      reveal->gameObject()->SetActive(false);
      Frames(8, 0.25);
      EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasKnifeStrikeMinigame"));
      continue;
    }
    // With the step made inside HideAndUnload this makes four quarters, a full second: alpha 1 and
    // fill 0, but the scene is still loaded.
    Frames(3, 0.25);
    EXPECT_EQ(reveal->fadeOverlay->color, (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(float(reveal->maskImage->fillAmount), 0.f);
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasKnifeStrikeMinigame"));
    Frames(2, 0.25);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasKnifeStrikeMinigame"));
  }
}

TEST_F(ScreenEffectsTest, SafeAreaAnchorsThePanelOnceWhenCreated) {
  eng::Screen::SetSafeArea({50, 20, 900, 460});
  auto* go = eng::CreateUiObject("Panel", canvas);
  go->GetComponent<eng::RectTransform>()->SetSizeDelta({-10, -10});
  auto* safe = go->AddComponent<SafeArea>();
  auto* rt = go->GetComponent<eng::RectTransform>();
  // Edges divided by the screen size: 50/1000 and 20/500 for the lower corner, (50+900)/1000 and
  // (20+460)/500 for the upper.
  EXPECT_EQ(safe->minAnchor, (eng::Vector2{0.05f, 0.04f}));
  EXPECT_EQ(safe->maxAnchor, (eng::Vector2{0.95f, 0.96f}));
  EXPECT_EQ(rt->anchorMin(), safe->minAnchor);
  EXPECT_EQ(rt->anchorMax(), safe->maxAnchor);
  EXPECT_EQ(rt->sizeDelta(), (eng::Vector2{-10, -10}));  // its offsets are left as they are
  eng::Screen::SetSafeArea({0, 0, 1000, 500});
  Frames(3, 1.0 / 60);
  EXPECT_EQ(rt->anchorMin(), safe->minAnchor);  // it never updates
}

TEST_F(ScreenEffectsTest, SafeAreaHandlerFitsThePanelAndFollowsChangesOnMobileOnly) {
  for (bool mobile : {false, true}) {
    // The flag is static, so it is set before the handler is created and holds for the whole
    // round.
    SafeAreaHandler::mobilePlatform = mobile;
    auto* go = eng::CreateUiObject("Panel", canvas);
    auto* rt = go->GetComponent<eng::RectTransform>();
    rt->SetSizeDelta({40, 40});
    go->AddComponent<SafeAreaHandler>();
    // No cut-out: anchors (0, 0) and (1, 1) all the same, two frame ends after it starts.
    eng::Engine::Step(1.0 / 60);
    EXPECT_EQ(rt->anchorMin(), (eng::Vector2{0.5f, 0.5f}));
    eng::Engine::Step(1.0 / 60);
    EXPECT_EQ(rt->anchorMin(), (eng::Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax(), (eng::Vector2{1, 1}));
    EXPECT_EQ(rt->offsetMin(), (eng::Vector2{0, 0}));
    EXPECT_EQ(rt->offsetMax(), (eng::Vector2{0, 0}));

    // A new safe area and a change of the panel's size.
    eng::Screen::SetSafeArea({0, 0, 1000, 450});
    rt->SetSizeDelta({-20, -20});
    eng::Engine::Step(1.0 / 60);
    // The safe area's top edge at 450 of 500 gives 0.9 on mobile; elsewhere the anchors from the
    // start remain.
    EXPECT_EQ(rt->anchorMax(), (mobile ? eng::Vector2{1, 0.9f} : eng::Vector2{1, 1})) << mobile;
    // Gives the next round a full-screen safe area to start from.
    eng::Screen::SetSafeArea({0, 0, 1000, 500});
    eng::DestroyImmediate(go);
  }
}

TEST_F(ScreenEffectsTest, SafeAreaHandlerAppliesAgainOnlyWhenSomethingChanged) {
  auto* go = eng::CreateUiObject("Panel", canvas);
  auto* rt = go->GetComponent<eng::RectTransform>();
  auto* handler = go->AddComponent<SafeAreaHandler>();
  // Called directly, without waiting for the frames the handler takes by itself; this first call
  // records the area and orientation that later calls compare against.
  handler->ApplySafeArea();
  EXPECT_EQ(handler->currentSafeArea, (eng::Rect{0, 0, 1000, 500}));
  EXPECT_EQ(handler->currentOrientation, eng::ScreenOrientation::LandscapeLeft);
  // These offsets serve as a marker: they survive a skipped call and return to zero when the area
  // is applied again.
  rt->SetOffsetMax({-30, -30});
  handler->ApplySafeArea();  // nothing changed: the panel is left alone
  EXPECT_EQ(rt->offsetMax(), (eng::Vector2{-30, -30}));
  // The safe area stays the same, so the orientation alone must trigger the new fit.
  eng::Screen::SetOrientation(eng::ScreenOrientation::LandscapeRight);
  handler->ApplySafeArea();
  EXPECT_EQ(rt->offsetMax(), (eng::Vector2{0, 0}));
  EXPECT_EQ(handler->currentOrientation, eng::ScreenOrientation::LandscapeRight);
}

TEST_F(ScreenEffectsTest, AnInvertedMaskIsInvisibleExactlyWhereTheMaskDraws) {
  auto* holeGo = eng::CreateUiObject("Hole", canvas);
  auto* holeRt = holeGo->GetComponent<eng::RectTransform>();
  holeRt->SetSizeDelta({100, 100});
  holeRt->SetAnchoredPosition({200, 0});
  // The hole's own image must not take taps, or the tap inside the hole would hit it instead of
  // nothing.
  holeGo->AddComponent<eng::Image>()->raycastTarget = false;
  holeGo->AddComponent<eng::Mask>()->showMaskGraphic = false;
  auto* veilGo = eng::CreateUiObject("Veil", holeGo);
  auto* veilRt = veilGo->GetComponent<eng::RectTransform>();
  veilRt->SetSizeDelta({1000, 500});
  // The veil is a child of the hole, so this cancels the parent's shift of 200 and centres the
  // veil on the canvas again.
  veilRt->SetAnchoredPosition({-200, 0});
  auto* veil = veilGo->AddComponent<InvertedUIMask>();
  veil->color = {0, 0, 0, 0.7f};
  EXPECT_EQ(veil->materialStencilComp, eng::StencilCompare::NotEqual);

  eng::UiDrawList list;
  eng::Ui::BuildDrawList(list);
  const eng::UiDrawCommand* cmd = nullptr;
  for (const eng::UiDrawCommand& c : list.commands)
    if (c.source == veil) cmd = &c;
  ASSERT_NE(cmd, nullptr);
  EXPECT_TRUE(cmd->hole);
  // The hole's centre is (500 + 200, 250) = (700, 250); half of 100 off each side gives 650 and
  // 200.
  EXPECT_EQ(cmd->holeRect, (eng::UiRect{650, 200, 100, 100}));
  EXPECT_EQ(cmd->rect, (eng::UiRect{0, 0, 1000, 500}));
  // Taps: through the hole nothing, beside it the veil.
  EXPECT_EQ(eng::UiTest::TopGraphicAt({700, 250}).graphic, nullptr);
  EXPECT_EQ(eng::UiTest::TopGraphicAt({300, 250}).graphic, veil);
}

}  // namespace
