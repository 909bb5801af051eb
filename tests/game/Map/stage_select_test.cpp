// The campaign map: stops and unlocks per progress, the level panel and the
// hand-over to the battle, the first visit, the bonus offer, the mini-game
// stops, the rating and the newsletter reward.
#include <cmath>
#include <vector>

#include "Services/MakerWebServices.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Utils/ConstantsDM.h"
#include "map_fixture.h"
#include "support/temp_dir.h"

namespace {

// The map position of level `p` (0..25) of a world.
int StopOfLevel(int p) {
  // Level stops and mini-game stops share one row, so a level's number is not its stop number.
  // With mini-games on stops 3 and 6, level 3 sits on stop 4 and level 5 on stop 7. The count goes
  // up for level stops alone.
  int seen = 0;
  for (int i = 0; i < Levels::MAP_STOPS_PER_WORLD; ++i) {
    const Levels& l = Content::Current()->levels;
    if (l.IsSpinWheelButton(i) || l.IsKnivesButton(i)) continue;
    // The comparison uses the count before this stop is added, so p = 0 matches the first level
    // stop. The boss, level 25, lands on stop 34, because nine mini-game stops come before it.
    if (seen++ == p) return i;
  }
  // Reached when p is not below the number of level stops in the world. Callers pass the result
  // straight to Stop or StopPath, so p has to stay within 0..25.
  return -1;
}

enum class Look { Current, Locked, Completed };

// Which of a level stop's three markers shows; -1 when not exactly one.
int Marker(eng::GameObject* stop) {
  int shown = -1;
  for (int k = 0; k < 3; ++k)
    if (stop->GetChild(k)->activeSelf()) shown = shown < 0 ? k : -2;
  return shown;
}

// Looks at direct children and matches the start of the name, so a suffix after LevelArrow does
// not matter. The caller must pass the object that holds the arrow itself: the current marker on a
// level stop, the stop itself for the boss.
bool HasArrow(eng::GameObject* parent) {
  for (eng::GameObject* child : parent->children())
    if (child->name.rfind("LevelArrow", 0) == 0) return true;
  return false;
}

// The stop must exist and carry a Button, since neither pointer is checked here.
bool Interactable(eng::GameObject* stop) { return stop->GetComponent<eng::Button>()->interactable; }

// Opens the map at a series of campaign positions and compares the whole picture each time: world
// style, scroll, caption, second-lap decor, level markers, boss and mini-game stops. Each case
// starts from a fresh state, so nothing unlocked by one case shows up in the next.
TEST_F(MapTest, StopsAndUnlocksFollowTheCampaignPosition) {
  struct Case {
    const char* what;
    int last, laps;
    int style;
    const char* caption;
    float scroll;
    bool epic;
    int currentLevel;                 // level in world whose stop is current
    // A mini-game stop counts as reached once the current level's stop lies beyond it. Level 4 is
    // on stop 5, so stop 3 is open and stop 6 is not; level 5 is on stop 7, which opens stop 6
    // too.
    std::vector<int> reachedMinigames, unreachedMinigames;
  };
  // Caption and style follow the total world, laps * 18 + last / 26. Position 26 + 10 in lap 1
  // gives 18 + 1 = 19, so the caption is World 20 and the style 19 % 6 = 1. The current level is
  // last % 26, here 10.
  const Case cases[] = {
      {"first level of a new player", 0, 0, 0, "World 1", 0, false, 0, {}, {3, 6, 10, 13, 17, 20, 24, 27, 31}},
      {"sixth level current", 5, 0, 0, "World 1", 0, false, 5, {3, 6}, {10, 13}},
      {"fifth level current", 4, 0, 0, "World 1", 0, false, 4, {3}, {6, 10}},
      {"mid-world", 12, 0, 0, "World 1", 0.5f, false, 12, {3, 6, 10, 13}, {17, 20}},
      {"boss current", 25, 0, 0, "World 1", 1, false, 25, {3, 6, 10, 13, 17, 20, 24, 27, 31}, {}},
      {"a later world", 26 * 3 + 2, 0, 3, "World 4", 0, false, 2, {}, {3, 6}},
      {"the last world", 26 * 17 + 15, 0, 5, "World 18", 1, false, 15, {3, 6, 10, 13, 17, 20}, {24}},
      {"second lap", 0, 1, 0, "World 19", 0, true, 0, {}, {3, 6}},
      {"second lap, later world", 26 + 10, 1, 1, "World 20", 0.5f, true, 10, {3, 6, 10, 13}, {17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewState();
    Open(c.last, c.laps);
    ManageStageSelectScene* map = Map();
    // One style shows, the one of the total world; the scroll content takes its width.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(map->worldStyles[i]->activeSelf(), i == c.style) << "style " << i;
    // The content must be as wide as the style on show, or the normalized scroll position checked
    // next would refer to the wrong range.
    const float width = eng::RectTransform::Of(map->currentWorld.get())->rect().width;
    EXPECT_FLOAT_EQ(map->scrollView->content->rect().width, width);
    EXPECT_NEAR(map->scrollView->horizontalNormalizedPosition(), c.scroll, 1e-3);
    EXPECT_EQ(TextOf("Canvas/WorldBanner/WorldText"), c.caption);
    EXPECT_EQ(Active("Canvas/EpicModeBG"), c.epic);
    EXPECT_EQ(Active("Canvas/EpicModeText"), c.epic);

    // Level stops: completed before the current one, locked after it.
    for (int p = 0; p < 25; ++p) {
      eng::GameObject* stop = Stop(StopOfLevel(p));
      // The numbers are child indexes of the stop: 0 is the current marker, 1 the locked one, 2
      // the completed one. With level 5 current, level 4 expects 2, level 5 expects 0 and level 6
      // expects 1.
      const int expected = p < c.currentLevel ? 2 : (p == c.currentLevel ? 0 : 1);
      EXPECT_EQ(Marker(stop), expected) << "level " << p + 1;
      EXPECT_EQ(HasArrow(stop->GetChild(0)), p == c.currentLevel) << "level " << p + 1;
      EXPECT_FLOAT_EQ(stop->transform().localScale().x, p == c.currentLevel ? 1.6f : 1.f) << "level " << p + 1;
    }
    // The boss is level 25 and is left out of the loop above because it is built differently: its
    // button is disabled until it is current, and its arrow hangs directly under the stop instead
    // of under a marker.
    eng::GameObject* boss = Stop(34);
    EXPECT_EQ(Interactable(boss), c.currentLevel == 25);
    EXPECT_EQ(HasArrow(boss), c.currentLevel == 25);

    // The two kinds of mini-game show that they are open in different ways: a knives stop turns on
    // its first child, while a spin wheel stop is drawn in full white.
    for (int s : c.reachedMinigames) {
      EXPECT_TRUE(Interactable(Stop(s))) << "stop " << s;
      if (Campaign().IsKnivesButton(s)) { EXPECT_TRUE(Stop(s)->GetChild(0)->activeSelf()) << "stop " << s; }
      if (Campaign().IsSpinWheelButton(s)) {
        EXPECT_EQ(Stop(s)->GetComponent<eng::Image>()->color, (eng::Color{1, 1, 1, 1})) << "stop " << s;
      }
    }
    for (int s : c.unreachedMinigames) {
      EXPECT_FALSE(Interactable(Stop(s))) << "stop " << s;
      // The tap itself is refused here because the button is not interactable. A locked level stop
      // differs: it accepts the tap and then does nothing.
      EXPECT_FALSE(eng::UiTest::ClickPath(StopPath(s))) << "stop " << s;
      if (Campaign().IsKnivesButton(s)) { EXPECT_FALSE(Stop(s)->GetChild(0)->activeSelf()) << "stop " << s; }
    }
  }
}

// Position 25 is the boss of the first world. Arriving there sets the motivation flag again, so
// the fifteenth level of the next world can make its bonus offer.
TEST_F(MapTest, TheBossStopReArmsTheMotivationPanel) {
  state->motivation = false;
  Open(25);
  EXPECT_TRUE(state->motivation);
  // Not saved by the map itself: it reaches the file with the next save.
  EXPECT_EQ(state->saveRequests, saves0);
}

// The portrait has to follow the world within the lap, not the style. Worlds 5, 11 and 17 all use
// style 5 (world % 6) and still need different bosses.
TEST_F(MapTest, TheBossStopShowsTheBossOfTheWorldOnShow) {
  struct Case {
    int world, laps;
  };
  // Worlds 5 and 11 share a style; a second lap starts over at world 0.
  const Case cases[] = {{0, 0}, {5, 0}, {11, 0}, {13, 0}, {17, 0}, {0, 1}, {13, 1}};
  std::set<std::string> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE("world " + std::to_string(c.world) + " lap " + std::to_string(c.laps));
    NewState();
    // Three levels into the world, so the boss is still locked; its portrait must show all the
    // same.
    Open(c.world * ConstantsDM::LEVELS_PER_WORLD + 3, c.laps);
    int bossStop = -1;
    for (int i = 0; i < 35; ++i)
      if (Levels::IsFinalLevelButton(i)) bossStop = i;
    ASSERT_GE(bossStop, 0);
    eng::GameObject* portrait = Stop(bossStop)->FindChild("BossPortrait");
    ASSERT_NE(portrait, nullptr);
    EXPECT_TRUE(portrait->activeInHierarchy());
    // The lookup takes the world within the lap, so lap 1 at world 13 expects the same boss as lap
    // 0 at world 13.
    const Boss* boss = Content::Current()->bosses.ForWorld(c.world);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(portrait->GetComponent<eng::Image>()->sprite, boss->picture);
    if (c.laps == 0) shown.insert(boss->picture);
  }
  // The five first-lap cases must give five different pictures. Second-lap cases are kept out of
  // the set because they repeat worlds 0 and 13.
  EXPECT_EQ(shown.size(), 5u);
}

// The motivation flag means the offer is still to be made in this world. Making it clears the
// flag, sets bonusShowing and asks for one save, so reopening the map does not show the panel
// again.
TEST_F(MapTest, TheFifteenthLevelOffersTheBonusBattleOnceInTheFirstLap) {
  struct Case {
    const char* what;
    int last, laps;
    bool motivation;
    bool offered;
  };
  // The offer depends on the level within the world: 26 * 2 + 14 = 66 gives 66 % 26 = 14, the
  // fifteenth level of world 2, so it is offered just as at position 14.
  const Case cases[] = {
      {"15th level, first lap", 14, 0, true, true},
      {"15th level of a later world", 26 * 2 + 14, 0, true, true},
      {"15th level, second lap", 14, 1, true, false},
      {"already offered in this world", 14, 0, false, false},
      {"14th level", 13, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewState();
    state->motivation = c.motivation;
    Open(c.last, c.laps);
    const int world = c.last / 26;
    EXPECT_EQ(Active("Canvas/MotivationPanel"), c.offered);
    EXPECT_EQ(Active("Canvas/ButtonBonus"), c.offered);
    if (c.offered) {
      EXPECT_TRUE(Map()->motivationTexts[world]->activeInHierarchy());
      EXPECT_FALSE(state->motivation);
      EXPECT_TRUE(state->bonusShowing);
      EXPECT_EQ(state->saveRequests, saves0 + 1);
    } else {
      // Without an offer the map must leave both flags as they were and ask for no save, so an
      // unused flag is still there when the fifteenth level comes.
      EXPECT_EQ(state->motivation, c.motivation);
      EXPECT_FALSE(state->bonusShowing);
      EXPECT_EQ(state->saveRequests, saves0);
    }
  }
}

// Covers a later visit, after the offer was made: motivation is already false, so the panel stays
// shut, while bonusShowing alone keeps the bonus button on the map.
TEST_F(MapTest, AnOfferedBonusBattleStaysOnTheMapAndStartsTheBonusLevel) {
  state->bonusShowing = true;
  state->bonusLevel = true;  // left over from another screen: cleared when the map starts
  state->motivation = false;
  Open(16);
  EXPECT_FALSE(state->bonusLevel);
  EXPECT_FALSE(Active("Canvas/MotivationPanel"));
  ASSERT_TRUE(Active("Canvas/ButtonBonus"));
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/ButtonBonus"));
  EXPECT_TRUE(state->bonusLevel);
  EXPECT_EQ(state->nextScene, "GameScene");
  ASSERT_NE(Last("start_bonus_game"), nullptr);
  EXPECT_EQ(Last("start_bonus_game")->Parameter("world"), "0");
  EXPECT_EQ(Last("start_bonus_game")->Parameter("level"), "0");  // no level opened on this visit
  // The scene change comes after a delay, so a full second of frames is run before looking for the
  // loading screen.
  Frames(60, kFrame);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("LoadingGameScene"));
}

// Uses real save files in a folder of its own in place of the hooks the other tests run with. The
// data path and both hooks are static members, so they are set before the state is made.
TEST_F(MapTest, TheFirstVisitClearsTheFirstRunFlagAndSavesIt) {
  const testsupport::OwnDataFolder dir("vellmora-map-first-visit");
  EstadoJuego::persistentDataPath = dir.path().string();
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  NewState();
  state->isFirstTime = true;
  Open(0);
  EXPECT_TRUE(Active("Canvas/FirstTimeCanvas"));
  EXPECT_FALSE(state->isFirstTime);
  EXPECT_EQ(state->saveRequests, saves0 + 1);
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/FirstTimeCanvas/Panel/ButtonOk"));
  EXPECT_FALSE(Active("Canvas/FirstTimeCanvas"));

  // The next launch reads the flag back: no welcome, no first-run restart.
  NewState();
  EXPECT_FALSE(state->isFirstTime);
  Open(0);
  EXPECT_FALSE(Active("Canvas/FirstTimeCanvas"));
  // The hooks are static and would outlive this test, so they are cleared before the temporary
  // folder goes away.
  EstadoJuego::onSave = nullptr;
  EstadoJuego::onLoad = nullptr;
}

// Opens the panel twice on one map, first for the current level and then for a completed one, so
// pictures or slots left from the first opening would show up in the second.
TEST_F(MapTest, TheLevelPanelShowsBothSidesOfTheChosenLevel) {
  // The entries are unit ids and -1 marks an empty slot. Id 0 is a real unit, so slot 0 must be
  // filled.
  state->equipment.army = {0, 5, -1, -1};
  state->equipment.cards = {-1, -1, -1, -1};
  Open(5);
  // A locked level does nothing; the current and a completed one open the panel.
  EXPECT_TRUE(eng::UiTest::ClickPath(StopPath(StopOfLevel(6))));
  EXPECT_FALSE(Active("Canvas/InfoLevelPanel"));
  for (int p : {5, 2}) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(StopOfLevel(p))));
    ASSERT_TRUE(Active("Canvas/InfoLevelPanel"));
    // The index counts from 0 over the whole campaign, while numLevel and the title count from 1:
    // choosing p = 5 in the first world stores 5 and shows Level 6.
    EXPECT_EQ(state->levelsProgress.indexCurrentGameLevel, p);
    EXPECT_EQ(Map()->numLevel, p + 1);
    EXPECT_EQ(TextOf("Canvas/InfoLevelPanel/Panel/Title/Text"), "Level " + std::to_string(p + 1));
    const Level& level = Campaign().levels[p];
    // Becomes true if at least one of the four enemy spell slots is filled. It then decides which
    // of two things shows: the frames around the spells or the line saying there are none.
    bool enemyCards = false;
    for (int i = 0; i < 4; ++i) {
      const std::string slot = std::to_string(i);
      const Unit* enemy = level.enemyArmy[i];
      EXPECT_EQ(Active("Canvas/InfoLevelPanel/Panel/EnemyArmy/Slot" + slot), enemy != nullptr) << slot;
      if (enemy) {
        EXPECT_EQ(TextOf("Canvas/InfoLevelPanel/Panel/EnemyArmy/Slot" + slot + "/CardImage/Name"), enemy->unitNameEN);
      }
      EXPECT_EQ(Active("Canvas/InfoLevelPanel/Panel/EnemySpells/Slot" + slot), level.enemyCards[i] != nullptr);
      enemyCards = enemyCards || level.enemyCards[i];
      // Exactly one card picture per shown slot, however often the panel opens.
      eng::GameObject* s = eng::UiTest::FindPath("Canvas/InfoLevelPanel/Panel/EnemyArmy/Slot" + slot);
      EXPECT_EQ(s->childCount(), enemy ? 1 : 0);
    }
    EXPECT_EQ(Active("Canvas/InfoLevelPanel/Panel/TextEnemyNoSpell"), !enemyCards);
    // The line saying there is no card stands alone, never across empty frames.
    EXPECT_EQ(Active("Canvas/InfoLevelPanel/Panel/EnemySpellsFrames"), enemyCards);
    EXPECT_TRUE(Active("Canvas/InfoLevelPanel/Panel/EnemyArmyFrames"));
    EXPECT_EQ(TextOf("Canvas/InfoLevelPanel/Panel/PlayerArmy/Slot0/CardImage/Name"), state->units->GetUnitById(0)->unitNameEN);
    EXPECT_EQ(TextOf("Canvas/InfoLevelPanel/Panel/PlayerArmy/Slot1/CardImage/Name"), state->units->GetUnitById(5)->unitNameEN);
    EXPECT_FALSE(Active("Canvas/InfoLevelPanel/Panel/PlayerArmy/Slot2"));
    EXPECT_TRUE(Active("Canvas/InfoLevelPanel/Panel/TextPlayerNoSpell"));
    EXPECT_FALSE(Active("Canvas/InfoLevelPanel/Panel/PlayerSpellsFrames"));
    ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/InfoLevelPanel/Panel/ButtonClose"));
    EXPECT_FALSE(Active("Canvas/InfoLevelPanel"));
    // Checks each slot's own active flag. With the panel closed, a check through the hierarchy
    // would report every slot as hidden, even one that was left on for the next opening.
    for (const char* row : {"EnemyArmy", "PlayerArmy", "EnemySpells", "PlayerSpells"})
      for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(eng::UiTest::FindPath(std::string("Canvas/InfoLevelPanel/Panel/") + row + "/Slot" +
                                           std::to_string(i))->activeSelf());
  }
}

