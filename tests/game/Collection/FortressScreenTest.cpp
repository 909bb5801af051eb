// The fortress screen: opened from the menu's team zone, it shows the
// equipped fortress's three attributes with their levels, values and prices,
// upgrades them for coins and, once all three stand at level 6, takes the
// next fortress of the catalog with its upgrade animation.
#include "CollectionFixture.h"
#include "Domain/FortressAttributes.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Fortresses.h"
#include "UI/ManageCanvasFortress.h"

namespace {

// Checks the fortress screen through taps and direct calls, with each test starting from
// OpenFortress, which fills `state`, saves it and then opens the screen. Levels are kept per
// fortress id, separately from the id that is equipped, so taking the next fortress moves the id
// and leaves the old levels alone. That change is made and saved at once, while the picture and
// the rows wait for the animation to end; the animation tests therefore step frames and look at
// `state` and the display separately.
const std::string kScreen = "CanvasFortress";
const std::string kNext = kScreen + "/NextFortressArea/ButtonNextFortress";
const std::string kPictures = kScreen + "/FortressArea/BaseFortress";

// Where one attribute row keeps its level marks, its upgrade button and its value text.
struct RowPaths {
  std::string bar, button, value;
};
RowPaths Row(const char* name) {
  const std::string row = kScreen + "/" + name;
  return {row + "/Values", row + "/ButtonUpgrade", row + "/Value"};
}
// These are built when the program starts and use kScreen, so they must stay below it: objects at
// this scope are initialised in the order they are written.
const RowPaths kHealth = Row("HealthRow"), kDefense = Row("DefenseRow"), kMana = Row("ManaRow");

class FortressScreenTest : public CollectionTest {
 protected:
  // The menu with fortress `id` equipped at the given levels, then the screen from its button.
  // `nextLevels` are the saved levels of the fortress after it.
  void OpenFortress(int id, FortressAttributes levels, int coins, FortressAttributes nextLevels = {}) {
    // This creates `state`, so it has to come before the values are set. They in turn go in before
    // the screen opens, so that its first drawing shows them.
    OpenTeamZone();
    state->equipment.fortress = id;
    state->equipment.coins = coins;
    state->fortressAttributes[std::size_t(id)] = levels;
    // The last fortress has no successor, so nothing is written past the end of the array.
    if (id + 1 < int(state->fortressAttributes.size())) state->fortressAttributes[std::size_t(id + 1)] = nextLevels;
    // Gives the file the starting values, against which a refused upgrade can be compared after
    // Reload.
    state->Guardar();
    ASSERT_TRUE(OpenScreen("ButtonFortress", ManageCanvasFortress::kSceneName));
  }
  static ManageCanvasFortress* Screen() {
    auto all = eng::FindObjectsOfType<ManageCanvasFortress>(true);
    return all.empty() ? nullptr : all.front();
  }
  const Fortress& FortressOf(int id) { return *state->fortresses->GetFortressById(id); }
  FortressAttributes& Levels(int id) { return state->fortressAttributes[std::size_t(id)]; }

