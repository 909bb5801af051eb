// Card pickups of the campaign battle: the drop chance, the pool, the flight
// and the card counted by a touch.
#include <eng/core.h>
#include <eng/ui.h>

#include <cmath>
#include <string>

#include "Game/GameCard.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/PooledObject.h"
#include "battle_fixture.h"

namespace {

using Pool = std::vector<eng::Ref<eng::GameObject>>;

// Entries that have lost their object are passed over, so only cards that are now active count.
int CountShown(const Pool& pool) {
  int n = 0;
  for (const auto& r : pool)
    if (r && r->activeSelf()) ++n;
  return n;
}

// Called after each simulated kill, so that shown cards do not pile up in the pool over 500 draws.
void HideAll(const Pool& pool) {
  for (const auto& r : pool)
    if (r) r->SetActive(false);
}

// The tests pick fall points in screen pixels while the drop takes world points, so inputs and
// expected places both pass through this conversion.
eng::Vector3 ToWorld(eng::Vector2 screen) { return eng::UiServicesHook().screenToWorld(nullptr, screen); }

// SetUp builds the battle, runs one frame so that the pool exists, then stops the clock. A test
// about flight or fighting has to set the time scale back to 1 itself; in the others the shown
// cards stand still.
class CardPickups : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    BuildCampaignBattle(3);
    StepFrames(1);  // the pool is made when the scene's objects start
    drop = ManageGameCardsDrop::Instance.get();
    ASSERT_NE(drop, nullptr);
    // The battle's own draws are left alone: the test drives the drops.
    eng::Time::SetTimeScale(0);
    // The middle of a 1920 pixel wide screen. The depth the conversion gives is dropped on the
    // next line, so the fall lies at z 0.
    at = ToWorld({960, 300});
    at.z = 0;
  }

  ManageGameCardsDrop* drop = nullptr;
  eng::Vector3 at{};
};

TEST_F(CardPickups, ThePoolIsMadeOnceUnderItsContainer) {
  ASSERT_EQ(drop->gameCardsPool.size(), std::size_t(ManageGameCardsDrop::NUM_GAME_CARDS_TO_GENERATE));
  for (const auto& c : drop->gameCardsPool) {
    EXPECT_EQ(c->parent(), drop->gameCardsContainer.get());
    EXPECT_FALSE(c->activeSelf());
    EXPECT_NE(c->GetComponent<GameCard>(), nullptr);
  }
  // A second service in the same scene removes itself.
  eng::GameObject::Create("Extra")->AddComponent<ManageGameCardsDrop>();
  // The extra service needs a frame to start and remove itself; Instance must still be the first
  // one afterwards.
  StepFrames(1);
  EXPECT_EQ(ManageGameCardsDrop::Instance.get(), drop);
}

