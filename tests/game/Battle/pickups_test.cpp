// Coin pickups and floating texts of the battle: drop chances, pick-up and
// the coin count, the pools when full, text placement and lifetime.
#include <eng/core.h>
#include <eng/ui.h>

#include <cmath>
#include <set>
#include <string>

#include "Game/DisplayFortress.h"
#include "Game/GameCoin.h"
#include "Game/GameText.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameTexts.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/PooledObject.h"
#include "battle_fixture.h"
#include "scenes/BattleTemplates.h"

namespace {

using Pool = std::vector<eng::Ref<eng::GameObject>>;

std::vector<eng::GameObject*> Shown(const Pool& pool) {
  std::vector<eng::GameObject*> out;
  for (const auto& r : pool)
    if (r && r->activeSelf()) out.push_back(r.get());
  return out;
}

// The battle camera's mapping between the world and the screen canvas.
eng::Vector3 ToWorld(eng::Vector3 screen) {
  return eng::UiServicesHook().screenToWorld(nullptr, eng::Vector2{screen.x, screen.y});
}

void HideAll(const Pool& pool) {
  for (const auto& r : pool)
    if (r) r->SetActive(false);
}

class PickupsTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    BuildCampaignBattle(3);
    StepFrames(1);  // the pools are made when the scene's objects start
    coins = ManageGameCoins::Instance.get();
    texts = ManageGameTexts::Instance.get();
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(texts, nullptr);
    // The battle's own draws are left alone: the test drives the drops.
    eng::Time::SetTimeScale(0);
    kDropAt = ToWorld({960, 300, 0});
    kDropAt.z = 0;
  }

  // Drops where the camera shows the point (960, 300) of the screen.
  eng::Vector3 kDropAt{};

  // Counts, over `kills` kills, how many dropped and how many coins each drop gave.
  struct DropStats {
    int drops = 0;
    std::set<int> sizes;
  };
  DropStats Kill(int kills) {
    DropStats st;
    for (int i = 0; i < kills; ++i) {
      const int before = coins->actualGameCoinToGenerate;
      coins->InstantiateGameCoin(kDropAt);
      const int n = coins->actualGameCoinToGenerate - before;
      if (n > 0) {
        ++st.drops;
        st.sizes.insert(n);
      }
      HideAll(coins->gameCoinsPool);
    }
    return st;
  }

  ManageGameCoins* coins = nullptr;
  ManageGameTexts* texts = nullptr;
};

TEST_F(PickupsTest, ScenePoolsAreMadeOnceUnderTheirContainers) {
  ASSERT_EQ(coins->gameCoinsPool.size(), std::size_t(ManageGameCoins::NUM_GAME_COINS_TO_GENERATE));
  ASSERT_EQ(texts->gameTextsPool.size(), std::size_t(ManageGameTexts::NUM_GAME_TEXTS_TO_GENERATE));
  for (const auto& c : coins->gameCoinsPool) {
    EXPECT_EQ(c->parent(), coins->gameCoinsContainer.get());
    EXPECT_FALSE(c->activeSelf());
    EXPECT_NE(c->GetComponent<GameCoin>(), nullptr);
  }
  for (const auto& t : texts->gameTextsPool) {
    EXPECT_EQ(t->parent(), texts->gameTextsContainer.get());
    EXPECT_NE(t->GetComponentInChildren<GameText>(true), nullptr);
  }
  ASSERT_TRUE(texts->rtGameCanvas);
  EXPECT_EQ(texts->rtGameCanvas->gameObject()->name, "CanvasGame");

  // A second service in the same scene removes itself and leaves Instance alone.
  auto* extra = eng::GameObject::Create("Extra")->AddComponent<ManageGameCoins>();
  (void)extra;
  StepFrames(1);
  EXPECT_EQ(ManageGameCoins::Instance.get(), coins);
}