// Both laps use the same level record, here levels[0], but the second lap reads its enemies from
// enemyArmy_lap2. An empty entry there must hide the slot and not fall back to the first lap's
// unit.
TEST_F(MapTest, TheSecondLapPanelShowsTheSecondLapEnemy) {
  Open(0, 1);
  ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(0)));
  const Level& level = Campaign().levels[0];
  for (int i = 0; i < 4; ++i) {
    const Unit* enemy = level.enemyArmy_lap2[i];
    const std::string slot = "Canvas/InfoLevelPanel/Panel/EnemyArmy/Slot" + std::to_string(i);
    EXPECT_EQ(Active(slot), enemy != nullptr) << i;
    if (enemy) { EXPECT_EQ(TextOf(slot + "/CardImage/Name"), enemy->unitNameEN) << i; }
  }
}

TEST_F(MapTest, TheFightButtonHandsTheChosenLevelToTheLoadingScreen) {
  Open(26 + 7);  // world 2, level 8
  ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(StopOfLevel(7))));
  // Cleared after the stop is tapped, so the fight sound looked up below can come only from the
  // fight button.
  Recorder().Clear();
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/InfoLevelPanel/Panel/ButtonFight"));
  EXPECT_EQ(state->nextScene, "GameScene");
  EXPECT_EQ(state->levelsProgress.indexCurrentGameLevel, 26 + 7);
  EXPECT_FALSE(state->bonusLevel);
  ASSERT_NE(Recorder().LastPlay("map/fight"), nullptr);
  EXPECT_NEAR(Recorder().LastPlay("map/fight")->volume, 0.2f, 1e-4);
  ASSERT_EQ(Count("start_game_scene"), 1);
  // The event gives the world from 0 and the level from 1: position 33 is world 33 / 26 = 1 and
  // level 33 % 26 + 1 = 8.
  EXPECT_EQ(Last("start_game_scene")->Parameter("world"), "1");
  EXPECT_EQ(Last("start_game_scene")->Parameter("level"), "8");
  // A second tap while the battle is starting changes nothing.
  EXPECT_TRUE(eng::UiTest::ClickPath("Canvas/InfoLevelPanel/Panel/ButtonFight"));
  EXPECT_EQ(Count("start_game_scene"), 1);
  // The loading screen follows 0.8 s later.
  Frames(45, kFrame);  // 0.75 s
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("LoadingGameScene"));
  // Together with the 45 frames before, this makes 50 / 60 = 0.83 s, just past the delay.
  Frames(5, kFrame);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("LoadingGameScene"));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
}

