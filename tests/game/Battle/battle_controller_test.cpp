// The battle controller inside the real battle scene: set-up, summons and
// lanes, the end of the battle, the revive and the challenge report.
#include <eng/animation.h>
#include <eng/ui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Managers/Messages.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Level.h"
#include "battle_fixture.h"

namespace {

// Checks the battle controller by building a whole battle scene, driving it with summons, posted
// messages and stepped frames, and reading back the controller, its registry and the fixture's
// helper objects. State such as equipment, laps or the bonus flag has to be set before the scene
// is built, because set-up reads it. Summoned units reach the registry only after a short delay,
// so tests that look there step a few frames first. Challenge reports are collected in one shared
// call list, which the helpers here read by operation name.
class BattleControllerTest : public BattleFixture {
 protected:
  std::vector<std::string> CallNames() const {
    std::vector<std::string> out;
    for (const auto& c : EventListenersChallenges::calls) out.push_back(c.operation);
    return out;
  }
  // Returns the amount of the first call with this name, or -1 if there is none, so an operation
  // that was not reported differs from one reported with zero.
  int CallAmount(const std::string& op) const {
    for (const auto& c : EventListenersChallenges::calls)
      if (c.operation == op) return c.amount;
    return -1;
  }
  // The registry also holds the fortresses, so only entries with a DisplayUnit count. The null
  // test skips entries whose object has been destroyed.
  int UnitsInRegistry() const {
    int n = 0;
    for (const auto& r : game->objectsOnScene)
      if (r && r->GetComponent<DisplayUnit>()) ++n;
    return n;
  }
};

TEST_F(BattleControllerTest, SetUpLoadsTheCampaignLevelAndRegistersBothFortresses) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  const Level& level = content().levels.levels[0];
  EXPECT_EQ(game->currentLevel, &level);
  EXPECT_FLOAT_EQ(timer()->GetRemainingTime(), level.levelDuration);
  ASSERT_EQ(game->objectsOnScene.size(), 2u);
  const auto* player = game->objectsOnScene[0]->GetComponent<DisplayFortress>();
  const auto* enemy = game->objectsOnScene[1]->GetComponent<DisplayFortress>();
  // Both pointers are read below, so a missing fortress part must end the test here.
  ASSERT_TRUE(player && enemy);
  EXPECT_TRUE(player->playerFortress);
  EXPECT_FALSE(enemy->playerFortress);
  EXPECT_EQ(player->fortress->id, state->equipment.fortress);
  EXPECT_EQ(enemy->fortress->id, level.enemyFortress->id);
  EXPECT_EQ(enemy->enemyFortressLevel, level.enemyFortressLevel);
  // The units' summoning point is the first child of the fortress that is switched on, not of the
  // row.
  EXPECT_EQ(fortress()->summoningPointFortressPlayer, &game->objectsOnScene[0]->GetChild(0)->transform());
  EXPECT_EQ(fortress()->summoningPointFortressEnemy, &game->objectsOnScene[1]->GetChild(0)->transform());
  // Only the fortress of each row is switched on.
  int active = 0;
  // A row holds its fortresses as children and shows the chosen one by switching it on; a second
  // active child would mean two fortresses standing in one place.
  for (eng::GameObject* v : fortress()->playerFortress->children()) active += v->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 1);
  EXPECT_FLOAT_EQ(player->totalHealth, float(player->fortress->GetActualPropertyValue(FortressAttrTypes::HEALTH)));
  EXPECT_EQ(units()->enemyArmy, level.enemyArmy);
}