TEST_F(PickupsTest, DropChanceFollowsEquipmentAndPlayerCardsOnly) {
  struct Case {
    const char* name;
    float prob, playerExtra, enemyExtra;
    bool firstRun;
    int minDrops, maxDrops;  // out of 400 kills
  } cases[] = {
      {"no chance", 0, 0, 0, false, 0, 0},
      {"first-run values", 50, 0, 0, false, 160, 240},
      {"player card bonus", 50, 30, 0, false, 280, 360},
      {"enemy cards change nothing", 0, 0, 100, false, 0, 0},
      {"certain", 100, 0, 0, false, 400, 400},
      {"first-run battle drops nothing", 100, 0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->equipment.probEnemyDropCoin = c.prob;
    ManageGameUsedCards::Side(true).extraProbEnemyDropCoin = c.playerExtra;
    ManageGameUsedCards::Side(false).extraProbEnemyDropCoin = c.enemyExtra;
    state->isFirstTime = c.firstRun;
    eng::Random::InitState(1234);
    const DropStats st = Kill(400);
    EXPECT_GE(st.drops, c.minDrops);
    EXPECT_LE(st.drops, c.maxDrops);
    if (st.drops >= 100) {
      EXPECT_EQ(st.sizes, (std::set<int>{1, 2, 3}));
    }
    // The same seed gives the same drops.
    eng::Random::InitState(1234);
    EXPECT_EQ(Kill(400).drops, st.drops);
  }
}

TEST_F(PickupsTest, OnlineDropIsOneCoinAtThePositionWithTheMatchExtra) {
  state->equipment.probEnemyDropCoin = 0;
  state->isFirstTime = true;  // no first-run test online
  eng::Random::InitState(5);
  coins->InstantiateGameCoinOnline(kDropAt, 0);
  EXPECT_TRUE(Shown(coins->gameCoinsPool).empty());
  coins->InstantiateGameCoinOnline(kDropAt, 100);
  const auto shown = Shown(coins->gameCoinsPool);
  ASSERT_EQ(shown.size(), 1u);
  // (Its flight has already made its first step.)
  EXPECT_NEAR(ToWorld(shown[0]->transform().position()).x, kDropAt.x, 0.02);
  EXPECT_NEAR(ToWorld(shown[0]->transform().position()).y, kDropAt.y, 0.02);
}

TEST_F(PickupsTest, CoinsArePlacedNearTheFallAndFlyUpToTheirTarget) {
  state->equipment.probEnemyDropCoin = 100;
  state->isFirstTime = false;
  eng::Random::InitState(9);
  coins->InstantiateGameCoin(kDropAt);
  const auto shown = Shown(coins->gameCoinsPool);
  ASSERT_FALSE(shown.empty());
  for (eng::GameObject* c : shown) {
    auto* gc = c->GetComponent<GameCoin>();
    const eng::Vector3 world = ToWorld(c->transform().position());
    EXPECT_LE(std::abs(world.x - kDropAt.x), 1.02f);
    EXPECT_LE(std::abs(world.y - kDropAt.y), 1.02f);
    // Shown at its start, already one physics step along its way.
    EXPECT_NEAR(c->transform().localPosition().y, gc->startPosition.y, 1);
    EXPECT_NEAR(gc->targetPosition.y, gc->startPosition.y + GameCoin::OFFSET_Y, 1e-3);
    EXPECT_LE(std::abs(gc->targetPosition.x - gc->startPosition.x), GameCoin::OFFSET_X);
  }
  // It moves toward the target at SPEED local units per second.
  eng::Time::SetTimeScale(1);
  GameCoin* gc = shown[0]->GetComponent<GameCoin>();
  const float y0 = shown[0]->transform().localPosition().y;
  Step(2);
  const float dy = shown[0]->transform().localPosition().y - y0;
  const float along = GameCoin::OFFSET_Y / (gc->targetPosition - gc->startPosition).magnitude();
  EXPECT_NEAR(dy, GameCoin::SPEED * 2 * along, GameCoin::SPEED * 0.1f);
}

TEST_F(PickupsTest, UntappedCoinIsHiddenWithinASecondOfReachingTheLimit) {
  eng::Time::SetTimeScale(1);
  eng::GameObject* coin = coins->gameCoinsPool[0].get();
  auto* gc = coin->GetComponent<GameCoin>();
  // Starts at local y 250: passes 300 after about 2.5 s of the 400 up.
  gc->SetValues(ToWorld(eng::Vector3{0, 250, 0} + coins->gameCoinsContainer->transform().position()));
  ASSERT_NEAR(gc->startPosition.y, 250, 1e-3);
  coin->SetActive(true);
  ASSERT_TRUE(StepUntil([&] { return coin->transform().localPosition().y >= GameCoin::LIMIT_Y; }, 10));
  ASSERT_TRUE(coin->activeSelf());
  EXPECT_TRUE(StepUntil([&] { return !coin->activeSelf(); }, 1.05));
  EXPECT_FALSE(PooledObject::Of(coin)->inUse);

  // A coin that starts above the limit is hidden at once.
  eng::GameObject* high = coins->gameCoinsPool[1].get();
  high->GetComponent<GameCoin>()->SetValues(
      ToWorld(eng::Vector3{0, 320, 0} + coins->gameCoinsContainer->transform().position()));
  high->SetActive(true);
  EXPECT_FALSE(high->activeSelf());

  // A coin from a unit fallen on the lanes rises past the limit and goes away by itself.
  state->equipment.probEnemyDropCoin = 100;
  HideAll(coins->gameCoinsPool);
  coins->InstantiateGameCoinOnline({0, -2, 0}, 0);
  eng::GameObject* fromLane = coins->lastSpawnedGameCoin.get();
  ASSERT_TRUE(fromLane && fromLane->activeSelf());
  EXPECT_TRUE(StepUntil([&] { return !fromLane->activeSelf(); }, 30));
}

TEST_F(PickupsTest, TappingOneOfThreeCoinsCountsOnePack) {
  state->equipment.probEnemyDropCoin = 100;
  state->isFirstTime = false;
  // A seed whose drop gives three coins.
  std::vector<eng::GameObject*> shown;
  for (std::uint32_t seed = 1; seed < 100 && shown.size() != 3; ++seed) {
    HideAll(coins->gameCoinsPool);
    eng::Random::InitState(seed);
    coins->InstantiateGameCoin(kDropAt);
    shown = Shown(coins->gameCoinsPool);
  }
  ASSERT_EQ(shown.size(), 3u);
  sounds.clear();
  const auto centre = eng::UiTest::ScreenCenter(shown[1]);
  ASSERT_TRUE(centre.has_value());
  // Through the pointer: the coin on top under the touch takes it.
  eng::UiTest::Tap(*centre);
  EXPECT_EQ(coins->GetCoinsPacksCollected(), 1);
  EXPECT_EQ(Shown(coins->gameCoinsPool).size(), 2u);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], (std::pair<std::string, float>{"battle/got_coin", 0.5f}));
  // Each coin is a pack of its own.
  for (eng::GameObject* c : Shown(coins->gameCoinsPool)) c->GetComponent<GameCoin>()->PointerDown();
  EXPECT_EQ(coins->totalCoinsPacksCollected, 3);
  EXPECT_TRUE(Shown(coins->gameCoinsPool).empty());
  for (const auto& c : coins->gameCoinsPool) EXPECT_FALSE(PooledObject::Of(c.get())->inUse);
  coins->ResetCoinsPackCollected();
  EXPECT_EQ(coins->GetCoinsPacksCollected(), 0);
}

