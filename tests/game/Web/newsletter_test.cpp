// The newsletter form: the consent and the address are checked on the device,
// the form goes to the maker's service, and a sign-up ends in the map's chest
// message even when the player closes the screen during the wait.
#include "DMComponents/MultiLangTextController.h"
#include "Managers/Messages.h"
#include "Services/Analytics.h"
#include "Services/NewsletterService.h"
#include "web_fixture.h"

namespace {

constexpr const char* kForm = "CanvasNewsletter/BaseNewsletter/";

class NewsletterTest : public WebScreenTest {
 protected:
  // The assertion inside this helper only ends the helper, so a test runs on after a failed load.
  // The counter starts observing once the scene is open, so Chests counts from there.
  void OpenForm() {
    Open(NewsletterService::kScene);
    ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(NewsletterService::kScene));
    counter->Observe(Msg::NewsletterSuccess);
  }
  // Gives null once the scene is gone; Submit and ButtonOn use the result unchecked, so they need
  // the form open.
  static NewsletterService* Form() {
    auto all = eng::FindObjectsOfType<NewsletterService>(true);
    return all.empty() ? nullptr : all.front();
  }
  // The player fills the form and taps submit.
  void Submit(const std::string& email, bool consent = true) {
    Type(std::string(kForm) + "EmailInput", email);
    Form()->toggle->SetIsOn(consent);
    ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kForm) + "ButtonSubmit"));
  }
  static std::string Error() { return TextOf(std::string(kForm) + "ErrorText"); }
  static bool ButtonOn() { return Form()->submitButton->interactable; }
  int Chests() const { return counter ? counter->counts[Msg::NewsletterSuccess] : 0; }
};