TEST_F(BattleControllerTest, LapsTakeTheSecondLapEnemyAndThirtyMoreSeconds) {
  ASSERT_NE(BuildCampaignBattle(0, 1), nullptr);
  const Level& level = content().levels.levels[0];
  EXPECT_FLOAT_EQ(timer()->GetRemainingTime(), level.levelDuration + 30);
  const auto* enemy = fortress()->EnemyFortressObject()->GetComponent<DisplayFortress>();
  EXPECT_EQ(enemy->fortress->id, level.enemyFortress_lap2->id);
  EXPECT_EQ(enemy->enemyFortressLevel, level.enemyFortressLevel_lap2);
  EXPECT_EQ(units()->enemyArmy, level.enemyArmy_lap2);
  EXPECT_EQ(units()->enemyArmyLevels, level.enemyArmyLevels_lap2);
}

TEST_F(BattleControllerTest, FirstRunFightsTheTutorialLevelWithItsCardAndFortress) {
  ASSERT_TRUE(state->isFirstTime);
  // Card 3 and fortress 0 differ from what the tutorial needs, so the checks below prove that
  // set-up overwrites the equipment.
  state->equipment.cards = {3, -1, -1, -1};
  state->equipment.fortress = 0;
  ASSERT_NE(BuildBattle(), nullptr);
  EXPECT_EQ(game->currentLevel, &*content().levels.tutorialLevel);
  EXPECT_EQ(state->equipment.cards[0], 11);
  EXPECT_EQ(state->equipment.fortress, 12);
  // A fortress's id is also its child index in the row: id 12 is child 12.
  EXPECT_EQ(fortress()->PlayerFortressObject(), fortress()->playerFortress->GetChild(12));
}

TEST_F(BattleControllerTest, BonusBattleFightsTheBonusLevelOfTheWorldReached) {
  // Progress must lie in a world other than the first, or picking bonus level 0 regardless would
  // pass too.
  PrepareCampaign(60);  // world 2
  state->bonusLevel = true;
  ASSERT_NE(BuildBattle(), nullptr);
  EXPECT_EQ(game->currentLevel, &content().levels.bonusLevels[2]);
}

// Paying, counting and starting the reload happen at the tap, while joining the registry waits
// 0.06 s. Two frames are still too early, and five in all are past the delay.
TEST_F(BattleControllerTest, SummonPaysCountsAndJoinsTheRegistryAfterSixHundredths) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  const Unit* unit = units()->currentArmy[0];
  ASSERT_NE(unit, nullptr);
  mana()->manaBallCurrent = 100;
  units()->InstantiateUnitButton_Player(0);
  EXPECT_EQ(mana()->manaBallCurrent, 100 - unit->manaCost);
  EXPECT_EQ(game->totalUnitsInvoked, 1);
  EXPECT_EQ(UnitsInRegistry(), 0);
  EXPECT_FALSE(units()->IsPlayerSlotReady(0)) << "the slot reloads";
  StepFrames(2);
  EXPECT_EQ(UnitsInRegistry(), 0);
  StepFrames(3);  // past 0.06 s
  EXPECT_EQ(UnitsInRegistry(), 1);
  ASSERT_FALSE(sounds.empty());
  EXPECT_FLOAT_EQ(sounds.back().second, 0.4f);
}

TEST_F(BattleControllerTest, UnitsTakeLanesInTurnsOfTwoAndDrawAboveTheirLaneMates) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  std::vector<eng::GameObject*> placed;
  // Summoning directly, not through the button, lets slot 0 be used six times in a row without
  // waiting for its reload.
  for (int i = 0; i < 6; ++i) placed.push_back(units()->InstantiateUnit_Player(0));
  ASSERT_TRUE(std::all_of(placed.begin(), placed.end(), [](auto* p) { return p != nullptr; }));
  // The lane counter grows by two per unit and the lane is its remainder by five: 0, 2, 4, 6, 8,
  // 10 give lanes 0, 2, 4, 1, 3, 0.
  const int lanes[6] = {0, 2, 4, 1, 3, 0};
  const float heights[5] = {-1.75f, -1.85f, -1.95f, -2.2f, -2.3f};
  // Lower lanes have higher orders and so draw in front. Lanes are 2000 apart and each unit adds
  // 10, which leaves room for 200 units before a lane reaches the next one's base.
  const int orders[5] = {1000, 3000, 5000, 7000, 9000};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(placed[size_t(i)]->transform().position().y, heights[lanes[i]]) << "unit " << i;
    auto* canvas = placed[size_t(i)]->GetComponentInChildren<eng::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    // The sixth unit is the second one in lane 0, so it gets 1000 + 10.
    EXPECT_EQ(canvas->sortingOrder, orders[lanes[i]] + (i == 5 ? 10 : 0)) << "unit " << i;
  }
  // Lane 0 has handed out 1000 and 1010, so its next order is 1020.
  EXPECT_EQ(units()->ordersInLayerUnitPlayer[0], 1020);
  // Six units of two steps each: the stored counter is not wrapped back to 0 to 4.
  EXPECT_EQ(units()->actualIndexCoordLayerPlayer, 12);
}