TEST(PickupPool, HandsOutFreeObjectsByCounterAndReusesTheOldestWhenFull) {
  eng::Engine::Reset();
  Pool pool;
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* g = eng::GameObject::Create("P" + std::to_string(i));
    g->SetActive(false);
    pool.emplace_back(g);
  }
  PooledObject::HandOutCache freeList;
  int counter = 4;
  // Free [P0, P1, P2]: number 4 % 3 = 1.
  eng::GameObject* a = PooledObject::HandOut(pool, freeList, counter);
  EXPECT_EQ(a, pool[1].get());
  EXPECT_EQ(counter, 5);
  a->SetActive(true);
  // Free [P0, P2]: number 5 % 2 = 1.
  eng::GameObject* b = PooledObject::HandOut(pool, freeList, counter);
  EXPECT_EQ(b, pool[2].get());
  b->SetActive(true);
  eng::GameObject* c = PooledObject::HandOut(pool, freeList, counter);
  EXPECT_EQ(c, pool[0].get());
  c->SetActive(true);
  // Full: the one handed out longest ago is taken again, in use.
  eng::GameObject* d = PooledObject::HandOut(pool, freeList, counter);
  EXPECT_EQ(d, a);
  EXPECT_TRUE(PooledObject::Of(d)->inUse);
  EXPECT_TRUE(freeList.freeObjects.empty());
  d->SetActive(true);
  EXPECT_EQ(PooledObject::HandOut(pool, freeList, counter), b);
  // Hiding clears the mark; an empty pool gives nothing.
  b->SetActive(true);
  b->SetActive(false);
  EXPECT_FALSE(PooledObject::Of(b)->inUse);
  Pool empty;
  EXPECT_EQ(PooledObject::HandOut(empty, freeList, counter), nullptr);
  eng::Engine::Reset();
}

