// A battle played headless with its sounds on, through the recording audio
// backend: it hears the units' attacks, blows and deaths, the shots and the
// spell cards, and it plays exactly as the same battle unheard.
#include <eng/audio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameContent.h"
#include "sim/BattleRunner.h"
#include "support/content.h"

namespace {

int CountStartingWith(const std::vector<std::string>& keys, const std::string& prefix) {
  int n = 0;
  for (const std::string& k : keys) n += k.rfind(prefix, 0) == 0;
  return n;
}

TEST(HeardBattleTest, AttacksBlowsDeathsShotsAndCardsAreHeardAndTheBattleIsUnchanged) {
  testsupport::UseAuthoredContent();
  eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  sim::BattleOptions o;
  o.level = 0;
  o.seed = 2;
  o.cards = std::vector<int>{0, 11, 21, 2};  // Arrow Rain, Fire Storm, Fire Catapult, Iron Defense
  const sim::BattleReport silent = sim::RunBattle(o);
  ASSERT_GT(silent.player.cardsPlayed, 0);

  eng::Audio::SetBackend(nullptr);  // a fresh recorder
  o.heard = true;
  const sim::BattleReport heard = sim::RunBattle(o);
  const std::vector<std::string> keys = eng::Audio::recording()->PlayedKeys();
  eng::Audio::SetBackend(nullptr);

  EXPECT_EQ(heard.result, silent.result);
  EXPECT_EQ(heard.frames, silent.frames);
  EXPECT_EQ(heard.digest, silent.digest);

  struct Heard {
    const char* prefix;
    const char* what;
  };
  const Heard expected[] = {
      {"units/melee_attack_", "a sword swung"},
      {"units/melee_blow_", "a blow landing"},
      {"spells/fire_storm", "the fire storm card"},
      {"rain/fire_", "the storm of fire"},
      {"spells/arrow_rain", "the arrow rain card"},
      {"rain/arrow_", "the rain of arrows"},
      {"spells/iron_defense", "the iron defense card"},
  };
  for (const Heard& h : expected)
    EXPECT_GT(CountStartingWith(keys, h.prefix), 0) << h.what << " in " << ::testing::PrintToString(keys);
  int deaths = 0;
  for (const std::string& k : keys) deaths += k.find("_death_") != std::string::npos;
  EXPECT_GT(deaths, 0) << "a unit falling";
  // Every clip heard is described: none plays as silence.
  for (const std::string& k : keys) EXPECT_TRUE(eng::AudioLibrary::Default().Has(k)) << k;
}

}  // namespace