TEST_F(BattleControllerTest, ArmyButtonsAreLaidOutByTheNumberOfUnits) {
  struct Case {
    std::array<int, 4> army;
    std::vector<float> xs;  // of the active buttons, in slot order
  };
  // Active buttons stand 90 apart, centred on 0: two give -45 and 45, three give -90, 0 and 90. A
  // slot of -1 is empty and its gap closes, as the second case shows with units in slots 0 and 2.
  const Case cases[] = {
      {{62, -1, -1, -1}, {0}},
      {{62, -1, 0, -1}, {-45, 45}},
      {{62, 0, 1, -1}, {-90, 0, 90}},
      {{62, 0, 1, 2}, {-135, -45, 45, 135}},  // the scene's own layout
  };
  for (const Case& c : cases) {
    // Each layout needs a new run with its own state object, and the army must be in place before
    // the battle is built.
    NewRun();
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    Content::AttachTo(*state);
    state->equipment.army = c.army;
    ASSERT_NE(BuildCampaignBattle(0), nullptr);
    std::vector<float> xs;
    for (const auto& b : units()->unitsButtons)
      if (b && b->gameObject()->activeSelf()) xs.push_back(b->transform().localPosition().x);
    EXPECT_EQ(xs, c.xs);
  }
}

TEST_F(BattleControllerTest, GameOverStopsTheCountdownAndEndsTheLosersUnits) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  StepFrames(1);
  eng::GameObject* mine = units()->InstantiateUnit_Player(0);
  // Gives the enemy's slot 0 a known unit, so the summon below does not depend on the level's
  // army.
  units()->enemyArmy[0] = units()->currentArmy[0];
  eng::GameObject* theirs = units()->InstantiateUnit_Enemy(0);
  // Both units must have joined the registry before the battle ends.
  StepFrames(5);
  ASSERT_EQ(UnitsInRegistry(), 2);
  Post(Msg::GameSuccess);
  EXPECT_TRUE(ManageGameUI::gameFinished);
  EXPECT_FALSE(timer()->_timerIsRunning);
  EXPECT_EQ(game->battleResult, 1);
  EXPECT_FALSE(mine->GetComponent<DisplayUnit>()->enabled()) << "the winners stand still";
  auto* anim = mine->GetComponentInChildren<eng::Animator>(true);
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(anim->IsInState("Walk"));
  EXPECT_LE(theirs->GetComponent<DisplayUnit>()->runtimeHealth, 0) << "the losers die";
  // A tap after the end summons nothing.
  const int before = game->totalUnitsInvoked;
  // Plenty of mana, so a refused summon can only come from the battle being over.
  mana()->manaBallCurrent = 500;
  units()->InstantiateUnitButton_Player(0);
  EXPECT_EQ(game->totalUnitsInvoked, before);
  EXPECT_EQ(mana()->manaBallCurrent, 500);
}

