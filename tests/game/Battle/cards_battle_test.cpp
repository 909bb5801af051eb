// Cards and the opponent inside the real campaign battle scene.
#include <eng/ui.h>

#include "Game/ManageGameAI.h"
#include "Game/ManageGameCards.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/Projectile.h"
#include "battle_fixture.h"

namespace {

// Adds card access to the campaign battle. A test that picks the player's cards does so between
// PrepareCampaign and BuildBattle, so the choice is in place when the battle is built.
class CardsBattleTest : public BattleFixture {
 protected:
  ManageGameCards* cards() const { return game->manageGameCards.get(); }
  // Stores the card's id and leaves its level alone. A failed ASSERT leaves only this helper, so
  // the calling test would run on with the slot unchanged.
  void Equip(int slot, const std::string& name) {
    const Card* c = content().cards.GetCardByName(name);
    ASSERT_NE(c, nullptr) << name;
    state->equipment.cards[size_t(slot)] = c->id;
  }
};

}  // namespace

TEST_F(CardsBattleTest, TheOpponentSummonsAndCastsItsCards) {
  // Level 21: Winged Boots (needs its own units) and Arrow Rain (needs the player's), made sure.
  ASSERT_NE(BuildCampaignBattle(20), nullptr);
  ASSERT_NE(cards(), nullptr);
  EXPECT_EQ(cards()->enemyCards[0], content().cards.GetCardById(1));
  for (int i = 0; i < 2; ++i) units()->InstantiateUnitButton_Player(0);  // something for the rain to fall on
  // Slots 0 and 1 are set to 100 and the other two to 0, so the cast awaited below should come
  // from one of the first two. Either may go first, hence the "or" at the end.
  game->manageGameAI->enemyCardsProbs = {100, 100, 0, 0};
  const bool cast = StepUntil([&] { return game->tallyEnemy.cardsPlayed > 0; }, 60);
  EXPECT_GT(game->tallyEnemy.summons, 0);
  ASSERT_TRUE(cast);
  EXPECT_TRUE(cards()->IsUsedCard_Enemy(0) || cards()->IsUsedCard_Enemy(1));
}

TEST_F(CardsBattleTest, TappingACardButtonPlaysItOnce) {
  PrepareCampaign(3);
  Equip(1, "Iron Defense");
  ASSERT_NE(BuildBattle(), nullptr);
  StepFrames(1);
  ASSERT_TRUE(cards()->IsCardReady_Player(1));
  cards()->cardsButtons[1]->onClick.Invoke();
  EXPECT_GT(ManageGameUsedCards::GetExtraDefense(true), 0);
  EXPECT_EQ(game->usedSpells, 1);
  EXPECT_FALSE(cards()->cardsButtons[1]->interactable);
  // The wait outlasts the effect, so the defense is back to zero, yet the card stays unready: its
  // end doesn't make it playable again.
  Step(11);
  EXPECT_FLOAT_EQ(ManageGameUsedCards::GetExtraDefense(true), 0);
  EXPECT_FALSE(cards()->IsCardReady_Player(1));
}

TEST_F(CardsBattleTest, FireCatapultWaitsForATargetThenFliesAndEnds) {
  PrepareCampaign(3);
  Equip(0, "Fire Catapult");
  ASSERT_NE(BuildBattle(), nullptr);
  StepFrames(1);
  // rfind from position 0 can match only at the start of the name, so names with a suffix after
  // "Catapult" count too.
  auto catapults = [] {
    int n = 0;
    for (Projectile* p : eng::FindObjectsOfType<Projectile>(true))
      if (p->gameObject()->name.rfind("Catapult", 0) == 0) ++n;
    return n;
  };
  // At the start nothing is in range: the card is given back.
  EXPECT_FALSE(cards()->IsCardReady_Player(0));
  cards()->InstantiateCardButton_Player(0);
  EXPECT_TRUE(cards()->cardsButtons[0]->interactable);
  EXPECT_EQ(game->usedSpells, 0);
  EXPECT_EQ(catapults(), 0);

  // An enemy close to the player's fortress: the shot is thrown and the card spent.
  eng::Ref<eng::GameObject> enemy = units()->InstantiateUnit_Enemy(0);
  ASSERT_TRUE(enemy);
  const bool thrown = StepUntil(
      [&] {
        // The reference is tested on each step because the unit may be gone by then. Resetting x
        // holds it 6 units from the player's summoning point, however far it has walked since.
        if (enemy) {
          eng::Vector3 p = enemy->transform().position();
          p.x = fortress()->summoningPointFortressPlayer->position().x + 6;
          enemy->transform().SetPosition(p);
        }
        // A tap without a target gives the card back, so tapping repeats until one is counted in
        // usedSpells.
        if (cards()->IsCardReady_Player(0)) cards()->InstantiateCardButton_Player(0);
        return game->usedSpells > 0;
      },
      5);
  ASSERT_TRUE(thrown);
  EXPECT_EQ(game->usedSpells, 1);
  EXPECT_EQ(cards()->slotIndexFC_Player, 0);
  EXPECT_EQ(catapults(), 1);
  EXPECT_TRUE(StepUntil([&] { return catapults() == 0; }, 10)) << "the fireball lands and is gone";
}

TEST_F(CardsBattleTest, ArrowRainFallsOnTheEnemyTroops) {
  PrepareCampaign(3);
  Equip(0, "Arrow Rain");
  ASSERT_NE(BuildBattle(), nullptr);
  // The player sends nobody: only the rain can hurt the enemy's units.
  auto enemies = [] {
    std::vector<DisplayUnit*> out;
    for (DisplayUnit* u : eng::FindObjectsOfType<DisplayUnit>())
      if (!u->playerUnit && !u->isDead) out.push_back(u);
    return out;
  };
  ASSERT_TRUE(StepUntil([&] { return enemies().size() >= 2; }, 60)) << "the opponent summons";
  Step(1);
  float before = 0;
  for (DisplayUnit* u : enemies()) before += u->runtimeHealth;
  ASSERT_TRUE(cards()->IsCardReady_Player(0));
  cards()->cardsButtons[0]->onClick.Invoke();
  // The rain starts one second after the cast, so about two seconds of it fall here. A unit killed
  // meanwhile leaves the list, and its health counts as lost.
  Step(3);
  float after = 0;
  for (DisplayUnit* u : enemies()) after += u->runtimeHealth;
  EXPECT_LT(after, before) << "drops must reach the lanes the units walk on";
}
