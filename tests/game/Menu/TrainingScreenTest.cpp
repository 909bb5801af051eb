// The training rooms screen, driven from the menu's Training button as a
// player would: rooms, countdowns, the selection, collecting, the finish-now
// ad, the first visit, and what is saved.

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "ScreenFixture.h"
#include "Scriptables/Unit.h"
#include "Scriptables/Units.h"
#include "Services/Analytics.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"
#include "UI/ManageCanvasTraining.h"
#include "UI/UiKit.h"
#include "Utils/Utils.h"
#include "scenes/UnitCards.h"

namespace {

using eng::GameObject;
using eng::UiTest;

// Plays the training rooms screen by tapping objects found by path, moving the clock and frames by
// hand, and comparing the drawn screen with the game state. A test prepares the state first, then
// opens the screen, then usually starts a training through the same four taps a player makes. The
// state is reached through one shared EstadoJuego pointer, so the helpers act on whichever run is
// current. Tests about saving go through NextLaunch and carry on with the state it returns. The ad
// tests reuse the same fixture with a parameter for how the ad ends.
constexpr const char* kCanvas = "CanvasTraining";
constexpr const char* kSelection = "CanvasTraining/TrainingSelection";

// Room numbers are zero-based, as in the state's trainingRooms: Room(4) gives
// "CanvasTraining/Rooms/Room_4", which is drawn from trainingRooms[4].
std::string Room(int n) {
  return std::string(kCanvas) + "/Rooms/Room_" + std::to_string(n);
}

// Helpers shared by the screen's tests. State must exist before Own or TrainingLevel is used, and
// Open must have succeeded before Train or Card, because those look inside the loaded screen.
class TrainingScreenTest : public ScreenTest {
 protected:
  // A fresh run on the fixture's clock.
  static void Fresh() {
    NewRun();
    // The device's time is a constant here, so a run does not depend on the day or hour at which
    // the tests are started.
    EstadoJuego::deviceUtcNow = [] { return kTen; };
  }

  // A player past the first visit, owning the first two units of list 0.
  EstadoJuego* Player(int language = 1) {
    EstadoJuego* state = State(language);
    state->isFirstTimeTraining = false;
    // This week's pass: the clock's first reading keeps its level.
    state->battlePass.id = std::to_string(EstadoJuego::SeasonNumber(state->SEASONS_START_DATE, kTen));
    Own(Unit0());
    Own(Unit1());
    return state;
  }
  // The ids come from the army list that the menu itself uses, and at() throws on a list that is
  // too short instead of reading past its end.
  static int Unit0() { return scenes::ArmyListUnitIds(0).at(0); }
  static int Unit1() { return scenes::ArmyListUnitIds(0).at(1); }
  // Owning a unit takes both the unlocked flag and the cards it needs. The unit id doubles as the
  // index into unitAttributes.
  static void Own(int id) {
    EstadoJuego* state = EstadoJuego::estadoJuego.get();
    UnitAttributes& a = state->unitAttributes.at(std::size_t(id));
    a.unlocked = true;
    a.collectedCards = state->units->GetUnitById(id)->necessaryCards;
  }

  // The menu, then its Training button; the screen's controller.
  ManageCanvasTraining* Open() {
    // A step that fails ends in nullptr, so callers assert on the result before using the
    // controller. The two frames after the tap give the training scene time to come up before its
    // canvas is looked for.
    if (!OpenMenu()) return nullptr;
    if (!GoTo("Equipo") || !UiTest::ClickPath("ZoneEquipo/ButtonTraining")) return nullptr;
    Frames(2, kFrame);
    GameObject* go = GameObject::FindByName(kCanvas);
    return go ? go->GetComponent<ManageCanvasTraining>() : nullptr;
  }

  // A missing object, an object without a Button and a disabled button all read as false, so an
  // expected false says nothing about whether the path exists. Visibility is not part of the
  // answer: the result button is shown but not enabled while a training runs.
  static bool Enabled(const std::string& path) {
    GameObject* go = Find(path);
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable;
  }
  static GameObject* Card(int unitId) {
    return Utils::GetGameObjectByRTNameFromParent(Find(kSelection), scenes::UnitCardName(unitId));
  }