TEST_F(CardPickups, DropChanceFollowsEquipmentAndThePlayersCardsOnly) {
  struct Case {
    const char* name;
    float prob, playerExtra, enemyExtra;
    bool firstRun;
    // The bands lie around the expected count: 20 % of 500 is 100, hence 70 to 130, and 20 + 30 =
    // 50 % is 250, hence 210 to 290. The player's bonus is therefore added to the equipment's
    // chance, not multiplied with it.
    int minDrops, maxDrops;  // out of 500 kills
  } cases[] = {
      {"first-run values", 20, 0, 0, false, 70, 130},
      {"player card bonus", 20, 30, 0, false, 210, 290},
      {"enemy cards change nothing", 20, 0, 80, false, 70, 130},
      {"no chance", 0, 0, 0, false, 0, 0},
      {"certain", 100, 0, 0, false, 500, 500},
      {"first-run battle drops nothing", 100, 0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->equipment.probEnemyDropCard = c.prob;
    ManageGameUsedCards::Side(true).extraProbEnemyDropCard = c.playerExtra;
    ManageGameUsedCards::Side(false).extraProbEnemyDropCard = c.enemyExtra;
    state->isFirstTime = c.firstRun;
    // Seeding inside the helper makes every run start from the same generator state, which is what
    // lets the second call below be compared with the first.
    auto kill = [&](std::uint32_t seed) {
      eng::Random::InitState(seed);
      int drops = 0;
      for (int i = 0; i < 500; ++i) {
        // A drop is recognised by this counter moving on. The certain case needs a sum of exactly
        // 500, so the counter has to grow by one for each drop and must not wrap round at the
        // pool's size.
        const int before = drop->actualGameCardToGenerate;
        drop->InstantiateGameCard(at);
        drops += drop->actualGameCardToGenerate - before;
        HideAll(drop->gameCardsPool);
      }
      return drops;
    };
    const int drops = kill(77);
    EXPECT_GE(drops, c.minDrops);
    EXPECT_LE(drops, c.maxDrops);
    // The same seed gives the same drops.
    EXPECT_EQ(kill(77), drops);
  }
  EXPECT_EQ(drop->totalCardsCollected, 0) << "dropping counts nothing";
}

TEST_F(CardPickups, ACardRisesFromTheFallAndAnUntouchedOneGoesAway) {
  state->equipment.probEnemyDropCard = 100;
  state->isFirstTime = false;
  drop->InstantiateGameCard(at);
  eng::GameObject* card = drop->lastSpawnedGameCard.get();
  ASSERT_TRUE(card && card->activeSelf());
  auto* gc = card->GetComponent<GameCard>();
  // The card's own position is in screen pixels, so it is converted before it is compared with the
  // fall's world x.
  EXPECT_NEAR(ToWorld({card->transform().position().x, card->transform().position().y}).x, at.x, 0.02);
  EXPECT_NEAR(gc->targetPosition.y, gc->startPosition.y + GameCard::OFFSET_Y, 1e-3);
  EXPECT_LE(std::abs(gc->targetPosition.x - gc->startPosition.x), GameCard::OFFSET_X);
  eng::Time::SetTimeScale(1);
  const float y0 = card->transform().localPosition().y;
  Step(2);
  // The card flies at SPEED along a slanted line, so only part of that speed is climb: the
  // vertical share of the path's length. A path of 3 across for 4 up would give 4 / 5 = 0.8. The
  // check allows a tenth of a second of travel either way.
  const float along = GameCard::OFFSET_Y / (gc->targetPosition - gc->startPosition).magnitude();
  EXPECT_NEAR(card->transform().localPosition().y - y0, GameCard::SPEED * 2 * along, GameCard::SPEED * 0.1f);
  // Past local y 300 it is hidden within a second, and its pool entry is free again.
  ASSERT_TRUE(StepUntil([&] { return card->transform().localPosition().y >= GameCard::LIMIT_Y; }, 60));
  EXPECT_TRUE(StepUntil([&] { return !card->activeSelf(); }, 1.05));
  EXPECT_FALSE(PooledObject::Of(card)->inUse);
  EXPECT_EQ(drop->totalCardsCollected, 0);
}

TEST_F(CardPickups, TouchingACardCountsOneCard) {
  state->equipment.probEnemyDropCard = 100;
  state->isFirstTime = false;
  drop->InstantiateGameCard(at);
  // The second card falls well to the left of the first, so a tap on its centre cannot land on the
  // other one.
  drop->InstantiateGameCard(ToWorld({600, 300}));
  ASSERT_EQ(CountShown(drop->gameCardsPool), 2);
  eng::GameObject* card = drop->lastSpawnedGameCard.get();
  // Forgets the sounds made so far, so that the one sound expected below belongs to the touch.
  sounds.clear();
  const auto centre = eng::UiTest::ScreenCenter(card);
  ASSERT_TRUE(centre.has_value());
  eng::UiTest::Tap(*centre);
  EXPECT_EQ(drop->GetTotalCardsCollected(), 1);
  EXPECT_FALSE(card->activeSelf());
  EXPECT_FALSE(PooledObject::Of(card)->inUse);
  EXPECT_EQ(CountShown(drop->gameCardsPool), 1);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], (std::pair<std::string, float>{"battle/got_card", 0.5f}));
  // A hidden card cannot be picked twice.
  card->GetComponent<GameCard>()->PointerDown();
  EXPECT_EQ(drop->totalCardsCollected, 1);
  // The battle's challenge report reads the count.
  EXPECT_EQ(ManageGameCardsDrop::Instance->totalCardsCollected, 1);
}

TEST_F(CardPickups, AFullPoolReusesTheCardShownLongest) {
  state->equipment.probEnemyDropCard = 100;
  state->isFirstTime = false;
  eng::GameObject* first = nullptr;
  // With the clock stopped no card flies off, so exactly as many drops as entries fill the pool.
  // The first card is remembered as the one shown longest.
  for (int i = 0; i < ManageGameCardsDrop::NUM_GAME_CARDS_TO_GENERATE; ++i) {
    drop->InstantiateGameCard(at);
    if (i == 0) first = drop->lastSpawnedGameCard.get();
  }
  ASSERT_EQ(CountShown(drop->gameCardsPool), ManageGameCardsDrop::NUM_GAME_CARDS_TO_GENERATE);
  drop->InstantiateGameCard(ToWorld({400, 300}));
  EXPECT_EQ(drop->lastSpawnedGameCard.get(), first);
  EXPECT_EQ(CountShown(drop->gameCardsPool), ManageGameCardsDrop::NUM_GAME_CARDS_TO_GENERATE);
  EXPECT_TRUE(PooledObject::Of(first)->inUse);
  // The reused card must also have moved to the new fall, not merely stayed active at its old
  // place.
  EXPECT_NEAR(ToWorld({first->transform().position().x, first->transform().position().y}).x,
              ToWorld({400, 300}).x, 0.02);
}

TEST_F(CardPickups, AnEnemyKilledInTheBattleMayDropACard) {
  state->equipment.probEnemyDropCard = 100;
  state->isFirstTime = false;
  eng::Time::SetTimeScale(1);
  // The player keeps summoning; the first enemy that falls drops a card.
  int frames = 0;
  EXPECT_TRUE(StepUntil(
      [&] {
        // Units are asked for again every 30 frames, so that one lost early does not end the
        // fighting before an enemy has fallen.
        if (++frames % 30 == 0) units()->InstantiateUnitButton_Player(0);
        return drop->lastSpawnedGameCard.get() != nullptr;
      },
      120))
      << "no enemy fell in two minutes of battle";
}

}  // namespace
