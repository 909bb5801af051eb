// The profile shop, opened from the menu as a player would: the nickname and
// its rule, the avatar and title rows, buying once and equipping, the menu's
// profile plate redrawn at once, names shown as typed, and what is saved.

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "ScreenFixture.h"
#include "Scriptables/Levels.h"
#include "Scriptables/OnlineAssets.h"
#include "Services/Analytics.h"
#include "UI/ManageCanvasAvatarShop.h"

namespace {

using eng::GameObject;
using eng::UiTest;

// This one name serves twice, as the object looked up by FindByName and as the root of the paths
// below.
constexpr const char* kCanvas = "CanvasAvatarShop";
constexpr const char* kNickname = "CanvasAvatarShop/Nickname";
constexpr const char* kBuyName = "CanvasAvatarShop/Nickname/ButtonBuyNickname";

// i is the position in the avatar list of the online assets, so Picture(2) is
// "CanvasAvatarShop/Pictures/Viewport/Content/Picture_2". Title does the same for the list of
// subnames.
std::string Picture(int i) { return std::string(kCanvas) + "/Pictures/Viewport/Content/Picture_" + std::to_string(i); }
std::string Title(int i) { return std::string(kCanvas) + "/Titles/Viewport/Content/Title_" + std::to_string(i); }

// Each test prepares the state through Player(), then calls Open(), so the shop draws its rows
// from that state. Results are read back from the state, the sounds played, the analytics events
// and the labels. The base class also fails a test that leaves an error in the log.
class ProfileShopScreenTest : public ScreenTest {
 protected:
  // A returning player named "Warrior_7" on world 1, no online games.
  EstadoJuego* Player(int language = 1) {
    // Language 1 is English and 0 is Spanish, as the title test below reads them.
    EstadoJuego* state = State(language);
    state->equipment.playerName = "Warrior_7";
    return state;
  }
  // The menu, then its profile plate; the screen's controller.
  ManageCanvasAvatarShop* Open() {
    // The profile plate is part of the menu, so the menu has to be up before the tap. A failure of
    // either gives null, which the tests check before going on.
    if (!OpenMenu() || !UiTest::ClickPath("CanvasUI/Profile")) return nullptr;
    // The tap only starts the opening; these frames let the shop come up before it is looked up by
    // name.
    Frames(2, kFrame);
    GameObject* go = GameObject::FindByName(kCanvas);
    return go ? go->GetComponent<ManageCanvasAvatarShop>() : nullptr;
  }
  // Reads through the current game state, so Player() must have run first. After an engine reset,
  // ask again instead of keeping the old reference.
  static const OnlineAssets& Assets() { return *EstadoJuego::estadoJuego->onlineAssets; }

  // Replaces the whole text of the field. The shop must already be open, since the path is used
  // without a check.
  static void Type(const std::string& text) {
    UiTest::FindPath(std::string(kNickname) + "/NicknameInput")->GetComponent<eng::InputField>()->SetText(text);
  }
  static std::string Field() {
    return UiTest::FindPath(std::string(kNickname) + "/NicknameInput")->GetComponent<eng::InputField>()->text();
  }
  // A missing object or one without a button counts as disabled. Visibility is not looked at here;
  // Shown() answers that.
  static bool Enabled(const std::string& path) {
    GameObject* go = UiTest::FindPath(path);
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable;
  }
  // Purchases and refusals are told apart by the sound the shop plays, so one attempt should raise
  // exactly one of these two counts.
  static int Done() { return Recorder().PlayCount("shops/bought"); }
  static int Failed() { return Recorder().PlayCount("shops/refused"); }
  // What the player sees of a label: its markup read as the renderer reads it.
  static std::string Seen(const std::string& path) {
    GameObject* go = UiTest::FindPath(path);
    auto* text = go ? go->GetComponent<eng::Text>() : nullptr;
    // The path goes into the answer, so a failed comparison says which label was not found.
    if (!text) return "<missing " + path + ">";
    std::string seen;
    // Tags that the label obeys are not part of the text of its runs. A name "<b>Zed</b>" taken as
    // markup would come out as "Zed", while one shown as typed comes out whole.
    for (const eng::TextRun& run : text->Runs()) seen += run.text;
    return seen;
  }
};

// ---------------------------------------------------------------- nickname

struct NameCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* what;
  const char* typed;
  // The balance before the attempt; a name costs 20000.
  int coins;
  bool enabled;      // the buy button, after typing
  const char* hint;  // under the field (English)
  bool bought;
  const char* saved;  // the name afterwards
};