TEST_F(BattleControllerTest, ReviveClearsTheUnitsOfBothSidesAndKeepsTheCounters) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  StepFrames(1);
  units()->InstantiateUnit_Player(0);
  units()->enemyArmy[0] = units()->currentArmy[0];
  // A Ref turns null when its object is destroyed, so it can still be tested at the end, where a
  // raw pointer would dangle.
  eng::Ref<eng::GameObject> standing = units()->InstantiateUnit_Enemy(0);
  StepFrames(5);
  game->UnitKilledEvent(Unit::UnitType::Infantry);
  timer()->SetRemainingTime(12);
  Post(Msg::GameOver, Msg::GAME_OVER_FORTRESS_DESTROYED);
  EXPECT_EQ(game->battleResult, -1);
  EXPECT_EQ(game->gameOverReason, Msg::GAME_OVER_FORTRESS_DESTROYED);
  // Revive is called with the flag already lowered, as it is after the result screen.
  ManageGameUI::gameFinished = false;  // the result screen's revive reward
  game->Revive();
  // The registry is emptied within the call; the destroyed objects themselves are checked one
  // frame later.
  EXPECT_EQ(UnitsInRegistry(), 0);
  EXPECT_EQ(game->objectsOnScene.size(), 2u) << "the fortresses stay";
  // The clock is set to 60, not extended: 12 seconds were left.
  EXPECT_FLOAT_EQ(timer()->GetRemainingTime(), 60);
  EXPECT_TRUE(timer()->_timerIsRunning);
  // Two units were placed but one is counted, as the enemy's summon does not add to this total.
  EXPECT_EQ(game->totalUnitsInvoked, 1);
  EXPECT_EQ(game->totalUnitsKilled, 1);
  StepFrames(1);
  EXPECT_FALSE(standing) << "the winners standing in the registry are destroyed too";
}

TEST_F(BattleControllerTest, ChallengeReportInOrderAndTheWinConditions) {
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  game->totalUnitsInvoked = 7;
  game->epicUnitsInvoked = 2;
  game->totalUnitsKilled = 5;
  game->usedMana = 3;
  game->NotifyChallenges(false);
  // These fourteen go out in this order even after a defeat, including those whose counter is
  // zero.
  const std::vector<std::string> report = {
      "EL_InvokeUnits",   "EL_InvokeInfantryUnits", "EL_InvokeRangedUnits",    "EL_InvokeEpicUnits",
      "EL_KillUnits",     "EL_KillInfantryUnits",   "EL_KillRangedUnits",      "EL_KillEpicUnits",
      "EL_CollectCoinsOnBattle", "EL_CollectCardsOnBattle", "EL_InvokeSpells", "EL_UpgradeMana",
      "EL_UseTimeElixir", "EL_UseHealthElixir"};
  EXPECT_EQ(CallNames(), report);
  EXPECT_EQ(CallAmount("EL_InvokeUnits"), 7);
  EXPECT_EQ(CallAmount("EL_InvokeEpicUnits"), 2);
  EXPECT_EQ(CallAmount("EL_KillUnits"), 5);
  EXPECT_EQ(CallAmount("EL_UpgradeMana"), 3);

  struct Case {
    float remaining;
    int spells;
    bool damaged;
    std::vector<std::string> wins;
  };
  // On time means strictly less than 30 seconds left, so 30 fails and 29.9 passes. One spell loses
  // the no-spells win, and one missing health point loses the no-damage win.
  const Case cases[] = {
      {30, 0, false, {"EL_WinBattles", "EL_WinBattlesWithouthSpells", "EL_WinBattlesWithouthDamage"}},
      {29.9f, 1, false, {"EL_WinBattles", "EL_WinBattlesOnTime", "EL_WinBattlesWithouthDamage"}},
      {90, 2, true, {"EL_WinBattles"}},
  };
  auto* own = fortress()->PlayerFortressObject()->GetComponent<DisplayFortress>();
  for (const Case& c : cases) {
    // The list is shared and keeps growing, so the previous report must go first.
    EventListenersChallenges::calls.clear();
    timer()->SetRemainingTime(c.remaining);
    game->usedSpells = c.spells;
    own->runtimeHealth = own->totalHealth - (c.damaged ? 1.f : 0.f);
    game->NotifyChallenges(true);
    std::vector<std::string> names = CallNames();
    // Guards the slice below, which would start past the end of a shorter list.
    ASSERT_GE(names.size(), report.size());
    // The wins follow the regular report, so skipping its length leaves just them.
    EXPECT_EQ(std::vector<std::string>(names.begin() + long(report.size()), names.end()), c.wins)
        << "remaining " << c.remaining;
  }
}

