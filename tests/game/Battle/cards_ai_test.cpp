// The opponent's choices with a seeded generator: what it summons and casts,
// when, its mana-ball upgrades, the boss, the reflex summons and the lap-2 data.
#include <set>

#include "Game/ManageGameAI.h"
#include "Game/ManageGameMana.h"
#include "Scriptables/Unit.h"
#include "cards_fixture.h"

namespace {

using M = ManageGameUsedCards;

// The opponent with the battle around it replaced by what the test sets.
class ScriptedAI : public ManageGameAI {
 public:
  struct Summon {
    int slot;
    float time;
  };
  // Kept in the order of the calls; tests read both the slots and the gaps between the times from
  // it.
  std::vector<Summon> summons;
  std::vector<std::pair<int, float>> cardsPlayed;
  std::vector<float> manaPresses;
  std::array<bool, 4> enabled{true, true, true, true};
  // Set by the card override below and read back through IsUsedCard_Enemy, which is how the
  // opponent learns that a slot is spent.
  std::array<bool, 4> used{};
  int playerUnits = 0, ownUnits = 0;
  bool finished = false;

  std::vector<int> Slots() const {
    std::vector<int> out;
    for (const Summon& s : summons) out.push_back(s.slot);
    return out;
  }

 protected:
  int UnitsInBattle(bool playerSide) const override { return playerSide ? playerUnits : ownUnits; }
  bool IsEnemyEnabled(int slot) const override { return enabled[size_t(slot)]; }
  // Only records the call: no unit appears and no mana is taken here, so the unit counts stay as
  // the test set them.
  void InstantiateUnitButton_Enemy(int slot) override { summons.push_back({slot, eng::Time::time()}); }
  bool IsUsedCard_Enemy(int slot) const override { return used[size_t(slot)]; }
  // The slot has to be marked as used at once, or the opponent could choose the same card again at
  // its next look.
  void InstantiateCardButton_Enemy(int slot) override {
    used[size_t(slot)] = true;
    cardsPlayed.emplace_back(slot, eng::Time::time());
  }
  // Raises the price by 50 a press but takes nothing from the ball. From a cost of 50, three
  // presses ask for 50, 100 and 150.
  void ManaBallButton_Enemy() override {
    manaPresses.push_back(eng::Time::time());
    manageGameMana->manaBallCostEnemy += 50;
  }
  bool IsGameFinished() const override { return finished; }
};

// A test first fills in the level, army and progress, then makes the opponent, because
// LoadDependencies copies or derives fields such as the waits and the reflex chance from them.
// RunIA starts the behaviour, and Seconds or Frames let it run.
class AITest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    mana = eng::GameObject::Create("Mana")->AddComponent<ManageGameMana>();
    mana->manaBallMaxEnemy = 100;
    mana->manaBallCurrentEnemy = 1000;  // enough for anything unless a test says otherwise
    level.minWaitingTime = 1;
    level.maxWaitingTime = 3;
    for (size_t i = 0; i < 4; ++i) {
      units[i].id = int(i);
      units[i].manaCost = 10;
    }
    // The opponent draws from the engine's shared generator, so a fixed seed makes each test
    // repeatable.
    eng::Random::InitState(1234);
  }
  // Slots that are not listed become null. The army points into the fixture's units, so a cost
  // changed after this call still reaches the opponent.
  void Army(std::initializer_list<int> slots) {
    level.enemyArmy = {};
    for (int s : slots) level.enemyArmy[size_t(s)] = &units[size_t(s)];
  }
  ScriptedAI* MakeAI() {
    auto* ai = eng::GameObject::Create("AI")->AddComponent<ScriptedAI>();
    // The null arguments are enough because the overrides of ScriptedAI answer in place of the
    // battle's services.
    ai->LoadDependencies(&state->equipment, &level, nullptr, mana, nullptr);
    return ai;
  }
  // An opponent that has already upgraded its mana ball three times.
  ScriptedAI* RunningAI() {
    ScriptedAI* ai = MakeAI();
    // Three is the limit of upgrades, so this opponent skips that stage and its first action is a
    // summon or a card.
    ai->manaPressedTimes = 3;
    ai->RunIA();
    return ai;
  }

  ManageGameMana* mana = nullptr;
  std::array<Unit, 4> units{};
  static constexpr float kSlack = 2.5f * kFrame;  // a wait ends on the first frame past it
};

}  // namespace