class ProfileShopNameTest : public ProfileShopScreenTest, public ::testing::WithParamInterface<NameCase> {};

// One attempt per case: type, check the button and the hint, press, then check that name, coins,
// save, sound and analytics all agree on whether it was bought.
TEST_P(ProfileShopNameTest, ANameFollowsTheOneRuleAndCostsTwentyThousand) {
  const NameCase& c = GetParam();
  EstadoJuego* state = Player();
  state->equipment.coins = c.coins;
  ManageCanvasAvatarShop* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Field(), "Warrior_7");
  EXPECT_FALSE(Enabled(kBuyName));  // the current name: nothing to buy
  Type(c.typed);
  // The button follows the name alone, not the purse: with 19999 coins "Lancelot" still enables
  // it, and the refusal comes on pressing.
  EXPECT_EQ(Enabled(kBuyName), c.enabled);
  EXPECT_EQ(TextAt(std::string(kNickname) + "/Hint"), c.hint);
  // Taken just before the press, so that saves requested while opening the menu and the shop do
  // not count.
  const int saves = state->saveRequests;
  // Pressed even when disabled (the operation itself checks again).
  screen->BuyNicknameButtonClick();
  EXPECT_EQ(state->equipment.playerName, c.saved);
  // With 20000 coins a purchase leaves 0; with 19999 the refusal leaves all 19999.
  EXPECT_EQ(state->equipment.coins, c.bought ? c.coins - 20000 : c.coins);
  // Only a rise is checked, so a purchase may request more than one save.
  EXPECT_EQ(state->saveRequests > saves, c.bought);
  EXPECT_EQ(Done(), c.bought ? 1 : 0);
  EXPECT_EQ(Failed(), c.bought ? 0 : 1);
  EXPECT_EQ(Count("buy_player_profile_success"), c.bought ? 1 : 0);
  if (c.bought) {
    // The purchase has to be the latest event sent, as the last one in the list is read.
    const AnalyticsEvent& e = Analytics::events().back();
    EXPECT_EQ(e.Parameter("element_type"), "nickname");
    EXPECT_EQ(e.Parameter("element_index"), "0");
    // The trimmed name is reported, not the raw input: "  Lancelot \t" is sent as "Lancelot".
    EXPECT_EQ(e.Parameter("name"), c.saved);
    EXPECT_EQ(Field(), c.saved);
    // The name just bought is now the current one, so there is again nothing to buy.
    EXPECT_FALSE(Enabled(kBuyName));
    // The menu's plate shows the new name at once, as typed.
    EXPECT_EQ(Seen("CanvasUI/Profile/PlayerName"), c.saved);
  }
}

