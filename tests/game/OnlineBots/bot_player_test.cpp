// The bot player generator: what a bot draws at each progress world and
// difficulty, its lobby record, and the four army and card entries every
// reader relies on.
#include <algorithm>
#include <map>

#include "Online/CustomLobby/BotNames.h"
#include "bots_fixture.h"
#include "content/Startup.h"

namespace {

using D = BotPlayer::DifficultyLevel;

// Both ends count, so a range covers hi - lo + 1 values and a fixed value is written with equal
// ends, as in {13, 13}.
struct Range {
  int lo, hi;  // inclusive
};

// Each case: at progress world W and difficulty, the reward worlds of the
// candidate units and cards (the fixture's catalogs) and the draw ranges.
struct DrawCase {
  const char* label;
  int world;
  D difficulty;
  // Two units belong to each world, so {2, 5} stands for the eight ids 4 to 11.
  Range unitWorlds;  // candidates: units rewarded from these worlds
  // A card's id equals its reward world, so this is also the range of card ids.
  Range cardWorlds;
  // Limited by the candidates as well as by the four slots: one world offers two units, so {0, 0}
  // fills two slots and leaves two at -1.
  int armySlots;  // filled army slots
  int cardSlots;  // filled card slots
  Range fortressIndex;
  Range fortressLevel;
  Range unitLevel;
  Range cardLevel;
  // The bot holds these as floats; the test requires whole numbers and compares them as ints.
  Range cardChance;
};

// The base fixture seeds the engine's random stream again for each row, so the samples below are
// repeatable and don't depend on which rows ran before.
class BotDrawTest : public BotsTest, public ::testing::WithParamInterface<DrawCase> {};

bool Within(int v, Range r) { return v >= r.lo && v <= r.hi; }

// Builds 300 bots for one row. Each bot is checked by itself for values out of range, duplicates
// and slot counts, while the sets gather what all of them drew, to show afterwards that the ranges
// are also used up to their ends.
TEST_P(BotDrawTest, DrawsAroundThePlayersProgress) {
  const DrawCase& c = GetParam();
  SetWorld(c.world);
  std::set<int> units, cards, fortressIdx, fortressLvl, unitLvl, cardLvl, chance;
  // A bit mask: bit s is set once slot s has been seen empty, so slot 2 adds 4.
  int threeCardBlanks = 0;
  for (int i = 0; i < 300; ++i) {
    const BotPlayer bot(c.difficulty);
    ASSERT_TRUE(Within(bot.fortressIndex, c.fortressIndex)) << bot.fortressIndex;
    ASSERT_TRUE(Within(bot.fortressLevel, c.fortressLevel)) << bot.fortressLevel;
    fortressIdx.insert(bot.fortressIndex);
    fortressLvl.insert(bot.fortressLevel);

    // Kept per bot, since a unit may repeat between bots but not within one army. A failed insert
    // is a duplicate.
    std::set<int> seenUnits;
    for (int id : bot.armyIds) {
      if (id == -1) continue;
      // Integer division turns the id back into its reward world: units 10 and 11 both give 5.
      ASSERT_TRUE(Within(id / 2, c.unitWorlds)) << "unit " << id;
      ASSERT_TRUE(seenUnits.insert(id).second) << "unit " << id << " twice";
    }
    // Together with the check of each slot that follows, this pins the layout: with two units,
    // slots 0 and 1 are filled and slots 2 and 3 hold -1.
    ASSERT_EQ(int(seenUnits.size()), c.armySlots);
    // Filled slots come first; the empty ones are -1 at the end.
    for (int s = 0; s < BotPlayer::SLOTS; ++s) ASSERT_EQ(bot.armyIds[std::size_t(s)] == -1, s >= c.armySlots) << s;
    units.insert(seenUnits.begin(), seenUnits.end());

    std::set<int> seenCards;
    for (int id : bot.cardsIds) {
      if (id == -1) continue;
      ASSERT_TRUE(Within(id, c.cardWorlds)) << "card " << id;
      ASSERT_TRUE(seenCards.insert(id).second) << "card " << id << " twice";
    }
    ASSERT_EQ(int(seenCards.size()), c.cardSlots);
    // Only the row with card worlds {0, 2} gets here. Cards have no rule that filled slots come
    // first, so the position of the gap is recorded instead of being checked per bot.
    if (c.cardWorlds.hi - c.cardWorlds.lo == 2 && c.world != 0)
      for (int s = 0; s < BotPlayer::SLOTS; ++s) threeCardBlanks |= (bot.cardsIds[std::size_t(s)] == -1) << s;
    cards.insert(seenCards.begin(), seenCards.end());

    // The ids aren't consulted here or in the card loops below, so empty slots must also carry
    // levels and chances within the row's ranges.
    for (int level : bot.armyLevels) {
      ASSERT_TRUE(Within(level, c.unitLevel)) << level;
      unitLvl.insert(level);
    }
    for (int level : bot.cardsLevels) {
      ASSERT_TRUE(Within(level, c.cardLevel)) << level;
      cardLvl.insert(level);
    }
    for (float p : bot.cardsProbs) {
      // Fails on a fractional chance, which the conversion to int below would otherwise hide.
      ASSERT_EQ(p, float(int(p)));
      ASSERT_TRUE(Within(int(p), c.cardChance)) << p;
      chance.insert(int(p));
    }
  }
  // Every candidate turns up, and each range is drawn end to end.
  EXPECT_EQ(int(units.size()), 2 * (c.unitWorlds.hi - c.unitWorlds.lo + 1));
  // The ids were already checked against the range, so a matching count means that each candidate
  // card was drawn at least once.
  EXPECT_EQ(int(cards.size()), c.cardWorlds.hi - c.cardWorlds.lo + 1);
  // A `std::set` is ordered, so its first and last elements are the lowest and highest draws.
  // Values in between are not required to appear. The set must not be empty.
  const auto ends = [](const std::set<int>& s, Range r) { return *s.begin() == r.lo && *s.rbegin() == r.hi; };
  EXPECT_TRUE(ends(fortressIdx, c.fortressIndex));
  EXPECT_TRUE(ends(fortressLvl, c.fortressLevel));
  EXPECT_TRUE(ends(unitLvl, c.unitLevel));
  EXPECT_TRUE(ends(cardLvl, c.cardLevel));
  EXPECT_TRUE(ends(chance, c.cardChance));
  // Three qualifying cards: the added empty slot lands anywhere.
  if (c.cardWorlds.hi - c.cardWorlds.lo == 2 && c.world != 0) {
    // All four bits set: over the 300 bots, each slot was the empty one at least once.
    EXPECT_EQ(threeCardBlanks, 0b1111);
  }
}

// `kE` serves as both the unit and the card level range of the Easy rows below world 17.
constexpr Range kE{0, 2}, kEasyChance{5, 14}, kNormalChance{10, 29}, kHardChance{20, 49};
// The army windows shift with difficulty. At world 13, Easy takes worlds 9 to 12, which is W-4 to
// W-1, and Hard takes 10 to 14, W-3 to W+1; Normal at world 5 takes 2 to 5, W-3 to W. Near the
// start they are cut at world 0, and Easy at world 1 still includes world 1. The labels become
// part of the gtest names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Worlds, BotDrawTest,
    ::testing::Values(
        // W 0: Easy fields at most two units and two cards, fortress 0.
        DrawCase{"w0_easy", 0, D::Easy, {0, 0}, {0, 0}, 2, 1, {0, 0}, {0, 3}, kE, kE, kEasyChance},
        DrawCase{"w0_normal", 0, D::Normal, {0, 0}, {0, 0}, 2, 1, {0, 0}, {2, 4}, {1, 4}, {1, 5}, kNormalChance},
        // W 0: Hard also meets what world 1 rewards.
        DrawCase{"w0_hard", 0, D::Hard, {0, 1}, {0, 1}, 4, 2, {0, 1}, {3, 5}, {4, 7}, {5, 9}, kHardChance},
        DrawCase{"w1_easy", 1, D::Easy, {0, 1}, {0, 1}, 4, 2, {0, 0}, {0, 3}, kE, kE, kEasyChance},
        // Exactly three qualifying cards: four slots, one of them empty.
        DrawCase{"w3_easy", 3, D::Easy, {0, 2}, {0, 2}, 4, 3, {0, 2}, {0, 3}, kE, kE, kEasyChance},
        DrawCase{"w5_normal", 5, D::Normal, {2, 5}, {2, 5}, 4, 4, {4, 5}, {2, 4}, {1, 4}, {1, 5}, kNormalChance},
        DrawCase{"w8_hard", 8, D::Hard, {5, 9}, {5, 9}, 4, 4, {7, 9}, {3, 5}, {4, 7}, {5, 9}, kHardChance},
        // From W 13 every card is a candidate.
        DrawCase{"w13_easy", 13, D::Easy, {9, 12}, {0, 17}, 4, 4, {10, 12}, {0, 3}, kE, kE, kEasyChance},
        DrawCase{"w13_hard", 13, D::Hard, {10, 14}, {0, 17}, 4, 4, {12, 13}, {3, 5}, {4, 7}, {5, 9}, kHardChance},
        // W 14 to 16: fortress 13, the army windows still apply.
        DrawCase{"w14_normal", 14, D::Normal, {11, 14}, {0, 17}, 4, 4, {13, 13}, {2, 3}, {1, 4}, {1, 5}, kNormalChance},
        DrawCase{"w16_hard", 16, D::Hard, {13, 17}, {0, 17}, 4, 4, {13, 13}, {4, 5}, {4, 7}, {5, 9}, kHardChance},
        // W 17 and every later lap: everything in play, top levels, fortress 14.
        DrawCase{"w17_easy", 17, D::Easy, {0, 17}, {0, 17}, 4, 4, {14, 14}, {0, 1}, {6, 9}, {8, 11}, kEasyChance},
        DrawCase{"w18_hard", 18, D::Hard, {0, 17}, {0, 17}, 4, 4, {14, 14}, {4, 5}, {6, 9}, {8, 11}, kHardChance},
        DrawCase{"w35_normal", 35, D::Normal, {0, 17}, {0, 17}, 4, 4, {14, 14}, {2, 3}, {6, 9}, {8, 11},
                 kNormalChance}),
    [](const auto& info) { return std::string(info.param.label); });

