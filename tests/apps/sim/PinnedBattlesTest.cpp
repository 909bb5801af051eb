// Fifteen battles per lap whose outcome and final-state digest were recorded,
// each in a fresh vellmora-sim process, before the engine was made faster. A
// faster engine must not change a battle, and one process playing many
// different battles in a row must play each as a fresh process does: every
// case below runs in this one test process, after the battles before it.
//
// The rows are the output of
//   vellmora-sim --level L --seed S                       (lap 0, the new player's army)
//   vellmora-sim --level L --seed S --lap 1 --progression (lap 1, the world's expected player)
// A change to the battle rules or the data asks for the rows to be recorded again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameContent.h"
#include "sim/BattleRunner.h"
#include "support/content.h"

namespace {

struct Pinned {
  int level;
  int lap;
  std::uint32_t seed;
  bool progression;
  const char* result;
  long long frames;
  const char* digest;
};

constexpr Pinned kPinned[] = {
    {0, 0, 1, false, "victory", 3831, "90a2bdab63031865"},
    {0, 0, 2, false, "victory", 4088, "50359a692c90f65c"},
    {0, 0, 3, false, "victory", 4049, "c6cc9eca11a58a53"},
    {25, 0, 1, false, "victory", 5030, "f68865ff36b8243a"},
    {25, 0, 2, false, "victory", 5985, "f98a3d8e52fa0995"},
    {25, 0, 3, false, "victory", 5204, "2cb319f247841a18"},
    {207, 0, 1, false, "defeat", 4889, "133a114d49a650c7"},
    {207, 0, 2, false, "defeat", 4267, "a9755004c2195767"},
    {207, 0, 3, false, "defeat", 4712, "c89ec37016a3df1a"},
    {300, 0, 1, false, "defeat", 3536, "3c73e20a007d77bd"},
    {300, 0, 2, false, "defeat", 3372, "21a44fccd910d3f9"},
    {300, 0, 3, false, "defeat", 3467, "c095d1e505a804a8"},
    {467, 0, 1, false, "defeat", 2960, "2dc756c48384f8b8"},
    {467, 0, 2, false, "defeat", 2842, "f2995bd7af68a24b"},
    {467, 0, 3, false, "defeat", 2981, "4734fd566ae3ce49"},
    {0, 1, 1, true, "victory", 3055, "66135054a092f6d4"},
    {0, 1, 2, true, "victory", 3311, "dd869e3ae3a48c38"},
    {0, 1, 3, true, "victory", 2967, "4ca4d740c564764b"},
    {25, 1, 1, true, "victory", 6165, "4584f20b7719b02b"},
    {25, 1, 2, true, "victory", 6260, "6552f6540c8d6749"},
    {25, 1, 3, true, "victory", 6481, "ffec04d603d4c1a9"},
    {207, 1, 1, true, "defeat", 7949, "b9b5f9809d9b2b4a"},
    {207, 1, 2, true, "victory", 8897, "ebd3cf3330e4e57d"},
    {207, 1, 3, true, "defeat", 6728, "2c90f148a5be27d1"},
    {300, 1, 1, true, "defeat", 6592, "d5214d4f9a626a24"},
    {300, 1, 2, true, "defeat", 8899, "41eb37dc1be0ab0d"},
    {300, 1, 3, true, "defeat", 8353, "f656fcdba4a73bab"},
    {467, 1, 1, true, "defeat", 4896, "2d64ee4dad112f77"},
    {467, 1, 2, true, "defeat", 4198, "46d4a5ff6af51d42"},
    {467, 1, 3, true, "defeat", 3921, "4f629656e2e1e21e"},
};

sim::BattleReport Play(const Pinned& p) {
  sim::BattleOptions o;
  o.level = p.level;
  o.lap = p.lap;
  o.seed = p.seed;
  if (p.progression) {
    const Content::ExpectedProgress* expected = Content::Current()->progression.Find(p.level / 26, p.lap);
    if (expected) o.progress = *expected;
  }
  return sim::RunBattle(o);
}

void ExpectPinned(const std::vector<Pinned>& cases) {
  testsupport::UseAuthoredContent();
  for (const Pinned& p : cases) {
    SCOPED_TRACE("level " + std::to_string(p.level) + " lap " + std::to_string(p.lap) + " seed " +
                 std::to_string(p.seed));
    const sim::BattleReport r = Play(p);
    EXPECT_EQ(r.result, p.result);
    EXPECT_EQ(r.frames, p.frames);
    EXPECT_EQ(r.digest, p.digest);
  }
}

// One test per lap, so CTest runs them side by side; each plays its fifteen
// battles one after the other in one process.
TEST(PinnedBattlesTest, TheNewPlayersBattlesOfTheFirstLapPlayAsRecorded) {
  std::vector<Pinned> cases;
  for (const Pinned& p : kPinned)
    if (p.lap == 0) cases.push_back(p);
  ExpectPinned(cases);
}

TEST(PinnedBattlesTest, TheExpectedPlayersBattlesOfTheNextLapPlayAsRecorded) {
  std::vector<Pinned> cases;
  for (const Pinned& p : kPinned)
    if (p.lap == 1) cases.push_back(p);
  ExpectPinned(cases);
}

// A battle played after another, different one gives what it gives alone: the
// first battle leaves nothing behind that the second reads.
TEST(PinnedBattlesTest, ABattleAfterAnotherPlaysAsInAFreshProcess) {
  const Pinned& defeat = kPinned[6];    // level 207, lap 0, seed 1
  const Pinned& victory = kPinned[15];  // level 0, lap 1, seed 1, with the expected player
  ExpectPinned({victory, defeat, victory});
}

}  // namespace
