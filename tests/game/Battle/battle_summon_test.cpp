// Summoning: slot reloads and mana reviews, Soul Mate copies, the sorcerer's minions.
#include <eng/ui.h>

#include "Game/DisplayUnit.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/Messages.h"
#include "battle_fixture.h"

namespace {

// Follows a summon from the slot button to the units it puts on the field, for both sides. The
// set-up picks an army with known costs and reload times, so tests can step to just before and
// just after a deadline. A slot opens only when its reload has ended and a mana review finds
// enough mana, and the tests hold one condition still while they move the other. Counters on the
// game tell paid summons and card copies from the sorcerer's minions.
class SummonTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // Set before the battle is built, so that it starts with these slots: index 1 is the
    // Swordsman, 2 the Ogre.
    state->equipment.army = {62, 0, 6, -1};  // RoyalKnight 70/3.5 s, Swordsman 25/3 s, Ogre (epic)
    ASSERT_NE(BuildCampaignBattle(0), nullptr);
    StepFrames(1);
  }
  int PlayerUnitsInRegistry() const { return int(game->GetUnitsInBattle(true).size()); }
};

TEST_F(SummonTest, SlotReloadsThenWaitsForTheMana) {
  mana()->manaBallCurrent = 100;
  mana()->manaBallMax = 100;
  units()->ReviewManaWarriors_Player();
  ASSERT_TRUE(units()->IsPlayerSlotReady(1));
  units()->InstantiateUnitButton_Player(1);  // Swordsman: 25 mana, 3 s
  EXPECT_FALSE(units()->IsPlayerSlotReady(1));
  EXPECT_TRUE(units()->unitsManaBar[1]->activeSelf());
  EXPECT_FLOAT_EQ(units()->unitsCovers[1]->color.a, 0.5f);
  // Stops 0.1 s short of the 3 s reload. The pool holds at least 75 by now, so mana is not what
  // keeps the slot shut.
  Step(2.9);
  EXPECT_FALSE(units()->IsPlayerSlotReady(1)) << "a mana review never ends a reload";
  Step(0.2);
  EXPECT_TRUE(units()->IsPlayerSlotReady(1));
  EXPECT_FALSE(units()->unitsManaBar[1]->activeSelf());
  // Not enough mana locks the slot; the next review with enough opens it.
  mana()->manaBallCurrent = 10;
  mana()->manaBallMax = 10;  // no more ticks
  units()->ReviewManaWarriors_Player();
  EXPECT_FALSE(units()->IsPlayerSlotReady(1));
  // 30 covers the Swordsman's 25 but not the RoyalKnight's 70, so one review opens slot 1 and
  // leaves slot 0 shut.
  mana()->manaBallCurrent = 30;
  units()->ReviewManaWarriors_Player();
  EXPECT_TRUE(units()->IsPlayerSlotReady(1));
  EXPECT_FALSE(units()->IsPlayerSlotReady(0)) << "70 mana needed";
}

TEST_F(SummonTest, SoulMateCopiesComeOneSecondApartButNotForEpics) {
  ManageGameUsedCards::cardsPlayer.extraUnitsToInstantiate = 2;
  // Far above the capacity, so no ticks are added and the sum checked below is exactly 975.
  mana()->manaBallCurrent = 1000;
  units()->InstantiateUnitButton_Player(1);
  EXPECT_EQ(game->totalUnitsInvoked, 1);
  Step(0.9);
  EXPECT_EQ(game->totalUnitsInvoked, 1);
  Step(0.2);
  EXPECT_EQ(game->totalUnitsInvoked, 2) << "the first copy counts as a summon";
  Step(1.0);
  EXPECT_EQ(game->totalUnitsInvoked, 3);
  Step(2.0);
  EXPECT_EQ(game->totalUnitsInvoked, 3) << "at most two copies";
  EXPECT_EQ(mana()->manaBallCurrent, 1000 - 25) << "copies cost nothing";

  units()->InstantiateUnitButton_Player(2);  // the Ogre
  // Long enough for two copies at one-second steps. They would bring the count to 6, and it stops
  // at 4.
  Step(2.5);
  EXPECT_EQ(game->totalUnitsInvoked, 4);
  EXPECT_EQ(game->epicUnitsInvoked, 1);
}