TEST_F(MapTest, TheBackButtonGoesToTheMainMenu) {
  Open(3);
  eng::UiTest::ClickPath("Canvas/ButtonBack");  // the map unloads at once, button included
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("MainScene"));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
  EXPECT_GE(Recorder().PlayCount("ui/click"), 1);
}

// The loadout screens load on top of the map, which stays loaded beneath them. Closing one is the
// map's cue to redraw the panel from the equipment, which the test changes directly in place of
// the player.
TEST_F(MapTest, ArmyAndSpellScreensOpenOverTheMapAndRedrawThePanelWhenClosed) {
  state->equipment.army = {0, -1, -1, -1};
  state->equipment.cards = {-1, -1, -1, -1};
  Open(2);
  ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(StopOfLevel(2))));
  struct Case {
    const char* button;
    const char* screen;
    const char* slot;  // the panel slot the screen changes
  };
  const Case cases[] = {
      {"ButtonArmy", "CanvasWarriorsScene", "PlayerArmy/Slot1"},
      {"ButtonCards", "CanvasCardsScene", "PlayerSpells/Slot0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ASSERT_TRUE(eng::UiTest::ClickPath(std::string("Canvas/InfoLevelPanel/Panel/") + c.button));
    Frames(6, kFrame);
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(c.screen));
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasCoinsScene"));
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
    // The player changes the loadout on that screen and closes it.
    state->equipment.army[1] = 7;
    state->equipment.cards[0] = 3;
    // The slot must stay as it was until the screen closes. In the second pass cards[0] already
    // holds 3 from the first, and the spell slot is still expected to be hidden at this point.
    EXPECT_FALSE(Active(std::string("Canvas/InfoLevelPanel/Panel/") + c.slot));
    eng::SceneManager::UnloadSceneAsync(c.screen);
    Frames(2, kFrame);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(c.screen));
    EXPECT_TRUE(Active(std::string("Canvas/InfoLevelPanel/Panel/") + c.slot));
    // The currency bar, still up, leaves the world's banner in view.
    eng::GameObject* banner = eng::UiTest::FindPath("Canvas/WorldBanner");
    eng::GameObject* bar = eng::UiTest::FindPath("CanvasCoins/Bar");
    ASSERT_TRUE(banner && bar && bar->activeInHierarchy());
    const eng::Rect p = eng::RectTransform::Of(banner)->screenRect(), q = eng::RectTransform::Of(bar)->screenRect();
    // Two rectangles overlap when their spans cross on both axes. The comparisons are strict, so a
    // bar that ends exactly where the banner begins does not count as covering it.
    EXPECT_FALSE(p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height)
        << "the currency bar covers the world's banner";
    // The currency bar is a scene of its own and stays up when the loadout screen is unloaded. It
    // is removed here so the next pass starts with the map alone.
    eng::SceneManager::UnloadSceneAsync("CanvasCoinsScene");
    Frames(2, kFrame);
  }
}