// A hand-out keeps each object's mark for the next one: what it kept must
// follow the pool it is given, objects replaced and marks destroyed included.
TEST(PickupPool, AHandOutReadsTheMarksOfTheObjectsNowInThePool) {
  eng::Engine::Reset();
  auto makePool = [](const std::string& prefix) {
    Pool pool;
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* g = eng::GameObject::Create(prefix + std::to_string(i));
      g->SetActive(false);
      pool.emplace_back(g);
    }
    return pool;
  };
  Pool pool = makePool("A");
  PooledObject::HandOutCache cache;
  int counter = 0;
  for (int i = 0; i < 2; ++i) PooledObject::HandOut(pool, cache, counter)->SetActive(true);
  ASSERT_TRUE(PooledObject::Of(pool[0].get())->inUse);
  ASSERT_TRUE(PooledObject::Of(pool[1].get())->inUse);

  // Other objects, all free, in the same places: the kept marks of A say "in use".
  const Pool firstObjects = pool;
  pool = makePool("B");
  eng::GameObject* taken = PooledObject::HandOut(pool, cache, counter);  // free number 2 % 2 = 0
  EXPECT_EQ(taken, pool[0].get());
  EXPECT_EQ(cache.freeObjects.size(), 2u);
  taken->SetActive(true);

  // B0's mark destroyed: the object has none in use, so it is free again.
  eng::DestroyImmediate(PooledObject::Of(pool[0].get()));
  counter = 0;
  EXPECT_EQ(PooledObject::HandOut(pool, cache, counter), pool[0].get());
  EXPECT_TRUE(PooledObject::Of(pool[0].get())->inUse);
  EXPECT_EQ(pool[0]->GetComponents<PooledObject>().size(), 1u);
  for (const auto& ref : firstObjects) EXPECT_TRUE(PooledObject::Of(ref.get())->inUse);
  eng::Engine::Reset();
}

// An object has one mark whatever comes before or after it; a destroyed mark is
// none, and the next look-up gives a new one.
TEST(PickupPool, AnObjectKeepsOneMarkAmongItsOtherComponents) {
  struct Other : eng::Component {};
  eng::Engine::Reset();
  eng::GameObject* g = eng::GameObject::Create("P");
  g->AddComponent<Other>();
  PooledObject* mark = PooledObject::Of(g);
  ASSERT_NE(mark, nullptr);
  g->AddComponent<Other>();
  EXPECT_EQ(PooledObject::Of(g), mark) << "a component added after the mark";
  EXPECT_EQ(g->GetComponent<PooledObject>(), mark);
  EXPECT_EQ(g->GetComponents<PooledObject>().size(), 1u);
  eng::DestroyImmediate(mark);
  PooledObject* again = PooledObject::Of(g);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(g->GetComponent<PooledObject>(), again);
  EXPECT_EQ(g->GetComponents<PooledObject>().size(), 1u) << "the destroyed mark counts no more";
  EXPECT_EQ(PooledObject::Of(g), again);
  eng::Engine::Reset();
}

TEST_F(PickupsTest, FullPoolsKeepShowing) {
  state->equipment.probEnemyDropCoin = 100;
  state->isFirstTime = false;
  for (int i = 0; i < 30; ++i) coins->InstantiateGameCoin(kDropAt);
  EXPECT_EQ(Shown(coins->gameCoinsPool).size(), std::size_t(ManageGameCoins::NUM_GAME_COINS_TO_GENERATE));
  for (int i = 0; i <= ManageGameTexts::NUM_GAME_TEXTS_TO_GENERATE; ++i)
    texts->InstantiateGameText(kDropAt, {10, 10}, std::to_string(i), eng::Color{1, 0, 0, 1}, 1);
  EXPECT_EQ(Shown(texts->gameTextsPool).size(), std::size_t(ManageGameTexts::NUM_GAME_TEXTS_TO_GENERATE));
  // The 201st text took the place of the first one shown.
  ASSERT_TRUE(texts->lastSpawnedGameText);
  EXPECT_EQ(texts->lastSpawnedGameText->GetComponentInChildren<GameText>(true)->textComponent->text, "200");
  int firstStillShown = 0;
  for (eng::GameObject* t : Shown(texts->gameTextsPool))
    if (t->GetComponentInChildren<GameText>(true)->text == "0") ++firstStillShown;
  EXPECT_EQ(firstStillShown, 0);
}

