// The army screen: opened from the menu, its army slots, unlocks and upgrades,
// what it saves and what it tells the menu.
#include <algorithm>

#include "ArmyFixture.h"
#include "UI/ManageStageSelectScene.h"
#include "scenes/StageSelectScene.h"

namespace {

using Army = std::array<int, 4>;

// Plays the army screen as a player would, with taps on cards, slots and buttons, and checks the
// result in the state, on screen, in the save, in the sounds and in the messages posted to the
// menu. Most tests seed units, cards and coins first, then call Open, because the screen draws
// from that state. The army is four slots of unit ids with -1 for an empty one, and many checks
// compare it whole. Later tests feed the tutorial's messages in order and walk one screen through
// a chain of moments to check clip volumes.
TEST_F(ArmyTest, OpensFromTheMenuWithListZeroAndTheArmyAndClosesBackToIt) {
  Owned(62);
  ManageCanvasWarriors* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
  EXPECT_EQ(screen->canvasComp->sortingOrder, 50);
  EXPECT_EQ(std::vector<bool>({Shown("UnitLists/UnitList0"), Shown("UnitLists/UnitList1"),
                               Shown("UnitLists/UnitList2")}),
            std::vector<bool>({true, false, false}));
  EXPECT_FALSE(Shown("PropsPanel"));
  EXPECT_EQ(screen->unitSelected, -1);
  // Slot 0 shows the first army's unit, the others their placeholders.
  EXPECT_FALSE(Shown("ArmySlots/Slot0/Placeholder"));
  EXPECT_EQ(At("ArmySlots/Slot0/Holder")->childCount(), 1);
  EXPECT_TRUE(Shown("ArmySlots/Slot1/Placeholder"));
  EXPECT_EQ(screen->prevArmyInSlot, (Army{62, -1, -1, -1}));
  // The objects the first-run tour points at, each once.
  for (const char* name : {"UnitLists", "ButtonList0", "ButtonList1", "ButtonList2", "UnitCard_29", "PropsPanel",
                           "ButtonUnlockUnit", "ButtonSelectUnit", "ArmySlots", "ButtonClose"}) {
    // A prefix search for "ButtonClose" also matches names such as ButtonCloseBook, so everything
    // but the exact name is dropped before counting.
    std::vector<eng::GameObject*> found = At("")->FindAllWithPrefix(name);
    std::erase_if(found, [name](eng::GameObject* g) { return g->name != name; });
    EXPECT_EQ(found.size(), 1u) << name;
  }

  // Clicks are compared as a difference, so clicks made before this point do not matter.
  const int clicks = Clicks();
  ASSERT_TRUE(Shown("ButtonClose"));
  Tap("ButtonClose");  // the scene goes at once: the tap's target with it
  Frames(2, kFrame);
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
  auto* menu = eng::GameObject::FindByName("ManageMainScene")->GetComponent<ManageMainScene>();
  EXPECT_FALSE(menu->sceneLoadedActive);
}

// The screen and the currency bar are two scenes laid over a third. Closing the screen must unload
// both and leave the one below loaded. The map opens them through its own method, the lobby case
// with two additive loads.
TEST_F(ArmyTest, OpenedFromTheMapOrTheLobbyItTakesTheCurrencyBarAlongWhenItCloses) {
  for (const char* below : {scenes::kStageSelectScene, "CustomLobbySceneOnline"}) {
    SCOPED_TRACE(below);
    Restart();
    eng::SceneManager::LoadScene(below);
    Frames(3, kFrame);
    // Both sides are C strings; wrapping one in std::string compares the text and not the
    // pointers.
    if (std::string(below) == scenes::kStageSelectScene) {
      ManageStageSelectScene* map = nullptr;
      // The component may hang under any root object, so the roots are searched until the first
      // one that has it.
      for (eng::GameObject* root : eng::SceneManager::GetActiveScene()->GetRootGameObjects())
        if (!map) map = root->GetComponentInChildren<ManageStageSelectScene>(true);
      ASSERT_NE(map, nullptr);
      map->LoadMainSceneAndOpenCanvas(true);
    } else {
      // The lobby opens the screen and the bar beside it in the same way.
      eng::SceneManager::LoadScene("CanvasWarriorsScene", eng::LoadSceneMode::Additive);
      eng::SceneManager::LoadScene("CanvasCoinsScene", eng::LoadSceneMode::Additive);
    }
    Frames(3, kFrame);
    ASSERT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
    // Both scenes must be seen loaded here, or their absence after closing would prove nothing.
    ASSERT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasCoinsScene"));
    ASSERT_TRUE(Shown("ButtonClose"));
    if (std::string(below) == scenes::kStageSelectScene)
      Tap("ButtonClose");
    else
      Screen()->UnloadScene();  // the lobby's stand-in draws above every screen: its close, untapped
    Frames(3, kFrame);
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasCoinsScene"));
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(below));
  }
}

