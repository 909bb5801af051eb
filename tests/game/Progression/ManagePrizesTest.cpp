/*
 * Checks prizes from the candidate lists through the weighted draws to pools, groups, the grant
 * and the hand-over to the prize overlay. World, laps and collected cards decide which units and
 * spells can be drawn; origin and round or level then decide how wide the choice is and how large
 * the coins and relics are. Random results are checked by the set of ids seen over many draws or
 * by frequencies within a tolerance. The set-up reads the clock, which already makes one save, so
 * tests that count saves must allow for it or reset the counter.
 */
#include <algorithm>
#include <array>
#include <set>

#include "ProgressionFixture.h"

namespace {

using T = ChallengeTypes;
using O = PrizeOriginTypes;

class ManagePrizesTest : public ProgressionTest {
 protected:
  // The clock has to be read here because challenge reports made before the first reading are
  // dropped, and the chest test reads progress.
  void SetUp() override {
    ProgressionTest::SetUp();
    UseSmallCatalogs();
    ReadClock();
  }
  // Keeps the order of the list, so comparing ids also checks the order of the candidates.
  std::vector<int> Ids(const std::vector<const Unit*>& list) {
    std::vector<int> out;
    for (const Unit* u : list) out.push_back(u->id);
    return out;
  }
  std::vector<int> Ids(const std::vector<const Card*>& list) {
    std::vector<int> out;
    for (const Card* c : list) out.push_back(c->id);
    return out;
  }
  // The ids that `draws` draws of a unit card can give.
  std::set<int> UnitIdsDrawn(O origin, int r, int draws = 400) {
    std::set<int> out;
    // With ten equal candidates, the chance that 400 draws miss a given one is 0.9 to the power of
    // 400, so a missing id means a narrower window and not bad luck.
    for (int i = 0; i < draws; ++i) out.insert(ManagePrizes::GetHazardUnit(origin, r)->id);
    return out;
  }
  std::set<int> SpellIdsDrawn(O origin, int r, int draws = 400) {
    std::set<int> out;
    for (int i = 0; i < draws; ++i) out.insert(ManagePrizes::GetHazardSpell(origin, r)->id);
    return out;
  }
  // Both ends are included: Range(0, 7) holds eight ids.
  std::set<int> Range(int from, int to) {
    std::set<int> out;
    for (int i = from; i <= to; ++i) out.insert(i);
    return out;
  }
};

TEST_F(ManagePrizesTest, CandidateLists) {
  struct Case {
    const char* what;
    int world, laps;
    bool fromShop;
    std::vector<int> units;
    std::vector<int> spells;
  };
  // World 0 offers five units and three spells, and world 1 twice as many. A shop request or a
  // finished lap gives a player in world 0 the same lists as world 1.
  const Case cases[] = {
      {"world 0", 0, 0, false, {0, 1, 2, 3, 4}, {0, 1, 2}},
      {"world 1", 1, 0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5}},
      {"from the shop", 0, 0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5}},
      {"after a lap", 0, 1, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SetProgress(c.world, c.laps);
    EXPECT_EQ(Ids(ManagePrizes::GetPossibleRewardUnits(c.fromShop)), c.units) << c.what;
    EXPECT_EQ(Ids(ManagePrizes::GetPossibleRewardSpells(c.fromShop)), c.spells) << c.what;
  }
  // Units whose cards are all collected drop out; the rest move up to the ten.
  SetProgress(2);
  // Ten collected cards complete a unit, so 1 and 3 drop out while 4, with nine, stays. Units 10
  // and 11 fill the two free places.
  state->unitAttributes[1].collectedCards = 10;
  state->unitAttributes[3].collectedCards = 25;
  state->unitAttributes[4].collectedCards = 9;
  EXPECT_EQ(Ids(ManagePrizes::GetPossibleRewardUnits(false)), (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(ManagePrizesTest, KindWeights) {
  using W = std::array<double, 4>;
  // The second weight belongs to unit cards and the third to spell cards; passing true leaves only
  // these two. Once no unit can be won, its 0.1 is shared out as 0.08 to the third and 0.02 to the
  // fourth, so the sum stays 1. The comparison is exact, so the weights must be the same doubles
  // as these literals.
  EXPECT_EQ(ManagePrizes::SetProbabilities(false), (W{0.7, 0.1, 0.18, 0.02}));
  EXPECT_EQ(ManagePrizes::SetProbabilities(true), (W{0, 0.4, 0.6, 0}));
  CollectEveryUnit();
  EXPECT_EQ(ManagePrizes::SetProbabilities(false), (W{0.7, 0, 0.26, 0.04}));
  EXPECT_EQ(ManagePrizes::SetProbabilities(true), (W{0, 0, 1.0, 0}));
  for (const PrizeUnit& p : ManagePrizes::GetHazardPrizes(50, "", "", true, {}, O::ON_GAME, 0))
    EXPECT_EQ(p.type, PrizeTypes::SPELL_CARD);
}

TEST_F(ManagePrizesTest, SeededDrawsFollowTheWeights) {
  const int n = 20000;
  // Indexed by the numeric value of the kind, so the enum order of the four kinds must match the
  // order of the weights.
  std::array<int, 4> count{};
  for (const PrizeUnit& p : ManagePrizes::GetHazardPrizes(n, "Coin", "Relic", false, {300}, O::ON_GAME, 0))
    ++count[std::size_t(p.type)];
  const std::array<double, 4> expected{0.7, 0.1, 0.18, 0.02};
  // Over 20000 draws the standard deviation is at most about 0.0033, so 0.015 leaves more than
  // four of them.
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(double(count[k]) / n, expected[k], 0.015) << k;

  // The same seeds give the same pool.
  const auto kinds = [] {
    // Three separate generators are seeded, because a pool may draw from each; with one left out,
    // the second pool could depend on earlier draws.
    ManagePrizes::SeedRandom(7);
    Utils::SeedRandom(8);
    Relic::SeedGenerator(9);
    std::vector<std::pair<PrizeTypes, std::string>> out;
    for (const PrizeUnit& p : ManagePrizes::GetHazardPrizes(30, "Coin", "Relic", false, {300}, O::ON_GAME, 0))
      out.emplace_back(p.type, p.cardPrize);
    return out;
  };
  EXPECT_EQ(kinds(), kinds());
}

TEST_F(ManagePrizesTest, CoinPrizes) {
  struct Case {
    O origin;
    int round;
    int coins;
  };
  // In the Oracles the base grows by half its value per step: 300 up to round 2, 450 at round 3,
  // 1200 at round 18. The other origins listed pay the plain 300 even at 18.
  const Case cases[] = {{O::ORACLES, 0, 300},        {O::ORACLES, 2, 300},   {O::ORACLES, 3, 450},
                        {O::ORACLES, 5, 600},        {O::ORACLES, 9, 750},   {O::ORACLES, 13, 900},
                        {O::ORACLES, 17, 1050},      {O::ORACLES, 18, 1200}, {O::BATTLE_PASS, 18, 300},
                        {O::DAILY_REWARDS, 18, 300}, {O::ON_GAME, 18, 300}};
  for (const Case& c : cases)
    EXPECT_EQ(ManagePrizes::GetHazardCoins({300}, c.origin, c.round), c.coins) << int(c.origin) << " r" << c.round;
  EXPECT_EQ(ManagePrizes::GetHazardCoins({333}, O::ORACLES, 3), 500);  // 499.5 rounded up
  // Round 18 multiplies by four, so the largest amount must stop at the maximum instead of
  // wrapping.
  EXPECT_EQ(ManagePrizes::GetHazardCoins({CoinMath::MAX}, O::ORACLES, 18), CoinMath::MAX);

  std::set<int> drawn;
  for (int i = 0; i < 200; ++i)
    drawn.insert(ManagePrizes::GetHazardCoins(ManagePrizes::possibleRewardCoinsChests, O::SHOP, 0));
  EXPECT_EQ(drawn, (std::set<int>{2000, 5000, 10000, 20000}));

  const PrizeUnit prize =
      ManagePrizes::GetHazardPrizeOfType(PrizeTypes::COINS, "CoinCard", "", {500}, O::BATTLE_PASS, 40);
  EXPECT_EQ(prize.Coins(), 500);
  EXPECT_EQ(prize.cardPrize, "CoinCard");
  // A kind that is no single prize is paid as coins.
  EXPECT_EQ(ManagePrizes::GetHazardPrizeOfType(PrizeTypes::CHEST, "", "", {70}, O::SHOP, 0).type, PrizeTypes::COINS);
  // An empty list of amounts pays 0 rather than drawing from nothing.
  EXPECT_EQ(ManagePrizes::GetHazardCoins({}, O::SHOP, 0), 0);
}

TEST_F(ManagePrizesTest, UnitAndSpellWindows) {
  SetProgress(2);  // ten unit candidates 0..9, six spells 0..5
  // Nothing is collected yet, so ids equal positions in the candidate list and each set shows how
  // many candidates from the front are in reach: one, eight, then all ten for the Oracles.
  EXPECT_EQ(UnitIdsDrawn(O::ORACLES, 0), (std::set<int>{0}));
  EXPECT_EQ(UnitIdsDrawn(O::ORACLES, 1), Range(0, 7));
  EXPECT_EQ(UnitIdsDrawn(O::ORACLES, 2), Range(0, 9));
  EXPECT_EQ(UnitIdsDrawn(O::BATTLE_PASS, 0), Range(0, 4));
  EXPECT_EQ(UnitIdsDrawn(O::BATTLE_PASS, 3), Range(0, 7));
  EXPECT_EQ(UnitIdsDrawn(O::DAILY_REWARDS, 0), Range(0, 9));

  // With only six spells, windows of six and eight would look the same. Twelve spells give nine
  // candidates in world 2, enough to tell them apart.
  UseSmallCatalogs(15, 12);  // spells 0..11, world 2: 0..8
  EXPECT_EQ(SpellIdsDrawn(O::ORACLES, 0), Range(0, 5));
  EXPECT_EQ(SpellIdsDrawn(O::ORACLES, 1), Range(0, 7));
  EXPECT_EQ(SpellIdsDrawn(O::BATTLE_PASS, 0), Range(0, 8));

  // Oracles weights 1 + 0.1 i favour later candidates slightly.
  std::array<int, 8> hits{};
  for (int i = 0; i < 20000; ++i) ++hits[std::size_t(ManagePrizes::GetHazardUnit(O::ORACLES, 1)->id)];
  // The sum of 1 + 0.1 i for i from 0 to 7 is 8 + 0.1 * 28 = 10.8. The first unit should come up
  // in about 0.093 of the draws and the last in 0.157; equal weights would give 0.125 and fail
  // both checks.
  const double total = 8 + 0.1 * 28;
  EXPECT_NEAR(hits[0] / 20000.0, 1.0 / total, 0.01);
  EXPECT_NEAR(hits[7] / 20000.0, 1.7 / total, 0.01);
}

TEST_F(ManagePrizesTest, CardPrizesCarryTheirVisual) {
  // Coin and relic prizes take the visual name passed in, but a card prize takes it from the unit
  // or card drawn.
  const PrizeUnit unit = ManagePrizes::GetHazardPrizeOfType(PrizeTypes::UNIT_CARD, "", "", {}, O::SHOP, 0);
  ASSERT_NE(unit.UnitPrize(), nullptr);
  EXPECT_EQ(unit.cardPrize, unit.UnitPrize()->prizePrefab);
  const PrizeUnit spell = ManagePrizes::GetHazardPrizeOfType(PrizeTypes::SPELL_CARD, "", "", {}, O::SHOP, 0);
  ASSERT_NE(spell.CardPrize(), nullptr);
  EXPECT_EQ(spell.cardPrize, spell.CardPrize()->cardPrize);
  // No unit left to win: a unit card asked for becomes a spell card.
  CollectEveryUnit();
  EXPECT_EQ(ManagePrizes::GetHazardPrizeOfType(PrizeTypes::UNIT_CARD, "", "", {}, O::SHOP, 0).type,
            PrizeTypes::SPELL_CARD);
}

TEST_F(ManagePrizesTest, RelicBonuses) {
  struct Case {
    O origin;
    int r;
    int bonus;
  };
  // Neighbouring rows sit on both sides of a threshold, such as rounds 11 and 12 or levels 29 and
  // 30. Round 90 gives the same 12 as round 24, so the bonus stops growing there.
  const Case cases[] = {
      {O::ORACLES, 3, 0},       {O::ORACLES, 4, 2},        {O::ORACLES, 11, 4},        {O::ORACLES, 12, 6},
      {O::ORACLES, 23, 10},     {O::ORACLES, 24, 12},      {O::ORACLES, 90, 12},       {O::BATTLE_PASS, 9, 0},
      {O::BATTLE_PASS, 10, 2},  {O::BATTLE_PASS, 29, 4},   {O::BATTLE_PASS, 30, 6},    {O::BATTLE_PASS, 74, 8},
      {O::BATTLE_PASS, 75, 10}, {O::BATTLE_PASS, 100, 12}, {O::DAILY_REWARDS, 100, 0}, {O::SHOP, 100, 0}};
  for (const Case& c : cases) {
    // World 0 without laps: a new relic's own amount is always 2.
    const std::shared_ptr<Relic> relic = ManagePrizes::GetHazardRelic(c.origin, c.r);
    EXPECT_EQ(relic->amount, 2 + c.bonus) << int(c.origin) << " r" << c.r;
    // The redeem value must follow the amount with the bonus included: Oracles round 4 gives 2 + 2
    // = 4, worth 4000 coins.
    EXPECT_EQ(relic->coinsRedeem, 1000 * relic->amount);
  }
  const PrizeUnit prize =
      ManagePrizes::GetHazardPrizeOfType(PrizeTypes::RELICS, "", "RelicCard", {}, O::BATTLE_PASS, 10);
  EXPECT_EQ(prize.RelicPrize()->amount, 4);
  EXPECT_EQ(prize.cardPrize, "RelicCard");
}

TEST_F(ManagePrizesTest, ChestsHoldCoinsAndTwoDifferentCards) {
  for (int chest = 0; chest < 300; ++chest) {
    const std::vector<PrizeUnit> pool = ManagePrizes::GetChestPrizes(O::DAILY_REWARDS);
    // One coin prize and two cards with one to three copies each: at least 1 + 1 + 1 = 3 entries
    // and at most 1 + 3 + 3 = 7.
    ASSERT_GE(pool.size(), 3u);
    ASSERT_LE(pool.size(), 7u);
    EXPECT_EQ(pool[0].type, PrizeTypes::COINS);
    EXPECT_TRUE(std::set<int>({2000, 5000, 10000, 20000}).count(pool[0].Coins()));
    // Copies of one card fall into one group, so two groups in all prove that the two cards
    // differ, whether they are units, spells or one of each.
    const auto groups = ManagePrizes::GetUnitsGroups(pool).size() + ManagePrizes::GetSpellsGroups(pool).size();
    EXPECT_EQ(groups, 2u);
    for (std::size_t i = 1; i < pool.size(); ++i) EXPECT_NE(pool[i].type, PrizeTypes::COINS);
  }
  EXPECT_EQ(Progress(T::OPEN_3_CHESTS), 300);
  // The smallest coin prize is 2000, so 300 chests must report at least 600000 coins.
  EXPECT_GT(Progress(T::COLLECT_50000_COINS), 300 * 2000 - 1);
}

TEST_F(ManagePrizesTest, AChestWithOnlyOneCardToWinEnds) {
  UseSmallCatalogs(3, 1);
  CollectEveryUnit();  // only spell card 0 can be won
  // No second, different card exists here, so the search for one must give up. The pool is then
  // the coins and one to three copies of spell card 0.
  const std::vector<PrizeUnit> pool = ManagePrizes::GetChestPrizes(O::DAILY_REWARDS);
  ASSERT_GE(pool.size(), 2u);
  ASSERT_LE(pool.size(), 4u);
  const auto spells = ManagePrizes::GetSpellsGroups(pool);
  ASSERT_EQ(spells.size(), 1u);
  EXPECT_EQ(spells[0].id, 0);
  EXPECT_EQ(spells[0].prizes.size(), pool.size() - 1);

  // Two spell cards to win: the second card is always the other one.
  UseSmallCatalogs(3, 2);
  CollectEveryUnit();
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(ManagePrizes::GetSpellsGroups(ManagePrizes::GetChestPrizes(O::SHOP)).size(), 2u);
}

TEST_F(ManagePrizesTest, GroupsAndCoinTotals) {
  const Unit* u3 = units.GetUnitById(3);
  const Unit* u5 = units.GetUnitById(5);
  const Card* c1 = cards.GetCardById(1);
  auto fire2 = std::make_shared<Relic>(Relic::RelicType::FIRE, 2);
  auto fire4 = std::make_shared<Relic>(Relic::RelicType::FIRE, 4);
  auto poison2 = std::make_shared<Relic>(Relic::RelicType::POISON, 2);
  // The kinds are mixed on purpose: groups must gather entries that are apart and keep the order
  // of first appearance, so unit 5 comes before unit 3.
  const std::vector<PrizeUnit> pool{
      {PrizeTypes::UNIT_CARD, u5},   {PrizeTypes::COINS, 5000},
      {PrizeTypes::RELICS, fire2},   {PrizeTypes::UNIT_CARD, u3},
      {PrizeTypes::RELICS, poison2}, {PrizeTypes::UNIT_CARD, u5},
      {PrizeTypes::COINS, 2000},     {PrizeTypes::RELICS, fire4},
      {PrizeTypes::SPELL_CARD, c1},  {PrizeTypes::RELICS, std::make_shared<Relic>(Relic::RelicType::FIRE, 2)}};
  EXPECT_EQ(ManagePrizes::GetCoins(pool), 7000);
  EXPECT_EQ(ManagePrizes::GetCoins({}), 0);

  const auto unitsGroups = ManagePrizes::GetUnitsGroups(pool);
  ASSERT_EQ(unitsGroups.size(), 2u);
  EXPECT_EQ(unitsGroups[0].id, 5);
  EXPECT_EQ(unitsGroups[0].prizes.size(), 2u);
  EXPECT_EQ(unitsGroups[1].id, 3);
  const auto relicGroups = ManagePrizes::GetRelicsGroups(pool);
  // Relics group by type and amount together, so the two separate fire 2 objects join while fire 4
  // stays apart. The id of a group tells only the type.
  ASSERT_EQ(relicGroups.size(), 3u);  // fire 2 (twice), poison 2, fire 4
  EXPECT_EQ(relicGroups[0].id, int(Relic::RelicType::FIRE));
  EXPECT_EQ(relicGroups[0].prizes.size(), 2u);
  EXPECT_EQ(relicGroups[1].id, int(Relic::RelicType::POISON));
  EXPECT_EQ(relicGroups[2].prizes[0].RelicPrize(), fire4);
  ASSERT_EQ(ManagePrizes::GetSpellsGroups(pool).size(), 1u);

  // Granting: coins, relics group by group, one card per entry, one save.
  state->equipment.coins = 100;
  // Clears the save made by the clock reading in the set-up, so that only saves from granting are
  // counted.
  state->saveRequests = 0;
  ManagePrizes::SavePrizes(pool);
  EXPECT_EQ(state->equipment.coins, 7100);
  ASSERT_EQ(state->relics.size(), 4u);
  // Relics are stored in group order, not pool order: the second fire 2, last in the pool, lands
  // at index 1 and pushes poison 2 to index 2.
  EXPECT_EQ(state->relics[0], fire2);
  EXPECT_EQ(state->relics[2], poison2);
  EXPECT_EQ(state->relics[3], fire4);
  EXPECT_EQ(state->unitAttributes[5].collectedCards, 2);
  EXPECT_EQ(state->unitAttributes[3].collectedCards, 1);
  EXPECT_EQ(state->cardAttributes[1].collectedCards, 1);
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_EQ(Progress(T::COLLECT_50000_COINS), 0);  // the callers report coins

  // An empty pool grants nothing but still saves.
  ManagePrizes::SavePrizes({});
  EXPECT_EQ(state->saveRequests, 2);
}

TEST_F(ManagePrizesTest, AGrantThatWouldOverflowSaturates) {
  state->equipment.coins = CoinMath::MAX - 1000;
  // The pool total already exceeds an int before it reaches the wallet, so both the sum and the
  // addition must stop at the maximum.
  ManagePrizes::SavePrizes({{PrizeTypes::COINS, 20000}, {PrizeTypes::COINS, CoinMath::MAX}});
  EXPECT_EQ(state->equipment.coins, CoinMath::MAX);
  EXPECT_EQ(ManagePrizes::GetCoins({{PrizeTypes::COINS, CoinMath::MAX}, {PrizeTypes::COINS, CoinMath::MAX}}),
            CoinMath::MAX);

  // The second operand has 64 bits, so amounts far beyond an int must be clamped too, at either
  // end of the range.
  const std::pair<int, std::int64_t> sums[] = {
      {5, 7}, {CoinMath::MAX, 1}, {CoinMath::MIN, -1}, {CoinMath::MAX, std::int64_t(1) << 62}, {10, -3}};
  const int results[] = {12, CoinMath::MAX, CoinMath::MIN, CoinMath::MAX, 7};
  for (std::size_t i = 0; i < std::size(sums); ++i) EXPECT_EQ(CoinMath::Add(sums[i].first, sums[i].second), results[i]);
}

TEST_F(ManagePrizesTest, TheOverlayIsHandedThePoolAndLoadedOverTheOpenScenes) {
  const std::vector<PrizeUnit> pool{{PrizeTypes::COINS, 5000}};
  if (!eng::SceneManager::IsRegistered(ManagePrizes::GOT_PRIZE_SCENE)) {
    // Before the overlay scene exists the hand-over is written and the load only logs.
    ManagePrizes::LoadGotPrize(pool, O::SHOP, false);
    EXPECT_EQ(state->prizeOrigin, O::SHOP);
    EXPECT_FALSE(errors.empty());
  }
  std::vector<std::string> built;
  // Each builder records its name, so the list shows which overlays were built and in what order.
  // The list is a local captured by reference, so these scenes may be loaded only while this test
  // runs.
  for (const char* name : {ManagePrizes::GOT_PRIZE_SCENE, ManagePrizes::GOT_PRIZE_GAME_SCENE})
    eng::SceneManager::Register(name, [&built, name](eng::Scene&) { built.emplace_back(name); });
  eng::SceneManager::Register("MainScene", [](eng::Scene&) {});
  // A scene must be open first, to show below that loading the overlays leaves it in place.
  eng::SceneManager::LoadScene("MainScene");

  ManagePrizes::LoadGotPrize(pool, O::BATTLE_PASS, true);
  ASSERT_TRUE(state->prizePool);
  EXPECT_EQ(state->prizePool->size(), 1u);
  EXPECT_EQ(state->prizeOrigin, O::BATTLE_PASS);
  EXPECT_TRUE(state->isChest);
  ManagePrizes::LoadGotPrize(pool, O::ON_GAME, false);
  // The hand-over can be read at once, but the built scenes are checked only after a frame has
  // run.
  eng::Engine::RunFrames(1);
  EXPECT_EQ(built, (std::vector<std::string>{"CanvasGotPrizeScene", "CanvasGotPrizeGameScene"}));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("MainScene"));
  EXPECT_EQ(state->prizeOrigin, O::ON_GAME);
  EXPECT_FALSE(state->isChest);
  EXPECT_EQ(state->saveRequests, 1);  // handing over grants and saves nothing
}

}  // namespace