TEST_F(SummonTest, MinionsAppearBesideTheSorcererAndDieAfterTwelveSeconds) {
  eng::GameObject* sorcerer = units()->InstantiateUnit_Player(1);
  ASSERT_NE(sorcerer, nullptr);
  StepFrames(5);
  const int sorcererOrder = sorcerer->GetComponentInChildren<eng::Canvas>(true)->sortingOrder;
  const int before = PlayerUnitsInRegistry();
  eng::GameObject* one = units()->InstantiateSorcererMinion(&sorcerer->transform(), true, 1, 21);
  eng::GameObject* two = units()->InstantiateSorcererMinion(&sorcerer->transform(), true, 2, 21);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(PlayerUnitsInRegistry(), before + 2) << "registered at once";
  EXPECT_EQ(game->totalUnitsInvoked, 1) << "minions are no summons";
  const eng::Vector3 at = sorcerer->transform().position();
  EXPECT_NEAR(one->transform().position().y, at.y + 0.04f, 1e-4);
  EXPECT_NEAR(two->transform().position().y, at.y - 0.04f, 1e-4);
  // The first minion stands 0.04 higher and sorts 180 below the sorcerer, so it is drawn behind.
  // The second stands lower and sorts 220 above, in front.
  EXPECT_EQ(one->GetComponentInChildren<eng::Canvas>(true)->sortingOrder, sorcererOrder + 2 * 10 - 200);
  EXPECT_EQ(two->GetComponentInChildren<eng::Canvas>(true)->sortingOrder, sorcererOrder + 2 * 10 + 200);
  EXPECT_EQ(units()->actualIndexCoordLayerPlayer, 2) << "lanes untouched";
  // A reference that turns false once the object is destroyed, which a plain pointer would not
  // show.
  eng::Ref<eng::GameObject> oneRef = one;
  auto* du = one->GetComponent<DisplayUnit>();
  du->SetEnabled(false);  // keep it out of the fight
  Step(11.8);
  ASSERT_TRUE(oneRef);
  EXPECT_GT(du->runtimeHealth, 0);
  Step(0.4);
  // The reference is tested first because du belongs to the minion and may be read only while that
  // exists.
  EXPECT_TRUE(!oneRef || du->runtimeHealth <= 0);
}

TEST_F(SummonTest, MinionsOutliveTheirTimeOnceTheBattleIsOver) {
  eng::GameObject* sorcerer = units()->InstantiateUnit_Player(1);
  eng::Ref<eng::GameObject> minion = units()->InstantiateSorcererMinion(&sorcerer->transform(), true, 1, 0);
  ASSERT_TRUE(minion);
  minion->GetComponent<DisplayUnit>()->SetEnabled(false);
  Step(1);
  Post(Msg::GameSuccess);
  // 13 s in all, past the twelve a minion has in a running battle.
  Step(12);
  ASSERT_TRUE(minion);
  EXPECT_GT(minion->GetComponent<DisplayUnit>()->runtimeHealth, 0);
}

TEST_F(SummonTest, EnemySlotsFollowManaAndReload) {
  // The Swordsman alone, for a known cost of 25: 24 keeps the slot shut and exactly 25 opens it.
  units()->enemyArmy = {units()->currentArmy[1], nullptr, nullptr, nullptr};
  mana()->manaBallCurrentEnemy = 24;
  units()->ReviewManaWarriors_Enemy();
  EXPECT_FALSE(units()->IsEnemyEnabled(0));
  mana()->manaBallCurrentEnemy = 25;
  units()->ReviewManaWarriors_Enemy();
  EXPECT_TRUE(units()->IsEnemyEnabled(0));
  units()->InstantiateUnitButton_Enemy(0);
  EXPECT_EQ(mana()->manaBallCurrentEnemy, 0);
  EXPECT_FALSE(units()->IsEnemyEnabled(0));
  EXPECT_FALSE(units()->enabledManaEnemies[0]);
  // The summon itself does not test the mana: it may fall below 0.
  units()->InstantiateUnitButton_Enemy(0);
  EXPECT_EQ(mana()->manaBallCurrentEnemy, -25);
  // A capacity equal to the current mana stops the ticks, so the reload can end while the mana
  // stays short.
  mana()->manaBallMaxEnemy = -25;  // no ticks
  Step(3.2);
  EXPECT_TRUE(units()->enabledManaEnemies[0]);
  EXPECT_FALSE(units()->IsEnemyEnabled(0)) << "reloaded but the mana is short";
  EXPECT_EQ(units()->GetEnemyBillySorcererSlot(), 0);
}

}  // namespace
