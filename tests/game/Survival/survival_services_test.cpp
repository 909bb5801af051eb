// What survival answers the shared battle objects: the target query (one
// function over the field for both controllers), the services routed to the
// mode's controller, the gate on the field, the enemy's spell cards and the
// reload of a spent card for ad coins.
#include <gtest/gtest.h>

#include <eng/core.h>

#include <string>
#include <vector>

#include "Game/BattleField.h"
#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/ManageSurvivalGame.h"
#include "Scriptables/Card.h"
#include "Utils/EventListenersChallenges.h"
#include "survival_fixture.h"

namespace {

// ---- the target query ----

enum class Kind { Walker, Flyer, Fortress };
// One object to place on the field. Its position in the case's list is also the order in which it
// enters the field, which decides ties.
struct Thing {
  Kind kind;
  bool player;
  float x, y;
};
struct QueryCase {
  const char* name;
  // The name takes part in the rule: the cases for "SkullBombBarrel" and "BillySorcerer(Clone)"
  // expect answers that an ordinary name would not get.
  const char* source;  // the source's object name
  bool sourceIsPlayer;
  float sourceX;
  // An exclusive bound on the squared distance, with -1 for no limit. With 9, a walker exactly 3
  // away (3 x 3 = 9) is already out of range.
  float maxAttackDistance;
  std::vector<Thing> field;
  int expected;  // index in `field`, -1 for none
};

class TargetQuery : public ::testing::TestWithParam<QueryCase> {
 protected:
  // The engine is emptied on both sides of a case, so no object of one case is left for the next.
  void SetUp() override { eng::Engine::Reset(); }
  void TearDown() override { eng::Engine::Reset(); }
};

// Builds the field described by the case, then asks the same question three times: of the bare
// query and of the campaign and survival controllers. The three must return the same object, which
// keeps the controllers from drifting apart.
TEST_P(TargetQuery, OneAnswerForEveryFieldAndBothControllers) {
  const QueryCase& c = GetParam();
  eng::GameObject* source = eng::GameObject::Create(c.source);
  // The source stays at height 0, so a thing's squared distance is (x - sourceX) squared plus y
  // squared: from 0, a walker at (2.9, 0.1) is 8.41 + 0.01 = 8.42 away.
  source->transform().SetLocalPosition({c.sourceX, 0, 0});
  std::vector<eng::GameObject*> objects;
  std::vector<eng::GameObject*> answers;  // what the query returns for each thing
  BattleField::Field field;
  for (size_t i = 0; i < c.field.size(); ++i) {
    const Thing& t = c.field[i];
    eng::GameObject* obj = eng::GameObject::Create("Thing" + std::to_string(i));
    obj->transform().SetLocalPosition({t.x, t.y, 0});
    if (t.kind == Kind::Fortress) {
      obj->AddComponent<DisplayFortress>()->playerFortress = t.player;
      // A fortress is answered by its own object, a unit by its projectile arrival point.
      // Comparing with the unit's object would fail even when the right unit was picked.
      answers.push_back(obj);
    } else {
      auto* du = obj->AddComponent<DisplayUnit>();
      // The component is switched off, yet the query still has to find the unit: it goes by the
      // unit's side, kind and position, not by whether the component is enabled.
      du->SetEnabled(false);
      du->playerUnit = t.player;
      du->unit.flyingUnit = t.kind == Kind::Flyer;
      // Each unit gets a point of its own, so the returned pointer tells which unit was chosen.
      eng::GameObject* point = eng::GameObject::Create("ArrivalPoint", obj);
      du->projectileArrivalPoint = point;
      answers.push_back(point);
    }
    objects.push_back(obj);
    field.push_back(BattleField::Enter(obj));
  }
  eng::GameObject* expected = c.expected < 0 ? nullptr : answers[size_t(c.expected)];
  EXPECT_EQ(BattleField::NearestEnemy(field, source, c.sourceIsPlayer, c.maxAttackDistance), expected);

  auto* campaign = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  auto* survival = eng::GameObject::Create("ManageSurvivalGame")->AddComponent<ManageSurvivalGame>();
  // The objects enter both controllers in the order of the case's list, as they did in the bare
  // field; the tie case depends on that.
  for (eng::GameObject* obj : objects) {
    campaign->AddObjectToScene(obj);
    survival->AddObjectToScene(obj);
  }
  EXPECT_EQ(campaign->GetTheNearestEnemy(source, c.sourceIsPlayer, c.maxAttackDistance), expected);
  EXPECT_EQ(survival->GetTheNearestEnemy(source, c.sourceIsPlayer, c.maxAttackDistance), expected);
}

// Ahead is strict: an equal x does not count, and enemies look towards smaller x. At range 10 a
// nearer flyer is passed over for a walker at squared distance 9. The bomb barrel has its own
// limits: a fortress at 3.7 (13.69) is refused and one at 3.5 (12.25) taken, since the bound is
// 13; a flyer at 1.44 is refused and one at 0.09 + 1 = 1.09 taken, since the bound is 1.2. For
// walkers only the horizontal gap counts: the one at (0.3, 2) wins although the one at (0.5, 0) is
// nearer.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetQuery,
    ::testing::Values(
        QueryCase{"PlayerIgnoresWhatIsNotAhead", "Knight", true, 0, -1,
                  {{Kind::Walker, false, -0.1f, 0}, {Kind::Walker, false, 0, 0.1f}, {Kind::Walker, false, 6, 0}}, 2},
        QueryCase{"EnemyIgnoresWhatIsNotAhead", "Orc", false, 5, -1,
                  {{Kind::Walker, true, 5.1f, 0}, {Kind::Walker, true, 5, 0.2f}, {Kind::Walker, true, -3, 0}}, 2},
        QueryCase{"NothingOfTheOtherSide", "Knight", true, 0, -1,
                  {{Kind::Walker, true, 1, 0}, {Kind::Fortress, true, 2, 0}}, -1},
        QueryCase{"AnyDistanceFortressIncluded", "Knight", true, 0, -1,
                  {{Kind::Walker, false, 90, 0}, {Kind::Fortress, false, 60, 0}}, 1},
        QueryCase{"RangeIsASquaredDistanceBelowTheBound", "Knight", true, 0, 9,
                  {{Kind::Walker, false, 3, 0}, {Kind::Walker, false, 2.9f, 0.1f}}, 1},
        QueryCase{"RangeTenNeverTakesAFlyer", "Archer", true, 0, 10,
                  {{Kind::Flyer, false, 1, 0}, {Kind::Walker, false, 3, 0}}, 1},
        QueryCase{"RangeTenKeepsTheFortress", "Archer", true, 0, 10,
                  {{Kind::Flyer, false, 1, 0}, {Kind::Fortress, false, 2, 0}}, 1},
        QueryCase{"TheSorcererNeverTakesAFlyer", "BillySorcerer(Clone)", true, 0, 50,
                  {{Kind::Flyer, false, 1, 0}}, -1},
        QueryCase{"BombBarrelTakesAFortressUnderThirteen", "SkullBombBarrel", true, 0, 50,
                  {{Kind::Fortress, false, 3.7f, 0}}, -1},
        QueryCase{"BombBarrelTakesANearFortress", "SkullBombBarrel", true, 0, 50,
                  {{Kind::Fortress, false, 3.5f, 0}}, 0},
        QueryCase{"BombBarrelTakesAFlyerUnderOnePointTwo", "SkullBombBarrel", true, 0, 50,
                  {{Kind::Flyer, false, 1.2f, 0}, {Kind::Flyer, false, 0.3f, 1}}, 1},
        QueryCase{"BombBarrelTakesAWalkerCloserThanFourTenths", "SkullBombBarrel", true, 0, 50,
                  {{Kind::Walker, false, 0.5f, 0}, {Kind::Walker, false, 0.3f, 2}}, 1},
        QueryCase{"TiesGoToTheFirstEntered", "Knight", true, 0, -1,
                  {{Kind::Walker, false, 2, 1}, {Kind::Walker, false, 2, -1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- services of the mode's controller ----

TEST_F(SurvivalFixture, SharedObjectsAskTheSurvivalControllerAndTheGateIsOnTheField) {
  ASSERT_NE(BuildRun(0), nullptr);
  // Both controllers exist at once, so a call that reaches the wrong one shows up in its counters
  // instead of going unnoticed.
  auto* campaign = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  ManageGame::Instance = campaign;
  ManageSurvivalGame::Instance = run;

  BattleServices::UnitKilledEvent(Unit::UnitType::Ranged);
  BattleServices::UsedManaEvent();
  EXPECT_EQ(run->totalUnitsKilled, 1);
  EXPECT_EQ(run->rangedUnitsKilled, 1);
  EXPECT_EQ(run->usedMana, 1);
  EXPECT_EQ(campaign->totalUnitsKilled, 0);
  EXPECT_EQ(campaign->usedMana, 0);

  // The battle-over flag is the wave's.
  ManageGameUI::gameFinished = false;
  // The two flags are set to opposite values, then swapped, so the answer shows which of them was
  // read.
  run->gameFinished = true;
  EXPECT_TRUE(BattleState::IsBattleFinished());
  run->gameFinished = false;
  ManageGameUI::gameFinished = true;
  EXPECT_FALSE(BattleState::IsBattleFinished());
  // Only the mode changes here; both controllers stay in place. The same calls must now reach the
  // campaign.
  state->survivalMode = false;
  EXPECT_TRUE(BattleState::IsBattleFinished()) << "outside survival the campaign's flag";
  BattleServices::UnitKilledEvent(Unit::UnitType::Ranged);
  EXPECT_EQ(campaign->totalUnitsKilled, 1);
  // Still 1 from the first kill: the second one went to the campaign alone.
  EXPECT_EQ(run->totalUnitsKilled, 1);
  state->survivalMode = true;
  ManageGameUI::gameFinished = false;

  // The player's fortress and the gate are on the field; the gate once more per wave set-up.
  ManageGameFortress* fortress = run->manageGameFortress.get();
  eng::GameObject* gate = fortress->EnemyFortressObject();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->name, "SurvivalGate");
  // Counts entries by object, because one object can be on the field list more than once.
  auto entries = [&](eng::GameObject* obj) {
    return std::count_if(run->objectsOnScene.begin(), run->objectsOnScene.end(),
                         [obj](const auto& e) { return e.get() == obj; });
  };
  // The gate's count is compared with itself before and after SetWave, so the test does not depend
  // on how many set-ups building the run has already made.
  const auto before = entries(gate);
  EXPECT_GE(before, 1);
  EXPECT_EQ(entries(fortress->PlayerFortressObject()), 1);
  run->SetWave();
  EXPECT_EQ(entries(gate), before + 1);
  // Enemies are summoned at the wave origin.
  EXPECT_EQ(fortress->GetSummoningPointFortress_Enemy(), &run->waveOrigin->transform());
}

// ---- the wave's statistics and their report ----

TEST_F(SurvivalFixture, TheWaveCountsItsSummonsAndKillsAndReportsThemInOrderWonOrLost) {
  ASSERT_NE(BuildRun(0), nullptr);
  Step(0.1);
  run->manageGameUnits->InstantiateUnit_Player(0);  // a summon of the player
  ASSERT_NE(run->waveOrigin.get(), nullptr);
  // The enemy is put on the field by hand, so the test need not wait for the wave to send one.
  run->manageGameUnits->InstantiateUnit_Survival(&content().units.units[0], 1, &run->waveOrigin->transform(), 1);
  Step(0.1);
  for (eng::GameObject* foe : run->GetUnitsInBattle(false)) foe->GetComponent<DisplayUnit>()->DieByExternalCauses();
  // About 3.2 s have passed by now, well short of the 9 s before a wave's first unit, so the enemy
  // placed above is the only one that can have been killed.
  Step(3);  // the death has played out
  const Unit::UnitType summoned = content().units.units[state->equipment.army[0]].unitType;
  EXPECT_EQ(run->totalUnitsInvoked, 1);
  EXPECT_EQ(run->totalUnitsKilled, 1);
  // The per-kind counters cover three types only. A unit of another type raises the total and none
  // of them, so their sum is 1 or 0 depending on the catalog.
  const bool ofAKind = summoned == Unit::UnitType::Infantry || summoned == Unit::UnitType::Ranged ||
                       summoned == Unit::UnitType::Epic;
  EXPECT_EQ(run->infantryUnitsInvoked + run->rangedUnitsInvoked + run->epicUnitsInvoked, ofAKind ? 1 : 0);
  // Set directly, as no spell or elixir is used in this test. The time elixir and mana counters
  // stay at 0 and must still be reported.
  run->usedSpells = 2;
  run->usedHealthElixir = 1;

  // The comparison is of whole lists, so the order of the calls counts as well as their amounts.
  // The 3 coins are the second argument of NotifyChallenges, not a counter of the run.
  const std::vector<EventListenersChallenges::Call> expected = {
      {"EL_PlayAbyss", 1},         {"EL_InvokeUnits", 1},
      {"EL_InvokeInfantryUnits", run->infantryUnitsInvoked}, {"EL_InvokeRangedUnits", run->rangedUnitsInvoked},
      {"EL_InvokeEpicUnits", run->epicUnitsInvoked},         {"EL_KillUnits", 1},
      {"EL_KillInfantryUnits", run->infantryUnitsKilled},    {"EL_KillRangedUnits", run->rangedUnitsKilled},
      {"EL_KillEpicUnits", run->epicUnitsKilled},            {"EL_CollectCoinsOnBattle", 3},
      {"EL_InvokeSpells", 2},      {"EL_UpgradeMana", 0},
      {"EL_UseTimeElixir", 0},     {"EL_UseHealthElixir", 1},
  };
  // The same run is reported twice against one expected list, so reporting must leave the run's
  // counters as they were.
  for (bool won : {true, false}) {
    EventListenersChallenges::calls.clear();
    run->NotifyChallenges(won, 3);
    EXPECT_EQ(std::vector<EventListenersChallenges::Call>(EventListenersChallenges::calls.begin(),
                                                          EventListenersChallenges::calls.end()),
              expected)
        << (won ? "won" : "lost");
  }
}

// ---- the enemy's spell cards ----

class EnemySpells : public SurvivalFixture {
 protected:
  // A missing id fails the test with its number but still returns null, so a caller that
  // dereferences the card has to check it first.
  const Card* CardId(int id) const {
    const Card* card = content().cards.GetCardById(id);
    EXPECT_NE(card, nullptr) << id;
    return card;
  }
  // A switched-off unit of one side on the field.
  void Put(bool player) {
    // The unit is added through `run`, so BuildRun has to come first.
    eng::GameObject* obj = eng::GameObject::Create(player ? "Friend" : "Foe");
    auto* du = obj->AddComponent<DisplayUnit>();
    du->SetEnabled(false);
    du->playerUnit = player;
    run->AddObjectToScene(obj);
  }
  // Leaves exactly p player units and e enemy units on the list. Entries without a unit stay, and
  // the earlier units' objects are not destroyed, only taken off the list.
  void Field(int p, int e) {
    std::erase_if(run->objectsOnScene, [](const auto& entry) { return bool(entry.unit); });
    for (int i = 0; i < p; ++i) Put(true);
    for (int i = 0; i < e; ++i) Put(false);
  }
  ManageGameCards* cards() const { return run->manageGameCards.get(); }
};

struct RuleCase {
  int card;
  int p, e;
  bool plays;
};

TEST_F(EnemySpells, CardRuleFollowsTheUnitsOnBothSides) {
  ASSERT_NE(BuildRun(0), nullptr);
  const RuleCase cases[] = {
      // 23 only on an empty enemy side facing player units.
      {23, 1, 0, true}, {23, 1, 1, false}, {23, 0, 0, false}, {23, 0, 2, false},
      // 14 needs both sides.
      {14, 1, 1, true}, {14, 1, 0, false}, {14, 0, 1, false},
      // Played against player units (0) / beside its own units (16).
      {0, 1, 0, true}, {0, 0, 1, false}, {0, 0, 0, false},
      {16, 0, 1, true}, {16, 1, 0, false}, {16, 0, 0, false},
      // In neither list: always.
      {4, 0, 0, true}, {21, 3, 0, true},
  };
  // Field replaces the units of the row before, so the rows do not affect each other and can share
  // one run.
  for (const RuleCase& c : cases) {
    Field(c.p, c.e);
    const Card* card = CardId(c.card);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(run->IsLogicUseTheCard(*card), c.plays) << "card " << c.card << " p=" << c.p << " e=" << c.e;
  }
}

// A cast plays at most one card: the lowest slot not yet played whose rule allows it. With slot 1
// blocked the order is 0, 2, then 1 once a player unit stands on the field, then 3.
TEST_F(EnemySpells, SilenceHoldsTheCastAndEachSlotIsPlayedOncePerRun) {
  ASSERT_NE(BuildRun(0), nullptr);
  Step(0.1);
  // Four cards the rule always lets through; slot 1 waits for player units.
  cards()->enemyCards = {CardId(7), CardId(0), CardId(24), CardId(22)};
  Field(0, 0);
  // Reads all the slots together, so each check also shows that no other slot was played.
  auto played = [&] {
    std::vector<bool> out;
    for (int k = 0; k < ManageGameCards::NUM_SLOTS; ++k) out.push_back(cards()->IsUsedCard_Enemy(k));
    return out;
  };
  // The second argument turns the silence on or off. A silenced cast must not use up its slot:
  // slot 0 is still there for the cast after the silence ends.
  ManageGameUsedCards::SetSilenceEnabled(true, true);
  run->CastEnemySpell();
  EXPECT_EQ(played(), (std::vector<bool>{false, false, false, false})) << "silenced: nothing";
  ManageGameUsedCards::SetSilenceEnabled(true, false);
  run->CastEnemySpell();
  EXPECT_EQ(played(), (std::vector<bool>{true, false, false, false}));
  run->CastEnemySpell();
  EXPECT_EQ(played(), (std::vector<bool>{true, false, true, false})) << "slot 1 has no player unit to act on";
  // With one player unit, slot 1 is again the lowest playable slot and goes before slot 3.
  Field(1, 0);
  run->CastEnemySpell();
  EXPECT_EQ(played(), (std::vector<bool>{true, true, true, false}));
  run->CastEnemySpell();
  EXPECT_EQ(played(), (std::vector<bool>{true, true, true, true}));

  // The next wave brings its own cards: the slots stay played for the run.
  run->SetWave();
  // The test's own hand is put in after this call, so the last cast works with known cards. Cards
  // 7 and 24 were cast on an empty field above, so the played slots are what holds them back here.
  cards()->LoadDependenciesSurvival(&state->equipment, run->currentSurvivalLevel, run->manageGameFortress.get(), 1,
                                    false);
  cards()->enemyCards = {CardId(7), CardId(24), CardId(22), CardId(4)};
  // The played flags are all true already and could not show another play, so the count of
  // used-card badges is watched instead.
  const int badgeBefore = cards()->freeSlotUsedCardsEnemy;
  run->CastEnemySpell();
  EXPECT_EQ(cards()->freeSlotUsedCardsEnemy, badgeBefore) << "no card was played";
}

TEST_F(EnemySpells, NothingIsCastOnceTheWaveIsOver) {
  ASSERT_NE(BuildRun(0), nullptr);
  Step(0.1);
  // Only slot 0 holds a card, so its flag alone tells whether the cast did anything.
  cards()->enemyCards = {CardId(7), nullptr, nullptr, nullptr};
  // The flag is set by hand rather than by an end message, so nothing else about the wave changes
  // and it can be turned back for the second cast.
  run->gameFinished = true;
  run->CastEnemySpell();
  EXPECT_FALSE(cards()->IsUsedCard_Enemy(0));
  run->gameFinished = false;
  run->CastEnemySpell();
  EXPECT_TRUE(cards()->IsUsedCard_Enemy(0)) << "the same cast plays while the wave runs";
}

// ---- the reload of a spent card ----

TEST_F(SurvivalFixture, ReloadCostsFiveAdCoinsAndIsRefusedWithFour) {
  const Card* card = nullptr;
  for (const Card& c : content().cards.cards)
    if (c.cardName == "Iron Defense") card = &c;
  ASSERT_NE(card, nullptr);
  // The card goes into slot 0 and is unlocked before the scene is built, so the run starts with it
  // ready; -1 leaves a slot empty.
  state->equipment.cards = {card->id, -1, -1, -1};
  state->cardAttributes[size_t(card->id)].unlocked = true;
  int saves = 0;
  // Counts saves through the game state's hook. The checks below use differences, so saves made
  // while building the run or casting the spell do not matter.
  EstadoJuego::onSave = [&] { ++saves; };
  ASSERT_NE(BuildRun(0), nullptr);
  Step(0.1);
  ManageGameCards* cards = run->manageGameCards.get();
  ASSERT_TRUE(cards->IsCardReady_Player(0));
  // Playing the card is what spends it; without this there would be nothing to reload.
  cards->InstantiateCardButton_Player(0);
  ASSERT_FALSE(cards->IsCardReady_Player(0));
  EXPECT_EQ(run->usedSpells, 1) << "the spell was counted by the run";

  struct Case {
    int coins;
    bool reloads;
    const char* sound;
    int coinsAfter;
  };
  // The order matters: the refused case leaves the card spent, so the second case still has one to
  // reload. With 4 coins nothing is taken; with 5 the price leaves 5 - 5 = 0.
  for (const Case& c : {Case{4, false, "survival/reload_wrong", 4}, Case{5, true, "survival/reload", 0}}) {
    SCOPED_TRACE(c.coins);
    state->equipment.adsCoins = c.coins;
    // Emptied for each case, so the last sound recorded comes from this reload.
    sounds.clear();
    const int savesBefore = saves;
    run->ReloadCardButton(0);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().first, c.sound);
    EXPECT_FLOAT_EQ(sounds.back().second, 0.5f);
    EXPECT_EQ(state->equipment.adsCoins, c.coinsAfter);
    // A refusal changes nothing and so must not save; a paid reload saves exactly once.
    EXPECT_EQ(saves - savesBefore, c.reloads ? 1 : 0);
    EXPECT_EQ(cards->IsCardReady_Player(0), c.reloads);
    // The coin label is checked only after a payment, when it has to show the new balance.
    if (c.reloads) {
      EXPECT_EQ(run->adCoinsAmountText->text, "0");
    }
  }
}

}  // namespace