  // The mark of the level bar on show; -1 when none or several.
  static int BarLevel(const std::string& bar) {
    // A mark's place among the bar's children is the level it stands for. With only mark 2 on, the
    // result is 2; with marks 2 and 4 on, the second one found turns it into -1.
    eng::GameObject* go = Find(bar);
    int shown = -1;
    for (int k = 0; k < go->childCount(); ++k)
      if (go->GetChild(k)->activeSelf()) {
        if (shown >= 0) return -1;
        shown = k;
      }
    return shown;
  }
  // What one attribute row shows: its bar's level and its value; every row
  // also shows `price` on its upgrade button, which takes taps.
  struct RowShows {
    // A reference, so the paths must outlive the list; the row constants above do.
    const RowPaths& row;
    int level;
    int value;
  };
  // Not for a row at level 6, whose button reads MAX and takes no taps.
  static void ExpectRows(std::initializer_list<RowShows> rows, int price) {
    for (const RowShows& r : rows) {
      SCOPED_TRACE(r.row.bar);
      EXPECT_EQ(BarLevel(r.row.bar), r.level);
      EXPECT_EQ(Shows(r.row.value), std::to_string(r.value));
      EXPECT_EQ(Shows(r.row.button), std::to_string(price));
      EXPECT_TRUE(Enabled(r.row.button));
    }
  }
  // The fortress pictures on show, by name.
  static std::vector<std::string> PicturesShown() {
    // All active pictures are collected, so comparing with a single name also proves that no other
    // picture is on.
    std::vector<std::string> names;
    for (eng::GameObject* child : Find(kPictures)->children())
      if (child->activeSelf()) names.push_back(child->name);
    return names;
  }
};

TEST_F(FortressScreenTest, OpensFromTheMenuWithTheEquippedFortressAndCloses) {
  OpenFortress(0, {2, 0, 5}, 3000);
  EXPECT_TRUE(menu->sceneLoadedActive);
  const Fortress& f = FortressOf(0);
  // One picture for each fortress, ids 0 to 14.
  EXPECT_EQ(Find(kPictures)->childCount(), 15);
  EXPECT_EQ(PicturesShown(), std::vector<std::string>{f.fortressName});
  // Health grows 20 a level and mana 15, so level 2 adds 40 and level 5 adds 75; defense at level
  // 0 is the bare base value.
  ExpectRows({{kHealth, 2, f.baseHealth + 40}, {kDefense, 0, f.baseDefense}, {kMana, 5, f.baseMana + 75}}, f.basePrice);
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_EQ(Shows(kScreen + "/Coins/Text"), "3000");
  const int clicks = Clicks();
  eng::UiTest::ClickPath(kScreen + "/ButtonClose");  // the button goes with its scene
  Frames(1, kFrame);
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasFortress::kSceneName));
  EXPECT_FALSE(menu->sceneLoadedActive);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(FortressScreenTest, APaidUpgradeRaisesTheLevelAndTellsTheMenuAndTheCurrencyBar) {
  OpenFortress(0, {0, 3, 0}, 2500);
  WatchMessages({Msg::RefreshCoins, Msg::RefreshMainInfo});
  const Fortress& f = FortressOf(0);
  ASSERT_TRUE(eng::UiTest::ClickPath(kDefense.button));
  EXPECT_EQ(Levels(0), (FortressAttributes{0, 4, 0}));
  // At a base price of 1000, 2500 coins become 1500.
  EXPECT_EQ(state->equipment.coins, 2500 - f.basePrice);
  EXPECT_EQ(BarLevel(kDefense.bar), 4);
  // Defense grows by 1 a level, so level 4 adds 4.
  EXPECT_EQ(Shows(kDefense.value), std::to_string(f.baseDefense + 4));
  EXPECT_EQ(Shows(kScreen + "/Coins/Text"), std::to_string(2500 - f.basePrice));
  EXPECT_EQ(Plays("fortressui/upgrade"), 1);
  EXPECT_FLOAT_EQ(LastVolume("fortressui/upgrade"), 0.5f);
  // The order counts too: the coins are announced before the menu's main information.
  EXPECT_EQ(posted, (std::vector<std::string>{Msg::RefreshCoins, Msg::RefreshMainInfo}));
  EXPECT_EQ(EventNames().back(), "fortress_upgrade");
  EstadoJuego* saved = Reload();
  EXPECT_EQ(saved->fortressAttributes[0], (FortressAttributes{0, 4, 0}));
  EXPECT_EQ(saved->equipment.coins, 2500 - f.basePrice);
}

