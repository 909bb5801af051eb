/*
 * Checks how a card derives its amount, duration and readiness from its base values and its saved
 * record in the game state. MakeCard builds a bare card, and Saved reaches the record with the
 * same id, so a test writes copies and level there first and then asks the card. Unlock and
 * UpgradeLevel change that record, and the tests follow the copies spent, the save requests and
 * the challenge events reported.
 */
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "Scriptables/Cards.h"

namespace {

Card MakeCard(int id, int amount = 10, int duration = 5, std::string name = "") {
  Card c;
  c.id = id;
  c.cardName = name.empty() ? "Card " + std::to_string(id) : std::move(name);
  c.baseAmount = amount;
  c.baseDuration = duration;
  return c;
}

class CardCatalogTest : public CatalogTest {
 protected:
  // The reference leads into the live state, so a change here is what the card reads next. The id
  // must have a record, because the cast turns a negative id into a huge index.
  CardAttributes& Saved(int id) { return state->cardAttributes[static_cast<std::size_t>(id)]; }
};

TEST_F(CardCatalogTest, AmountsFollowTheRulesOfTheirIds) {
  struct Case {
    int id;
    int base;
    int level;
    int player;
    int enemy;
  };
  const Case cases[] = {
      {7, 10, 2, 20, 20},    // an ordinary card: + 5 per level for both
      {7, 10, 0, 10, 10},
      {4, 10, 3, 16, 25},    // + 2 per level for the player, + 5 for the enemy
      {12, 10, 3, 16, 25},
      {12, 10, 10, 30, 60},
      {21, 100, 4, 200, 200},  // the catapult: + 25 per level
      {24, 7, 0, 1, 1},        // extra units: 1 below level 10, then 2
      {24, 7, 9, 1, 1},
      {24, 7, 10, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "card " << c.id << " level " << c.level);
    const Card card = MakeCard(c.id, c.base);
    // The player's amount takes its level from the saved record, while the enemy's gets the level
    // as an argument. For card 4 at level 3 that gives 10 + 3 x 2 = 16 and 10 + 3 x 5 = 25.
    Saved(c.id).currentLevel = c.level;
    EXPECT_EQ(card.GetActualAmount(), c.player);
    EXPECT_EQ(card.GetActualAmountEnemy(c.level), c.enemy);
  }
}

TEST_F(CardCatalogTest, DurationsGrowOneSecondPerLevel) {
  const Card card = MakeCard(3, 10, 5);
  Saved(3).currentLevel = 3;
  EXPECT_EQ(card.GetActualLevel(), 3);
  EXPECT_EQ(card.GetActualDuration(), 8);
  EXPECT_FLOAT_EQ(card.GetActualDurationEnemy(4), 9.f);
  EXPECT_FLOAT_EQ(card.GetActualDurationEnemy(0), 5.f);
}

TEST_F(CardCatalogTest, ReadyNeedsTenCopiesBelowTheHighestLevel) {
  struct Case {
    int copies;
    int level;
    bool ready;
    bool max;
  };
  // Levels above 10 count as highest too, so 40 copies at level 11 still leave the card not ready.
  const Case cases[] = {{9, 0, false, false}, {10, 0, true, false}, {25, 9, true, false},
                        {10, 10, false, true}, {40, 11, false, true}};
  for (const Case& c : cases) {
    const Card card = MakeCard(2);
    Saved(2).collectedCards = c.copies;
    Saved(2).currentLevel = c.level;
    EXPECT_EQ(card.ReadyToUnlockOrUpgrade(), c.ready) << c.copies << " copies, level " << c.level;
    EXPECT_EQ(card.IsMaxLevelReached(), c.max) << "level " << c.level;
  }
}

TEST_F(CardCatalogTest, UnlockTakesTenCopies) {
  const Card card = MakeCard(0);
  // Unlocking spends 10 of the 12 copies, leaves the level at 0 and reports no challenge event,
  // unlike an upgrade.
  Saved(0).collectedCards = 12;
  card.Unlock();
  EXPECT_TRUE(Saved(0).unlocked);
  EXPECT_EQ(card.GetCollectedCards(), 2);
  EXPECT_EQ(card.GetActualLevel(), 0);
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_TRUE(EventListenersChallenges::calls.empty());
}

TEST_F(CardCatalogTest, UpgradeLevelTakesTenCopiesAndStopsAtTen) {
  const Card card = MakeCard(6);
  Saved(6) = CardAttributes{21, true, 9};
  EXPECT_TRUE(card.UpgradeLevel());
  EXPECT_EQ(Saved(6), (CardAttributes{11, true, 10}));
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_EQ(Events(), std::vector<std::string>{"EL_UpgradeSpell(1)"});

  // The 11 copies left would still cover another 10, so it is level 10 that refuses the upgrade.
  EXPECT_FALSE(card.UpgradeLevel());
  EXPECT_EQ(Saved(6), (CardAttributes{11, true, 10}));
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_EQ(EventListenersChallenges::calls.size(), 1u);
}

TEST_F(CardCatalogTest, LookUpsAndAdviceMarker) {
  Cards cards;
  cards.cards = {MakeCard(0, 10, 5, "Arrow Rain"), MakeCard(21, 100, 0, "Fire Catapult"), MakeCard(24, 1, 8, "Soul Mate")};
  EXPECT_EQ(cards.GetCardById(21)->cardName, "Fire Catapult");
  // Id 1 is missing although the list has an entry at position 1: the look-up goes by id, not by
  // position.
  for (int id : {-1, 1, 25, 99}) EXPECT_EQ(cards.GetCardById(id), nullptr) << id;
  EXPECT_EQ(cards.GetCardByName("Soul Mate")->id, 24);
  EXPECT_EQ(cards.GetCardByName("soul mate"), nullptr);

  EXPECT_FALSE(cards.ActiveAdviceIco());
  Saved(24).collectedCards = 10;
  EXPECT_TRUE(cards.ActiveAdviceIco());
  Saved(24).currentLevel = 10;
  EXPECT_FALSE(cards.ActiveAdviceIco());
}

TEST_F(CardCatalogTest, CardsWithoutSavedRecordReadNothingAndChangeNothing) {
  const Card card = MakeCard(25, 10, 5);
  EXPECT_EQ(card.GetCollectedCards(), 0);
  EXPECT_EQ(card.GetActualLevel(), 0);
  EXPECT_EQ(card.GetActualAmount(), 10);
  EXPECT_FALSE(card.ReadyToUnlockOrUpgrade());
  EXPECT_FALSE(card.UpgradeLevel());
  card.Unlock();
  EXPECT_TRUE(EventListenersChallenges::calls.empty());
  // Without a game state the level reads as 0, so the duration falls back to its base of 5.
  EstadoJuego::estadoJuego.reset();
  EXPECT_EQ(MakeCard(3).GetActualDuration(), 5);
  EXPECT_FALSE(MakeCard(3).UpgradeLevel());
}

}  // namespace
