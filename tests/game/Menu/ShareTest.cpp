// Sharing the game: the texts in both languages, the desktop's share panel
// and what each of its choices pays, from the menu's share button.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include <eng/open_url.h>

#include "Services/ShareService.h"
#include "Utils/ManagePrizes.h"

namespace {

// Stands in for the desktop around the share panel: what would reach the clipboard or the browser
// is kept in the fields below. The panel tests start from a menu that offers the reward, open the
// panel with TapShare() and tap one of its buttons. The reward is then read from the coins and the
// analytics events.
class ShareTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Desktop();
  }
  // The desktop's clipboard and browser, as the test sees them (again after every reset).
  void Desktop() {
    // The answer is read from clipboardWorks at the moment of copying, so a test can change it
    // after this call. The text is kept even when the copy is refused.
    DesktopShareSheet::setClipboard = [this](const std::string& text) {
      clipboard = text;
      return clipboardWorks;
    };
    eng::urlOpener = [this](const std::string& address) { opened.push_back(address); };
  }
  // The menu of a player who reached world 2 and has not shared there yet.
  ManageMainScene* MenuWithShareOffer(int language = 1) {
    EstadoJuego* s = State(language);
    // The reached world, 2, is ahead of the last world shared, 1, and that is what makes the menu
    // offer the button.
    s->levelsProgress.indexLastLevel = 26 * 2;
    s->lastWorldShared = 1;
    // A known balance, so the reward of 10000 shows as 10500.
    s->equipment.coins = 500;
    ManageMainScene* menu = OpenMenu();
    EXPECT_TRUE(Active(menu->shareButton));
    return menu;
  }
  // Taps the share button; the panel shows a frame later.
  void TapShare() {
    ASSERT_TRUE(eng::UiTest::ClickPath("CanvasUI/ButtonShare"));
    EXPECT_FALSE(Find("SharePanel"));
    // The panel is not there in the frame of the tap, so frames must pass before its buttons can
    // be tapped.
    Frames(2, kFrame);
    ASSERT_TRUE(Shown("SharePanel/Panel/ButtonCopy"));
  }
  // Empty means nothing was copied, which differs from copying an empty text.
  std::optional<std::string> clipboard;
  bool clipboardWorks = true;
  // Addresses in the order they were opened; the email choice adds a mailto address here.
  std::vector<std::string> opened;
};

const std::string kVictoryHand = "\xE2\x9C\x8C";
const std::string kBiceps = "\xF0\x9F\x92\xAA";

