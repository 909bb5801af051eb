// The spell cards screen: opened from the menu's team zone, it lists the 25
// spell cards, shows one in its detail panel, unlocks, upgrades, equips and
// removes cards, and is driven by the first-run tour.
#include "CollectionFixture.h"
#include "Domain/CardAttributes.h"
#include "Scriptables/Card.h"
#include "Scriptables/Cards.h"
#include "UI/CardInfoUI.h"
#include "UI/ManageCanvasCards.h"
#include "UI/ManageStageSelectScene.h"
#include "scenes/StageSelectScene.h"

namespace {

// Runs the spell cards screen headless by taps, tour messages and direct calls, then checks what
// it shows, plays, logs and saves. The tests write card records and slots into `state`, the object
// the screen works on, and read the outcome back through object paths under kScreen. The detail
// panel takes a card's record when the card is tapped, but list buttons and slots keep their last
// drawing, so a test that changes those after opening redraws them with ReopenList or
// RefreshEquippedCards. Reload begins a new run to read the save file, so it follows the checks on
// the live screen.
const std::string kScreen = "CanvasCards";
// This prefix and the next two end in a slash so that a child's name can be appended directly. The
// containers themselves are addressed from kScreen, which has none.
const std::string kList = kScreen + "/CardList/Viewport/Content/";
const std::string kPanel = kScreen + "/CardPanel/";
const std::string kSlots = kScreen + "/SlotsArea/CardSlots/";
const eng::Color kWhite{1, 1, 1, 1};

// Record and CardOf reach through `state`, which Reload does not update: it only returns the newly
// loaded state. Saved values must therefore be read from Reload's result, not through these
// helpers.
class CardsScreenTest : public CollectionTest {
 protected:
  // The menu, then the screen from its button.
  void OpenCards(int language = 1, bool firstRun = false) {
    OpenTeamZone(language, firstRun);
    // A failed assertion here leaves only this helper, not the calling test, which then goes on
    // without a screen.
    ASSERT_TRUE(OpenScreen("ButtonCards", ManageCanvasCards::kSceneName));
  }
  // Null when no screen is found. Several tests dereference the result directly, so they rely on a
  // successful open.
  static ManageCanvasCards* Screen() {
    auto all = eng::FindObjectsOfType<ManageCanvasCards>(true);
    return all.empty() ? nullptr : all.front();
  }
  // A live reference into the array, indexed by the card's id: read after a tap, it shows what the
  // operation stored.
  CardAttributes& Record(int id) { return state->cardAttributes[std::size_t(id)]; }
  const Card& CardOf(int id) { return *state->cards->GetCardById(id); }
  // Replaces the whole record in memory, so giving only a count also locks the card and puts it
  // back to level 0. Levels are stored from 0 and shown from 1. Nothing is redrawn or saved here.
  void Give(int id, int copies, bool unlocked = false, int level = 0) {
    Record(id) = CardAttributes{copies, unlocked, level};
  }
  static std::string Button(int id) { return kList + "CardButton_" + std::to_string(id); }

