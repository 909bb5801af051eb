// A battle nobody looks at (BattleOptions::unseen, vellmora-sim without
// --draw) skips what only shows, and plays exactly as the same battle seen:
// the same result, frames, tallies and final-state digest. Each case is one
// battle of its own played both ways, with the expected progression so cards
// are played and their looks shown.
#include <gtest/gtest.h>

#include <string>

#include "content/GameContent.h"
#include "sim/BattleRunner.h"
#include "support/content.h"

namespace {

struct Case {
  int level;
  int lap;
  std::uint32_t seed;
};

constexpr Case kCases[] = {
    {5, 0, 1}, {5, 0, 2}, {100, 0, 1}, {100, 0, 3}, {207, 1, 2}, {467, 0, 1}, {467, 1, 3},
};

TEST(UnseenBattleTest, AnUnseenBattlePlaysExactlyAsTheSameBattleSeen) {
  testsupport::UseAuthoredContent();
  for (const Case& c : kCases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " lap " + std::to_string(c.lap) + " seed " +
                 std::to_string(c.seed));
    sim::BattleOptions o;
    o.level = c.level;
    o.lap = c.lap;
    o.seed = c.seed;
    const Content::ExpectedProgress* expected = Content::Current()->progression.Find(c.level / 26, c.lap);
    ASSERT_NE(expected, nullptr);
    o.progress = *expected;
    const sim::BattleReport seen = sim::RunBattle(o);
    o.unseen = true;
    const sim::BattleReport unseen = sim::RunBattle(o);
    EXPECT_EQ(unseen.result, seen.result);
    EXPECT_EQ(unseen.frames, seen.frames);
    EXPECT_EQ(unseen.digest, seen.digest);
    EXPECT_EQ(unseen.player.summons, seen.player.summons);
    EXPECT_EQ(unseen.player.kills, seen.player.kills);
    EXPECT_EQ(unseen.player.cardsPlayed, seen.player.cardsPlayed);
    EXPECT_EQ(unseen.enemy.summons, seen.enemy.summons);
    EXPECT_EQ(unseen.enemy.cardsPlayed, seen.enemy.cardsPlayed);
    EXPECT_GT(seen.player.summons, 0);
  }
}

}  // namespace