  // Opens the selection of the current room, picks the unit and attribute k
  // and starts; true when every tap landed.
  static bool Train(int unitId, int attr) {
    // The room is asked of the controller, so the training starts in whichever room is on display.
    // The && chain keeps the player's order and stops at the first tap that does not land.
    const int room = GameObject::FindByName(kCanvas)->GetComponent<ManageCanvasTraining>()->GetActualRoomIndex();
    return UiTest::ClickPath(Room(room) + "/UnitHolder/ButtonUnitSlot") && UiTest::Click(Card(unitId)) &&
           UiTest::ClickPath(std::string(kSelection) + "/AttributeButtons/" + AttrButton(attr)) &&
           UiTest::ClickPath(std::string(kSelection) + "/ButtonStartTraining");
  }
  static std::string AttrButton(int attr) {
    // The order must match UnitAttrTypes, since tests use the same number for the button and the
    // enum: 1 is Attr_Attack and ATTACK, 2 is Attr_Defense and DEFENSE.
    static const char* const names[] = {"Attr_Health", "Attr_Attack", "Attr_Defense", "Attr_Speed"};
    return names[attr];
  }
  // Reads through the shared state pointer on each call, so after NextLaunch it gives the level
  // that was loaded, not the one from the earlier run.
  static int TrainingLevel(int unitId, UnitAttrTypes attr) {
    return EstadoJuego::estadoJuego->units->GetUnitById(unitId)->GetActualTrainingLevel(attr);
  }
};

// ---------------------------------------------------------------- countdown

TEST_F(TrainingScreenTest, TheCountdownReachesZeroAndTheResultOpensOnlyPastThreeHours) {
  EstadoJuego* state = Player();
  ManageCanvasTraining* screen = Open();
  ASSERT_NE(screen, nullptr);
  // A free room shows the whole duration, the same text as a training that has just started, so
  // the text alone does not tell the two apart.
  EXPECT_EQ(ui::ShownText(Find(Room(0) + "/Time")), "03:00:00");
  // Opening the screen runs frames, so the clock is put on kTen again just before the taps;
  // startTime can then be compared exactly.
  SetClock(kTen);
  ASSERT_TRUE(Train(Unit0(), 1));
  ASSERT_EQ(state->trainingRooms[0].idUnit, Unit0());
  EXPECT_EQ(state->trainingRooms[0].startTime, kTen);
  EXPECT_EQ(ui::ShownText(Find(Room(0) + "/Time")), "03:00:00");

  struct Case {
    int hour, minute, second;  // what the clock reads at the countdown's pass
    const char* shown;
    // Whether the result button can be pressed; the button itself is visible in each of the cases.
    bool collectable;
    bool finishNowOffered;
  };
  // The training starts at 10:00:00 and lasts three hours, so 11:30:00 leaves 01:30:00. At
  // 13:00:00 the countdown already reads zero, yet the result is still closed and finishing early
  // is still offered; one second later the two swap. At 15:00:00 the text stays at zero instead of
  // going negative.
  const Case cases[] = {
      {10, 0, 1, "02:59:59", false, true}, {11, 30, 0, "01:30:00", false, true}, {13, 0, 0, "00:00:00", false, true},
      {13, 0, 1, "00:00:00", true, false}, {15, 0, 0, "00:00:00", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + std::string(" at ") + std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                 std::to_string(c.second));
    // The clock is set one second early because OneSecond brings it to the case's time while the
    // countdown makes its pass.
    SetClock(DateTime::Utc(2026, 3, 4, c.hour, c.minute, c.second) - TimeSpan::FromSeconds(1));
    OneSecond();
    EXPECT_EQ(ui::ShownText(Find(Room(0) + "/Time")), c.shown);
    EXPECT_TRUE(Shown(Room(0) + "/ButtonGetResult"));
    EXPECT_EQ(Enabled(Room(0) + "/ButtonGetResult"), c.collectable);
    EXPECT_EQ(Shown(Room(0) + "/ButtonFinishNow"), c.finishNowOffered);
  }
}

TEST_F(TrainingScreenTest, RemainingTimeReadsHoursMinutesAndSeconds) {
  struct Case {
    long long seconds;
    const char* text;
  };
  // 3600 + 61 seconds carries into all three fields, giving 01:01:01, and a negative remainder is
  // held at zero.
  for (const Case& c : {Case{10800, "03:00:00"}, Case{10799, "02:59:59"}, Case{3600 + 61, "01:01:01"},
                        Case{0, "00:00:00"}, Case{-5, "00:00:00"}})
    EXPECT_EQ(ManageCanvasTraining::FormatRemaining(c.seconds), c.text) << c.seconds;
}

// ---------------------------------------------------------------- starting and collecting

TEST_F(TrainingScreenTest, AStartedTrainingIsSavedAndCollectedAfterARestart) {
  SaveToDisk();
  EstadoJuego* state = Player();
  // The starting state is written before the screen opens, so a training found after the restart
  // can only come from the save made when it was started.
  state->Guardar();
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Train(Unit0(), 2));
  EXPECT_EQ(Recorder().PlayCount("training/start"), 1);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("training/start")->volume, 0.5f);
  EXPECT_EQ(Count("training_start"), 1);
  // Back to the rooms: the room shows the unit and the attribute in training.
  EXPECT_FALSE(Shown(kSelection));
  EXPECT_TRUE(Shown(Room(0) + "/UnitHolder"));
  EXPECT_FALSE(Shown(Room(0) + "/UnitHolder/ButtonUnitSlot"));
  // One child is the slot button, now hidden; the other is the unit in training.
  EXPECT_EQ(Find(Room(0) + "/UnitHolder")->childCount(), 2);
  EXPECT_TRUE(Shown(Room(0) + "/Frame/AttrIcon"));
  EXPECT_EQ(Find(Room(0) + "/Frame/AttrIcon")->GetComponent<eng::Image>()->sprite, "training/attr_defense");

  // The next launch, four hours later, reads the room back from the file.
  const int before = TrainingLevel(Unit0(), UnitAttrTypes::DEFENSE);
  // Four hours is past the three-hour duration, so the room comes back ready to collect and no
  // longer offers to finish early.
  state = NextLaunch(kTen + TimeSpan::FromHours(4));
  ASSERT_EQ(state->trainingRooms[0].idUnit, Unit0());
  ASSERT_EQ(state->trainingRooms[0].attrTypeSelected, UnitAttrTypes::DEFENSE);
  ManageCanvasTraining* screen = Open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(Enabled(Room(0) + "/ButtonGetResult"));
  EXPECT_FALSE(Shown(Room(0) + "/ButtonFinishNow"));
  ASSERT_TRUE(UiTest::ClickPath(Room(0) + "/ButtonGetResult"));
  EXPECT_EQ(Count("training_end"), 1);
  EXPECT_TRUE(Shown("CanvasTraining/PanelTrainingCompleted"));
  EXPECT_TRUE(Shown("CanvasTraining/PanelTrainingCompleted/Panel/AttrImages/Defense"));
  // The panel holds two children of its own and the trained unit makes three. The count must fall
  // back to two once the panel closes, or units would pile up from one result to the next.
  EXPECT_EQ(Find("CanvasTraining/PanelTrainingCompleted/Panel/UnitTrainingCompleted")->childCount(), 3);
  EXPECT_EQ(Recorder().PlayCount("training/end"), 1);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("training/end")->volume, 0.3f);
  EXPECT_EQ(TrainingLevel(Unit0(), UnitAttrTypes::DEFENSE), before + 1);
  EXPECT_TRUE(state->trainingRooms[0].IsFree());
  Frames(130, kFrame);  // the result stays 2 s
  EXPECT_FALSE(Shown("CanvasTraining/PanelTrainingCompleted"));
  EXPECT_FALSE(Shown("CanvasTraining/PanelTrainingCompleted/Panel/AttrImages/Defense"));
  EXPECT_EQ(Find("CanvasTraining/PanelTrainingCompleted/Panel/UnitTrainingCompleted")->childCount(), 2);
  EXPECT_TRUE(Shown(Room(0) + "/UnitHolder/ButtonUnitSlot"));
  EXPECT_EQ(ui::ShownText(Find(Room(0) + "/Time")), "03:00:00");

  // And the collection is on disk.
  state = NextLaunch(kTen + TimeSpan::FromHours(5));
  EXPECT_TRUE(state->trainingRooms[0].IsFree());
  EXPECT_EQ(TrainingLevel(Unit0(), UnitAttrTypes::DEFENSE), before + 1);
}