// The remove buttons depend on how many units the army has, not on their slots: with one unit none
// shows, with two both show. Removing leaves a gap, so {62, 0, -1, -1} becomes {-1, 0, -1, -1} and
// unit 0 stays in slot 1.
TEST_F(ArmyTest, TheLastUnitCannotLeaveTheArmyAndAUnitStandsInOneSlotOnly) {
  Owned(62);
  Owned(0);
  Owned(3);
  Open();
  EXPECT_EQ(RemoveButtons(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(Tap("ArmySlots/Slot0/ButtonRemove"));

  ASSERT_TRUE(TapCard(0));
  EXPECT_TRUE(Shown("PropsPanel/ButtonSelectUnit"));
  EXPECT_FALSE(Shown("PropsPanel/ButtonUnlockUnit"));
  Recorder().Clear();
  ASSERT_TRUE(Tap("PropsPanel/ButtonSelectUnit"));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/basic", "army/card"}));
  EXPECT_EQ(state->equipment.army, (Army{62, 0, -1, -1}));
  EXPECT_EQ(RemoveButtons(), (std::vector<bool>{true, true, false, false}));
  EXPECT_FALSE(Interactable("PropsPanel/ButtonSelectUnit"));  // already in the army
  EXPECT_FALSE(Tap("PropsPanel/ButtonSelectUnit"));
  EXPECT_EQ(Reloaded()->equipment.army, (Army{62, 0, -1, -1}));

  Recorder().Clear();
  ASSERT_TRUE(Tap("ArmySlots/Slot0/ButtonRemove"));
  Frames(1, kFrame);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/basic", "army/card"}));
  EXPECT_EQ(state->equipment.army, (Army{-1, 0, -1, -1}));
  EXPECT_TRUE(Shown("ArmySlots/Slot0/Placeholder"));
  EXPECT_EQ(At("ArmySlots/Slot0/Holder")->childCount(), 0);
  EXPECT_EQ(RemoveButtons(), (std::vector<bool>{false, false, false, false}));  // unit 0 is the last one
  EXPECT_EQ(Reloaded()->equipment.army, (Army{-1, 0, -1, -1}));
  // The freed unit can join again; it takes the first free slot.
  ASSERT_TRUE(TapCard(62));
  ASSERT_TRUE(Tap("PropsPanel/ButtonSelectUnit"));
  // Unit 62 fills the gap in slot 0, ahead of unit 0, and is not put after it.
  EXPECT_EQ(state->equipment.army, (Army{62, 0, -1, -1}));
  EXPECT_FALSE(Shown("ArmySlots/Slot0/Placeholder"));
}

// The select button is disabled only for a unit already in the army. With no -1 left it still
// takes the tap for unit 5, and the refusal comes from the tap itself: the fail sound and an
// unchanged army.
TEST_F(ArmyTest, AFullArmyRefusesAnotherUnitWithTheFailSound) {
  for (int id : {62, 0, 1, 3, 5}) Owned(id);
  state->equipment.army = {62, 0, 1, 3};
  Open();
  ASSERT_TRUE(TapCard(5));
  ASSERT_TRUE(Interactable("PropsPanel/ButtonSelectUnit"));
  Recorder().Clear();
  ASSERT_TRUE(Tap("PropsPanel/ButtonSelectUnit"));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/fail"}));
  EXPECT_EQ(state->equipment.army, (Army{62, 0, 1, 3}));
}

// Unlocking needs enough cards but does not spend them: the 12 collected are still 12 in memory
// and in the save.
TEST_F(ArmyTest, UnlockingKeepsTheCardsRedrawsTheCardAndTellsTheMenu) {
  Owned(62);
  Record(29).collectedCards = 12;
  Open();
  // The picture is tinted: red is 0 while the unit is locked and 1 once it is owned.
  EXPECT_EQ(Card(29)->GetChild(0)->GetComponent<eng::Image>()->color.r, 0.f);  // a silhouette
  ASSERT_TRUE(TapCard(29));
  EXPECT_TRUE(Shown("PropsPanel/ButtonUnlockUnit"));
  EXPECT_FALSE(Shown("PropsPanel/ButtonSelectUnit"));
  ASSERT_TRUE(Interactable("PropsPanel/ButtonUnlockUnit"));
  Recorder().Clear();
  ASSERT_TRUE(Tap("PropsPanel/ButtonUnlockUnit"));
  EXPECT_TRUE(Record(29).unlocked);
  EXPECT_EQ(Record(29).collectedCards, 12);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/upgrade"}));
  // No coins change hands, so RefreshCoins is not among the messages; an upgrade posts both.
  EXPECT_EQ(posted, (std::vector<std::string>{Msg::RefreshMainInfo}));
  EXPECT_EQ(Analytics::eventNames(), (std::vector<std::string>{"warrior_unlocked"}));
  // The list's card and the panel show the owned unit.
  EXPECT_EQ(Card(29)->GetChild(0)->GetComponent<eng::Image>()->color.r, 1.f);
  EXPECT_FALSE(Card(29)->GetChild(3)->activeSelf());
  EXPECT_FALSE(Shown("PropsPanel/ButtonUnlockUnit"));
  EXPECT_TRUE(Interactable("PropsPanel/ButtonSelectUnit"));
  // The unlock flash shows, then hides itself.
  EXPECT_TRUE(Shown("PropsPanel/UpgradeVFX"));
  // The flash is checked right after the tap and again 90 frames later, by which time it must have
  // hidden itself without another tap.
  Frames(90, kFrame);
  EXPECT_FALSE(Shown("PropsPanel/UpgradeVFX"));
  const auto saved = Reloaded();
  EXPECT_TRUE(saved->unitAttributes[29].unlocked);
  EXPECT_EQ(saved->unitAttributes[29].collectedCards, 12);
}

// With 4 of 10 cards the unit can be neither unlocked nor opened. The tap must fail without a
// sound and without showing the panel.
TEST_F(ArmyTest, ACardShortOfCardsCannotBeTappedAndShowsItsCounts) {
  Owned(62);
  Record(1).collectedCards = 4;
  Open();
  ASSERT_TRUE(Shown("UnitLists/UnitList0"));
  EXPECT_EQ(CardText(1), "4/10");
  // A click can also fail because the target is scrolled away or covered. Finding the card on top
  // at its own centre rules that out, so the refusal below is the card's own.
  const eng::RaycastResult hit = eng::UiTest::TopGraphicAt(*eng::UiTest::ScreenCenter(Card(1)));
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit.gameObject == Card(1) || hit.gameObject->IsChildOf(Card(1)));  // in view
  EXPECT_FALSE(eng::UiTest::Click(Card(1)));
  EXPECT_FALSE(Shown("PropsPanel"));
  EXPECT_TRUE(Sounds().empty());
}

// Opening a unit puts a copy of its card into the panel's holder. A second tap on the same unit
// must leave that copy alone; another unit must replace it, so the holder has one child either
// way.
TEST_F(ArmyTest, TappingTheOpenUnitAgainOnlyPlaysItsSounds) {
  Owned(62);
  Owned(0);
  ManageCanvasWarriors* screen = Open();
  ASSERT_TRUE(TapCard(0));
  Frames(1, kFrame);
  // The reference turns false when its object is destroyed. That tells the same card from a new
  // copy, which a child count of 1 could not.
  const eng::Ref<eng::GameObject> shown(At("PropsPanel/CardHolder")->GetChild(0));
  ASSERT_TRUE(shown);
  Recorder().Clear();
  ASSERT_TRUE(TapCard(0));
  Frames(1, kFrame);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"army/basic", "army/card"}));
  EXPECT_EQ(screen->unitSelected, 0);
  EXPECT_TRUE(shown);  // the same card, not a new copy
  EXPECT_EQ(At("PropsPanel/CardHolder")->childCount(), 1);
  // Another unit replaces it; opening a unit from its army slot works the same way.
  ASSERT_TRUE(Tap("ArmySlots/Slot0"));
  Frames(1, kFrame);
  EXPECT_EQ(screen->unitSelected, 62);
  EXPECT_FALSE(shown);
  EXPECT_EQ(At("PropsPanel/CardHolder")->childCount(), 1);
  // An empty slot opens nothing.
  ASSERT_TRUE(Tap("ArmySlots/Slot2"));
  // The empty slot takes the tap, yet unit 62 stays the open one.
  EXPECT_EQ(screen->unitSelected, 62);
}

