// What the battle loading screen preloads for each kind of battle, each
// reference once, and how failed loads leave the way to the battle open.
#include <eng/core.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "Game/UnitPose.h"
#include "Scriptables/Levels.h"
#include "Scriptables/Unit.h"
#include "Utils/ConstantsDM.h"
#include "loading_fixture.h"
#include "scenes/LoadingScenes.h"

namespace {

// The three reference lists in the order the loading screen fills them.
struct Refs {
  std::vector<std::string> bodies, icons, frozen;
  // Adds a reference unless it is listed already, so a repeat keeps the place of its first
  // mention. That order matters, because ExpectPreloaded compares whole vectors and not sets.
  static void Once(std::vector<std::string>& list, const std::string& ref) {
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
  }
  // A player's unit needs its icon as well as its body and frozen look; an enemy brings no icon.
  void Player(const Unit& u) {
    Once(bodies, u.unitPrefabRef);
    Once(icons, u.icoPrefabRef);
    Once(frozen, u.frozenImageRef);
  }
  void Enemy(const Unit& u) {
    Once(bodies, u.unitPrefabRef);
    Once(frozen, u.frozenImageRef);
  }
};

}  // namespace

// The helpers read State(), so a test calls MakeState and sets up the army and level first. It
// then builds the expected Refs, enters the loading screen and compares. Building Refs before
// entering keeps the expectation independent of the lists the screen fills.
class PreloadTest : public LoadingFixture {
 protected:
  // Enters the battle loading screen for `next` and steps until the preloading
  // has finished and the scene load has begun (before the battle is shown).
  ManageLoadingGameScene* EnterAndPreload(const std::string& next) {
    // The destination is read from the state, so it has to be in place before the loading scene is
    // entered.
    State()->nextScene = next;
    eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
    ManageLoadingGameScene* manager = Manager();
    EXPECT_NE(manager, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so a missing manager is
    // reported by the EXPECT above and the null is handed to the caller.
    if (!manager) return nullptr;
    // A scene load that exists marks the end of preloading. The limit of 600 frames, ten seconds
    // at 60 per second, turns a preload that never ends into a failed expectation below instead of
    // a hung test.
    for (int i = 0; i < 600 && !manager->sceneLoad(); ++i) StepFrames(1);
    EXPECT_TRUE(manager->addressablesLoaded);
    EXPECT_NE(manager->sceneLoad(), nullptr);
    return manager;
  }

  // Goes through the slots in order, which fixes the order of the references. Numbers in the army
  // are unit indices and a slot without a unit adds nothing: {29, 0, -1, -1} gives units[29], then
  // units[0].
  Refs PlayerArmy() const {
    Refs r;
    for (int slot = 0; slot < int(State()->equipment.army.size()); ++slot)
      if (const Unit* u = State()->equipment.GetEquippedUnit(slot)) r.Player(*u);
    return r;
  }
  // Empty slots are null and skipped. An enemy that is also in the player's army adds nothing new,
  // since its body and frozen look are already listed.
  void AddEnemies(Refs& r, const std::array<const Unit*, Level::NUM_SLOTS>& army) const {
    for (const Unit* u : army)
      if (u) r.Enemy(*u);
  }
  // Minions go in last, after the player's army and the level's enemies, and are expected in
  // battles without a level too.
  void AddMinions(Refs& r) const {
    r.Enemy(*content().units.unitMinionOne);
    r.Enemy(*content().units.unitMinionTwo);
  }

  // Compares the lists on the state, the finished looks and the loads the store was asked for. The
  // last part catches loads that are doubled or belong to no list.
  void ExpectPreloaded(const Refs& expected) const {
    EXPECT_EQ(State()->unitsPrefabsRef, expected.bodies);
    EXPECT_EQ(State()->icoPrefabsRef, expected.icons);
    EXPECT_EQ(State()->frozenSpritesRef, expected.frozen);
    // The frozen looks are ready under the keys the battle looks them up by.
    std::map<std::string, std::string> looks;
    // A loaded look is expected to equal its own key here, and comparing the whole map makes a
    // surplus look fail as well as a missing one.
    for (const auto& f : expected.frozen) looks[f] = f;
    EXPECT_EQ(State()->loadedFrozenSprites, looks);
    for (const auto& key : expected.bodies) EXPECT_TRUE(AssetLoader::IsLoaded(key)) << key;
    for (const auto& key : expected.icons) EXPECT_TRUE(AssetLoader::IsLoaded(key)) << key;
    // Every reference was loaded once.
    std::map<std::string, int> starts;
    for (const auto& key : AssetLoader::StartedLoads()) ++starts[key];
    for (const auto& [key, n] : starts) EXPECT_EQ(n, 1) << key;
    // With one start per key, the number of distinct keys must equal the three lists together: 6
    // bodies, 4 icons and 6 looks would make 16. An extra load, or a key shared by two lists,
    // breaks the sum.
    EXPECT_EQ(starts.size(), expected.bodies.size() + expected.icons.size() + expected.frozen.size());
  }
};

// One battle to enter. The level is given as a function because the cases are built when the suite
// is registered, while the content is handed over when the test runs.
struct BattleCase {
  const char* name;
  const char* next;
  std::function<void(EstadoJuego&)> prepare;
  // The level whose enemies are preloaded (null: none) and which of its armies.
  std::function<const Level*(const Content::GameContent&)> level;
  // Read only when the case has a level.
  bool lap2;
};

class PreloadBattleTest : public PreloadTest, public ::testing::WithParamInterface<BattleCase> {};

TEST_P(PreloadBattleTest, LoadsTheArmyTheEnemiesAndTheMinions) {
  const BattleCase& c = GetParam();
  EstadoJuego* state = MakeState();
  ASSERT_NE(state, nullptr);
  // Has to come before PlayerArmy, as a case may replace the equipped army.
  c.prepare(*state);
  Refs expected = PlayerArmy();
  // Without this, an empty army would let the test pass while checking nothing of the player's
  // units.
  ASSERT_FALSE(expected.bodies.empty());
  const Level* level = c.level(content());
  if (level) AddEnemies(expected, c.lap2 ? level->enemyArmy_lap2 : level->enemyArmy);
  AddMinions(expected);
  EnterAndPreload(c.next);
  ExpectPreloaded(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Battles, PreloadBattleTest,
    ::testing::Values(
        BattleCase{"FirstRunTutorial", "GameScene", [](EstadoJuego& s) { s.isFirstTime = true; },
                   [](const Content::GameContent& c) { return &*c.levels.tutorialLevel; }, false},
        BattleCase{"CampaignFirstLap", "GameScene",
                   [](EstadoJuego& s) {
                     s.isFirstTime = false;
                     // Both indices point at level 30, so these lap cases do not depend on which
                     // of the two is used.
                     s.levelsProgress.indexCurrentGameLevel = 30;
                     s.levelsProgress.indexLastLevel = 30;
                   },
                   [](const Content::GameContent& c) { return &c.levels.levels[30]; }, false},
        BattleCase{"CampaignSecondLap", "GameScene",
                   [](EstadoJuego& s) {
                     s.isFirstTime = false;
                     s.levelsProgress.indexCurrentGameLevel = 30;
                     s.levelsProgress.indexLastLevel = 30;
                     // One finished lap is what turns the expected enemies from enemyArmy to
                     // enemyArmy_lap2.
                     s.levelsProgress.laps = 1;
                   },
                   [](const Content::GameContent& c) { return &c.levels.levels[30]; }, true},
        BattleCase{"BonusOfTheCurrentWorld", "GameScene",
                   [](EstadoJuego& s) {
                     s.isFirstTime = false;
                     s.bonusLevel = true;
                     s.levelsProgress.indexCurrentGameLevel = 0;  // not the level played
                     // The bonus level follows the world of the last level reached: (2 *
                     // LEVELS_PER_WORLD + 5) / LEVELS_PER_WORLD is 2 in whole numbers, hence
                     // bonusLevels[2]. Going by the current index of 0 would lead to world 0 and
                     // fail.
                     s.levelsProgress.indexLastLevel = 2 * ConstantsDM::LEVELS_PER_WORLD + 5;
                     // The gap in the third slot checks that the unit after an empty slot is still
                     // preloaded.
                     s.equipment.army = {0, 29, -1, 5};
                   },
                   [](const Content::GameContent& c) { return &c.levels.bonusLevels[2]; }, false},
        BattleCase{"Survival", "SurvivalGameScene",
                   [](EstadoJuego& s) {
                     s.isFirstTime = false;
                     s.survivalMode = true;
                     // With no level to add enemies, only units 0 and 29 and the two minions are
                     // expected.
                     s.equipment.army = {0, 29, -1, -1};
                   },
                   [](const Content::GameContent&) -> const Level* { return nullptr; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreloadTest, TheTwoLapsOfTheChosenLevelDiffer) {
  // The lap cases above tell the two armies apart only when they differ.
  const Level& level = content().levels.levels[30];
  EXPECT_NE(level.enemyArmy, level.enemyArmy_lap2);
  // Addresses are compared, not contents: the bonus case proves something only if its level is
  // another object than the ordinary current one.
  EXPECT_NE(&content().levels.bonusLevels[2], content().levels.GetCurrentGameLevel());
}

TEST_F(PreloadTest, SharedReferencesAreListedAndLoadedOnceAndTheListsLoadSideBySide) {
  EstadoJuego* state = MakeState();
  state->isFirstTime = false;
  const Level& level = content().levels.levels[30];  // its first-lap army holds the Archer (29)
  // Precondition of the test: the Archer must be on both sides, or no reference would be shared
  // between the armies.
  ASSERT_TRUE(std::find(level.enemyArmy.begin(), level.enemyArmy.end(), &content().units.units[29]) !=
              level.enemyArmy.end());
  state->levelsProgress.indexCurrentGameLevel = 30;
  state->levelsProgress.indexLastLevel = 30;
  state->equipment.army = {29, 0, -1, -1};
  // Left by an earlier visit: kept, not doubled.
  const Unit& archer = content().units.units[29];
  // The body is listed before the Add calls, so the first call already meets a duplicate. The icon
  // list starts without it, so there the second call is the duplicate.
  state->unitsPrefabsRef = {archer.unitPrefabRef};
  ManageLoadingGameScene::AddUnitPrefabRef(archer.unitPrefabRef);
  ManageLoadingGameScene::AddIcoPrefabRef(archer.icoPrefabRef);
  ManageLoadingGameScene::AddIcoPrefabRef(archer.icoPrefabRef);
  EXPECT_EQ(state->unitsPrefabsRef.size(), 1u);
  EXPECT_EQ(state->icoPrefabsRef.size(), 1u);

  Refs expected;
  // Seeded like the state's own list. Player(archer) then adds just the icon and the frozen look.
  expected.bodies = {archer.unitPrefabRef};
  expected.Player(archer);
  expected.Player(content().units.units[0]);
  AddEnemies(expected, level.enemyArmy);
  AddMinions(expected);
  EnterAndPreload("GameScene");
  ExpectPreloaded(expected);
  const auto& started = AssetLoader::StartedLoads();
  // Guards the range of three below. Had one list been started in full before the next, the second
  // start would be frozen[1] and not icons[0].
  ASSERT_GE(started.size(), 3u);
  // One load of each list at a time, the three lists at once.
  EXPECT_EQ((std::vector<std::string>(started.begin(), started.begin() + 3)),
            (std::vector<std::string>{expected.frozen[0], expected.icons[0], expected.bodies[0]}));
}

TEST_F(PreloadTest, WhilePreloadingTheSceneLoadWaits) {
  EstadoJuego* state = MakeState();
  state->isFirstTime = false;
  state->levelsProgress.indexCurrentGameLevel = 30;
  state->nextScene = "GameScene";
  AssetLoader::SetLoadFrames(30);  // a slow store: half a second a load
  eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
  ManageLoadingGameScene* manager = Manager();
  ASSERT_NE(manager, nullptr);
  StepFrames(1);
  EXPECT_FALSE(manager->addressablesLoaded);
  // Starts at 1 for the frame stepped above.
  int frames = 1;
  while (!manager->addressablesLoaded && frames < 2000) {
    // Checked before each step, so a scene load that begins while assets are still loading is
    // caught in the frame it appears.
    EXPECT_EQ(manager->sceneLoad(), nullptr);
    StepFrames(1);
    ++frames;
  }
  ASSERT_TRUE(manager->addressablesLoaded);
  // The longest list (the frozen looks) sets the pace: its loads follow one another.
  EXPECT_GE(frames, int(state->frozenSpritesRef.size()) * 30);
  // Taken once preloading is over, to show that the 1 s wait and the 1.5 s minimum loading time
  // come after it and do not overlap it.
  const double preloaded = eng::Time::timeAsDouble();
  const double arrived = StepUntilScene("GameScene", 8);
  ASSERT_GT(arrived, 0);
  EXPECT_GT(arrived - preloaded, 1.0 + 1.5);
}

struct FailureCase {
  const char* name;
  // Breaks one frozen look; returns its key.
  std::function<std::string(EstadoJuego&, const Content::GameContent&)> breakOne;
  // Picks the log that must name the broken key: errors if true, warnings if false.
  bool logsError;  // an error raised by the store; else a load reported as failed
};

class PreloadFailureTest : public PreloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PreloadFailureTest, TheLookIsLeftOutAndTheBattleStillOpens) {
  const FailureCase& c = GetParam();
  EstadoJuego* state = MakeState();
  state->isFirstTime = false;
  state->levelsProgress.indexCurrentGameLevel = 30;
  // Runs before the screen is entered, since the hook or the bad key must be there when the first
  // load starts.
  const std::string broken = c.breakOne(*state, content());
  ManageLoadingGameScene* manager = EnterAndPreload("GameScene");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(state->loadedFrozenSprites.count(broken), 0u);
  // The other looks are loaded all the same.
  const Unit& knight = content().units.units[62];
  // Relies on units[62] being among the units preloaded for level 30; if that level's army
  // changes, pick another of its units here.
  EXPECT_EQ(state->loadedFrozenSprites.count(knight.frozenImageRef), 1u);
  EXPECT_TRUE(AssetLoader::IsLoaded(knight.unitPrefabRef));
  const auto& log = c.logsError ? errors : warnings;
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(broken) != std::string::npos; }));
  EXPECT_GT(StepUntilScene("GameScene", 8), 0) << "still on " << ActiveScene();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PreloadFailureTest,
    ::testing::Values(
        FailureCase{"StoreRaisesAnError",
                    [](EstadoJuego&, const Content::GameContent& c) {
                      const std::string key = c.units.unitMinionOne->frozenImageRef;
                      // The key is captured by value because the hook outlives this function.
                      // Other keys pass through and load normally.
                      AssetLoader::onLoadStarting = [key](const std::string& k, AssetKind) {
                        if (k == key) throw std::runtime_error("storage unreadable");
                      };
                      return key;
                    },
                    true},
        FailureCase{"UnknownKeyLeftByAnEarlierScene",
                    [](EstadoJuego& s, const Content::GameContent&) {
                      // Entries already listed are kept, so this key comes ahead of the battle's
                      // looks. As the loads of a list follow one another, the later looks arrive
                      // only if the chain goes on after a failure.
                      s.frozenSpritesRef.push_back("units/Ghost/frozen");
                      return std::string("units/Ghost/frozen");
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreloadTest, EveryPoseOfTheBattlesUnitsIsDrawnBeforeTheBattle) {
  EstadoJuego* state = MakeState();
  state->isFirstTime = false;
  state->levelsProgress.indexCurrentGameLevel = 30;
  state->levelsProgress.indexLastLevel = 30;
  eng::ArtLibrary& art = eng::ArtLibrary::Default();
  art.ClearImages();  // nothing drawn yet
  // Taken after the cache is emptied, so the difference below counts only what the loading screen
  // draws.
  const int before = art.rasterizedCount();
  EnterAndPreload("GameScene");
  // The army's units and the level's enemies, in every pose.
  std::vector<std::string> drawings;
  Refs battle = PlayerArmy();
  AddEnemies(battle, content().levels.levels[30].enemyArmy);
  for (const std::string& body : battle.bodies) {
    const std::vector<std::string> poses = UnitPose::DrawingsOf(body);
    // An exact count per body keeps an empty pose list from passing unnoticed.
    EXPECT_EQ(poses.size(), std::size_t(UnitPose::kFrameCount)) << body << " has no poses";
    drawings.insert(drawings.end(), poses.begin(), poses.end());
  }
  const int drawn = art.rasterizedCount();
  // At least, not exactly, because the screen may draw other images of its own.
  EXPECT_GE(drawn - before, int(drawings.size()));
  // The battle draws them from the cache: none is drawn again.
  for (const std::string& key : drawings) art.Get(key);
  EXPECT_EQ(art.rasterizedCount(), drawn);
}