// Each kind of mini-game is closed once played and once unplayed, since a player may leave without
// playing. Only the played stop turns grey; the other must stay open for another try.
TEST_F(MapTest, MiniGameStopsOpenTheirGameAndGreyOnceItIsPlayed) {
  struct Case {
    int stop;
    const char* scene;
    const char* event;
    bool played;  // the game was played before it closed
  };
  const Case cases[] = {
      {6, "CanvasSpinWheelMinigame", "spinwheel_access", true},
      {3, "CanvasKnifeStrikeMinigame", "knives_access", true},
      {6, "CanvasSpinWheelMinigame", "spinwheel_access", false},
      {10, "CanvasKnifeStrikeMinigame", "knives_access", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    NewState();
    Open(26 * 2 + 9);  // world 3, tenth level: the stops up to 10 are reached
    const bool wheel = Campaign().IsSpinWheelButton(c.stop);
    ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(c.stop)));
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(c.scene));
    EXPECT_EQ(state->tmpMinigameIndex, c.stop);
    // Two cases share each event name, so a count of 1 here relies on the new state starting with
    // an empty event log.
    EXPECT_EQ(Count(c.event), 1);
    // The game marks its stop as played, then closes.
    if (c.played) {
      if (wheel)
        Campaign().PlaySpinWheel(c.stop);
      else
        Campaign().PlayKnives(c.stop);
    }
    // The game plays music of its own; the map's comes back when it closes.
    SoundManager::soundManager->playMusicInMenu(0.1f);
    // Cleared after the other music starts, so a map track found below must have been started by
    // the mini-game closing.
    Recorder().Clear();
    eng::SceneManager::UnloadSceneAsync(c.scene);
    Frames(2, kFrame);
    ASSERT_FALSE(eng::SceneManager::IsSceneLoaded(c.scene));
    ASSERT_NE(Recorder().LastPlay("music/map"), nullptr);
    EXPECT_NEAR(Recorder().LastPlay("music/map")->volume, 0.3f, 1e-4);
    eng::GameObject* stop = Stop(c.stop);
    EXPECT_EQ(Interactable(stop), !c.played);
    EXPECT_EQ(stop->GetComponent<eng::Image>()->enabled(), !c.played);
    EXPECT_EQ(stop->GetChild(0)->activeSelf(), !c.played);
    // The grey base stays where a played stop was.
    EXPECT_TRUE(Map()->currentWorld->Find("Bases/Base" + std::to_string(c.stop))->activeInHierarchy());
    // A played stop does nothing when tapped; one still to play opens again.
    eng::UiTest::ClickPath(StopPath(c.stop));
    EXPECT_EQ(eng::SceneManager::IsSceneLoaded(c.scene), !c.played);
    EXPECT_EQ(Count(c.event), c.played ? 1 : 2);
  }
}