  // Scrolls the list to the card and taps it.
  static bool TapCard(int id) {
    auto* scroll = Find(kScreen + "/CardList")->GetComponent<eng::ScrollRect>();
    // Spreads ids 0 to 24 over the scroll range 0 to 1: card 6 gives 0.25 and card 24 gives 1.
    // Without the cast, integer division would give 0 for each card but the last.
    scroll->SetHorizontalNormalizedPosition(float(id) / 24);
    return eng::UiTest::ClickPath(Button(id));
  }
  // Redraws the list buttons as the screen shows them when it opens.
  static void ReopenList() {
    // Toggles the list alone. Hiding and showing the whole screen would also close the panel and
    // redraw the slots.
    eng::GameObject* list = Find(kScreen + "/CardList");
    list->SetActive(false);
    list->SetActive(true);
  }
  // The badge is found by its place as the button's second child, so reordering the button's
  // children breaks this check. It reads the badge's own switch, whatever the state of its
  // parents.
  static bool BadgeShown(int id) { return Find(Button(id))->GetChild(1)->activeSelf(); }
  static eng::Color CardColour(int id) { return Find(Button(id))->GetComponent<eng::Image>()->color; }
  // The picture tells what slot n, 0 to 3, holds: the card's own sprite, or the empty-slot sprite.
  static std::string SlotSprite(int n) {
    return Find(kSlots + "Slot" + std::to_string(n))->GetComponent<eng::Image>()->sprite;
  }
};

TEST_F(CardsScreenTest, OpensFromTheMenuWithEveryCardAndTheNamesTheTourLooksFor) {
  OpenCards();
  ManageCanvasCards* screen = Screen();
  ASSERT_NE(screen, nullptr);
  // The flag stays set for as long as the screen is over the menu; the close below must clear it.
  EXPECT_TRUE(menu->sceneLoadedActive);
  ASSERT_TRUE(state->cameraMainScene);
  // Over the menu the canvas is drawn by the main scene's camera. Over the map the same field
  // stays empty.
  EXPECT_EQ(screen->canvasComp->worldCamera.get(), state->cameraMainScene->GetComponent<eng::Camera>());
  for (int id = 0; id < 25; ++id) EXPECT_NE(Find(Button(id)), nullptr) << id;
  for (const std::string& path : {kScreen + "/CardList", kScreen + "/CardPanel", kPanel + "ButtonUnlockCard",
                                 kPanel + "ButtonUpgradeCard", kPanel + "ButtonEquipCard",
                                 kScreen + "/SlotsArea/CardSlots", kScreen + "/ButtonClose"})
    EXPECT_NE(Find(path), nullptr) << path;
  // The list opens at its start with the panel closed and four empty slots.
  EXPECT_FALSE(Shown(kScreen + "/CardPanel"));
  EXPECT_EQ(screen->cardInfoSelected.get(), nullptr);
  EXPECT_FLOAT_EQ(Find(kScreen + "/CardList")->GetComponent<eng::ScrollRect>()->horizontalNormalizedPosition(), 0);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(SlotSprite(n), "spellsui/empty_slot");
    EXPECT_FALSE(Enabled(kSlots + "Slot" + std::to_string(n) + "/ButtonRemove"));
  }
  // A new player holds no copies. Below the top level the count is shown against the ten copies
  // that the next unlock or upgrade takes.
  EXPECT_EQ(Shows(Button(0)), "0/10");
  // Closing goes back to the menu, which may open the next screen.
  const int clicks = Clicks();
  eng::UiTest::ClickPath(kScreen + "/ButtonClose");  // the button goes with its scene
  Frames(1, kFrame);
  // The result of the tap is not checked above, so the extra click is the evidence that it reached
  // the button.
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasCards::kSceneName));
  EXPECT_FALSE(menu->sceneLoadedActive);
  // Over the menu the currency bar is the menu's own: it stays.
  EXPECT_TRUE(Shown("CanvasCoins"));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Here the currency bar is not part of a menu: it is loaded along with the cards screen and has to
// go with it, while the map below stays.
TEST_F(CardsScreenTest, OverTheMapTheScreenClosesWithTheCurrencyBarBesideIt) {
  // No menu is opened, so `menu` stays null and OpenCards cannot be used; the screen is reached
  // from a level's info panel instead.
  state = State();
  ASSERT_TRUE(eng::SceneManager::LoadScene(scenes::kStageSelectScene));
  Frames(1, kFrame);
  auto maps = eng::FindObjectsOfType<ManageStageSelectScene>(true);
  ASSERT_EQ(maps.size(), 1u);
  maps.front()->OpenLevelPanel(0);
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/InfoLevelPanel/Panel/ButtonCards"));
  Frames(6, kFrame);  // the currency bar loads in the background
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(ManageCanvasCards::kSceneName));
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kCanvasCoinsScene));
  // No menu camera over the map.
  EXPECT_FALSE(Screen()->canvasComp->worldCamera);
  eng::UiTest::ClickPath(kScreen + "/ButtonClose");  // the button goes with its scene
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasCards::kSceneName));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kCanvasCoinsScene));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Starts with the panel open and the list scrolled to 6/24 = 0.25, so a closed panel and a
// position of 0 afterwards can only come from showing the screen again.
TEST_F(CardsScreenTest, ShownAgainTheScreenClosesThePanelAndRedrawsTheSlots) {
  OpenCards();
  Give(6, 3, true);
  ASSERT_TRUE(TapCard(6));
  eng::GameObject* screen = Find(kScreen);
  screen->SetActive(false);
  // -1 marks an empty slot. The card goes into the last one, so the redraw has to reach all four.
  state->equipment.cards = {-1, -1, -1, 6};
  // Going from 3 to 11 copies passes the ten needed, so both the count and the badge have to
  // change.
  Record(6).collectedCards = 11;
  screen->SetActive(true);
  EXPECT_FALSE(Shown(kScreen + "/CardPanel"));
  EXPECT_EQ(Screen()->cardInfoSelected.get(), nullptr);
  EXPECT_FLOAT_EQ(Find(kScreen + "/CardList")->GetComponent<eng::ScrollRect>()->horizontalNormalizedPosition(), 0);
  EXPECT_EQ(SlotSprite(3), CardOf(6).cardSprite);
  EXPECT_TRUE(Enabled(kSlots + "Slot3/ButtonRemove"));
  EXPECT_EQ(Shows(Button(6)), "11/10");
  EXPECT_TRUE(BadgeShown(6));
}

