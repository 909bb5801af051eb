// Every drawing the battle pass and challenges screens show and every sound
// they play is described in the game's data: a misspelt key would draw the
// magenta placeholder or play silence.
#include <eng/render.h>

#include "PassFixture.h"
#include "UI/ManageCanvasBattlePass.h"
#include "scenes/Placeholders.h"
#include "support/art_keys.h"

namespace {

class PassArtTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
};

TEST_F(PassArtTest, EveryDrawingAndSoundOfBothScreensIsDescribed) {
  struct Case {
    const char* entry;
    const char* canvas;
    std::size_t atLeast;  // images drawn with a sprite
  };
  const Case cases[] = {
      {"CanvasUI/BattlePass", "CanvasBattlePass", 101 * 6},
      {"ZoneTesoros/ButtonChallenges", "CanvasChallenges", 16 * 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.canvas);
    Player();
    if (std::string(c.entry).rfind("Zone", 0) == 0) {
      ASSERT_TRUE(GoTo("Tesoros"));
    }
    ASSERT_TRUE(Tap(c.entry));
    eng::GameObject* canvas = Find(c.canvas);
    ASSERT_NE(canvas, nullptr);
    const std::vector<std::string> sprites = testsupport::SpriteKeys(canvas);
    EXPECT_GE(sprites.size(), c.atLeast);
    testsupport::ExpectDescribed(sprites);
    for (const ManageCanvasBattlePass* screen : eng::FindObjectsOfType<ManageCanvasBattlePass>(true)) {
      ASSERT_NE(screen->failedSFX, nullptr);
      EXPECT_TRUE(eng::AudioLibrary::Default().Has(screen->failedSFX->key()));
    }
  }
  EXPECT_TRUE(eng::ArtLibrary::Default().problems().empty());
  EXPECT_TRUE(eng::AudioLibrary::Default().problems().empty());
}

TEST_F(PassArtTest, BothScreensAreBuiltNotStoodInFor) {
  for (const char* scene : {"CanvasBattlePassScene", "CanvasChallengesScene"}) {
    EXPECT_TRUE(eng::SceneManager::IsRegistered(scene)) << scene;
    EXPECT_FALSE(scenes::IsPlaceholder(scene)) << scene;
  }
}

}  // namespace