TEST_F(MapTest, AStopPlayedInAnEarlierVisitIsGreyedWhenTheMapOpens) {
  // The position is set before the stops are marked, so the marks are made at the same campaign
  // position that Open sets again below.
  state->levelsProgress.indexLastLevel = 5;
  Campaign().PlaySpinWheel(6);
  Campaign().PlayKnives(3);
  Open(5);
  for (int s : {3, 6}) {
    EXPECT_FALSE(Interactable(Stop(s))) << s;
    EXPECT_FALSE(Stop(s)->GetComponent<eng::Image>()->enabled()) << s;
    for (eng::GameObject* child : Stop(s)->children()) EXPECT_FALSE(child->activeSelf()) << s;
  }
}

// Closing the spin wheel starts a chain: request a review, launch the flow if the request
// succeeds, and save the rated world when the flow ends. Each case stops the chain at a different
// point.
TEST_F(MapTest, ClosingTheSpinWheelAsksForAReviewOnceFarEnough) {
  struct Case {
    const char* what;
    int last, laps;
    bool requestFails;
    bool asked, saved;
  };
  const Case cases[] = {
      {"early in the first lap", 5, 0, false, false, false},
      {"past the tenth level", 10, 0, false, true, true},
      {"second lap", 0, 1, false, false, false},  // no wheel reached at level 1
      {"the platform has no review", 26 + 12, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewState();
    int requests = 0;
    std::function<void()> endFlow;
    // The answer's flag means failure, so true ends the chain before the launch. Both hooks are
    // static and capture locals of this pass, so each pass sets them again before the map opens.
    ManageStageSelectScene::requestReviewFlow = [&](std::function<void(bool)> answer) {
      ++requests;
      answer(c.requestFails);
    };
    // Keeps the end callback instead of calling it, which holds the flow open and lets the test
    // see that nothing is saved before the player is done.
    ManageStageSelectScene::launchReviewFlow = [&](std::function<void()> ended) { endFlow = ended; };
    Open(c.last, c.laps);
    Map()->scrollView->SetHorizontalNormalizedPosition(0);  // the player scrolls back to the wheel
    // At level 1 the wheel on stop 6 is not reached and the tap is refused, so there is no wheel
    // to close. A case that expects a request fails here instead of passing unnoticed.
    if (!eng::UiTest::ClickPath(StopPath(6))) {
      EXPECT_FALSE(c.asked);
      continue;
    }
    state->levels->PlaySpinWheel(6);
    const int saves = state->saveRequests;
    eng::SceneManager::UnloadSceneAsync("CanvasSpinWheelMinigame");
    Frames(3, kFrame);
    EXPECT_EQ(requests, c.asked ? 1 : 0);
    // Empty when no review was asked for or when the request failed, since the launch hook did not
    // run in either case.
    if (endFlow) {
      // The flow shows until the player is done with it.
      EXPECT_EQ(state->saveRequests, saves);
      endFlow();
      Frames(2, kFrame);
    }
    EXPECT_EQ(state->saveRequests, saves + (c.saved ? 1 : 0));
    if (c.saved) { EXPECT_EQ(state->lastWorldRated, Levels::GetProgressWorld(true)); }
  }
  // Rating at the second lap's wheels counts the laps in the rated world.
  NewState();
  ManageStageSelectScene::requestReviewFlow = [](std::function<void(bool)> answer) { answer(false); };
  ManageStageSelectScene::launchReviewFlow = [](std::function<void()> ended) { ended(); };
  // Position 8 is on stop 11, past the wheel. It is short of the tenth level, yet the second lap
  // still asks, and the rated world is 18 * 1 + 8 / 26 = 18.
  Open(8, 1);
  ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(6)));
  eng::SceneManager::UnloadSceneAsync("CanvasSpinWheelMinigame");
  Frames(3, kFrame);
  EXPECT_EQ(state->lastWorldRated, 18);
}