// The refused unit is tried first, while nothing is selected, so unitSelected staying at -1 shows
// that the tap had no effect. The second unit then shows that the refusal concerns the busy unit
// and not the whole room.
TEST_F(TrainingScreenTest, AUnitInTrainingCannotBeChosenForASecondRoom) {
  EstadoJuego* state = Player();
  state->battlePass.actualLevel = 5;  // room 1 opens
  ManageCanvasTraining* screen = Open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(Train(Unit0(), 0));
  ASSERT_TRUE(UiTest::ClickPath("CanvasTraining/ButtonNextRoom"));
  ASSERT_EQ(screen->GetActualRoomIndex(), 1);
  ASSERT_TRUE(UiTest::ClickPath(Room(1) + "/UnitHolder/ButtonUnitSlot"));
  EXPECT_FALSE(Card(Unit0())->GetComponent<eng::Button>()->interactable);
  EXPECT_FALSE(UiTest::Click(Card(Unit0())));
  EXPECT_EQ(screen->unitSelected, -1);
  EXPECT_FALSE(Enabled(std::string(kSelection) + "/ButtonStartTraining"));
  // Another owned unit can.
  EXPECT_TRUE(UiTest::Click(Card(Unit1())));
  EXPECT_EQ(screen->unitSelected, Unit1());
  // Once a unit is picked, its slot takes the place of the list it was picked from.
  EXPECT_TRUE(Shown(std::string(kSelection) + "/SelectedWarriorSlot"));
  EXPECT_FALSE(Shown(std::string(kSelection) + "/UnitLists/UnitList0"));
}