TEST_F(AITest, WaitsStayWithinTheLevelsRangeAndRepeatWithTheSeed) {
  Army({0});
  auto schedule = [&](std::uint32_t seed) {
    eng::Random::InitState(seed);
    // The engine's clock runs on from one schedule to the next, so times are kept relative to the
    // start to be comparable.
    const float start = eng::Time::time();
    ScriptedAI* ai = RunningAI();
    Seconds(60);
    std::vector<float> times;
    for (const auto& s : ai->summons) times.push_back(s.time - start);
    EXPECT_EQ(ai->Slots(), std::vector<int>(ai->summons.size(), 0)) << "only slot 0 is ever summoned";
    // An opponent left alive would go on drawing from the shared generator and disturb the next
    // schedule; the frame lets the removal take effect.
    eng::Destroy(ai->gameObject());
    Frames(1);
    return times;
  };
  const std::vector<float> times = schedule(7);
  // Even the slowest draws allow ten: the first summon at 3 s and nine gaps of 6 s end at 57 s,
  // inside the 60.
  ASSERT_GE(times.size(), 10u);
  // First: one wait before the summon; then the loop's wait plus the next summon's wait.
  EXPECT_GE(times[0], 1 - kSlack);
  EXPECT_LE(times[0], 3 + kSlack);
  float shortest = 1e9f, longest = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    const float gap = times[i] - times[i - 1];
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
    // Two waits of 1 to 3 s make up each gap, hence 2 to 6 s, and two gaps can differ by at most 4
    // s.
    EXPECT_GE(gap, 2 - kSlack);
    EXPECT_LE(gap, 6 + kSlack);
  }
  EXPECT_LT(longest - shortest, 4 + 2 * kSlack);
  EXPECT_GT(longest - shortest, 0.5f) << "the waits are drawn, not fixed";
  auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i] - b[i]) > 1e-3f) return false;
    return true;
  };
  EXPECT_TRUE(same(schedule(7), times)) << "the same seed gives the same battle";
  EXPECT_FALSE(same(schedule(8), times));
}

TEST_F(AITest, RandomWaitCoversTheWholeRange) {
  level.minWaitingTime = 2;
  level.maxWaitingTime = 5;
  ScriptedAI* ai = MakeAI();
  float lo = 1e9f, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    const float w = ai->RandomWait();
    lo = std::min(lo, w);
    hi = std::max(hi, w);
  }
  // The last 0.05 s at either end is a sixtieth of the 3 s range, so 2000 even draws put about 33
  // in each. Missing an end would mean that the range is cut short.
  EXPECT_GE(lo, 2);
  EXPECT_LT(lo, 2.05f);
  EXPECT_LE(hi, 5);
  EXPECT_GT(hi, 4.95f);
}