TEST_F(FortressScreenTest, ARefusedUpgradePlaysTheFailSoundAndChangesNothing) {
  struct Case {
    const char* what;
    FortressAttributes levels;
    int coins;
  };
  // Each case leaves one reason to refuse: 999 coins miss a price of 1000 by one, and a million
  // coins rule out money at level 6.
  const Case cases[] = {
      {"one coin short", {1, 1, 1}, 999},
      {"at the top level", {6, 6, 6}, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    UseSaveFile();
    Recorder().Clear();
    OpenFortress(0, c.levels, c.coins);
    ManageCanvasFortress* screen = Screen();
    // The first case is one coin short only while this price holds, so a change to the catalog
    // stops the test here.
    ASSERT_EQ(FortressOf(0).basePrice, 1000);
    // The three operations themselves, as the buttons call them.
    screen->UpgradeLifeButton();
    screen->UpgradeDefenseButton();
    screen->UpgradeManaButton();
    EXPECT_EQ(Plays("ui/error"), 3);
    EXPECT_FLOAT_EQ(LastVolume("ui/error"), 0.5f);
    EXPECT_EQ(Plays("fortressui/upgrade"), 0);
    EXPECT_EQ(Levels(0), c.levels);
    EXPECT_EQ(state->equipment.coins, c.coins);
    // Opening the menu or the screen may log events of its own, so only the last name is checked,
    // and an empty list is accepted before back() is used.
    EXPECT_TRUE(EventNames().empty() || EventNames().back() != "fortress_upgrade");
    EstadoJuego* saved = Reload();
    EXPECT_EQ(saved->fortressAttributes[0], c.levels);
    EXPECT_EQ(saved->equipment.coins, c.coins);
  }
}

TEST_F(FortressScreenTest, AnAttributeAtLevelSixShowsMaxOnADisabledButton) {
  OpenFortress(0, {6, 5, 0}, 0);
  EXPECT_EQ(BarLevel(kHealth.bar), 6);
  EXPECT_EQ(Shows(kHealth.button), "MAX");
  EXPECT_FALSE(Enabled(kHealth.button));
  EXPECT_FALSE(Find(kHealth.button + "/Icon")->GetComponent<eng::Image>()->enabled());
  // Below the top the price shows, even without the coins for it: on a grey face.
  EXPECT_EQ(Shows(kDefense.button), "1000");
  EXPECT_TRUE(Enabled(kDefense.button));
  // Grey is only a look: the button stays enabled, so a tap without enough coins reaches the
  // operation and is refused there.
  EXPECT_EQ(Find(kDefense.button)->GetComponent<eng::Image>()->sprite, "ui/button_grey");
  // Exactly the price is enough. The coins are changed behind the screen's back, so it has to be
  // redrawn by hand.
  state->equipment.coins = 1000;
  Screen()->ShowFortressInfo();
  EXPECT_EQ(Find(kDefense.button)->GetComponent<eng::Image>()->sprite, "ui/button_green");
  EXPECT_TRUE(Find(kDefense.button + "/Icon")->GetComponent<eng::Image>()->enabled());
}

TEST_F(FortressScreenTest, ShownAgainTheScreenRedrawsEveryRow) {
  OpenFortress(2, {1, 2, 3}, 0);
  eng::GameObject* screen = Find(kScreen);
  screen->SetActive(false);
  // Changed while the screen is hidden. Each row gets a different level, so a row left undrawn
  // would show its old one: 1, 2 or 3.
  Levels(2) = {6, 0, 5};
  screen->SetActive(true);
  EXPECT_EQ(BarLevel(kHealth.bar), 6);
  EXPECT_EQ(Shows(kHealth.button), "MAX");
  EXPECT_FALSE(Enabled(kHealth.button));
  EXPECT_EQ(BarLevel(kDefense.bar), 0);
  EXPECT_EQ(Shows(kMana.value), std::to_string(FortressOf(2).baseMana + 75));
  EXPECT_EQ(PicturesShown(), std::vector<std::string>{FortressOf(2).fortressName});
}

TEST_F(FortressScreenTest, TheNextFortressWaitsForTheLastPaidUpgrade) {
  // One defense level is missing and the coins are ample, so a single upgrade decides whether the
  // next fortress is offered.
  OpenFortress(3, {6, 5, 6}, 5000);
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_FALSE(eng::UiTest::ClickPath(kNext));
  ASSERT_TRUE(eng::UiTest::ClickPath(kDefense.button));
  EXPECT_TRUE(FortressOf(3).IsFull());
  EXPECT_TRUE(Enabled(kNext));
  EXPECT_EQ(Shows(kDefense.button), "MAX");
}

TEST_F(FortressScreenTest, TheLastFortressNeverOffersANextOne) {
  // All three levels are full, which would offer the next fortress on any earlier one; here only
  // the end of the catalog prevents it.
  OpenFortress(14, {6, 6, 6}, 0);
  EXPECT_EQ(PicturesShown(), std::vector<std::string>{FortressOf(14).fortressName});
  EXPECT_FALSE(Enabled(kNext));
  // Nor after an upgrade redraws the screen.
  Screen()->UpgradeLifeButton();
  EXPECT_FALSE(Enabled(kNext));
}

TEST_F(FortressScreenTest, TakingTheNextFortressShowsItWithItsOwnLevelsAfterTheAnimation) {
  // The next fortress's levels differ from the old sixes, so the rows reveal whose levels they
  // show.
  OpenFortress(0, {6, 6, 6}, 0, {2, 0, 4});
  // Read after OpenFortress has made its own save, so the difference is the tap's alone.
  const int saves = state->saveRequests;
  const Fortress& old = FortressOf(0);
  const Fortress& next = FortressOf(1);
  ManageCanvasFortress* screen = Screen();
  ASSERT_TRUE(eng::UiTest::ClickPath(kNext));
  // Taken and saved at once, logged at once.
  EXPECT_EQ(state->equipment.fortress, 1);
  EXPECT_EQ(state->saveRequests, saves + 1);
  EXPECT_EQ(EventNames().back(), "fortress_next_level");
  EXPECT_FALSE(Enabled(kNext));
  ASSERT_NE(screen->animator.get(), nullptr);
  EXPECT_TRUE(screen->animator->IsInState(ManageCanvasFortress::kUpgradeState));
  // For the animation's 3.05 s the old fortress stays on show.
  Frames(60, kFrame);
  EXPECT_EQ(PicturesShown(), std::vector<std::string>{old.fortressName});
  EXPECT_EQ(Plays("fortressui/build"), 1);
  EXPECT_TRUE(Shown(kScreen + "/FortressArea/UpgradeGlow"));
  Frames(60, kFrame);
  EXPECT_TRUE(Shown(kScreen + "/FortressArea/UpgradeBanner"));
  EXPECT_EQ(Plays("fortressui/fanfare"), 1);
  // 180 frames at sixty a second make 3.0 s, just short of the switch, so the old picture and
  // levels must still be there.
  Frames(60, kFrame);  // 3.0 s
  EXPECT_EQ(PicturesShown(), std::vector<std::string>{old.fortressName});
  EXPECT_EQ(BarLevel(kHealth.bar), 6);
  // 184 frames are about 3.07 s, just past the 3.05 s at which the new fortress appears.
  Frames(4, kFrame);  // past 3.05 s
  EXPECT_EQ(PicturesShown(), std::vector<std::string>{next.fortressName});
  EXPECT_FALSE(Shown(kScreen + "/FortressArea/UpgradeGlow"));
  EXPECT_FALSE(Shown(kScreen + "/FortressArea/UpgradeBanner"));
  // Level 2 health adds 2 x 20 = 40 and level 4 mana adds 4 x 15 = 60, now on the new fortress's
  // base values and price.
  ExpectRows({{kHealth, 2, next.baseHealth + 40}, {kDefense, 0, next.baseDefense}, {kMana, 4, next.baseMana + 60}},
             next.basePrice);
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_EQ(Reload()->equipment.fortress, 1);
}

TEST_F(FortressScreenTest, DuringTheAnimationTheUpgradesActOnTheNewFortress) {
  OpenFortress(0, {6, 6, 6}, 5000);
  ASSERT_TRUE(eng::UiTest::ClickPath(kNext));
  // Half a second in, the old fortress is still on show although `state` already has the new one
  // equipped.
  Frames(30, kFrame);
  Screen()->UpgradeManaButton();
  // The new fortress started with no levels, so mana goes from 0 to 1, and the coins below fall by
  // the new fortress's price, not the old one's.
  EXPECT_EQ(Levels(1), (FortressAttributes{0, 0, 1}));
  EXPECT_EQ(Levels(0), (FortressAttributes{6, 6, 6}));
  EXPECT_EQ(state->equipment.coins, 5000 - FortressOf(1).basePrice);
}

TEST_F(FortressScreenTest, ClosingDuringTheAnimationLeavesNoEffectBehind) {
  OpenFortress(0, {6, 6, 6}, 0);
  ManageCanvasFortress* screen = Screen();
  ASSERT_TRUE(eng::UiTest::ClickPath(kNext));
  // 100 frames are about 1.7 s: the banner is already up and the animation is far from its end.
  Frames(100, kFrame);
  ASSERT_TRUE(Shown(kScreen + "/FortressArea/UpgradeBanner"));
  // Hidden: the effects go and the animator stops.
  Find(kScreen)->SetActive(false);
  // The object's own switch is read because Shown would be false under a hidden screen anyway and
  // would miss an effect left on.
  EXPECT_FALSE(Find(kScreen + "/FortressArea/UpgradeBanner")->activeSelf());
  EXPECT_FALSE(Find(kScreen + "/FortressArea/UpgradeGlow")->activeSelf());
  EXPECT_FALSE(screen->animator->enabled());
}

}  // namespace