// Every reader of a bot's record (the lobby screens, the asset preloading, the
// battle) splits the army and the cards into four entries: at every world and
// difficulty, with the authored catalogs and with empty ones.
TEST_F(BotsTest, ArmyAndCardsAlwaysHoldFourEntries) {
  Content::GameContent& authored = *Content::Current();
  Units noUnits;
  Cards noCards;
  // The second pass swaps in catalogs without entries, where a bot has nothing to draw and must
  // still write four entries, each -1.
  for (const bool empty : {false, true}) {
    state->units = empty ? &noUnits : &authored.units;
    state->cards = empty ? &noCards : &authored.cards;
    // Runs from 0 to 36, which covers two whole laps and the first world of a third.
    for (int w = 0; w <= 2 * kWorlds; ++w)
      for (const D d : {D::Easy, D::Normal, D::Hard}) {
        SCOPED_TRACE("W " + std::to_string(w) + " difficulty " + std::to_string(int(d)) + (empty ? " empty" : ""));
        SetWorld(w);
        const BotPlayer bot(d);
        const std::vector<std::string> army = SplitIds(Value(bot, "playerWarriors"));
        const std::vector<std::string> spells = SplitIds(Value(bot, "playerSpells"));
        // An assertion and not an expectation, because the loop below indexes all four parts.
        ASSERT_EQ(army.size(), 4u);
        ASSERT_EQ(spells.size(), 4u);
        for (int s = 0; s < 4; ++s) {
          // Compares the record's text with the bot's own arrays slot by slot, so a changed order
          // or a dropped -1 shows up.
          EXPECT_EQ(army[std::size_t(s)], std::to_string(bot.armyIds[std::size_t(s)]));
          EXPECT_EQ(spells[std::size_t(s)], std::to_string(bot.cardsIds[std::size_t(s)]));
          if (empty) {
            EXPECT_EQ(bot.armyIds[std::size_t(s)], -1);
            EXPECT_EQ(bot.cardsIds[std::size_t(s)], -1);
          }
        }
        // World 0 is left out, and so are the cards: only the army is required to be full here,
        // and only from world 1 on.
        if (!empty && w > 0) {
          EXPECT_EQ(std::count(bot.armyIds.begin(), bot.armyIds.end(), -1), 0);
        }
      }
  }
}