TEST_F(PickupsTest, FloatingTextPlacementByType) {
  const eng::Vector3 scale = texts->rtGameCanvas->transform().localScale();
  struct Case {
    int type;
    eng::Vector2 size;
    float xLo, xHi, yLo, yHi;  // offsets from the position: world units for units, screen pixels for fortresses
  } cases[] = {
      {1, {50, 50}, -0.5f, 0.5f, 0.2f, 0.5f},
      {7, {0, 0}, -0.5f, 0.5f, 0.2f, 0.5f},
      {0, {200, 400}, -200 * scale.x / 5, 200 * scale.x / 5, 0, 400 * scale.y * 0.25f},
  };
  const eng::Vector2 atScreen = eng::UiServicesHook().worldToScreen(nullptr, ToWorld({700, 400, 0}));
  const eng::Vector3 at = ToWorld({700, 400, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
    for (int i = 0; i < 150; ++i) {
      texts->InstantiateGameText(at, c.size, "12", eng::Color{0, 1, 0, 1}, c.type);
      const eng::Vector3 onScreen = texts->lastSpawnedGameText->transform().position();
      const eng::Vector3 p = c.type == 0 ? onScreen - eng::Vector3{atScreen.x, atScreen.y, 0} + at : ToWorld(onScreen);
      xMin = std::min(xMin, p.x - at.x), xMax = std::max(xMax, p.x - at.x);
      yMin = std::min(yMin, p.y - at.y), yMax = std::max(yMax, p.y - at.y);
      texts->lastSpawnedGameText->SetActive(false);
    }
    EXPECT_GE(xMin, c.xLo - 1e-3f);
    EXPECT_LE(xMax, c.xHi + 1e-3f);
    EXPECT_GE(yMin, c.yLo - 1e-3f);
    EXPECT_LE(yMax, c.yHi + 1e-3f);
    // The jitter spreads over most of the range.
    EXPECT_GT(xMax - xMin, (c.xHi - c.xLo) * 0.8f);
    EXPECT_GT(yMax - yMin, (c.yHi - c.yLo) * 0.8f);
  }
}

TEST_F(PickupsTest, FloatingTextShowsItsWordsAndHidesAtTheEndOfItsAnimation) {
  eng::Time::SetTimeScale(1);
  const eng::Color red{1, 0, 0, 1};
  texts->InstantiateGameText(ToWorld({500, 500, 0}), {1, 1}, "37", red, 1);
  eng::GameObject* obj = texts->lastSpawnedGameText.get();
  ASSERT_NE(obj, nullptr);
  ASSERT_TRUE(obj->activeSelf());
  auto* label = obj->GetComponentInChildren<eng::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "37");
  EXPECT_EQ(label->color, red);
  const int lifeFrames = int(BattleTemplates::kGameTextLength / kFrame + 0.5);
  StepFrames(lifeFrames - 6);
  EXPECT_TRUE(obj->activeSelf());
  StepFrames(8);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_FALSE(PooledObject::Of(obj)->inUse);
}

}  // namespace

namespace {

TEST_F(PickupsTest, FortressDamageShowsItsNumberNearTheFortress) {
  eng::Time::SetTimeScale(1);
  DisplayFortress* enemy = fortress()->enemyFortress->GetComponentInChildren<DisplayFortress>();
  ASSERT_NE(enemy, nullptr);
  const float before = enemy->runtimeHealth;
  enemy->TakeBasicDamage(50, 0);
  StepFrames(1);
  const int dealt = int(std::lround(before - enemy->runtimeHealth));
  ASSERT_GT(dealt, 0);
  ASSERT_TRUE(texts->lastSpawnedGameText);
  eng::GameObject* obj = texts->lastSpawnedGameText.get();
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_EQ(obj->GetComponentInChildren<eng::Text>()->text, std::to_string(dealt));
  // Placed over the fortress, within its scaled rectangle's spread (screen pixels).
  eng::Vector2 size{};
  if (auto* rt = enemy->GetComponent<eng::RectTransform>()) size = {rt->rect().width, rt->rect().height};
  const eng::Vector2 wh = texts->GetWorldRect(size);
  const eng::Vector3 p = obj->transform().position();
  const eng::Vector2 f = eng::UiServicesHook().worldToScreen(nullptr, enemy->transform().position());
  EXPECT_LE(std::abs(p.x - f.x), wh.x / 5 + 1e-3f);
  EXPECT_GE(p.y, f.y - 1e-3f);
  EXPECT_LE(p.y, f.y + wh.y / 4 + 1e-3f);
}

}  // namespace