TEST_F(ShareTest, TextsInBothLanguages) {
  struct Case {
    int language;
    const char* lobbyCode;  // null: the invitation
    std::string subject, bodyText;
  };
  const Case cases[] = {
      {0, nullptr, "¡Estoy jugando a Vellmora!" + kVictoryHand,
       "¡Mi ejército es imparable! " + kBiceps + "\n¡Descárgalo y disfruta totalmente gratis!"},
      {1, nullptr, "Hey! I'm playing Vellmora!" + kVictoryHand,
       "My army is unstoppable! " + kBiceps + "\nDownload and enjoy it totally free!"},
      {0, "K7Q2", "¡Estoy jugando a Vellmora!" + kVictoryHand,
       "¡Mi ejército es imparable! " + kBiceps +
           "Estoy en el modo online.\n¿Puedes vencerme? ¡Lucha contra mí ahora!\n\nCódigo de batalla: K7Q2"},
      {1, "K7Q2", "Hey! I'm playing Vellmora!" + kVictoryHand,
       "My army is unstoppable! " + kBiceps + "I'm in the online mode.\nCan you beat me? Fight me now!\n\nBattle Code: K7Q2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + (c.lobbyCode ? " lobby" : " invitation"));
    // The texts depend on the language of the state, so each case gets its own run.
    NewRun();
    State(c.language);
    // The service stands alone here, without the menu, as only its texts are wanted.
    auto* share = eng::GameObject::Create("Share")->AddComponent<ShareService>();
    if (c.lobbyCode)
      share->InitLobbyTexts(c.lobbyCode);
    else
      share->InitTexts();
    // Despite the name, this holds the same victory hand that ends the subject.
    EXPECT_EQ(share->EMOJI_CASTLE, "\xE2\x9C\x8C");          // U+270C in UTF-8
    EXPECT_EQ(share->EMOJI_FLEXED_BICEPS, "\xF0\x9F\x92\xAA");  // U+1F4AA in UTF-8
    EXPECT_EQ(share->subject, c.subject);
    EXPECT_EQ(share->bodyText, c.bodyText);
    // The subject is repeated at the top of the body, and the body ends in a blank line so that
    // the game's address can follow it.
    EXPECT_EQ(share->body, c.subject + "\n\n" + c.bodyText + "\n\n");
    EXPECT_EQ(share->gameURL, "https://play.google.com/store/apps/details?id=com.vellmora.game");
  }
}

// Letters, digits and "_", "~", "." and "-" stay as they are; the rest is encoded byte by byte in
// UTF-8, so "é" becomes %C3%A9. A newline becomes %0D%0A, the line break of mail. Encoding "&" as
// %26 keeps it from ending the body field.
TEST_F(ShareTest, MailtoDraftIsPercentEncoded) {
  EXPECT_EQ(DesktopShareSheet::MailtoAddress("Hey! ✌", "a b&c=d\n?#%+é_~.-"),
            "mailto:?subject=Hey%21%20%E2%9C%8C&body=a%20b%26c%3Dd%0D%0A%3F%23%25%2B%C3%A9_~.-");
}

TEST_F(ShareTest, EachChoiceOfThePanel) {
  struct Case {
    const char* button;
    bool clipboardWorks;
    bool paid;
    const char* target;
  };
  const Case cases[] = {
      {"ButtonCopy", true, true, "clipboard"},
      {"ButtonEmail", true, true, "email"},
      {"ButtonClose", true, false, nullptr},
      {"ButtonCopy", false, false, nullptr},  // the desktop refused the clipboard: nothing was shared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.clipboardWorks ? "" : " refused"));
    NewRun();
    // The new run comes first, as the clipboard and browser hooks have to be set again after a
    // reset.
    Desktop();
    Analytics::Clear();
    // The fixture lives through all four passes, so what the last one copied or opened must go
    // first.
    clipboard.reset();
    opened.clear();
    clipboardWorks = c.clipboardWorks;
    errors.clear();
    ManageMainScene* menu = MenuWithShareOffer();
    TapShare();
    ASSERT_TRUE(eng::UiTest::ClickPath(std::string("SharePanel/Panel/") + c.button));
    Frames(2, kFrame);
    EstadoJuego* s = EstadoJuego::estadoJuego.get();
    EXPECT_FALSE(Find("SharePanel"));
    EXPECT_FALSE(Active(menu->shareButton));  // hidden after every attempt
    EXPECT_EQ(Count("share_button_clicked"), 1);
    EXPECT_EQ(s->equipment.coins, c.paid ? 10500 : 500);
    // The world is marked as shared only when the reward is paid, so closing the panel or a
    // refused copy leaves it at 1.
    EXPECT_EQ(s->lastWorldShared, c.paid ? 2 : 1);
    EXPECT_EQ(Count("share_action"), c.paid ? 1 : 0);
    EXPECT_EQ(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"), c.paid);
    if (c.paid) {
      const std::vector<std::string> names = Analytics::eventNames();
      // Other events may follow the share, so it is found by name. Names and events run in step,
      // so a position in one list serves for the other.
      const auto at = std::find(names.begin(), names.end(), "share_action") - names.begin();
      const AnalyticsEvent& e = Analytics::events()[std::size_t(at)];
      EXPECT_EQ(e.Parameter("share_result"), "Shared");
      EXPECT_EQ(e.Parameter("share_target"), c.target);
    }
    // The copied message is the body followed directly by the game's address.
    const std::string message = "Hey! I'm playing Vellmora!" + kVictoryHand + "\n\nMy army is unstoppable! " + kBiceps +
                                "\nDownload and enjoy it totally free!\n\n" +
                                "https://play.google.com/store/apps/details?id=com.vellmora.game";
    if (std::string(c.button) == "ButtonCopy") {
      EXPECT_EQ(clipboard, message);
    }
    if (std::string(c.button) == "ButtonEmail") {
      ASSERT_EQ(opened.size(), 1u);
      // Asks whether the address starts with this text; the encoded body after it is not compared.
      EXPECT_EQ(opened[0].rfind("mailto:?subject=Hey%21%20I%27m%20playing%20Vellmora%21%E2%9C%8C&body=", 0), 0u)
          << opened[0];
    }
  }
}

TEST_F(ShareTest, TheRewardComesOncePerShareAndUnknownPaysLikeShared) {
  MenuWithShareOffer();
  // The menu's own service, on the same object as its controller, so the calls below act on the
  // one that has just paid.
  auto* share = eng::GameObject::FindByName("ManageMainScene")->GetComponent<ShareService>();
  ASSERT_NE(share, nullptr);
  TapShare();
  ASSERT_TRUE(eng::UiTest::ClickPath("SharePanel/Panel/ButtonCopy"));
  Frames(2, kFrame);
  EXPECT_EQ(EstadoJuego::estadoJuego->equipment.coins, 10500);
  // The pool holds a single prize after the payment, and its coins are the whole reward.
  ASSERT_EQ(share->prizePool.size(), 1u);
  EXPECT_EQ(ManagePrizes::GetCoins(share->prizePool), 10000);
  // A platform that reports no result pays as a share does.
  share->ShareCallback(ShareResult::Unknown, "");
  // A second payment on top of the first: 10500 + 10000 = 20500. The refusal that follows leaves
  // it there.
  EXPECT_EQ(EstadoJuego::estadoJuego->equipment.coins, 20500);
  EXPECT_EQ(Analytics::events().back().Parameter("share_result"), "Unknown");
  EXPECT_EQ(Analytics::events().back().Parameter("share_target"), "unknown");
  share->ShareCallback(ShareResult::NotShared, "");
  EXPECT_EQ(EstadoJuego::estadoJuego->equipment.coins, 20500);
}

TEST_F(ShareTest, LobbySharesHaveNoRewardAndCountTheCodeChallenge) {
  State();
  auto* share = eng::GameObject::Create("Share")->AddComponent<ShareService>();
  const int coins = EstadoJuego::estadoJuego->equipment.coins;
  // Called on a service without a menu; it opens the same panel as the menu's button does.
  share->TextSharingLobbyClick("AB12");
  Frames(2, kFrame);
  EXPECT_NE(share->body.find("Battle Code: AB12\n\n"), std::string::npos);
  ASSERT_TRUE(eng::UiTest::ClickPath("SharePanel/Panel/ButtonCopy"));
  // The copy succeeds here, so the unchanged balance shows that a lobby share itself pays nothing.
  EXPECT_EQ(EstadoJuego::estadoJuego->equipment.coins, coins);
  EXPECT_EQ(Count("share_action"), 0);
  const auto& recorded = Challenges::recordedEvents;
  ASSERT_FALSE(recorded.empty());
  // Sharing the code counts towards a challenge instead, and it must be the last challenge event
  // recorded.
  EXPECT_EQ(recorded.back().eventType, ChallengeTypes::SHARE_ONLINE_CODE);
  ASSERT_FALSE(Analytics::events().empty());
  // Analytics start empty in each test, so the first event is the one sent by this share, and its
  // origin tells it from a share made in the menu.
  EXPECT_EQ(Analytics::events()[0].Parameter("origin"), "lobby");
}

}  // namespace