// The values sit on both sides of each step: 1 and 2, 5 and 6, 11 and 12. World 40 shows that the
// last figure holds on later laps.
TEST_F(BotsTest, PretendedOnlineGamesFollowTheWorld) {
  const std::pair<int, int> cases[] = {{0, 100},  {1, 100},   {2, 300},   {5, 300},
                                       {6, 600},  {11, 600},  {12, 1200}, {40, 1200}};
  for (const auto& [world, games] : cases) EXPECT_EQ(BotPlayer::PretendedOnlineGames(world), games) << world;
}

// Titles and pictures: a few below the last unlocked one; Hard up to two
// beyond it, never past the catalog's end.
TEST_F(BotsTest, UnlockedIndexRangesByDifficulty) {
  struct Case {
    D difficulty;
    // `unlocked` is a count, so the last unlocked index is one less.
    int unlocked, total;
    Range drawn;
  };
  // With 10 unlocked the last index is 9: Easy reaches down five to 4, Normal three to 6, and Hard
  // runs from 8 to 11. Both ends are then clipped to the catalog: Hard with 20 of 21 would reach
  // 21 and stops at 20. An empty catalog still gives 0, so a caller can't take the result as proof
  // that an entry exists.
  const Case cases[] = {
      {D::Easy, 0, 21, {0, 0}},    {D::Normal, 0, 21, {0, 0}},  {D::Hard, 0, 21, {0, 1}},
      {D::Easy, 3, 21, {0, 2}},    {D::Easy, 10, 21, {4, 9}},   {D::Normal, 10, 21, {6, 9}},
      {D::Hard, 10, 21, {8, 11}},  {D::Hard, 20, 21, {18, 20}}, {D::Hard, 21, 21, {19, 20}},
      {D::Hard, 0, 0, {0, 0}},     {D::Hard, 1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(BotPlayer::DrawUnlockedIndex(c.difficulty, c.unlocked, c.total));
    EXPECT_EQ(*seen.begin(), c.drawn.lo) << int(c.difficulty) << " " << c.unlocked << "/" << c.total;
    EXPECT_EQ(*seen.rbegin(), c.drawn.hi) << int(c.difficulty) << " " << c.unlocked << "/" << c.total;
  }
}

// Follows the whole chain: the world gives the pretended games, these unlock titles, the world
// itself unlocks pictures, and the difficulty picks around the last unlocked one. At world 12,
// nine titles make 8 the last index, so Easy draws 3 to 8, while Hard would reach 10 and stops at
// 9, the last of the ten titles.
TEST_F(BotsTest, TitleAndPictureFromTheCatalogsAtTheWorld) {
  struct Case {
    int world;
    D difficulty;
    Range title, picture;
  };
  // W 0: 100 games unlock 3 titles, world 0 two pictures; W 12: 1200 games
  // unlock 9 titles, world 12 seven pictures; W 17: eight pictures.
  const Case cases[] = {{0, D::Easy, {0, 2}, {0, 1}},  {0, D::Hard, {1, 4}, {0, 3}},
                        {12, D::Easy, {3, 8}, {1, 6}}, {12, D::Normal, {5, 8}, {3, 6}},
                        {12, D::Hard, {7, 9}, {5, 8}}, {17, D::Hard, {7, 9}, {6, 9}}};
  for (const Case& c : cases) {
    SetWorld(c.world);
    std::set<int> titles, pictures;
    for (int i = 0; i < 150; ++i) {
      const BotPlayer bot(c.difficulty);
      titles.insert(bot.playerSubname);
      pictures.insert(bot.playerAvatar);
    }
    EXPECT_EQ(*titles.begin(), c.title.lo) << c.world;
    EXPECT_EQ(*titles.rbegin(), c.title.hi) << c.world;
    EXPECT_EQ(*pictures.begin(), c.picture.lo) << c.world;
    EXPECT_EQ(*pictures.rbegin(), c.picture.hi) << c.world;
  }
}

TEST_F(BotsTest, TheLobbyRecordStandsForTheBot) {
  SetWorld(5);
  const BotPlayer bot(D::Normal);
  EXPECT_EQ(bot.lobbyPlayer.id, bot.id);
  // The length is asserted before single characters are read. The checks that follow match the
  // usual UUID text form, where the character at index 14 is the version digit, here 4 for a
  // random one.
  ASSERT_EQ(bot.id.size(), 36u);
  EXPECT_EQ(bot.id[8], '-');
  EXPECT_EQ(bot.id[14], '4');
  struct Key {
    const char* key;
    net::Visibility visibility;
    std::string value;
  };
  // Commas stand only between ids, and empty slots are written as -1, so the text always splits
  // into four parts.
  const auto join = [](const std::array<int, 4>& ids) {
    return std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[2]) + "," +
           std::to_string(ids[3]);
  };
  // Name, title and picture are public, while the army, cards, message, state and wins are for
  // lobby members only.
  const Key keys[] = {
      {"PlayerName", net::Visibility::Public, bot.playerName},
      {"PlayerSubname", net::Visibility::Public, std::to_string(bot.playerSubname)},
      {"PlayerAvatar", net::Visibility::Public, std::to_string(bot.playerAvatar)},
      {"playerWarriors", net::Visibility::Member, join(bot.armyIds)},
      {"playerSpells", net::Visibility::Member, join(bot.cardsIds)},
      {"playerMessage", net::Visibility::Member, ""},
      {"playerState", net::Visibility::Member, "IN_LOBBY"},
      {"playerNumWins", net::Visibility::Member, "0"},
  };
  // The eight keys of the table plus `playerPingCode`, which is random and therefore checked below
  // by length and visibility alone. A key added to the record has to be added here too.
  ASSERT_EQ(bot.lobbyPlayer.data.size(), 9u);
  for (const Key& k : keys) {
    // Stops the test with the key's name; `at` would throw on a missing key.
    ASSERT_TRUE(bot.lobbyPlayer.data.count(k.key)) << k.key;
    EXPECT_EQ(bot.lobbyPlayer.data.at(k.key).value, k.value) << k.key;
    EXPECT_EQ(bot.lobbyPlayer.data.at(k.key).visibility, k.visibility) << k.key;
  }
  EXPECT_EQ(Value(bot, "playerPingCode").size(), 36u);
  EXPECT_EQ(bot.lobbyPlayer.data.at("playerPingCode").visibility, net::Visibility::Member);
  // The name comes from the authored nickname list.
  const std::vector<std::string> names = Content::Current()->botNames.Entries();
  EXPECT_NE(std::find(names.begin(), names.end(), bot.playerName), names.end()) << bot.playerName;
  EXPECT_GE(bot.minsOnSession, 2);
  EXPECT_LE(bot.minsOnSession, 29);
}