// Walks the states on both sides of each limit: 9 and 10 copies for a locked and an owned card,
// then the top level, where copies no longer matter. In each row the badge agrees with the enabled
// button: both need ten copies and a level below the top.
TEST_F(CardsScreenTest, TheCopiesAndTheLevelDecideWhatTheCardAndItsPanelOffer) {
  struct Case {
    const char* what;
    int copies;
    bool unlocked;
    // Stored from 0, so 4 reads as LEVEL 5 and the top level, 10, as LEVEL 11.
    int level;
    // 0 is Spanish, 1 is English.
    int language;
    const char* copiesText;
    bool unlockShown, upgradeShown, buttonEnabled, badge;
    const char* upgradeLabel;  // null while hidden
    const char* levelCaption;  // null while hidden
  };
  // At the top level the count stands alone, without "/10": 37 copies read "37", and they bring
  // neither a badge nor an enabled button.
  const Case cases[] = {
      {"locked, 9 copies", 9, false, 0, 1, "9/10", true, false, false, false, nullptr, nullptr},
      {"locked, 10 copies", 10, false, 0, 1, "10/10", true, false, true, true, nullptr, nullptr},
      {"owned, 9 copies", 9, true, 0, 1, "9/10", false, true, false, false, "Upgrade", "LEVEL 1"},
      {"owned, 10 copies", 10, true, 4, 1, "10/10", false, true, true, true, "Upgrade", "LEVEL 5"},
      {"owned, 10 copies, Spanish", 10, true, 4, 0, "10/10", false, true, true, true, "Mejorar", "NIVEL 5"},
      {"top level, many copies", 37, true, 10, 1, "37", false, true, false, false, "MAX", "LEVEL 11"},
      {"top level, Spanish", 3, true, 10, 0, "3", false, true, false, false, "MAX", "NIVEL 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    UseSaveFile();
    OpenTeamZone(c.language);
    // Given before the screen opens, so its first drawing already shows the record and no
    // ReopenList is needed. OpenCards would open the screen too early for that.
    Give(2, c.copies, c.unlocked, c.level);
    ASSERT_TRUE(OpenScreen("ButtonCards", ManageCanvasCards::kSceneName));
    EXPECT_EQ(Shows(Button(2)), c.copiesText);
    EXPECT_EQ(BadgeShown(2), c.badge);
    EXPECT_EQ(CardColour(2), c.unlocked ? kWhite : Find(Button(2))->GetComponent<CardInfoUI>()->notUnlockedColor);
    // Fails if the locked colour were ever white, in which case the check above could not tell a
    // locked card from an owned one.
    EXPECT_NE(CardColour(2), c.unlocked ? Find(Button(2))->GetComponent<CardInfoUI>()->notUnlockedColor : kWhite);

    const int clicks = Clicks();
    ASSERT_TRUE(TapCard(2));
    EXPECT_EQ(Clicks(), clicks + 1);
    ASSERT_TRUE(Shown(kScreen + "/CardPanel"));
    EXPECT_EQ(Shows(kPanel + "Copies"), c.copiesText);
    EXPECT_EQ(Find(kPanel + "CardImage")->GetComponent<eng::Image>()->sprite, CardOf(2).cardSprite);
    EXPECT_EQ(Shown(kPanel + "ButtonUnlockCard"), c.unlockShown);
    EXPECT_EQ(Shown(kPanel + "ButtonUpgradeCard"), c.upgradeShown);
    const std::string shownButton = c.unlockShown ? "ButtonUnlockCard" : "ButtonUpgradeCard";
    EXPECT_EQ(Enabled(kPanel + shownButton), c.buttonEnabled);
    // A null label means the button is hidden. Comparing a string with a null pointer would be
    // undefined, hence the guard here and on the level caption.
    if (c.upgradeLabel) {
      EXPECT_EQ(Shows(kPanel + "ButtonUpgradeCard/Text"), c.upgradeLabel);
    }
    EXPECT_EQ(Shown(kPanel + "Level"), c.levelCaption != nullptr);
    if (c.levelCaption) {
      EXPECT_EQ(Shows(kPanel + "Level"), c.levelCaption);
    }
    // Compared with the card's own data rather than literals, so rewording a card does not break
    // the test.
    EXPECT_EQ(Shows(kPanel + "Header"), c.language == 0 ? CardOf(2).descriptionHeaderES : CardOf(2).descriptionHeaderEN);
    EXPECT_EQ(Shows(kPanel + "Description"), c.language == 0 ? CardOf(2).descriptionES : CardOf(2).descriptionEN);
    // Only an owned card may go into a slot.
    EXPECT_EQ(Enabled(kPanel + "ButtonEquipCard"), c.unlocked);
  }
}

// The table covers plain values, percentages and missing parts, which read "---". Growth is linear
// where noted: card 4 shows 16% at level 3 with 2 a level, so it starts from 10%; card 21 shows
// 200 at level 2 with 25 a level, so it starts from 150.
TEST_F(CardsScreenTest, DurationAndAmountReadAsTheCardsRulesGiveThem) {
  struct Case {
    int id;
    int level;
    const char* duration;
    const char* property;
    const char* amount;
  };
  const Case cases[] = {
      {0, 0, "5s", "Damage per arrow", "12"},    // a value
      {1, 3, "11s", "Speed", "30%"},             // a percentage, grown by the level
      {4, 3, "---", "Coin drop chance", "16%"},  // no duration; grows 2 a level
      {21, 2, "---", "Damage", "200"},           // the catapult grows 25 a level
      {22, 0, "6s", "Silence", "---"},           // no amount
      {24, 10, "18s", "Extra copies", "2"},      // two copies at the top level
  };
  OpenCards();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Zero copies are enough here, since only the level enters these texts. The screen stays open
    // through the loop, so each tap also has to replace the previous card's details.
    Give(c.id, 0, true, c.level);
    ASSERT_TRUE(TapCard(c.id));
    EXPECT_EQ(Shows(kPanel + "Attributes/Duration/Value"), c.duration);
    EXPECT_EQ(Shows(kPanel + "Attributes/Property"), c.property);
    EXPECT_EQ(Shows(kPanel + "Attributes/Property/Value"), c.amount);
  }
}

