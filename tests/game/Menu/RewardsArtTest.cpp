// Every drawing the menu's entries, the treasure chest and the daily rewards
// show, and every sound the chest plays, is described in the game's data: a
// misspelt key would draw the magenta placeholder or play silence.
#include <eng/audio.h>
#include <eng/render.h>

#include "RewardsFixture.h"
#include "UI/ManageCanvasTreasure.h"
#include "support/art_keys.h"

namespace {

class RewardsArtTest : public RewardsTest {
 protected:
  void SetUp() override {
    RewardsTest::SetUp();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
};

TEST_F(RewardsArtTest, TheMenuEntriesTheChestAndTheDailyRewards) {
  State()->isFirstTimeTreasure = false;
  ASSERT_NE(OpenMenu(), nullptr);
  std::vector<std::string> sprites;
  int pictures = 0;
  for (const char* zone : {"ZoneTienda", "ZoneTesoros", "ZoneEquipo", "ZoneJugar"})
    for (const std::string& key : testsupport::SpriteKeys(eng::GameObject::FindByName(zone))) {
      pictures += key.rfind("menu_entries/", 0) == 0;
      sprites.push_back(key);
    }
  // One picture per entry: 3 + 4 + 4 + 4.
  EXPECT_EQ(pictures, 15);

  ASSERT_TRUE(GoTo("Tesoros"));
  ASSERT_TRUE(OpenFromMenu("ButtonTreasure", "CanvasTreasureScene"));
  const auto* chest = eng::GameObject::FindByName("CanvasTreasure")->GetComponent<ManageCanvasTreasure>();
  for (const std::string& key : testsupport::SpriteKeys(chest->gameObject())) sprites.push_back(key);
  sprites.push_back("rewards/chest_full");
  sprites.push_back("rewards/coin_burst");
  for (const auto& clip : {chest->successBuySFX, chest->failedBuySFX, chest->treasureSFX})
    EXPECT_TRUE(eng::AudioLibrary::Default().Has(clip->key())) << clip->key();
  ASSERT_TRUE(Close("CanvasTreasure/ButtonClose", "CanvasTreasureScene"));

  ASSERT_TRUE(OpenFromMenu("ButtonRewards", "CanvasRewardsScene"));
  for (const std::string& key : testsupport::SpriteKeys(eng::GameObject::FindByName("CanvasRewards")))
    sprites.push_back(key);

  EXPECT_GT(sprites.size(), 60u);
  EXPECT_EQ(testsupport::ExpectDescribed(sprites), 0);
  EXPECT_TRUE(eng::ArtLibrary::Default().problems().empty());
  EXPECT_TRUE(eng::AudioLibrary::Default().problems().empty());
}

}  // namespace