// Each case starts at a given level and purse and presses one upgrade button. With 7 coins over
// the price, attack goes from 5 to 6 and 7 are left. With one coin too few, defense stays at 2 and
// the purse is untouched. With three times the price, speed goes to 5 and twice the price is left.
TEST_F(ArmyTest, UpgradesPayThePriceUpToLevelSixWhereTheButtonReadsMax) {
  const Unit* knight = state->units->GetUnitById(62);
  ASSERT_NE(knight, nullptr);
  // Copied as a number before the loop, so no case reads through the knight pointer once Restart
  // has run.
  const int price = knight->basePrice;
  struct Case {
    const char* what;
    const char* row;
    int level;
    int coins;
    bool upgraded;
  };
  const Case cases[] = {
      {"health 0 to 1", "RowHealth/ButtonUpgradeHealth", 0, price, true},
      {"attack 5 to 6", "RowAttack/ButtonUpgradeAttack", 5, price + 7, true},
      {"defense short of coins", "RowDefense/ButtonUpgradeDefense", 2, price - 1, false},
      {"speed 4 to 5", "RowSpeed/ButtonUpgradeSpeed", 4, 3 * price, true},
  };
  // Parallel to the cases: entry i is the level that case i upgrades. A case added or moved needs
  // the same change here.
  const std::array<int UnitAttributes::*, 4> levels{&UnitAttributes::currentHealthLevel,
                                                    &UnitAttributes::currentAttackLevel,
                                                    &UnitAttributes::currentDefenseLevel,
                                                    &UnitAttributes::currentSpeedLevel};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    Restart();
    Owned(62);
    Record(62).*levels[i] = c.level;
    state->equipment.coins = c.coins;
    Open();
    ASSERT_TRUE(Tap("ArmySlots/Slot0"));
    const std::string button = "PropsPanel/" + std::string(c.row);
    EXPECT_EQ(Text(button + "/Price"), std::to_string(price));
    Recorder().Clear();
    ASSERT_TRUE(Tap(button));
    const int level = c.level + (c.upgraded ? 1 : 0);
    const int coins = c.coins - (c.upgraded ? price : 0);
    EXPECT_EQ(Record(62).*levels[i], level);
    EXPECT_EQ(state->equipment.coins, coins);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{c.upgraded ? "army/upgrade" : "army/fail"}));
    // A paid upgrade tells the menu about the coins first, then about the rest; a refused one
    // posts nothing.
    const std::vector<std::string> told =
        c.upgraded ? std::vector<std::string>{Msg::RefreshCoins, Msg::RefreshMainInfo} : std::vector<std::string>{};
    EXPECT_EQ(posted, told);
    const std::vector<std::string> logged =
        c.upgraded ? std::vector<std::string>{"warrior_upgraded"} : std::vector<std::string>{};
    EXPECT_EQ(Analytics::eventNames(), logged);
    // The level mark of the new level is the one shown.
    const std::string marks = "PropsPanel/" + std::string(c.row).substr(0, std::string(c.row).find('/')) +
                              "/LevelMarks/Mark";
    // The row's name is the part before the slash, so "RowAttack/ButtonUpgradeAttack" leads to
    // PropsPanel/RowAttack/LevelMarks/Mark0 to Mark6. Exactly one of the seven may show: Mark6
    // after the attack case, Mark2 after the refused defense.
    for (int k = 0; k <= 6; ++k) EXPECT_EQ(Shown(marks + std::to_string(k)), k == level) << k;
    // At level 6 the button reads MAX and cannot be pressed; the other rows keep their prices.
    EXPECT_EQ(Text(button + "/Price"), level == 6 ? "MAX" : std::to_string(price));
    EXPECT_EQ(Interactable(button), level < 6);
    // With MAX in place of a price, the coin picture beside it is switched off too.
    if (level == 6) {
      EXPECT_FALSE(At(button + "/Coin")->GetComponent<eng::Image>()->enabled());
    }
    // No case takes defense to 6, so its button must still show the price, even when attack reads
    // MAX.
    EXPECT_EQ(Text("PropsPanel/RowDefense/ButtonUpgradeDefense/Price"), std::to_string(price));
    if (c.upgraded) {
      const auto saved = Reloaded();
      EXPECT_EQ(saved->unitAttributes[62].*levels[i], level);
      EXPECT_EQ(saved->equipment.coins, coins);
    }
  }
}