// An update changes only the value of an existing key, so a member key can't turn public through
// it. A key that isn't there is added as public and logs a warning.
TEST_F(BotsTest, RecordUpdatesKeepVisibilityAndAddMissingKeysAsPublic) {
  BotPlayer bot(D::Easy);
  bot.UpdateLobbyPlayerData("playerState", "READY");
  EXPECT_EQ(Value(bot, "playerState"), "READY");
  EXPECT_EQ(bot.lobbyPlayer.data.at("playerState").visibility, net::Visibility::Member);
  EXPECT_TRUE(warnings.empty());

  bot.UpdateLobbyPlayerData("favouriteColour", "blue");
  EXPECT_EQ(Value(bot, "favouriteColour"), "blue");
  EXPECT_EQ(bot.lobbyPlayer.data.at("favouriteColour").visibility, net::Visibility::Public);
  // Compares the whole list, so this also shows that the earlier update of an existing key logged
  // nothing.
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "La clave 'favouriteColour' no existe en el bot. Se agregará como nueva."});
}

TEST_F(BotsTest, ResetPutsTheRecordBackWithANewPingCodeEachTime) {
  BotPlayer bot(D::Hard);
  bot.UpdateLobbyPlayerData("playerMessage", "3-abc");
  bot.UpdateLobbyPlayerData("playerState", "READY");
  bot.UpdateLobbyPlayerData("playerNumWins", "2");
  // Read before the first reset, so that the code made with the bot and the codes from both resets
  // can be compared.
  const std::string before = Value(bot, "playerPingCode");
  bot.ResetLobbyPlayer();
  EXPECT_EQ(Value(bot, "playerMessage"), "");
  EXPECT_EQ(Value(bot, "playerState"), "IN_LOBBY");
  EXPECT_EQ(Value(bot, "playerNumWins"), "0");
  const std::string first = Value(bot, "playerPingCode");
  bot.ResetLobbyPlayer();
  const std::string second = Value(bot, "playerPingCode");
  EXPECT_EQ(first.size(), 36u);
  EXPECT_NE(first, before);
  EXPECT_NE(second, first);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(BotsTest, TheBotsFortressComesFromTheCatalog) {
  // World 20 is world 2 on the second lap. Later laps use the top fortress, hence id 14 and not
  // one near world 2.
  SetWorld(20);
  BotPlayer bot(D::Normal);
  ASSERT_NE(bot.GetBotFortress(), nullptr);
  EXPECT_EQ(bot.GetBotFortress()->id, 14);
  // The lookup uses the current index on each call, and an index outside the fixture's 0 to 14
  // gives null, which callers have to handle.
  bot.fortressIndex = 40;
  EXPECT_EQ(bot.GetBotFortress(), nullptr);
}

// Holds as long as everything random about a bot, its id and ping code included, comes from the
// engine's seeded stream and is drawn in the same order.
TEST_F(BotsTest, TheSameSeedMakesTheSameBot) {
  SetWorld(7);
  eng::Random::InitState(99);
  const BotPlayer a(D::Hard);
  eng::Random::InitState(99);
  const BotPlayer b(D::Hard);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.playerName, b.playerName);
  EXPECT_EQ(a.armyIds, b.armyIds);
  EXPECT_EQ(a.cardsIds, b.cardsIds);
  EXPECT_EQ(a.lobbyPlayer, b.lobbyPlayer);
  // Made without seeding again, so it continues the stream where `b` left off and gets another id.
  const BotPlayer c(D::Hard);
  EXPECT_NE(c.id, a.id);
}

// The lifetime runs on the engine's real-time counter from the first reading.
TEST_F(BotsTest, LifetimeRunsOnTheEnginesClock) {
  // Has to be set before the bot is made, because the creation date is taken in the constructor.
  BotPlayer::deviceLocalNow = [] { return DateTime::Create(2026, 5, 1, 12, 0, 0, DateTimeKind::Local); };
  BotPlayer bot(D::Easy);
  EXPECT_EQ(bot.creationDate, DateTime::Create(2026, 5, 1, 12, 0, 0));
  // Replaces the drawn lifetime with a fixed 2 minutes, or 120 seconds, so the limit is known.
  bot.minsOnSession = 2;
  // 478 frames of a quarter second, a step that binary floating point holds exactly, so the sum
  // doesn't drift near the limit.
  Step(119.5, 0.25);
  EXPECT_FALSE(bot.IsExpired());
  EXPECT_NEAR(bot.MinutesAlive(), 119.5 / 60, 1e-6);
  // Two more frames bring the age to exactly 120 seconds: a bot counts as expired on reaching its
  // lifetime, not only after passing it.
  Step(0.5, 0.25);
  EXPECT_TRUE(bot.IsExpired());
}

}  // namespace