TEST_F(TrainingScreenTest, AnAttributeAtTrainingLevelSixCannotBeChosenAndAnEarlierChoiceIsCleared) {
  for (int attr = 0; attr < 4; ++attr) {
    SCOPED_TRACE(attr);
    // Each attribute gets a new run, so neither the level of 6 nor a selection is carried over
    // from the previous pass.
    Fresh();
    EstadoJuego* state = Player();
    UnitAttributes& a = state->unitAttributes.at(std::size_t(Unit0()));
    // Pointers in the same order as AttrButton, so one index picks the level to raise and the
    // button expected to close.
    int* levels[] = {&a.currentTrainingHealthLevel, &a.currentTrainingAttackLevel, &a.currentTrainingDefenseLevel,
                     &a.currentTrainingSpeedLevel};
    *levels[attr] = 6;
    ManageCanvasTraining* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(UiTest::ClickPath(Room(0) + "/UnitHolder/ButtonUnitSlot"));
    // The attribute is chosen before the unit on purpose: with no unit picked its button is still
    // open, and only picking the unit reveals that the level is at its limit. The choice already
    // made then has to be dropped.
    ASSERT_TRUE(UiTest::ClickPath(std::string(kSelection) + "/AttributeButtons/" + AttrButton(attr)));
    ASSERT_EQ(screen->attrTypeSelected, UnitAttrTypes(attr));
    ASSERT_TRUE(UiTest::Click(Card(Unit0())));
    EXPECT_EQ(screen->attrTypeSelected, std::nullopt);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(Enabled(std::string(kSelection) + "/AttributeButtons/" + AttrButton(k)), k != attr) << k;
    // A unit alone is not enough to start; with the attribute cleared, the button waits for
    // another one.
    EXPECT_FALSE(Enabled(std::string(kSelection) + "/ButtonStartTraining"));
    EXPECT_FALSE(UiTest::ClickPath(std::string(kSelection) + "/AttributeButtons/" + AttrButton(attr)));
    // The next attribute, wrapping at the end: for speed, 3, it is (3 + 1) % 4 = 0, health.
    const int other = (attr + 1) % 4;
    ASSERT_TRUE(UiTest::ClickPath(std::string(kSelection) + "/AttributeButtons/" + AttrButton(other)));
    EXPECT_TRUE(Enabled(std::string(kSelection) + "/ButtonStartTraining"));
    // Cancelling clears both choices and gives every attribute back.
    ASSERT_TRUE(UiTest::ClickPath(std::string(kSelection) + "/ButtonCancel"));
    EXPECT_EQ(screen->unitSelected, -1);
    EXPECT_EQ(screen->attrTypeSelected, std::nullopt);
    EXPECT_TRUE(Enabled(std::string(kSelection) + "/AttributeButtons/" + AttrButton(attr)));
    EXPECT_TRUE(Shown(Room(0)));
  }
}

// ---------------------------------------------------------------- locked rooms