TEST_F(NewsletterTest, AddressesAreCheckedAsAParserReadsThem) {
  struct Case {
    const char* email;
    bool valid;
  };
  // Blanks around the address are ignored, but inside they need a quoted local part. A host
  // without a dot, an address in brackets and letters beyond ASCII pass. Empty labels, a label
  // starting with a hyphen and a second @ do not.
  const Case cases[] = {
      {"ana@example.org", true},
      {"  ana@example.org  ", true},
      {"ana.maria+news@mail.example.co", true},
      {"\"ana maria\"@example.org", true},
      {"ana@localhost", true},
      {"ana@[192.168.0.1]", true},
      {"josé@correo.es", true},
      {"", false},
      {"    ", false},
      {"ana", false},
      {"ana@", false},           // no domain part
      {"@example.org", false},
      {"ana@@example.org", false},
      {"ana..maria@example.org", false},
      {".ana@example.org", false},
      {"ana@example..org", false},
      {"ana@-example.org", false},
      {"ana maria@example.org", false},
      {"ana@exa mple.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    EXPECT_EQ(NewsletterService::IsValidEmail(c.email), c.valid);
  }
}

TEST_F(NewsletterTest, TheConsentComesFirstThenTheAddressAndNothingIsSent) {
  struct Case {
    const char* what;
    const char* email;
    bool consent;
    const char* error;
  };
  // The first row breaks both rules and expects only the consent message, which fixes the order of
  // the checks.
  const Case cases[] = {
      {"no consent, bad address: the consent is told", "nope", false, "You should accept the privacy policy"},
      {"no consent, good address", "ana@example.org", false, "You should accept the privacy policy"},
      {"blanks only", "   ", true, "Invalid email address"},
      {"no domain", "ana@", true, "Invalid email address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    OpenForm();
    Submit(c.email, c.consent);
    Frames(2, kFrame);
    EXPECT_EQ(Error(), c.error);
    EXPECT_TRUE(ButtonOn());
    EXPECT_TRUE(fake->sent.empty());
  }
  // Spanish texts.
  NewRun(0);
  OpenForm();
  Submit("ana", true);
  EXPECT_EQ(Error(), "Dirección de correo electrónico no válida");
}

TEST_F(NewsletterTest, TheFormCarriesTheServicesFields) {
  OpenForm();
  Submit("Ana@Example.org");
  ASSERT_EQ(fake->sent.size(), 1u);
  const auto& sent = fake->sent[0];
  EXPECT_EQ(sent.request.method, eng::WebRequest::Method::PostForm);
  EXPECT_EQ(sent.request.address, "https://maker.test/custom_services_dm/post_newsletter_DM.php");
  EXPECT_EQ(sent.Field("email"), "Ana@Example.org");  // as entered
  EXPECT_EQ(sent.Field("username"), "DM_DEFAULT");
  EXPECT_EQ(sent.Field("origin"), "com.Dunmarrow.Vellmora");
  EXPECT_FALSE(sent.Field("subscription_date").empty());
  EXPECT_EQ(sent.Field("device_id").size(), 32u);
  EXPECT_EQ(sent.Field("device_id"), MakerWeb::DeviceId());  // the same on every launch
  EXPECT_EQ(sent.Field("apikey"), kKey);
  std::vector<std::string> names;
  for (const auto& [name, value] : sent.request.form) names.push_back(name);
  // The whole list is compared, so a new, missing or reordered field fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"email", "username", "origin", "subscription_date", "device_id", "apikey"}));

  // A second tap while the request runs sends nothing.
  EXPECT_FALSE(ButtonOn());
  // The tap meets a disabled button, so its result is ignored. SubmitForm is then called directly,
  // past the button, which shows that the method itself refuses while a request runs.
  eng::UiTest::ClickPath(std::string(kForm) + "ButtonSubmit");
  Form()->SubmitForm();
  EXPECT_EQ(fake->sent.size(), 1u);
}

TEST_F(NewsletterTest, ASignUpSavesThenPostsTheChestAfterTheWait) {
  OpenForm();
  Submit("ana@example.org");
  // Taken after the tap, so only the save caused by the successful reply is counted.
  const int saves = state->saveRequests;
  fake->Succeed();
  Frames(2, kFrame);
  EXPECT_TRUE(state->subscribed);
  EXPECT_EQ(state->saveRequests, saves + 1);
  EXPECT_TRUE(Shown("CanvasNewsletter/SuccessText"));
  // The order matters: the subscription is saved as soon as the reply arrives, while the chest and
  // its event wait for the delay to pass.
  EXPECT_EQ(Chests(), 0);
  EXPECT_EQ(Count("newsletter_success"), 0);
  // The thanks (0.5 s) and 2.5 s more: the chest, the event, the screen goes.
  Frames(int((NewsletterService::kThanksSeconds + NewsletterService::kWaitSeconds) * 60) - 10, kFrame);
  // The waits are 0.5 + 2.5 = 3 s, or 180 frames. With the 2 frames above and the 170 just run,
  // 172 have passed, so the chest is not due; the next 20 reach 192, past the end.
  EXPECT_EQ(Chests(), 0);
  Frames(20, kFrame);
  EXPECT_EQ(Chests(), 1);
  EXPECT_EQ(Count("newsletter_success"), 1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(NewsletterService::kScene));
  // Five more seconds show the chest is posted once and not again.
  Frames(300, kFrame);
  EXPECT_EQ(Chests(), 1);
}

TEST_F(NewsletterTest, ClosingTheScreenDuringTheWaitKeepsTheChest) {
  OpenForm();
  Submit("ana@example.org");
  fake->Succeed();
  // 60 frames are one second, longer than the 0.5 s of thanks but well inside the 2.5 s wait.
  Frames(60, kFrame);  // the thanks show
  ASSERT_TRUE(state->subscribed);
  // The form has shrunk away: the player leaves with Escape.
  ASSERT_TRUE(eng::Engine::PressBack());
  Frames(2, kFrame);
  ASSERT_FALSE(eng::SceneManager::IsSceneLoaded(NewsletterService::kScene));  // the screen is gone
  // The wait ends with the form's scene already unloaded, so whatever counts it down must outlive
  // that scene; a coroutine tied to the form would lose the chest.
  Frames(int(NewsletterService::kWaitSeconds * 60) + 10, kFrame);
  EXPECT_EQ(Chests(), 1);
  EXPECT_EQ(Count("newsletter_success"), 1);
}

// No map is open in this fixture: the player has left it as well, so the
// chest's prizes are saved at once instead of waiting for the map to show them.
TEST_F(NewsletterTest, APlayerWhoLeftTheMapStillGetsTheChest) {
  // Coins, relics and cards are added up, so the test holds whichever of them the chest pays out.
  auto wealth = [this] {
    long long cards = 0;
    for (const auto& c : state->cardAttributes) cards += c.collectedCards;
    return state->equipment.coins + (long long)state->relics.size() + cards;
  };
  OpenForm();
  Submit("ana@example.org");
  fake->Succeed();
  Frames(60, kFrame);
  ASSERT_TRUE(state->subscribed);
  ASSERT_TRUE(eng::Engine::PressBack());
  // Taken after the player has left and before the wait ends, so the prizes are the change
  // measured.
  const long long before = wealth();
  const int saves = state->saveRequests;
  Frames(int(NewsletterService::kWaitSeconds * 60) + 10, kFrame);
  EXPECT_EQ(Chests(), 1);
  EXPECT_GT(wealth(), before);
  EXPECT_GT(state->saveRequests, saves);
}

TEST_F(NewsletterTest, EveryFailureEndsOnTheErrorWithTheFormOpen) {
  const eng::WebOutcome outcomes[] = {eng::WebOutcome::Refused, eng::WebOutcome::ServerError,
                                      eng::WebOutcome::BadCertificate, eng::WebOutcome::Timeout,
                                      eng::WebOutcome::Unreachable, eng::WebOutcome::BadReply};
  for (const eng::WebOutcome outcome : outcomes) {
    SCOPED_TRACE(eng::ToString(outcome));
    NewRun();
    OpenForm();
    Submit("ana@example.org");
    // Only the refusal carries an HTTP status; the others are told apart by their outcome alone.
    fake->Fail(outcome, outcome == eng::WebOutcome::Refused ? 403 : 0);
    Frames(2, kFrame);
    EXPECT_EQ(Error(), "oops! Something went wrong, try again later");
    EXPECT_TRUE(ButtonOn());
    EXPECT_FALSE(state->subscribed);
    ASSERT_EQ(Count("newsletter_error"), 1);
    // The reason is built from the host and the outcome's name, so a renamed outcome changes what
    // analytics receives.
    EXPECT_EQ(Analytics::events().back().Parameter("failure_reason"),
              std::string("maker.test: ") + eng::ToString(outcome));
    // 240 frames are 4 s, longer than the 3 s a success takes, so a success sequence started by
    // mistake would have closed the scene and posted its chest by now.
    Frames(240, kFrame);
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(NewsletterService::kScene));
    EXPECT_EQ(Chests(), 0);
  }
}

TEST_F(NewsletterTest, WithNoHostTheFormSaysTheServiceCannotBeReached) {
  for (int language : {1, 0}) {
    NewRun(language);
    SetHost("");
    OpenForm();
    Submit("ana@example.org");
    // No frame is run after the tap: with no host the message has to appear at once, and no
    // request is made.
    EXPECT_TRUE(fake->sent.empty());
    EXPECT_EQ(Error(), language == 1 ? "The service cannot be reached. Try again later."
                                     : "No se puede contactar con el servicio. Inténtalo más tarde.");
    EXPECT_TRUE(ButtonOn());
  }
}

TEST_F(NewsletterTest, ThePrivacyPageOpensInTheBrowser) {
  OpenForm();
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string(kForm) + "ButtonPrivacy"));
  EXPECT_EQ(opened, std::vector<std::string>{MakerWeb::Settings().privacyPolicyAddress});
  EXPECT_EQ(Count("privacy_policy_clicked"), 1);
}