// The two attack levels are set apart, 2 and 3, so that Mark3 under TrainingMarks can only come
// from the training level. The expected value is asked from the unit itself, so the test checks
// what is shown and not the formula.
TEST_F(ArmyTest, ThePanelShowsTheValuesManaAndMultipleAttack) {
  Owned(62);
  Record(62).currentAttackLevel = 2;
  Record(62).currentTrainingAttackLevel = 3;
  Open();
  ASSERT_TRUE(Tap("ArmySlots/Slot0"));
  const Unit* knight = state->units->GetUnitById(62);
  EXPECT_EQ(Text("PropsPanel/RowAttack/Value"), std::to_string(knight->GetActualPropertyValue(UnitAttrTypes::ATTACK)));
  EXPECT_EQ(Text("PropsPanel/Mana/Value"), std::to_string(knight->manaCost));
  EXPECT_TRUE(Shown("PropsPanel/RowAttack/TrainingMarks/Mark3"));
  // Compares two truths, so it holds whether or not the catalog gives the knight a multiple
  // attack.
  EXPECT_EQ(Shown("PropsPanel/MultipleAttack"), knight->multipleAttack > 0);
  // A unit with a multiple attack shows "x" and the count.
  auto multiple = std::find_if(state->units->units.begin(), state->units->units.end(),
                               [](const Unit& u) { return u.multipleAttack > 0; });
  // When no unit in the catalog has a multiple attack, this part is skipped.
  if (multiple != state->units->units.end()) {
    Owned(multiple->id);
    ASSERT_TRUE(TapCard(multiple->id));
    EXPECT_TRUE(Shown("PropsPanel/MultipleAttack"));
    EXPECT_EQ(Text("PropsPanel/MultipleAttack/Value"), "x" + std::to_string(multiple->multipleAttack));
  }
}