TEST_F(TrainingScreenTest, ARoomIsDrawnLockedOnlyWhileFreeAndUnderItsPassLevel) {
  struct Case {
    const char* what;
    int passLevel;
    int room;
    bool busy;
    bool locked;
  };
  const Case cases[] = {
      {"room 4 (level 20) at pass 19", 19, 4, false, true},
      {"room 4 at pass 20", 20, 4, false, false},
      {"room 4 busy since before the pass was reset", 19, 4, true, false},
      {"room 0 at pass 0", 0, 0, false, false},
      {"room 7 (level 50) at pass 49", 49, 7, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    EstadoJuego* state = Player();
    state->battlePass.actualLevel = c.passLevel;
    // The training is written straight into the state, as the selection cannot be opened in a
    // locked room. It began an hour ago, so two hours remain and the room is still counting down.
    if (c.busy) {
      state->trainingRooms[std::size_t(c.room)].idUnit = Unit1();
      state->trainingRooms[std::size_t(c.room)].attrTypeSelected = UnitAttrTypes::SPEED;
      state->trainingRooms[std::size_t(c.room)].startTime = kTen - TimeSpan::FromHours(1);
    }
    ManageCanvasTraining* screen = Open();
    ASSERT_NE(screen, nullptr);
    // Goes to the room directly, whatever its distance from room 0, where the screen opens.
    screen->ShowRoom(c.room);
    // For the busy room 4 at pass 19 this expects false even though no lock is drawn.
    EXPECT_EQ(state->trainingRooms[std::size_t(c.room)].unlocked,
              c.passLevel >= state->trainingRooms[std::size_t(c.room)].minBattlePassLevel);
    EXPECT_EQ(Shown(Room(c.room) + "/Lock"), c.locked);
    EXPECT_TRUE(Shown(Room(c.room) + "/Frame"));
    EXPECT_EQ(Shown(Room(c.room) + "/Time"), !c.locked);
    // The slot that opens the selection is offered only in a free, open room.
    EXPECT_EQ(Shown(Room(c.room) + "/UnitHolder/ButtonUnitSlot"), !c.locked && !c.busy);
    // Checks only that the button is shown; in the busy case it cannot be pressed yet.
    EXPECT_EQ(Shown(Room(c.room) + "/ButtonGetResult"), c.busy);
  }
}

TEST_F(TrainingScreenTest, ExactlyOneRoomIsShownAndThePagingWrapsAround) {
  Player();
  ManageCanvasTraining* screen = Open();
  ManageMainScene* menu = GameObject::FindByName("ManageMainScene")->GetComponent<ManageMainScene>();
  ASSERT_NE(screen, nullptr);
  auto shownRooms = [] {
    int n = 0;
    // Shown gives a bool, so the sum is the number of visible rooms among indices 0 to 7.
    for (int i = 0; i < 8; ++i) n += Shown(Room(i));
    return n;
  };
  struct Case {
    const char* button;
    int room;
  };
  // Each step goes on from the room the last one reached. From room 0, back wraps to 7 and forward
  // wraps to 0 again; the rest move by one.
  for (const Case& c : {Case{"ButtonPrevRoom", 7}, Case{"ButtonNextRoom", 0}, Case{"ButtonNextRoom", 1},
                        Case{"ButtonNextRoom", 2}, Case{"ButtonPrevRoom", 1}}) {
    ASSERT_TRUE(UiTest::ClickPath(std::string(kCanvas) + "/" + c.button));
    EXPECT_EQ(screen->GetActualRoomIndex(), c.room);
    EXPECT_EQ(shownRooms(), 1);
  }
  // The close button goes back to the menu (between frames the scene goes at
  // once, the button with it) and frees it for the next screen.
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(ManageCanvasTraining::kSceneName));
  const int clicks = Clicks();
  // The tap's result is not asserted, because the button vanishes with its scene; the click count
  // going up by one shows that it landed.
  UiTest::ClickPath(std::string(kCanvas) + "/ButtonClose");
  Frames(2, kFrame);
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasTraining::kSceneName));
  EXPECT_FALSE(menu->sceneLoadedActive);
}

// ---------------------------------------------------------------- finish now

struct AdCase {
  // Becomes the suffix of the generated test's name, so it may hold only letters and digits, and
  // no two cases may share it.
  const char* name;
  DesktopAdsMode mode;
  bool paid;
};

class TrainingAdTest : public TrainingScreenTest, public ::testing::WithParamInterface<AdCase> {};