// Runs once in English and once in Spanish, because the level caption that appears after unlocking
// depends on the language.
TEST_F(CardsScreenTest, UnlockingTakesTenCopiesAndIsSaved) {
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    NewRun();
    UseSaveFile();
    // Empties the sound record so that the single play expected below belongs to this pass alone.
    Recorder().Clear();
    OpenTeamZone(language);
    // Watching starts once the menu is up, so messages posted while it opens are not recorded.
    WatchMessages({Msg::RefreshMainInfo});
    Give(3, 12);
    ASSERT_TRUE(OpenScreen("ButtonCards", ManageCanvasCards::kSceneName));
    ASSERT_TRUE(TapCard(3));
    ASSERT_TRUE(eng::UiTest::ClickPath(kPanel + "ButtonUnlockCard"));
    // 12 copies less the 10 taken leave 2. Unlocking does not raise the level, which stays at 0.
    EXPECT_EQ(Record(3), (CardAttributes{2, true, 0}));
    EXPECT_EQ(Plays("spellsui/upgrade"), 1);
    EXPECT_FLOAT_EQ(LastVolume("spellsui/upgrade"), 0.5f);
    EXPECT_TRUE(Shown(kPanel + "UpgradeEffect"));
    // Compares the whole list, so a second refresh would fail as well as a missing one.
    EXPECT_EQ(posted, std::vector<std::string>{Msg::RefreshMainInfo});
    EXPECT_EQ(EventNames().back(), "spell_unlocked");
    EXPECT_TRUE(Analytics::events().back().parameters.empty());
    // The panel now shows the owned card.
    EXPECT_EQ(Shows(kPanel + "Copies"), "2/10");
    EXPECT_EQ(Shows(kPanel + "Level"), language == 0 ? "NIVEL 1" : "LEVEL 1");
    EXPECT_FALSE(Shown(kPanel + "ButtonUnlockCard"));
    EXPECT_TRUE(Shown(kPanel + "ButtonUpgradeCard"));
    // The 2 copies left are short of ten, so the upgrade button appears but takes no taps.
    EXPECT_FALSE(Enabled(kPanel + "ButtonUpgradeCard"));
    EXPECT_TRUE(Enabled(kPanel + "ButtonEquipCard"));
    EXPECT_EQ(CardColour(3), kWhite);
    EXPECT_FALSE(BadgeShown(3));
    // The effect goes away by itself.
    Frames(120, kFrame);
    // 120 frames at sixty a second are two seconds, by which time the effect must be gone.
    EXPECT_FALSE(Shown(kPanel + "UpgradeEffect"));
    // `posted` belongs to the fixture and outlives NewRun, so it is emptied for the second
    // language.
    posted.clear();
    EXPECT_EQ(Reload()->cardAttributes[3], (CardAttributes{2, true, 0}));
  }
}