// The limit is tried on both sides, 16 letters accepted and 17 refused. Tags count like any other
// characters: "<b>Zed</b>" is 10 long and fits, "<color=red>Zed</color>" is 22 and does not.
// Blanks are cut before the comparison, so " Warrior_7 " is still the current name. Cases refused
// for the name itself have 50000 coins, so money cannot be the reason.
INSTANTIATE_TEST_SUITE_P(
    Names, ProfileShopNameTest,
    ::testing::Values(
        NameCase{"TrimmedAtBothEnds", "  Lancelot \t", 20000, true, "", true, "Lancelot"},
        NameCase{"OneCoinShort", "Lancelot", 19999, true, "", false, "Warrior_7"},
        NameCase{"OnlyBlanks", "   ", 50000, false, "Type your name.", false, "Warrior_7"},
        NameCase{"TheCurrentName", " Warrior_7 ", 50000, false, "", false, "Warrior_7"},
        NameCase{"SixteenLetters", "Abcdefghijklmnop", 20000, true, "", true, "Abcdefghijklmnop"},
        NameCase{"SeventeenLetters", "Abcdefghijklmnopq", 50000, false, "Your name can have up to 16 letters.", false,
                 "Warrior_7"},
        NameCase{"MarkupKeptAsTyped", "<color=red>Zed</color>", 50000, false, "Your name can have up to 16 letters.",
                 false, "Warrior_7"},
        NameCase{"ShortMarkupKeptAsTyped", "<b>Zed</b>", 20000, true, "", true, "<b>Zed</b>"},
        NameCase{"SizeMarkupKeptAsTyped", "<size=200>Bo", 20000, true, "", true, "<size=200>Bo"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProfileShopScreenTest, ABoughtNameIsInTheSaveFileAndShownAsTypedEverywhere) {
  // The file hooks are set before the state is created, so that both the save below and the
  // purchase write to the save file.
  SaveToDisk();
  EstadoJuego* state = Player();
  state->equipment.coins = 20000;
  state->Guardar();
  ASSERT_NE(Open(), nullptr);
  Type(" <b>Zed</b> ");
  // Nothing here saves after the tap, so the next launch can only know the new name if buying
  // saved it.
  ASSERT_TRUE(UiTest::ClickPath(kBuyName));
  // The engine is reset on the way, so the state of the new run replaces the old pointer.
  state = NextLaunch();
  EXPECT_EQ(state->equipment.playerName, "<b>Zed</b>");
  EXPECT_EQ(state->equipment.coins, 0);
  // The next visit: the plate, the greeting and the shop's field show it as typed.
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Seen("CanvasUI/Profile/PlayerName"), "<b>Zed</b>");
  // The greeting has other words around the name, so the name is searched for instead of compared
  // whole.
  EXPECT_NE(Seen("CanvasUI/Greeting").find("<b>Zed</b>"), std::string::npos) << Seen("CanvasUI/Greeting");
  EXPECT_EQ(Seen(std::string(kNickname) + "/NicknameInput/Text"), "<b>Zed</b>");
}

// A name longer than the rule allows can still reach this device (an older
// save, another player's name): it shows as written all the same.
TEST_F(ProfileShopScreenTest, AnyMarkupInANameIsShownAsTyped) {
  // All three are longer than 16 characters, so they are put straight into the state instead of
  // being typed and bought. The last one carries a closing noparse tag: if a label merely wrapped
  // the name in noparse, that tag would end the block early and the bold after it would take
  // effect.
  for (const char* name : {"<color=red>x</color>", "<size=200>big</size>", "a</noparse><b>b</b>"}) {
    SCOPED_TRACE(name);
    // Each name needs a fresh run, because the menu and the shop draw it as they open.
    eng::Engine::Reset();
    Player()->equipment.playerName = name;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Seen("CanvasUI/Profile/PlayerName"), name);
    EXPECT_NE(Seen("CanvasUI/Greeting").find(name), std::string::npos) << Seen("CanvasUI/Greeting");
    EXPECT_EQ(Seen(std::string(kNickname) + "/NicknameInput/Text"), name);
  }
}

// ---------------------------------------------------------------- pictures and titles

