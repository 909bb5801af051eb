// The social screen: the maker's pages open in the browser, and a promo code
// pays its reward once, bounded, whatever the service answers.
#include <climits>

#include "Managers/Messages.h"
#include "Services/Analytics.h"
#include "Services/SocialService.h"
#include "Utils/ManagePrizes.h"
#include "web_fixture.h"

namespace {

constexpr const char* kBase = "CanvasSocial/BaseSocial/";

// Drives the social screen through its buttons and the fake client. A test opens the screen, sends
// a code, supplies the answer by hand and then reads the run's state, the bus messages and the
// analytics events.
class SocialTest : public WebScreenTest {
 protected:
  void OpenSocial() {
    Open(SocialService::kScene);
    ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(SocialService::kScene));
    // Observing starts once the screen is up, so a message posted while it opens isn't counted.
    counter->Observe(Msg::RefreshMainInfo);
    counter->Observe(Msg::OpenCanvasTesting);
  }
  static SocialService* Screen() {
    auto all = eng::FindObjectsOfType<SocialService>(true);
    return all.empty() ? nullptr : all.front();
  }
  // The player types `code` and taps submit (the prize overlay, once open,
  // covers the screen: then the tap reaches the screen as the overlay closes).
  void SendCode(const std::string& code) {
    Type(std::string(kBase) + "CodeInput", code);
    if (!eng::UiTest::ClickPath(std::string(kBase) + "ButtonSubmit")) Screen()->SubmitForm();
  }
  // The requests that are forms (the panel's feed is a GET).
  size_t Posts() const {
    // NewRun installs a new fake client, so this count starts again from zero with each run.
    size_t n = 0;
    for (const auto& s : fake->sent) n += s.request.method == eng::WebRequest::Method::PostForm;
    return n;
  }
  // Sends `code` and answers it with `body`.
  void Redeem(const std::string& code, const std::string& body) {
    // The count before and after shows that a form really went out, so the answer below has a
    // request to meet. Without this check, a code refused on the device would look like a bad
    // answer.
    const size_t before = Posts();
    SendCode(code);
    ASSERT_EQ(Posts(), before + 1);
    fake->Succeed(body);
    Frames(2, kFrame);
  }
  // A message that was never seen reads as 0, because the map's operator[] creates the missing
  // entry.
  int Messages(const char* name) const { return counter ? counter->counts[name] : 0; }
  bool PrizeShown() const { return eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_SCENE); }
};

TEST_F(SocialTest, TheLinksOpenTheMakersPages) {
  OpenSocial();
  // NewRun overrides just the host and the key, so these addresses are the defaults and the test
  // needs no copy of them.
  const MakerWebSettings s = MakerWeb::Settings();
  struct Case {
    const char* button;
    std::string page;
    const char* event;
  };
  const Case cases[] = {{"ButtonInstagram", s.instagramAddress, "instagram_clicked"},
                        {"ButtonTwitter", s.twitterAddress, "twitter_clicked"},
                        {"ButtonFacebook", s.facebookAddress, "facebook_clicked"},
                        {"ButtonWeb", s.webAddress, "web_clicked"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Cleared for each button, so the comparison below also fails if one tap opens two pages.
    opened.clear();
    ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kBase) + "Links/" + c.button));
    EXPECT_EQ(opened, std::vector<std::string>{c.page});
    EXPECT_EQ(Count(c.event), 1);
  }
  EXPECT_EQ(TextOf(std::string(kBase) + "Version"), SocialService::VersionText());
}

TEST_F(SocialTest, ACodeIsSentTrimmedInLowerCase) {
  OpenSocial();
  SendCode("  SPRING-Gift ");
  ASSERT_EQ(Posts(), 1u);
  const auto& sent = fake->sent.back();
  EXPECT_EQ(sent.request.address, "https://maker.test/custom_services_dm/post_promo_codes_DM.php");
  // The spaces around the code go and the capitals are lowered, but the hyphen inside stays: "
  // SPRING-Gift " becomes "spring-gift".
  EXPECT_EQ(sent.Field("code"), "spring-gift");
  EXPECT_EQ(sent.Field("product_id"), "com.Dunmarrow.Vellmora");
  EXPECT_EQ(sent.Field("apikey"), kKey);
  EXPECT_FALSE(Screen()->submitButton->interactable);  // until the answer
}