TEST_F(AITest, FullArmyAlternatesFrontAndBackSlots) {
  Army({0, 1, 2, 3});
  ScriptedAI* ai = RunningAI();
  Seconds(120);
  const std::vector<int> slots = ai->Slots();
  ASSERT_GE(slots.size(), 20u);
  // Slots 0 and 1 are the front and 2 and 3 the back; summons with an even index must come from
  // the front.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i % 2 == 0)
      EXPECT_LE(slots[i], 1) << "summon " << i;
    else
      EXPECT_GE(slots[i], 2) << "summon " << i;
  }
  EXPECT_EQ(std::set<int>(slots.begin(), slots.end()), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(AITest, SlotTwoAloneIsTheOnlyBackSlot) {
  Army({0, 2});
  ScriptedAI* ai = RunningAI();
  Seconds(60);
  const std::vector<int> slots = ai->Slots();
  // The empty slots 1 and 3 must never be chosen, although they belong to the front and back
  // pairs.
  EXPECT_EQ(std::set<int>(slots.begin(), slots.end()), (std::set<int>{0, 2}));
}

TEST_F(AITest, NeverSavesUpForAUnitThatCostsTheWholeManaBall) {
  Army({0, 1});
  units[0].manaCost = 100;  // = manaBallMaxEnemy
  ScriptedAI* ai = RunningAI();
  Seconds(90);
  ASSERT_FALSE(ai->summons.empty());
  // The ball holds 1000 here, so slot 0 is affordable; it is passed over because its cost reaches
  // the ball's maximum of 100.
  for (const auto& s : ai->summons) EXPECT_EQ(s.slot, 1);
}

TEST_F(AITest, WaitsForTheManaBeforeSummoning) {
  Army({0});
  units[0].manaCost = 30;
  mana->manaBallCurrentEnemy = 0;
  ScriptedAI* ai = RunningAI();
  Seconds(10);
  EXPECT_TRUE(ai->summons.empty());
  // Exactly the cost: an equal amount has to be enough.
  mana->manaBallCurrentEnemy = 30;
  // The longest wait of 3 s and a little more.
  Seconds(3.2f);
  ASSERT_EQ(ai->summons.size(), 1u);
  // The mana arrives after 10 s, and at least the shortest wait of 1 s must still pass before the
  // summon.
  EXPECT_GE(ai->summons[0].time, 11 - kSlack);
}

TEST_F(AITest, ADisabledSlotIsSkippedAndAFinishedBattleStopsEverything) {
  Army({0});
  ScriptedAI* ai = RunningAI();
  // Still in time although the opponent is already running, since its first summon is at least 1 s
  // away.
  ai->enabled[0] = false;
  Seconds(20);
  EXPECT_TRUE(ai->summons.empty());
  ai->enabled[0] = true;
  Seconds(20);
  ASSERT_FALSE(ai->summons.empty());
  ai->finished = true;
  const size_t count = ai->summons.size();
  Seconds(30);
  EXPECT_EQ(ai->summons.size(), count);
}

TEST_F(AITest, UpgradesItsManaBallAtMostThreeTimes) {
  Army({0});
  ScriptedAI* ai = MakeAI();
  ai->RunIA();
  Seconds(0.9f);
  EXPECT_TRUE(ai->manaPresses.empty()) << "it waits minWaitingTime first";
  // Brings the total to 1.1 s, just past the first wait of 1 s.
  Seconds(0.2f);
  ASSERT_EQ(ai->manaPresses.size(), 1u);
  Seconds(120);
  // The three presses cost 300 in all and the ball still holds 1000, so it is the count that stops
  // a fourth, not the mana.
  EXPECT_EQ(ai->manaPresses.size(), 3u);
  EXPECT_EQ(ai->manaPressedTimes, 3);
}

TEST_F(AITest, NoUpgradeWhenTheManaBallIsFinalOrUnaffordable) {
  Army({0});
  mana->enabledManaBallEnemy = false;
  ScriptedAI* ai = MakeAI();
  ai->RunIA();
  Seconds(60);
  EXPECT_TRUE(ai->manaPresses.empty());
  EXPECT_FALSE(ai->summons.empty()) << "the loop goes on to the summons";

  mana->enabledManaBallEnemy = true;
  mana->manaBallCurrentEnemy = 20;  // below the cost of 50
  // The first run has moved on to its summons, so the upgrade stage has to be started again.
  ai->RunIA();
  Seconds(30);
  EXPECT_TRUE(ai->manaPresses.empty());
  mana->manaBallCurrentEnemy = 50;
  Seconds(1.1f);
  // Only one press: it raises the cost to 100 while the ball still holds 50.
  EXPECT_EQ(ai->manaPresses.size(), 1u);
}

TEST_F(AITest, CardsPlayedByChanceInSlotOrderEachOnce) {
  Army({0});
  // Ids outside both unit lists: always usable.
  level.enemyCards = {CardNamed("Time Control"), CardNamed("Silence"), CardNamed("Soul Mate"),
                      CardNamed("Fire Catapult")};
  // Chances of 0 and 100 take the luck out: slots 1 and 2 are certain to be played, slots 0 and 3
  // never are.
  level.enemyCardsProbs = {0, 100, 100, 0};
  ScriptedAI* ai = RunningAI();
  Seconds(120);
  ASSERT_EQ(ai->cardsPlayed.size(), 2u);
  EXPECT_EQ(ai->cardsPlayed[0].first, 1);
  EXPECT_EQ(ai->cardsPlayed[1].first, 2);
  // The first look at a card comes after at most two waits, so 2 * 3 = 6 s is the latest moment.
  EXPECT_LT(ai->cardsPlayed[0].second, 2 * 3 + kSlack) << "played at its first examination";
}

TEST_F(AITest, ThePlayersSilenceStopsTheCards) {
  Army({0});
  level.enemyCards = {CardNamed("Time Control"), nullptr, nullptr, nullptr};
  level.enemyCardsProbs = {100, 0, 0, 0};
  M::SetSilenceEnabled(true, true);
  ScriptedAI* ai = RunningAI();
  Seconds(30);
  EXPECT_TRUE(ai->cardsPlayed.empty());
  // The card was held back, not used up, so it is played once the silence ends.
  M::SetSilenceEnabled(true, false);
  Seconds(15);
  EXPECT_EQ(ai->cardsPlayed.size(), 1u);
}

TEST_F(AITest, ACardWaitsForTheUnitsItNeeds) {
  Army({0});
  level.enemyCards = {CardNamed("Ghost Guard"), nullptr, nullptr, nullptr};  // id 23
  level.enemyCardsProbs = {100, 0, 0, 0};
  ScriptedAI* ai = RunningAI();
  Seconds(30);
  EXPECT_TRUE(ai->cardsPlayed.empty());
  // The same card, refused while the field was empty, becomes usable as soon as the player has
  // units and the opponent has none.
  ai->playerUnits = 2;
  Seconds(15);
  EXPECT_EQ(ai->cardsPlayed.size(), 1u);
}

TEST_F(AITest, CardLogicByUnitsOnTheField) {
  struct Case {
    // P is the number of the player's units on the field and A the number of the opponent's own.
    int id, P, A;
    bool expected;
  };
  const Case cases[] = {
      {23, 1, 0, true}, {23, 1, 1, false}, {23, 0, 0, false},  // the player's units and none of its own
      {14, 1, 1, true}, {14, 1, 0, false}, {14, 0, 3, false},  // both sides
      {0, 1, 0, true},  {8, 0, 2, false},  {20, 3, 3, true},   // needs the player's units
      {16, 0, 1, true}, {2, 1, 0, false},  {1, 0, 0, false},   // needs its own
      {5, 0, 0, true},  {21, 0, 0, true},  {22, 4, 0, true},   // anything else
  };
  ScriptedAI* ai = MakeAI();
  for (const Case& c : cases) {
    ai->playerUnits = c.P;
    ai->ownUnits = c.A;
    EXPECT_EQ(ai->IsLogicUseTheCard(content->cards.GetCardById(c.id)), c.expected)
        << "card " << c.id << " P=" << c.P << " A=" << c.A;
  }
  EXPECT_FALSE(ai->IsLogicUseTheCard(nullptr));
}

TEST_F(AITest, LapTwoFieldsAndReflexChance) {
  level.minWaitingTime = 1;
  level.maxWaitingTime = 2;
  level.minWaitingTime_lap2 = 4;
  level.maxWaitingTime_lap2 = 6;
  level.enemyArmy = {&units[0], nullptr, nullptr, nullptr};
  level.enemyArmy_lap2 = {&units[1], &units[2], nullptr, nullptr};
  level.enemyCards = {CardNamed("Silence"), nullptr, nullptr, nullptr};
  level.enemyCards_lap2 = {nullptr, CardNamed("Soul Mate"), nullptr, nullptr};
  level.enemyCardsProbs = {10, 0, 0, 0};
  level.enemyCardsProbs_lap2 = {0, 90, 0, 0};
  state->levelsProgress.indexLastLevel = 26 * 3 + 5;  // world 3

  state->levelsProgress.laps = 0;
  ScriptedAI* first = MakeAI();
  EXPECT_FLOAT_EQ(first->minWaitingTime, 1);
  EXPECT_FLOAT_EQ(first->maxWaitingTime, 2);
  EXPECT_EQ(first->enemyArmy, level.enemyArmy);
  EXPECT_EQ(first->enemyCards, level.enemyCards);
  EXPECT_EQ(first->enemyCardsProbs, level.enemyCardsProbs);
  // 26 levels make a world, so level index 26 * 3 + 5 = 83 gives 83 / 26 = 3.
  EXPECT_EQ(first->currentWorldIndex, 3);
  // Both expected chances are 10 plus the world index: 10 + 3 = 13 here and 10 + 21 = 31 on the
  // second lap.
  EXPECT_FLOAT_EQ(first->finalProbReflexAttack, 13);

  state->levelsProgress.laps = 1;
  ScriptedAI* second = MakeAI();
  EXPECT_FLOAT_EQ(second->minWaitingTime, 4);
  EXPECT_FLOAT_EQ(second->maxWaitingTime, 6);
  EXPECT_EQ(second->enemyArmy, level.enemyArmy_lap2);
  EXPECT_EQ(second->enemyCards, level.enemyCards_lap2);
  EXPECT_EQ(second->enemyCardsProbs, level.enemyCardsProbs_lap2);
  // The second lap counts on from the first, adding 18 worlds to the index.
  EXPECT_EQ(second->currentWorldIndex, 3 + 18);
  EXPECT_FLOAT_EQ(second->finalProbReflexAttack, 31);
}

TEST_F(AITest, ReflexSummonsEachReadySlotByItsOwnChance) {
  Army({0, 1, 3});
  ScriptedAI* ai = MakeAI();
  // Has to come after MakeAI, which works out its own chance from the world.
  ai->finalProbReflexAttack = 100;
  ai->enabled[1] = false;
  ai->StartCoroutine(ai->ReflexAttackedFortress());
  Frames(1);
  EXPECT_EQ(ai->Slots(), (std::vector<int>{0}));
  Seconds(0.25f);
  EXPECT_EQ(ai->Slots(), (std::vector<int>{0, 3})) << "a disabled slot is skipped without a wait";
  // Slot 3 follows slot 0 by a single pause of 0.2 s; had the disabled slot 1 paused too, the gap
  // would be 0.4 s.
  EXPECT_NEAR(ai->summons[1].time - ai->summons[0].time, 0.2f, kSlack);

  ai->summons.clear();
  ai->finalProbReflexAttack = 0;
  ai->StartCoroutine(ai->ReflexAttackedFortress());
  Seconds(1);
  EXPECT_TRUE(ai->summons.empty());

  // At 10 % about one slot in ten answers.
  ai->finalProbReflexAttack = 10;
  ai->enabled[1] = true;
  for (int i = 0; i < 300; ++i) {
    ai->StartCoroutine(ai->ReflexAttackedFortress());
    // Longer than three pauses of 0.2 s, so each reflex ends before the next one starts.
    Seconds(0.7f);
  }
  // 300 reflexes over three slots are 900 draws, about 90 of them successful at 10 %. Drawing once
  // for the whole army would still average 90, so the bounds check the rate only.
  EXPECT_GT(ai->summons.size(), 50u);
  EXPECT_LT(ai->summons.size(), 130u);
}

TEST_F(AITest, BossLevelsAndBonusLevels) {
  struct Case {
    int index;
    bool bonus;
    bool boss;
  };
  // The boss stands on the last of each 26 levels: (25 + 1) / 26 = 1 and (51 + 1) / 26 = 2, while
  // the neighbours 24 and 26 have none. A bonus level never has one, even at index 25.
  const Case cases[] = {
      {25, false, true}, {51, false, true}, {24, false, false}, {26, false, false}, {25, true, false}};
  for (const Case& c : cases) {
    state->levelsProgress.indexCurrentGameLevel = c.index;
    state->bonusLevel = c.bonus;
    EXPECT_EQ(MakeAI()->IsBossLevel(), c.boss) << c.index << (c.bonus ? " bonus" : "");
  }
}

TEST_F(AITest, BossComesAfterItsEscortAndOnlyOnce) {
  state->levelsProgress.indexCurrentGameLevel = 25;
  Army({0, 1});  // slot 2 empty: the escort is slot 1
  ScriptedAI* ai = MakeAI();
  ai->manaPressedTimes = 3;
  mana->manaBallCurrentEnemy = 500;
  ai->RunIA();
  Seconds(4.9f);
  EXPECT_TRUE(ai->summons.empty());
  // Together with the 4.9 s before, this covers the slowest case: escort at 9 s and boss 18 s
  // later, at 27 s.
  Seconds(30);
  ASSERT_GE(ai->summons.size(), 2u);
  EXPECT_EQ(ai->summons[0].slot, 1);
  EXPECT_GE(ai->summons[0].time, 5 - kSlack);
  EXPECT_LE(ai->summons[0].time, 9 + kSlack);
  EXPECT_EQ(ai->summons[1].slot, 0);
  const float gap = ai->summons[1].time - ai->summons[0].time;
  EXPECT_GE(gap, 10 - kSlack);
  EXPECT_LE(gap, 18 + kSlack);
  EXPECT_TRUE(ai->isBossSpawned);

  // After a revive the loop starts over without a second boss, and slot 0 stays the boss's.
  ai->summons.clear();
  // The boss's arrival empties the ball, so without a refill the second run could not summon
  // anything.
  mana->manaBallCurrentEnemy = 1000;
  ai->RunIA();
  Seconds(60);
  ASSERT_FALSE(ai->summons.empty());
  // Slot 0 must stay unused even though its unit is in the army and affordable.
  for (const auto& s : ai->summons) EXPECT_EQ(s.slot, 1);
}

TEST_F(AITest, BossSetsTheEnemyManaToZero) {
  state->levelsProgress.indexCurrentGameLevel = 25;
  Army({0, 1, 2, 3});
  ScriptedAI* ai = MakeAI();
  ai->RunIA();
  mana->manaBallCurrentEnemy = 400;
  while (!ai->isBossSpawned && eng::Time::time() < 40) Frames(1);
  ASSERT_TRUE(ai->isBossSpawned);
  // The loop above steps one frame at a time and stops as soon as the boss is out, so this reads
  // the ball right after it was emptied.
  EXPECT_EQ(mana->manaBallCurrentEnemy, 0);
  EXPECT_EQ(ai->summons.back().slot, 0);
  EXPECT_GE(ai->summons.front().slot, 1);
}

TEST_F(AITest, ABonusLevelOpensWithSlotZero) {
  state->bonusLevel = true;
  Army({0, 1});
  // A free choice between slots 0 and 1 would open with slot 0 on all eight seeds only once in 256
  // tries.
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    eng::Random::InitState(seed);
    ScriptedAI* ai = RunningAI();
    // Just over the longest wait of 3 s, so the first summon has happened whatever the seed.
    Seconds(3.1f);
    ASSERT_FALSE(ai->summons.empty()) << "seed " << seed;
    EXPECT_EQ(ai->summons[0].slot, 0) << "seed " << seed;
    // The opening rule applies once: the flag is down after the first summon, so later choices are
    // the ordinary ones.
    EXPECT_FALSE(ai->startingBonusLevel);
    // Removed before the next seed is set, so that only one opponent at a time draws from the
    // generator.
    eng::Destroy(ai->gameObject());
    Frames(1);
  }
}