// From level 8 with 20 copies, two taps lead to level 9 with 10 copies and level 10 with none. The
// exact count left after the first is just enough for the second.
TEST_F(CardsScreenTest, UpgradingTakesTenCopiesALevelUpToTheTop) {
  OpenCards();
  WatchMessages({Msg::RefreshMainInfo});
  Give(5, 20, true, 8);
  ASSERT_TRUE(TapCard(5));
  ASSERT_TRUE(eng::UiTest::ClickPath(kPanel + "ButtonUpgradeCard"));
  EXPECT_EQ(Record(5), (CardAttributes{10, true, 9}));
  EXPECT_EQ(Shows(kPanel + "Level"), "LEVEL 10");
  EXPECT_EQ(EventNames().back(), "spell_upgraded_success");
  // The panel is not reopened in between: the first upgrade's own redraw must leave the button
  // enabled.
  ASSERT_TRUE(eng::UiTest::ClickPath(kPanel + "ButtonUpgradeCard"));
  EXPECT_EQ(Record(5), (CardAttributes{0, true, 10}));
  EXPECT_EQ(Plays("spellsui/upgrade"), 2);
  EXPECT_EQ(posted.size(), 2u);
  // At the top level the "/10" goes, even with no copies left.
  EXPECT_EQ(Shows(kPanel + "Copies"), "0");
  EXPECT_EQ(Shows(kPanel + "ButtonUpgradeCard/Text"), "MAX");
  EXPECT_EQ(Reload()->cardAttributes[5], (CardAttributes{0, true, 10}));
}

TEST_F(CardsScreenTest, AnUpgradeAtTheTopLevelIsRefusedWithTheWrongSound) {
  OpenCards();
  // With 30 copies, a lack of them cannot be the reason for the refusal; only the level can.
  Give(5, 30, true, 10);
  // Saved now so that the last check reads this record back, not one from before Give.
  state->Guardar();
  ASSERT_TRUE(TapCard(5));
  // The button is disabled; the operation itself refuses too.
  EXPECT_FALSE(eng::UiTest::ClickPath(kPanel + "ButtonUpgradeCard"));
  const int events = int(EventNames().size());
  // Called directly, because the disabled button would never pass a tap on.
  Screen()->Button_UpgradeCard();
  EXPECT_EQ(Plays("ui/error"), 1);
  EXPECT_FLOAT_EQ(LastVolume("ui/error"), 0.5f);
  EXPECT_EQ(Plays("spellsui/upgrade"), 0);
  EXPECT_EQ(int(EventNames().size()), events);
  EXPECT_EQ(Record(5), (CardAttributes{30, true, 10}));
  EXPECT_EQ(Reload()->cardAttributes[5], (CardAttributes{30, true, 10}));
}

