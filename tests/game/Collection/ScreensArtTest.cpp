// Every drawing the two screens show and every sound they play is described
// in the game's data: a misspelt key would draw the magenta placeholder or
// play silence.
#include <eng/render.h>

#include "CollectionFixture.h"
#include "UI/ManageCanvasCards.h"
#include "UI/ManageCanvasFortress.h"
#include "support/art_keys.h"

namespace {

class ScreensArtTest : public CollectionTest {
 protected:
  // Both default libraries get the data folder before a test opens a screen, so the keys are
  // looked up in the game's own descriptions.
  void SetUp() override {
    CollectionTest::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
};

TEST_F(ScreensArtTest, TheSpellCardsScreen) {
  OpenTeamZone();
  ASSERT_TRUE(OpenScreen("ButtonCards", ManageCanvasCards::kSceneName));
  const ManageCanvasCards* screen = eng::FindObjectsOfType<ManageCanvasCards>(true).front();
  std::vector<std::string> sprites = testsupport::SpriteKeys(Find("CanvasCards"));
  // The screen keeps this key in a field, so it is added by hand and checked whether or not the
  // canvas is drawing it at the moment.
  sprites.push_back(screen->noCardSprite);
  // The floor keeps the key check from passing on an empty or half-built canvas.
  EXPECT_GT(sprites.size(), 40u);
  testsupport::ExpectDescribed(sprites, {screen->upgradeSFX->key(), screen->cardSFX->key(), screen->wrongSFX->key()});
  EXPECT_TRUE(eng::ArtLibrary::Default().problems().empty());
  EXPECT_TRUE(eng::AudioLibrary::Default().problems().empty());
}

TEST_F(ScreensArtTest, TheFortressScreenAndItsAnimation) {
  OpenTeamZone();
  ASSERT_TRUE(OpenScreen("ButtonFortress", ManageCanvasFortress::kSceneName));
  const ManageCanvasFortress* screen = eng::FindObjectsOfType<ManageCanvasFortress>(true).front();
  std::vector<std::string> clips = {screen->upgradeButtonSFX->key(), screen->failButtonSFX->key()};
  const auto controller = ManageCanvasFortress::Controller();
  const int upgrade = controller->FindState(ManageCanvasFortress::kUpgradeState);
  ASSERT_GE(upgrade, 0);
  // The state's timeline and the screen's constant state the same duration in two places; changing
  // one alone fails here.
  EXPECT_FLOAT_EQ(float(controller->state(upgrade).timeline.length()), ManageCanvasFortress::kUpgradeAnimationTime);
  // These clips are named only as string arguments of PlayAnimSFX events. std::get throws if such
  // an event carries an argument of another type.
  for (const eng::AnimationEvent& e : controller->state(upgrade).timeline.events())
    if (e.functionName == "PlayAnimSFX") clips.push_back(std::get<std::string>(e.argument));
  // Two button sounds plus two from the timeline, so an event added or dropped fails here even if
  // its key is described.
  EXPECT_EQ(clips.size(), 4u);
  const std::vector<std::string> sprites = testsupport::SpriteKeys(Find("CanvasFortress"));
  EXPECT_GT(sprites.size(), 40u);
  testsupport::ExpectDescribed(sprites, clips);
  EXPECT_TRUE(eng::ArtLibrary::Default().problems().empty());
  EXPECT_TRUE(eng::AudioLibrary::Default().problems().empty());
}

}  // namespace