// Each rating closes the panel, records the world and saves once. Four or five stars also set
// rated, open the store page and remove the rate button; fewer stars leave the button for another
// rating.
TEST_F(MapTest, StarRatingsSaveAndOnlyHighOnesOpenTheStorePage) {
  struct Case {
    int stars;
    bool store;
  };
  for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
    SCOPED_TRACE(c.stars);
    NewState();
    // The list belongs to the fixture and is shared by the passes, so it is emptied to count only
    // the pages opened by this rating.
    opened.clear();
    Open(26 * 4 + 3, 1);
    ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/ButtonRate"));
    ASSERT_TRUE(Active("Canvas/PanelReview"));
    ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/PanelReview/Panel/Stars/Star" + std::to_string(c.stars)));
    EXPECT_FALSE(Active("Canvas/PanelReview"));
    EXPECT_EQ(state->rated, c.store);
    EXPECT_EQ(opened.size(), c.store ? 1u : 0u);
    if (c.store) { EXPECT_EQ(opened[0], MakerWeb::Settings().storePageAddress); }
    // The rated world counts whole laps of 18 worlds: position 26 * 4 + 3 in lap 1 is world 4 of
    // that lap, so 22 is stored.
    EXPECT_EQ(state->lastWorldRated, 18 + 4);
    EXPECT_EQ(state->saveRequests, saves0 + 1);
    EXPECT_EQ(Last("rate_clicked")->Parameter("rating"), std::to_string(c.stars));
    EXPECT_EQ(Active("Canvas/ButtonRate"), !c.store);
  }
}