TEST_F(BattleControllerTest, ProfileHeaderShowsNameTitleInTheLanguageAndAvatar) {
  const OnlineAssets& assets = content().onlineAssets;
  ASSERT_GT(assets.subnames.size(), 1u);
  ASSERT_GT(assets.avatars.size(), 1u);
  state->equipment.playerName = "Ana";
  // Index 1, with the sizes checked above, so a header stuck on the first entry would fail.
  state->equipment.currentPlayerSubname = 1;
  state->equipment.currentPlayerAvatar = 1;
  state->languageDetected = 0;
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  EXPECT_EQ(game->playerName->text, "Ana");
  EXPECT_EQ(game->playerSubname->text, assets.subnames[1].subnameES);
  EXPECT_EQ(game->playerAvatarImage->sprite, assets.avatars[1].avatar);
  state->languageDetected = 1;
  // A changed language reaches the header through this call, without building the scene again.
  game->UpdateProfile();
  EXPECT_EQ(game->playerSubname->text, assets.subnames[1].subnameEN);
}

TEST_F(BattleControllerTest, AMarkedUpNameShowsAsTypedInTheHeader) {
  // The last name leaves its tag open, which must not affect the text either.
  for (const char* name : {"<color=red>x</color>", "<b>Zed</b>", "<size=200>Bo"}) {
    SCOPED_TRACE(name);
    state->equipment.playerName = name;
    ASSERT_NE(BuildCampaignBattle(0), nullptr);
    const std::vector<eng::TextRun> runs = game->playerName->Runs();
    // Markup that took effect would split the text, drop the tags or change the run's size, weight
    // or colour. One plain run holding the whole name rules that out.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, name);
    EXPECT_EQ(runs[0].size, 0);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[0].color, game->playerName->color);
  }
}

TEST_F(BattleControllerTest, LeavingTheSceneReleasesThePreloadedAssets) {
  std::vector<std::string> released;
  // The hook is static and captures a local by reference, so it is cleared below before that local
  // goes away.
  ManageGame::onReleaseAsset = [&](const std::string& key) { released.push_back(key); };
  ASSERT_NE(BuildCampaignBattle(0), nullptr);
  // Filled in after the build, so the released list can be compared exactly with these keys.
  state->unitsPrefabsRef = {"u1", "u2"};
  state->icoPrefabsRef = {"i1"};
  state->frozenSpritesRef = {"f1"};
  state->loadedFrozenSprites = {{"a", "b"}};
  units()->InstantiateUnit_Player(0);
  eng::SceneManager::Register("Elsewhere", [](eng::Scene&) {});
  eng::SceneManager::LoadScene("Elsewhere");
  ManageGame::onReleaseAsset = nullptr;
  // Keys are released as units, then icons, then frozen sprites. The loaded sprites "a" and "b"
  // are dropped from the state without a release call of their own.
  EXPECT_EQ(released, (std::vector<std::string>{"u1", "u2", "i1", "f1"}));
  EXPECT_TRUE(state->unitsPrefabsRef.empty());
  EXPECT_TRUE(state->loadedFrozenSprites.empty());
  EXPECT_FALSE(ManageGame::Instance);
}

}  // namespace