// Each message does one step: the first shows list 1, the second opens unit 29, the third unlocks
// it, the fourth puts it in the army's first free slot, and the fifth closes the screen. They must
// come in this order, as a unit has to be open and owned before it can join.
TEST_F(ArmyTest, TheTutorialsFiveMessagesRecruitTheArcherAndCloseTheScreen) {
  // Set before Open, because the screen starts listening only if the first run is on when it
  // appears.
  state->isFirstTime = true;
  Record(29).collectedCards = 10;
  ManageCanvasWarriors* screen = Open();
  auto post = [] { NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::NextWarriorsTutorialStep); };
  post();
  EXPECT_TRUE(Shown("UnitLists/UnitList1"));
  EXPECT_FALSE(Shown("UnitLists/UnitList0"));
  EXPECT_EQ(Recorder().PlayCount("ui/click"), 1);
  // The tour points at the archer's card next: it is in view, on top.
  const eng::RaycastResult hit = eng::UiTest::TopGraphicAt(*eng::UiTest::ScreenCenter(Card(29)));
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit.gameObject == Card(29) || hit.gameObject->IsChildOf(Card(29)));
  post();
  EXPECT_EQ(screen->unitSelected, 29);
  EXPECT_TRUE(Shown("PropsPanel"));
  post();
  EXPECT_TRUE(Record(29).unlocked);
  post();
  EXPECT_EQ(state->equipment.army, (Army{62, 29, -1, -1}));
  EXPECT_EQ(screen->tutorialStep, 4);
  post();
  // The screen pointer leads into a closed scene from here on and is not read again.
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
  // Closing must also remove the observer, or the next message would reach a screen that is gone.
  // With no observers left the center returns null, not an empty list.
  EXPECT_EQ(NotificationCenter::DefaultCenter()->Observers(Msg::NextWarriorsTutorialStep), nullptr);
  post();  // nobody listens any more
  const auto saved = Reloaded();
  EXPECT_TRUE(saved->unitAttributes[29].unlocked);
  EXPECT_EQ(saved->equipment.army, (Army{62, 29, -1, -1}));
}

TEST_F(ArmyTest, AfterTheFirstRunTheScreenIgnoresTheTutorialMessage) {
  state->isFirstTime = false;
  Record(29).collectedCards = 10;
  ManageCanvasWarriors* screen = Open();
  EXPECT_EQ(NotificationCenter::DefaultCenter()->Observers(Msg::NextWarriorsTutorialStep), nullptr);
  // The same screen does step when told while the first run lasts.
  state->isFirstTime = true;
  // Switching the screen off and on lets it subscribe again, now with the flag set; the message
  // then moves the step from 0 to 1.
  At("")->SetActive(false);
  At("")->SetActive(true);
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::NextWarriorsTutorialStep);
  EXPECT_EQ(screen->tutorialStep, 1);
}

}  // namespace

