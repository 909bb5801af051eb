// Every drawing the survival result screens show and every sound they play is
// described in the game's data, and both languages have their texts.
#include <eng/audio.h>
#include <eng/render.h>

#include "DMComponents/MultiLangText.h"
#include "support/art_keys.h"
#include "survival_results_fixture.h"

namespace {

// Gathers the sprite keys under each canvas root and passes them with the five sound names to one
// check, so a single key without a description fails the test.
TEST_F(SurvivalResultsTest, EveryDrawingAndSoundOfTheScreensIsDescribed) {
  eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  BuildRun();
  // The speed button shows one face at a time, so a walk over the canvases would miss the others;
  // all faces are added from the list first.
  std::vector<std::string> sprites(screens->speedButtons.begin(), screens->speedButtons.end());
  for (eng::GameObject* root : Canvases()) {
    ASSERT_NE(root, nullptr);
    for (const std::string& key : testsupport::SpriteKeys(root)) sprites.push_back(key);
  }
  // Proves the walk reached the checkpoint banner, which a won wave shows only at a checkpoint;
  // otherwise its drawing could go unchecked unnoticed.
  EXPECT_NE(std::find(sprites.begin(), sprites.end(), "results/checkpoint_banner"), sprites.end());
  EXPECT_EQ(testsupport::ExpectDescribed(sprites, {screens->victorySFX, screens->gameOverSFX, screens->gotCoinSFX,
                                                   screens->gotCardSFX, screens->gotLevelSFX}),
            0);
  EXPECT_TRUE(eng::ArtLibrary::Default().problems().empty());
  EXPECT_TRUE(eng::AudioLibrary::Default().problems().empty());
}

TEST_F(SurvivalResultsTest, EveryLabelHasItsTextInBothLanguages) {
  BuildRun();
  int labels = 0;
  for (eng::GameObject* root : Canvases()) {
    ASSERT_NE(root, nullptr);
    // Passing true includes inactive children, needed because the result screens stay hidden until
    // a wave ends.
    for (MultiLangText* label : root->GetComponentsInChildren<MultiLangText>(true)) {
      // Skips a button only when both languages are empty; one missing translation still fails.
      if (label->gameObject()->parent() && label->gameObject()->parent()->name.rfind("Button", 0) == 0 &&
          label->text.empty() && label->englishText.empty())
        continue;  // the pause and speed buttons are pictures
      ++labels;
      EXPECT_FALSE(label->text.empty()) << label->gameObject()->name;
      EXPECT_FALSE(label->englishText.empty()) << label->gameObject()->name;
    }
  }
  // Keeps the test from passing on an almost empty search.
  EXPECT_GT(labels, 20);
}

}  // namespace
