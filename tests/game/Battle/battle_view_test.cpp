// What the battle scene shows: a main camera framing both fortresses (a field
// wider than the screen once scrolled to each end), the fortresses' drawings (the enemy's mirrored) and
// the units' drawings on the "Units" layer in their lane's order.
#include <eng/render.h>
#include <eng/ui.h>

#include <cmath>

#include "Game/DisplayUnit.h"
#include "Game/ManageGameBackgrounds.h"
#include "battle_fixture.h"

namespace {

// Sprite sizes come from the authored art.
class BattleView : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    previousArt = eng::ArtLibrary::Default().dataDirectory();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  void TearDown() override {
    eng::ArtLibrary::Default().SetDataDirectory(previousArt);
    BattleFixture::TearDown();
  }
  std::filesystem::path previousArt;
};

// The drawing of the shown fortress variant of a row.
eng::SpriteRenderer* FortressPicture(eng::GameObject* variant) {
  if (!variant) return nullptr;
  eng::SpriteRenderer* sprite = variant->GetComponentInChildren<eng::SpriteRenderer>();
  return sprite && sprite->sprite.rfind("fortresses/", 0) == 0 ? sprite : nullptr;
}

TEST_F(BattleView, TheCameraFramesBothFortressesOnEveryFieldWidth) {
  // Levels 0, 25, 181 and 337 have fields 1504, 1704, 1904 and 2104 field
  // pixels wide; the last is wider than the screen: the view starts on the
  // player's side and shows the enemy's once scrolled to the other end.
  for (int level : {0, 25, 181, 337}) {
    BattleFixture::SetUp();  // a clean engine and a new game state for each level
    ASSERT_NE(BuildCampaignBattle(level), nullptr) << level;
    StepFrames(2);
    eng::Camera* camera = eng::Camera::main();
    ASSERT_NE(camera, nullptr) << level;
    EXPECT_TRUE(camera->gameObject()->CompareTag("MainCamera"));
    const eng::Vector2 screen{1920, 1080};
    eng::SpriteRenderer* own = FortressPicture(fortress()->PlayerFortressObject());
    eng::SpriteRenderer* enemy = FortressPicture(fortress()->EnemyFortressObject());
    ASSERT_NE(own, nullptr) << level;
    ASSERT_NE(enemy, nullptr) << level;
    ASSERT_GT(own->spriteWorldSize().x, 2) << "the fortress art is not at hand";
    EXPECT_LT(enemy->transform().lossyScale().x, 0) << level << ": the enemy's fortress faces the field";
    EXPECT_GT(own->transform().lossyScale().x, 0) << level;
    auto framed = [&](eng::SpriteRenderer* picture) {
      const eng::Vector3 at = picture->transform().position();
      const float half = picture->spriteWorldSize().x / 2;
      const eng::Vector3 left = camera->WorldToScreenPoint({at.x - half, at.y, 0}, screen);
      const eng::Vector3 right = camera->WorldToScreenPoint({at.x + half, at.y, 0}, screen);
      const eng::Vector3 top = camera->WorldToScreenPoint({at.x, at.y + picture->spriteWorldSize().y, 0}, screen);
      EXPECT_GE(left.x, 0) << level << " " << picture->sprite;
      EXPECT_LE(right.x, screen.x) << level << " " << picture->sprite;
      // Above the heads-up widgets at the bottom, below the top bar.
      EXPECT_GT(camera->WorldToScreenPoint(at, screen).y, 200) << level;
      EXPECT_LT(top.y, screen.y - 120) << level;
    };
    ManageGameBackgrounds* view = game->manageGameBackgrounds.get();
    ASSERT_NE(view, nullptr);
    framed(own);
    if (view->isScrolling()) {
      EXPECT_EQ(level, 337);
      view->canvasGameScrollRect->SetHorizontalNormalizedPosition(1);
      StepFrames(1);
    }
    framed(enemy);
    // The fortresses take most of the width: the view is not zoomed out for nothing.
    const float span = camera->WorldToScreenPoint(enemy->transform().position(), screen).x -
                       camera->WorldToScreenPoint(own->transform().position(), screen).x;
    EXPECT_GT(span, screen.x * 0.68f) << level;
  }
}

TEST_F(BattleView, UnitsAreDrawnOnTheUnitsLayerInTheirLanesOrder) {
  ASSERT_NE(BuildCampaignBattle(3), nullptr);
  ASSERT_TRUE(StepUntil([&] { return !eng::FindObjectsOfType<DisplayUnit>().empty(); }, 60));
  for (DisplayUnit* du : eng::FindObjectsOfType<DisplayUnit>()) {
    auto* body = du->GetComponentInChildren<eng::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->sprite, du->unit.unitPrefabRef);
    EXPECT_EQ(body->sortingLayerName, "Units");
    // Lane orders start at 1000 (player) and 2000 (enemy); the body is one above its canvas.
    EXPECT_GE(body->sortingOrder, 1001);
    const auto* canvas = du->GetComponentInChildren<eng::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(body->sortingOrder, canvas->sortingOrder + 1);
    // The enemy's are mirrored by their negative scale.
    EXPECT_EQ(body->transform().lossyScale().x < 0, !du->playerUnit);
  }
}

}  // namespace