// One body serves all three outcomes: amounts that change only on payment are written as a base
// plus a conditional part, so the unpaid cases also prove that nothing was granted.
TEST_P(TrainingAdTest, TheFinishNowAdPaysTenAdCoinsAndCollectsOrShowsTheNoAdsPanel) {
  const AdCase& c = GetParam();
  DesktopAdsSettings settings;
  settings.mode = c.mode;
  // A short ad, which the 90 frames run after the tap are enough to finish.
  settings.seconds = 0.5;
  DesktopAdsService::settingsOverride = settings;
  EstadoJuego* state = Player();
  ASSERT_NE(RewardedVideo::Create(), nullptr);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Train(Unit0(), 1));
  // Coins, level and save count are read after the training has started, so the differences below
  // belong to the finish-now tap alone.
  const int coins = state->equipment.adsCoins;
  const int level = TrainingLevel(Unit0(), UnitAttrTypes::ATTACK);
  const int saves = state->saveRequests;
  int refreshCoins = 0;
  // A bare component that counts the message. It starts observing only now, so earlier refreshes
  // are not counted.
  auto* watcher = GameObject::Create("Watcher")->AddComponent<eng::Component>();
  watcher->RegisterMessage(Msg::RefreshCoins, [&refreshCoins] { ++refreshCoins; });
  NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::RefreshCoins);
  ASSERT_TRUE(UiTest::ClickPath(Room(0) + "/ButtonFinishNow"));
  Frames(90, kFrame);  // the ad plays to its end
  EXPECT_EQ(state->equipment.adsCoins, coins + (c.paid ? 10 : 0));
  EXPECT_EQ(state->numDailyUsesEndTrainingNow, c.paid ? 1 : 0);
  EXPECT_EQ(TrainingLevel(Unit0(), UnitAttrTypes::ATTACK), level + (c.paid ? 1 : 0));
  EXPECT_EQ(state->trainingRooms[0].IsFree(), c.paid);
  EXPECT_EQ(Shown("CanvasTraining/NoAdsAvailablePanel"), !c.paid);
  EXPECT_EQ(Count("training_end"), c.paid ? 1 : 0);
  EXPECT_EQ(refreshCoins, c.paid ? 1 : 0);  // the currency bar redraws
  if (c.paid) {
    EXPECT_TRUE(Shown("CanvasTraining/PanelTrainingCompleted"));
    // Compared as "more than before", since the number of saves made along the way is not part of
    // the rule.
    EXPECT_GT(state->saveRequests, saves);
    return;
  }
  // From here on only the unpaid cases run: closing the panel leaves the training going and the
  // offer open for another try.
  ASSERT_TRUE(UiTest::ClickPath("CanvasTraining/NoAdsAvailablePanel/Panel/ButtonClose"));
  EXPECT_FALSE(Shown("CanvasTraining/NoAdsAvailablePanel"));
  EXPECT_TRUE(Shown(Room(0) + "/ButtonFinishNow"));
}