// On the desktop the review flow is the store's review page in the browser;
// a review page that is not https: is no flow at all, and nothing is saved.
TEST_F(MapTest, TheDesktopReviewFlowOpensTheStoresReviewPage) {
  struct Case {
    const char* what;
    std::string reviewPage;
    bool opened;
  };
  const Case cases[] = {
      {"an https: page", "https://vellmora.example/store/reviews", true},
      {"a page that is not https:", "http://vellmora.example/store/reviews", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewState();
    MakerWebSettings settings;
    settings.storeReviewAddress = c.reviewPage;
    MakerWeb::settingsOverride = settings;
    Open(10);
    // Emptied after the map is open, so only what the rate check opens is compared.
    opened.clear();
    const int saves = state->saveRequests;
    // Calls the check directly, so the test needs no spin wheel; position 10 is far enough along
    // for the map to ask.
    Map()->CheckRateButton();
    Frames(3, kFrame);
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.reviewPage} : std::vector<std::string>{});
    EXPECT_EQ(state->saveRequests, saves + (c.opened ? 1 : 0));
  }
}

// The offer needs three things together: the fifth world reached, no subscription yet and a known
// server time. Each refused case breaks just one of them.
TEST_F(MapTest, TheNewsletterIsOfferedLateEnoughAndItsRewardIsAChest) {
  struct Case {
    const char* what;
    bool subscribed;
    int last;
    bool clock;
    bool offered;
  };
  // Position 26 * 4 = 104 is the first level of the fifth world, the earliest that qualifies; 26 *
  // 3 + 20 = 98 is still in the fourth.
  const Case cases[] = {
      {"fifth world, clock known", false, 26 * 4, true, true},
      {"fourth world", false, 26 * 3 + 20, true, false},
      {"already subscribed", true, 26 * 4, true, false},
      {"clock unknown", false, 26 * 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewState();
    state->subscribed = c.subscribed;
    if (c.clock) state->serverTime = DateTime::Utc(2026, 3, 1);
    Open(c.last);
    EXPECT_EQ(Active("Canvas/ButtonNewsletter"), c.offered);
  }
  NewState();
  state->serverTime = DateTime::Utc(2026, 3, 1);
  Open(26 * 4);
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/ButtonNewsletter"));
  Frames(6, kFrame);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasNewsletterScene"));
  EXPECT_EQ(Count("newsletter_opened"), 1);

  // The newsletter service reports a subscription: a chest is granted and shown.
  const int coins = state->equipment.coins;
  // The test posts the message itself in place of the service. The map listens for it and fills
  // the prize pool, pays the prize and opens the prize scene over the next frames.
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::NewsletterSuccess);
  Frames(2, kFrame);
  EXPECT_FALSE(Map()->prizePool.empty());
  EXPECT_GT(state->equipment.coins, coins);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  EXPECT_TRUE(state->isChest);
  // The newsletter's chest is given the same origin as the daily rewards.
  EXPECT_EQ(state->prizeOrigin, PrizeOriginTypes::DAILY_REWARDS);
}

// Compares the texts in the UI draw list, not the stored labels, so a text that is set but hidden
// does not pass. Each string must match a whole drawn text.
TEST_F(MapTest, TheMapIsDrawnInThePlayersLanguage) {
  struct Case {
    int language;
    std::vector<std::string> map, panel;
  };
  const Case cases[] = {
      {0, {"Mundo 3", "Atrás", "4"}, {"Nivel 4", "¡Luchar!", "Ejército enemigo", "Tu ejército", "Hechizos"}},
      {1, {"World 3", "Back", "4"}, {"Level 4", "Fight!", "Enemy army", "Your army", "Spells"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    NewState(c.language);
    // Position 55 is world 2, level 3 counted from 0, which gives World 3 in the banner, 4 on the
    // stop and Level 4 in the panel.
    Open(26 * 2 + 3);
    const std::set<std::string> texts = DrawnTexts();
    for (const std::string& t : c.map) EXPECT_TRUE(texts.count(t)) << t;
    ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(StopOfLevel(3))));
    Frames(1, kFrame);
    const std::set<std::string> withPanel = DrawnTexts();
    for (const std::string& t : c.panel) EXPECT_TRUE(withPanel.count(t)) << t;
  }
}

}  // namespace