TEST_F(SocialTest, AnswersAreGrantedBoundedAndOncePerCode) {
  struct Case {
    const char* what;
    std::string body;
    int coinsGained;
    bool recorded;
    bool error;  // "promo_code_error" logged
  };
  // The run starts with 1000 coins, so a gain of INT_MAX - 1000 means the balance stops exactly at
  // INT_MAX instead of overflowing. Malformed answers log an error, whereas well-formed ones that
  // are worth nothing (zero, negative, unknown type) grant nothing without one.
  const Case cases[] = {
      {"2500 coins", R"({"reward_type": 0, "reward_quantity": 2500})", 2500, true, false},
      {"a negative amount takes nothing", R"({"reward_type": 0, "reward_quantity": -500})", 0, false, false},
      {"zero coins", R"({"reward_type": 0})", 0, false, false},
      {"a huge amount saturates", R"({"reward_type": 0, "reward_quantity": 99999999999})", INT_MAX - 1000, true, false},
      {"a huge float amount saturates", R"({"reward_type": 0, "reward_quantity": 1e300})", INT_MAX - 1000, true, false},
      {"a chest", R"({"reward_type": 4})", -1, true, false},
      {"an unknown type grants nothing", R"({"reward_type": 7, "reward_quantity": 100})", 0, false, false},
      {"not JSON", "<html>hello</html>", 0, false, true},
      {"a list", "[1, 2]", 0, false, true},
      {"a text amount", R"({"reward_type": 0, "reward_quantity": "2500"})", 0, false, true},
      {"a fractional amount", R"({"reward_type": 0, "reward_quantity": 2.5})", 0, false, true},
      {"a text type", R"({"reward_type": "0", "reward_quantity": 10})", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs its own run, since a code recorded by one row would be refused on the device
    // in the next.
    NewRun();
    state->equipment.coins = 1000;
    OpenSocial();
    Redeem("gift", c.body);
    // The chest's -1 means that its coins aren't compared; the recorded code and the prize screen
    // show that it was granted.
    if (c.coinsGained >= 0) { EXPECT_EQ(state->equipment.coins, 1000 + c.coinsGained); }
    const bool granted = c.recorded;
    EXPECT_EQ(state->promoCodesUsed, granted ? std::vector<std::string>{"gift"} : std::vector<std::string>{});
    EXPECT_EQ(PrizeShown(), granted);
    EXPECT_EQ(Messages(Msg::RefreshMainInfo), granted ? 1 : 0);
    EXPECT_EQ(Count("promo_code_success"), granted ? 2 : 1);  // step 1 on every answer
    EXPECT_EQ(Count("promo_code_error"), c.error ? 1 : 0);
    // Whatever the answer, the form is usable again: the button is released and the field emptied.
    EXPECT_TRUE(Screen()->submitButton->interactable);
    EXPECT_EQ(Screen()->codeInputField->text(), "");
    // Once granted, any spelling of the code is refused on the device.
    const size_t sent = Posts();
    // " GIFT" comes down to "gift", which is how the code was recorded. A granted code therefore
    // sends no second form, while an ungranted one may be tried again and sends one more.
    SendCode(" GIFT");
    EXPECT_EQ(Posts(), sent + (granted ? 0 : 1));
    if (granted) { EXPECT_TRUE(Shown(std::string(kBase) + "ErrorText")); }
  }
}

// The check for a used code has to be made again when the answer arrives, because the one made on
// submitting can be out of date by then.
TEST_F(SocialTest, AnAnswerForACodeGrantedMeanwhileGrantsNothing) {
  state->equipment.coins = 0;
  OpenSocial();
  SendCode("gift");
  ASSERT_EQ(Posts(), 1u);
  // The same code went out from another opening of the screen and was granted first.
  state->promoCodesUsed.push_back("gift");
  // Taken at face value this answer is worth 2500 coins, so a balance still at 0 shows that the
  // second check stopped it.
  fake->Succeed(R"({"reward_type": 0, "reward_quantity": 2500})");
  Frames(2, kFrame);
  EXPECT_EQ(state->equipment.coins, 0);
  EXPECT_EQ(state->promoCodesUsed.size(), 1u);
  EXPECT_FALSE(PrizeShown());
  // And GetPrizes twice for one code grants once.
  Screen()->GetPrizes(SocialService::kRewardCoins, 100, "other");
  Screen()->GetPrizes(SocialService::kRewardCoins, 100, "other");
  EXPECT_EQ(state->equipment.coins, 100);
  EXPECT_EQ(std::count(state->promoCodesUsed.begin(), state->promoCodesUsed.end(), "other"), 1);
}

TEST_F(SocialTest, TypeNinetyNineOpensTheTestingPanelEachTime) {
  // There is no NewRun between the rounds, so the message count adds up to 1 and then 2. The same
  // code works twice because it is never recorded as used.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    OpenSocial();
    Redeem("tester", R"({"reward_type": 99})");
    EXPECT_EQ(Messages(Msg::OpenCanvasTesting), i + 1);
    EXPECT_TRUE(state->promoCodesUsed.empty());
    Frames(2, kFrame);
    // The answer also closes the social screen, so the next round has to open it anew.
    EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(SocialService::kScene));
  }
}