namespace {

using Played = std::vector<std::pair<std::string, float>>;

// Keeps the order of the recording and leaves out every event that is not a start of play, so the
// result can be compared entry by entry.
Played PlaysWithVolumes() {
  Played out;
  for (const eng::AudioEvent& e : eng::Audio::recording()->events())
    if (e.kind == eng::AudioEvent::Kind::Play) out.emplace_back(e.clip, e.volume);
  return out;
}

// One screen lives through all the steps, and each begins where the last one stopped: the relic
// equipped in one is sold in the next, and the unit added to the army is the one removed. Moving a
// step changes what the later ones find.
TEST_F(ArmyTest, EachMomentPlaysItsSoundsAtTheirVolumes) {
  Owned(62);
  Owned(0);
  Record(29).collectedCards = 10;
  state->equipment.coins = 100000;
  const auto relic = AddRelic(Relic::RelicType::FIRE, 4);
  Open();
  // A step's action returns the result of its last move. Those that need preparation clear the
  // recorder themselves just before that move, so only its sounds are compared.
  const struct {
    const char* moment;
    std::function<bool()> act;
    Played sounds;
  } steps[] = {
      {"open a unit", [] { return Tap("ArmySlots/Slot0"); }, {{"army/basic", 0.5f}, {"army/card", 0.7f}}},
      {"upgrade", [] { return Tap("PropsPanel/RowSpeed/ButtonUpgradeSpeed"); }, {{"army/upgrade", 0.5f}}},
      {"open the relic list", [] { return Tap("PropsPanel/RelicSlots/Slot0"); },
       {{"army/relic", 0.5f}, {"ui/popup", 0.4f}}},
      {"close it", [] { return Tap("RelicsPanel/ButtonCloseRelics"); }, {{"ui/click", 0.7f}}},
      {"equip", [] {
         // Opens the list for slot 1 first; its opening sounds are cleared and not counted as the
         // equip's.
         Tap("PropsPanel/RelicSlots/Slot1");
         Recorder().Clear();
         return eng::UiTest::Click(RelicRows()[0]->FindChild("ButtonEquip"));
       },
       {{"army/relic_equip", 0.5f}, {"ui/click", 0.7f}}},
      {"sell", [] {
         Tap("PropsPanel/RelicSlots/Slot1");
         Recorder().Clear();
         return eng::UiTest::Click(RelicRows()[0]->FindChild("ButtonRedeem"));
       },
       {{"army/coins", 0.8f}, {"army/relic", 0.5f}, {"ui/popup", 0.4f}}},
      {"add to army", [] {
         // A sale leaves the list open, so it is closed before a card can be tapped.
         Tap("RelicsPanel/ButtonCloseRelics");
         TapCard(0);
         Recorder().Clear();
         // Unit 62 holds slot 0, so unit 0 lands in slot 1, the slot the next step empties.
         return Tap("PropsPanel/ButtonSelectUnit");
       },
       {{"army/basic", 0.5f}, {"army/card", 0.7f}}},
      {"remove from army", [] { return Tap("ArmySlots/Slot1/ButtonRemove"); },
       {{"army/basic", 0.5f}, {"army/card", 0.7f}}},
      {"unlock", [] {
         TapCard(29);
         Recorder().Clear();
         return Tap("PropsPanel/ButtonUnlockUnit");
       },
       {{"army/upgrade", 0.5f}}},
      {"open a war book page", [] {
         Tap("ButtonWarBook");
         Recorder().Clear();
         Screen()->ShowWarBookInfoButton(62);  // as its card does (tapped in the war book test)
         return true;
       },
       {{"army/basic", 0.5f}, {"army/card", 0.7f}}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.moment);
    Recorder().Clear();
    ASSERT_TRUE(s.act());
    Frames(1, kFrame);
    const Played played = PlaysWithVolumes();
    // Stops the test on a different count, since the loop below indexes both lists by the length
    // of the first.
    ASSERT_EQ(played.size(), s.sounds.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(played[i].first, s.sounds[i].first);
      EXPECT_FLOAT_EQ(played[i].second, s.sounds[i].second) << played[i].first;
    }
  }
  EXPECT_TRUE(state->relics.empty());
  // The test's own pointer keeps the sold relic alive after the state has dropped it, and shows
  // that the sale also took it off its carrier.
  EXPECT_EQ(relic->unitID, -1);
}

}  // namespace