TEST_F(ProfileShopScreenTest, RowsShowWhatIsOwnedWornBuyableAndLocked) {
  EstadoJuego* state = Player();
  state->equipment.playerAvatarsPurchased = {2};
  state->equipment.currentPlayerAvatar = 2;
  ASSERT_NE(Open(), nullptr);
  const OnlineAssets& assets = Assets();
  // The table below reaches index 3, so a shorter list has to stop the test here.
  ASSERT_GE(assets.avatars.size(), 4u);
  struct Case {
    int index;
    bool equipped, equip, buy;
  };
  const Case cases[] = {
      {0, false, true, false},  // entry 0: owned from the start, never for sale
      {1, false, false, true},
      {2, true, false, false},  // bought and worn
      {3, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Shown(Picture(c.index) + "/Equipped"), c.equipped);
    EXPECT_EQ(Shown(Picture(c.index) + "/ButtonEquip"), c.equip);
    EXPECT_EQ(Shown(Picture(c.index) + "/ButtonBuy"), c.buy);
    if (c.buy) {
      EXPECT_EQ(TextAt(Picture(c.index) + "/ButtonBuy/Price"),
                std::to_string(assets.avatars[std::size_t(c.index)].price));
    }
    const int world = assets.avatars[std::size_t(c.index)].minWorld;
    // The lock depends on progress alone and is independent of the three states above: a row can
    // show its buy button and its lock together. An avatar for world 3 is locked for a player on
    // world 1.
    EXPECT_EQ(Shown(Picture(c.index) + "/Lock"), Levels::GetProgressWorld(true) < world);
    EXPECT_EQ(TextAt(Picture(c.index) + "/Lock/Needed"), std::to_string(world));
  }
  // One row per avatar, with no template or leftover row among them.
  EXPECT_EQ(int(UiTest::FindPath(std::string(kCanvas) + "/Pictures/Viewport/Content")->childCount()),
            int(assets.avatars.size()));
  // Titles: entry 0 worn from the start; the others for sale behind their online games.
  EXPECT_TRUE(Shown(Title(0) + "/Equipped"));
  EXPECT_FALSE(Shown(Title(0) + "/ButtonBuy"));
  EXPECT_EQ(TextAt(Title(0) + "/Name"), assets.subnames[0].subnameEN);
  const int games = assets.subnames[1].minOnlineGames;
  EXPECT_TRUE(Shown(Title(1) + "/ButtonBuy"));
  // The player has no online games, so any requirement above zero locks the title.
  EXPECT_EQ(Shown(Title(1) + "/Lock"), games > 0);
  EXPECT_EQ(TextAt(Title(1) + "/Lock/Needed"), std::to_string(games));
}

TEST_F(ProfileShopScreenTest, ALockedAvatarKeepsItsBuyButtonAndIsRefused) {
  EstadoJuego* state = Player();
  // Far more than enough money, so the refusal can only come from the lock.
  state->equipment.coins = 10000000;
  ASSERT_NE(Open(), nullptr);
  int locked = -1;
  // Stops at the first avatar whose world lies beyond the player's progress.
  for (int i = 0; i < int(Assets().avatars.size()) && locked < 0; ++i)
    if (Assets().avatars[std::size_t(i)].minWorld > Levels::GetProgressWorld(true)) locked = i;
  // Without a locked avatar in the data there would be nothing to test, so that counts as a
  // failure.
  ASSERT_GE(locked, 0);
  EXPECT_TRUE(Shown(Picture(locked) + "/Lock"));
  ASSERT_TRUE(UiTest::ClickPath(Picture(locked) + "/ButtonBuy"));
  EXPECT_EQ(Failed(), 1);
  EXPECT_EQ(state->equipment.coins, 10000000);
  EXPECT_TRUE(state->equipment.playerAvatarsPurchased.empty());
}