TEST_F(SocialTest, FailuresAndNoHost) {
  OpenSocial();
  SendCode("gift");
  fake->Fail(eng::WebOutcome::ServerError, 500);
  Frames(2, kFrame);
  EXPECT_TRUE(Shown(std::string(kBase) + "ErrorText"));
  EXPECT_EQ(TextOf(std::string(kBase) + "ErrorText/Label"), "Invalid or already used code");
  // An ASSERT, because the next line takes the last event and there must be one.
  ASSERT_EQ(Count("promo_code_error"), 1);
  EXPECT_EQ(Analytics::events().back().Parameter("error_message"), "maker.test: server error");
  // A failed request doesn't use up the code, so the player can send it again later.
  EXPECT_TRUE(state->promoCodesUsed.empty());

  for (int language : {1, 0}) {
    NewRun(language);
    // This must follow NewRun, which sets a host of its own, and come before the screen is opened
    // and the code sent.
    SetHost("");
    OpenSocial();
    SendCode("gift");
    EXPECT_EQ(Posts(), 0u);
    EXPECT_EQ(TextOf(std::string(kBase) + "ErrorText/Label"),
              language == 1 ? "The service cannot be reached. Try again later."
                            : "No se puede contactar con el servicio. Inténtalo más tarde.");
  }
}

// The same form against a web service on this machine, over HTTPS, with its hostile answers.
TEST_F(SocialTest, AgainstTheServiceOverHttps) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    int coinsGained;
  };
  // The huge answer is 2 MiB of spaces (2u << 20 is 2,097,152) before valid JSON worth 5 coins.
  // JSON allows leading spaces, so the refusal comes from the size and not from the content.
  const Case cases[] = {
      {"success", 200, R"({"reward_type": 0, "reward_quantity": 2500})", 2500},
      {"refusal", 404, R"({"error": "unknown code"})", 0},
      {"server error", 500, "", 0},
      {"a huge answer", 200, std::string(2u << 20, ' ') + R"({"reward_type": 0, "reward_quantity": 5})", 0},
      {"wrong types", 200, R"({"reward_type": [0], "reward_quantity": {"n": 1}})", 0},
      {"a negative amount", 200, R"({"reward_type": 0, "reward_quantity": -2500})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    state->equipment.coins = 100;
    // A server per row keeps `received()` to that row's requests. UseServer must come after
    // NewRun, which would otherwise put the fake client back.
    testsupport::HttpsTestServer server;
    server.Reply(SocialService::kPath, c.status, c.body);
    UseServer(server);
    OpenSocial();
    SendCode("Gift");
    AwaitServer();
    EXPECT_EQ(state->equipment.coins, 100 + c.coinsGained);
    // A code is recorded exactly when it paid, so the refused rows leave the list empty.
    EXPECT_EQ(state->promoCodesUsed.size(), c.coinsGained > 0 ? 1u : 0u);
    EXPECT_TRUE(Screen()->submitButton->interactable);
    std::vector<testsupport::HttpsTestServer::Received> got;
    for (const auto& r : server.received())
      if (r.method == "POST") got.push_back(r);  // the panel's feed is a GET
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].form.find("code")->second, "gift");
  }
}

}  // namespace