TEST_F(CardsScreenTest, EquippingFillsTheFirstFreeSlotAndRemovingEmptiesIt) {
  OpenCards();
  Give(1, 0, true);
  // Card 7 holds slot 0, so the first free slot is 1, and the equip must leave card 7 where it is.
  state->equipment.cards = {7, -1, -1, -1};
  Give(7, 0, true);
  // The list and the slots were drawn before these changes; each is redrawn by its own call.
  ReopenList();
  Screen()->RefreshEquippedCards();
  ASSERT_TRUE(TapCard(1));
  ASSERT_TRUE(Enabled(kPanel + "ButtonEquipCard"));
  const int clicks = Clicks();
  ASSERT_TRUE(eng::UiTest::ClickPath(kPanel + "ButtonEquipCard"));
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{7, 1, -1, -1}));
  EXPECT_EQ(Plays("spellsui/card"), 1);
  EXPECT_FLOAT_EQ(LastVolume("spellsui/card"), 0.7f);
  EXPECT_EQ(Clicks(), clicks + 2);  // the equip's and the panel's redraw
  EXPECT_EQ(SlotSprite(1), CardOf(1).cardSprite);
  EXPECT_TRUE(Enabled(kSlots + "Slot1/ButtonRemove"));
  // In a slot, the card cannot be equipped again.
  EXPECT_FALSE(Enabled(kPanel + "ButtonEquipCard"));
  EXPECT_EQ(Reload()->equipment.cards, (std::array<int, 4>{7, 1, -1, -1}));
}

// The panel is open on the card while its slot is emptied, so the removal has to refresh the equip
// button as well as the slot.
TEST_F(CardsScreenTest, RemovingTheOpenCardFromItsSlotLetsItBeEquippedAgain) {
  OpenCards();
  Give(1, 0, true);
  Give(7, 0, true);
  state->equipment.cards = {7, 1, -1, -1};
  Screen()->RefreshEquippedCards();
  ASSERT_TRUE(TapCard(1));
  ASSERT_FALSE(Enabled(kPanel + "ButtonEquipCard"));
  ASSERT_TRUE(eng::UiTest::ClickPath(kSlots + "Slot1/ButtonRemove"));
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{7, -1, -1, -1}));
  // Removing plays the same sound as equipping. It is counted before the second removal, which
  // would add another.
  EXPECT_EQ(Plays("spellsui/card"), 1);
  EXPECT_TRUE(Enabled(kPanel + "ButtonEquipCard"));
  EXPECT_EQ(SlotSprite(1), "spellsui/empty_slot");
  EXPECT_FALSE(Enabled(kSlots + "Slot1/ButtonRemove"));
  // Every slot may be emptied.
  ASSERT_TRUE(eng::UiTest::ClickPath(kSlots + "Slot0/ButtonRemove"));
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(Reload()->equipment.cards, (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST_F(CardsScreenTest, ASlotOpensItsCardAndAnEmptySlotOnlyClicks) {
  OpenCards();
  Give(9, 4, true, 2);
  // Only slot 2 is filled, so slot 0 serves as the empty one in the same arrangement.
  state->equipment.cards = {-1, -1, 9, -1};
  Screen()->RefreshEquippedCards();
  const int clicks = Clicks();
  ASSERT_TRUE(eng::UiTest::ClickPath(kSlots + "Slot0"));
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_FALSE(Shown(kScreen + "/CardPanel"));
  Screen()->Button_RemoveCard(0);  // the disabled remove button's operation
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{-1, -1, 9, -1}));
  ASSERT_TRUE(eng::UiTest::ClickPath(kSlots + "Slot2"));
  ASSERT_TRUE(Shown(kScreen + "/CardPanel"));
  // The slot leads to the card by the id it holds, not by its own index: slot 2 opens card 9.
  EXPECT_EQ(Screen()->cardInfoSelected->cardId, 9);
  EXPECT_EQ(Shows(kPanel + "Level"), "LEVEL 3");
}

// The equip button still takes the tap, since card 5 is owned and in no slot; the refusal comes
// from the operation when it finds no free slot.
TEST_F(CardsScreenTest, EquippingWithEverySlotTakenIsRefused) {
  OpenCards();
  for (int id : {1, 2, 3, 4, 5}) Give(id, 0, true);
  state->equipment.cards = {1, 2, 3, 4};
  state->Guardar();
  Screen()->RefreshEquippedCards();
  ASSERT_TRUE(TapCard(5));
  const int clicks = Clicks();
  ASSERT_TRUE(eng::UiTest::ClickPath(kPanel + "ButtonEquipCard"));
  EXPECT_EQ(Plays("ui/error"), 1);
  EXPECT_FLOAT_EQ(LastVolume("ui/error"), 0.5f);
  // A refused equip gives the error sound in place of a click, and the panel is not redrawn.
  EXPECT_EQ(Clicks(), clicks);
  EXPECT_EQ(Plays("spellsui/card"), 0);
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Reload()->equipment.cards, (std::array<int, 4>{1, 2, 3, 4}));
}