INSTANTIATE_TEST_SUITE_P(Training, TrainingAdTest,
                         ::testing::Values(AdCase{"paid", DesktopAdsMode::Ready, true},
                                           AdCase{"noAd", DesktopAdsMode::NoFill, false},
                                           AdCase{"failing", DesktopAdsMode::Fail, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three uses a day are allowed. The test starts at two, spends the third, and then follows the
// count through a later launch on the same day and one on the next.
TEST_F(TrainingScreenTest, AfterTheThirdFinishNowOfTheDayTheOfferWaitsForTheNextDay) {
  SaveToDisk();
  EstadoJuego* state = Player();
  state->numDailyUsesEndTrainingNow = 2;
  // The text is day, month, year and has to match the fixture's date, 4 March 2026; otherwise the
  // daily check would reset the count of 2 on opening.
  state->challenges.idDays = "04032026";  // today's daily check has run
  state->Guardar();
  ManageCanvasTraining* screen = Open();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(state->numDailyUsesEndTrainingNow, 2);
  ASSERT_TRUE(Train(Unit0(), 3));
  ASSERT_TRUE(Shown(Room(0) + "/ButtonFinishNow"));
  // Posting the message stands in for a watched ad, so no ad service has to be set up.
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::GetResultNowReward);  // the ad paid out
  EXPECT_EQ(state->numDailyUsesEndTrainingNow, 3);
  Frames(2, kFrame);
  EXPECT_TRUE(Shown("CanvasTraining/AdCoinsReward/Content"));  // the ad coins pop up
  // Waits until the result and the coins have gone, so that the next training can be started on a
  // clear screen.
  Frames(130, kFrame);
  EXPECT_FALSE(Shown("CanvasTraining/AdCoinsReward/Content"));
  // The same unit can be trained again at once, as its room was freed. With the count at three,
  // the new training shows its result button but no way to finish early.
  ASSERT_TRUE(Train(Unit0(), 3));
  EXPECT_TRUE(Shown(Room(0) + "/ButtonGetResult"));
  EXPECT_FALSE(Shown(Room(0) + "/ButtonFinishNow"));

  // Later the same day: still none.
  state = NextLaunch(kTen + TimeSpan::FromHours(1));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(state->numDailyUsesEndTrainingNow, 3);
  EXPECT_FALSE(Shown(Room(0) + "/ButtonFinishNow"));
  // The next day the uses start over: the next training offers it again.
  state = NextLaunch(kTen + TimeSpan::FromHours(24));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(state->numDailyUsesEndTrainingNow, 0);
  ASSERT_TRUE(UiTest::ClickPath(Room(0) + "/ButtonGetResult"));
  Frames(130, kFrame);
  ASSERT_TRUE(Train(Unit0(), 3));
  EXPECT_TRUE(Shown(Room(0) + "/ButtonFinishNow"));
}

// ---------------------------------------------------------------- the trainer

TEST_F(TrainingScreenTest, TheFirstVisitWalksThroughTheTrainersThreeLinesInThePlayersLanguage) {
  const Content::GameContent* content = Content::Current();
  ASSERT_NE(content, nullptr);
  const TrainingTexts& texts = content->trainingTexts;
  ASSERT_EQ(texts.dialog.size(), 3u);
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    Fresh();
    SaveToDisk();
    EstadoJuego* state = State(language);
    state->isFirstTimeTraining = true;
    ManageCanvasTraining* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Shown("CanvasTraining/TutorialPanel"));
    // The flag is cleared as the screen opens, not after the last line, so leaving halfway does
    // not bring the tour back.
    EXPECT_FALSE(state->isFirstTimeTraining);
    for (int step = 0; step < 3; ++step) {
      const std::string frame = "CanvasTraining/TutorialPanel/DialogFrame_" + std::to_string(step);
      EXPECT_TRUE(Shown(frame));
      // The next button stays hidden while a line is being typed, so a line cannot be skipped; the
      // tap below works only after the wait.
      EXPECT_FALSE(Shown("CanvasTraining/TutorialPanel/ButtonNextDialog"));
      Frames(200, kFrame);  // typed out
      const TrainingTexts::Line& line = texts.dialog[std::size_t(step)];
      EXPECT_EQ(ui::ShownText(Find(frame + "/Text")), language == 0 ? line.textES : line.textEN);
      ASSERT_TRUE(UiTest::ClickPath("CanvasTraining/TutorialPanel/ButtonNextDialog"));
      EXPECT_EQ(screen->tutorialStep, step + 1);
    }
    EXPECT_FALSE(Shown("CanvasTraining/TutorialPanel"));
    EXPECT_TRUE(Shown("CanvasTraining/TrainingMaster"));
    // The flag was saved: the next launch greets instead.
    state = NextLaunch(kTen + TimeSpan::FromHours(1));
    EXPECT_FALSE(state->isFirstTimeTraining);
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(Shown("CanvasTraining/TutorialPanel"));
  }
}

// The greeting is not fixed, so each frame is looked at: exactly one may be visible, and its text
// must be the line with the same index.
TEST_F(TrainingScreenTest, EachVisitGreetsWithOneAuthoredLine) {
  Player(0);
  ASSERT_NE(Open(), nullptr);
  const TrainingTexts& texts = Content::Current()->trainingTexts;
  // Lets the greeting finish typing, since the full text is compared.
  Frames(200, kFrame);
  int shown = 0;
  for (std::size_t i = 0; i < texts.greetings.size(); ++i) {
    const std::string frame = "CanvasTraining/TrainingMaster/Greeting_" + std::to_string(i);
    if (!Shown(frame)) continue;
    ++shown;
    EXPECT_EQ(ui::ShownText(Find(frame + "/Text")), texts.greetings[i].textES);
  }
  EXPECT_EQ(shown, 1);
}

}  // namespace