// The same form against a web service on this machine, over HTTPS.
TEST_F(NewsletterTest, AgainstTheServiceOverHttps) {
  struct Case {
    const char* what;
    testsupport::HttpsTestServer::Trust trust;
    int status;  // 0: the answer is held past the time-out
    bool subscribed;
  };
  const Case cases[] = {
      {"success", testsupport::HttpsTestServer::Trust::Trusted, 200, true},
      {"refusal", testsupport::HttpsTestServer::Trust::Trusted, 403, false},
      {"server error", testsupport::HttpsTestServer::Trust::Trusted, 500, false},
      {"bad certificate", testsupport::HttpsTestServer::Trust::Untrusted, 200, false},
      {"timeout", testsupport::HttpsTestServer::Trust::Trusted, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    testsupport::HttpsTestServer server(c.trust);
    if (c.status)
      server.Reply(NewsletterService::kPath, c.status, "");
    else
      server.HoldReplies(NewsletterService::kPath);
    // The held answer runs out the time-out; its seconds leave the form time
    // to reach the server first, even on a loaded machine.
    UseServer(server, c.status ? 5 : 2);
    OpenForm();
    Submit("ana@example.org");
    AwaitServer();
    EXPECT_EQ(state->subscribed, c.subscribed);
    // The error text and the subscription are opposites: each case ends on exactly one of them.
    EXPECT_EQ(Shown(std::string(kForm) + "ErrorText"), !c.subscribed);
    const auto got = server.received();
    // With an untrusted certificate the TLS handshake fails before any HTTP data is sent, so the
    // server records nothing.
    if (c.trust == testsupport::HttpsTestServer::Trust::Untrusted) {
      EXPECT_TRUE(got.empty());  // the e-mail never left unverified
    } else {
      // The timeout case lands here too: the request did arrive, only its answer was held.
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].form.find("email")->second, "ana@example.org");
      EXPECT_EQ(got[0].form.find("apikey")->second, kKey);
    }
  }
}

}  // namespace