// Each message advances the tour by one step on card 0: open its panel, unlock it, equip it, close
// the screen. `tutorialStep` counts the steps done, so it reads 3 before the closing message.
TEST_F(CardsScreenTest, TheTourOpensUnlocksEquipsAndCloses) {
  OpenCards(1, true);
  // 12 copies let the unlock step through and leave 2.
  Give(0, 12);
  ReopenList();
  ManageCanvasCards* screen = Screen();
  Post(Msg::NextSpellsTutorialStep);
  ASSERT_TRUE(Shown(kScreen + "/CardPanel"));
  EXPECT_EQ(screen->cardInfoSelected->cardId, 0);
  Post(Msg::NextSpellsTutorialStep);
  EXPECT_EQ(Record(0), (CardAttributes{2, true, 0}));
  Post(Msg::NextSpellsTutorialStep);
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{0, -1, -1, -1}));
  EXPECT_EQ(SlotSprite(0), CardOf(0).cardSprite);
  EXPECT_EQ(screen->tutorialStep, 3);
  Post(Msg::NextSpellsTutorialStep);
  Frames(1, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasCards::kSceneName));
  EXPECT_FALSE(menu->sceneLoadedActive);
  const auto* observers = NotificationCenter::DefaultCenter()->Observers(Msg::NextSpellsTutorialStep);
  // Either no list or an empty one will do. An observer left behind would be called by the next
  // post after its screen is gone.
  EXPECT_TRUE(!observers || observers->empty());
  Post(Msg::NextSpellsTutorialStep);  // nobody listens any more
  EXPECT_TRUE(errors.empty()) << errors.front();
  EstadoJuego* saved = Reload();
  EXPECT_EQ(saved->cardAttributes[0], (CardAttributes{2, true, 0}));
  EXPECT_EQ(saved->equipment.cards, (std::array<int, 4>{0, -1, -1, -1}));
}

// A refused step does not hold the tour back: the next message still tries to equip, and the one
// after it still closes the screen.
TEST_F(CardsScreenTest, TheToursUnlockOfACardShortOfCopiesIsRefusedAndNothingIsSaved) {
  OpenCards(1, true);
  Give(0, 7);
  // Puts the 7 copies in the file, so the final checks can tell that the refused steps left it
  // unchanged.
  state->Guardar();
  ReopenList();
  Post(Msg::NextSpellsTutorialStep);
  ASSERT_EQ(Screen()->cardInfoSelected->cardId, 0);
  Post(Msg::NextSpellsTutorialStep);
  EXPECT_EQ(Plays("ui/error"), 1);
  EXPECT_EQ(Plays("spellsui/upgrade"), 0);
  EXPECT_EQ(Record(0), (CardAttributes{7, false, 0}));
  EXPECT_EQ(std::count(EventNames().begin(), EventNames().end(), "spell_unlocked"), 0);
  // Nor does the locked card go into a slot.
  Post(Msg::NextSpellsTutorialStep);
  // The second error is the equip step's: a locked card is refused even though all four slots are
  // free.
  EXPECT_EQ(Plays("ui/error"), 2);
  EXPECT_EQ(state->equipment.cards, (std::array<int, 4>{-1, -1, -1, -1}));
  Post(Msg::NextSpellsTutorialStep);
  Frames(1, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasCards::kSceneName));
  EstadoJuego* saved = Reload();
  EXPECT_EQ(saved->cardAttributes[0], (CardAttributes{7, false, 0}));
  EXPECT_EQ(saved->equipment.cards, (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST_F(CardsScreenTest, AfterTheFirstRunTheScreenDoesNotFollowTheTour) {
  OpenCards(1, false);
  // Enough copies for the tour to proceed, so only the finished first run keeps the screen from
  // following it.
  Give(0, 12);
  Post(Msg::NextSpellsTutorialStep);
  EXPECT_FALSE(Shown(kScreen + "/CardPanel"));
  EXPECT_EQ(Screen()->tutorialStep, 0);
}

}  // namespace