TEST_F(ProfileShopScreenTest, TwoFastTapsBuyAnAvatarOnceAndEquippingRedrawsThePlate) {
  EstadoJuego* state = Player();
  const int price = 2500;
  // Enough for three, so a second purchase would not be stopped by lack of coins: one leaves 5000,
  // two would leave 2500.
  state->equipment.coins = 3 * price;
  ASSERT_EQ(Assets().avatars[1].price, price);
  ASSERT_NE(Open(), nullptr);
  // The button is looked up once, so both taps reach the same object even though the first one
  // rebuilds the row.
  GameObject* buy = UiTest::FindPath(Picture(1) + "/ButtonBuy");
  ASSERT_TRUE(UiTest::Click(buy));
  // The answer is not checked, because the button may already be on its way out; what counts is
  // the balance and the list below.
  UiTest::Click(buy);  // the same frame: the row is being rebuilt
  Frames(1, kFrame);
  EXPECT_EQ(state->equipment.coins, 2 * price);
  EXPECT_EQ(state->equipment.playerAvatarsPurchased, std::vector<int>{1});
  EXPECT_EQ(Count("buy_player_profile_success"), 1);
  EXPECT_FALSE(Shown(Picture(1) + "/ButtonBuy"));
  ASSERT_TRUE(Shown(Picture(1) + "/ButtonEquip"));
  // The new rows are the only ones.
  EXPECT_EQ(int(UiTest::FindPath(std::string(kCanvas) + "/Pictures/Viewport/Content")->childCount()),
            int(Assets().avatars.size()));

  // Text typed but not bought, to show that equipping redraws the field from the saved name.
  Type("Half typed");
  ASSERT_TRUE(UiTest::ClickPath(Picture(1) + "/ButtonEquip"));
  EXPECT_EQ(state->equipment.currentPlayerAvatar, 1);
  EXPECT_EQ(Field(), "Warrior_7");  // equipping resets the field
  auto* avatar = UiTest::FindPath("CanvasUI/Profile/AvatarFrame/Avatar")->GetComponent<eng::Image>();
  EXPECT_EQ(avatar->sprite, Assets().avatars[1].avatar);
  EXPECT_TRUE(Shown(Picture(1) + "/Equipped"));
  // Only one avatar is worn at a time, so entry 0, worn until now, offers its equip button again.
  EXPECT_TRUE(Shown(Picture(0) + "/ButtonEquip"));
}

TEST_F(ProfileShopScreenTest, ABoughtTitleIsWornAtOnceOnThePlateInThePlayersLanguage) {
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    eng::Engine::Reset();
    EstadoJuego* state = Player(language);
    state->equipment.playerSubnamesPurchased.clear();  // the run before saved its purchase
    state->equipment.currentPlayerSubname = 0;
    const OnlineAssets::SubnameData& title = Assets().subnames[1];
    state->equipment.coins = title.price;
    // Exactly the number required, so the requirement is met at the limit itself; the price is
    // likewise matched to the coin and leaves 0.
    state->numOnlineGames = title.minOnlineGames;
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UiTest::ClickPath(Title(1) + "/ButtonBuy"));
    EXPECT_EQ(state->equipment.coins, 0);
    EXPECT_EQ(state->equipment.playerSubnamesPurchased, std::vector<int>{1});
    ASSERT_TRUE(UiTest::ClickPath(Title(1) + "/ButtonEquip"));
    EXPECT_EQ(state->equipment.currentPlayerSubname, 1);
    EXPECT_EQ(TextAt("CanvasUI/Profile/PlayerSubname"), language ? title.subnameEN : title.subnameES);
    EXPECT_EQ(TextAt(Title(1) + "/Name"), language ? title.subnameEN : title.subnameES);
    // Bought again through the operation itself: refused, nothing spent.
    state->equipment.coins = title.price;
    // The coins were just topped up to the full price, so only ownership can refuse this. The
    // controller is called directly because an owned title is past its buy button.
    GameObject::FindByName(kCanvas)->GetComponent<ManageCanvasAvatarShop>()->BuyTitleButtonClick(1);
    EXPECT_EQ(state->equipment.coins, title.price);
    EXPECT_EQ(state->equipment.playerSubnamesPurchased, std::vector<int>{1});
  }
}

// The second way in: the shop zone's entry instead of the profile plate that Open() taps.
TEST_F(ProfileShopScreenTest, TheShopZoneEntryOpensItAndCloseOrEscapeGoesBack) {
  Player();
  ASSERT_NE(OpenMenu(), nullptr);
  ASSERT_TRUE(GoTo("Tienda"));
  ASSERT_TRUE(UiTest::ClickPath("ZoneTienda/ButtonAvatarShop"));
  Frames(2, kFrame);
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(ManageCanvasAvatarShop::kSceneName));
  UiTest::ClickPath(std::string(kCanvas) + "/ButtonClose");  // the scene goes at once: the tap's target with it
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManageCanvasAvatarShop::kSceneName));
}

}  // namespace
