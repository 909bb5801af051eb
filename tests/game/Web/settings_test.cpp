// The maker's service is found from settings.json; only https: is ever taken,
// and the API key never reaches a log, an event or the screen.
#include <fstream>

#include "Services/Analytics.h"
#include "Services/CrossPromotionService.h"
#include "Services/NewsletterService.h"
#include "Services/SocialService.h"
#include "web_fixture.h"

namespace {

// Load puts a settings.json where the game keeps its saved data, reads it back through
// MakerWebSettings::Load and leaves the warnings of that one read in `warnings`. The tests judge a
// value both by what was kept and by whether a refusal was reported.
class MakerSettingsTest : public WebScreenTest {
 protected:
  MakerWebSettings Load(const std::string& json) {
    const std::filesystem::path file = std::filesystem::path(EstadoJuego::persistentDataPath) / "settings.json";
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(file) << json;
    warnings.clear();
    // The sink captures `this`, so it is put back right after the read and doesn't outlive the
    // fixture.
    auto previous = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Warning) warnings.emplace_back(msg);
    });
    MakerWebSettings s = MakerWebSettings::Load(file);
    eng::Debug::SetSink(previous);
    return s;
  }
  std::vector<std::string> warnings;
};

TEST_F(MakerSettingsTest, TheHostIsAnHttpsOriginOrNothing) {
  struct Case {
    const char* json;
    const char* host;
    bool warned;
  };
  const Case cases[] = {
      {R"({})", "", false},
      {R"({"makerServiceHost": "services.dunmarrow.example"})", "https://services.dunmarrow.example", false},
      {R"({"makerServiceHost": "https://services.dunmarrow.example:8443/"})", "https://services.dunmarrow.example:8443",
       false},
      {R"({"makerServiceHost": "http://services.dunmarrow.example"})", "", true},
      {R"({"makerServiceHost": "https://services.dunmarrow.example/forms"})", "", true},
      {R"({"makerServiceHost": "https://me@services.dunmarrow.example"})", "", true},
      {R"({"makerServiceHost": "ftp://x"})", "", true},
      {R"({"makerServiceHost": 7})", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(Load(c.json).host, c.host);
    EXPECT_EQ(!warnings.empty(), c.warned);
  }
}

TEST_F(MakerSettingsTest, PagesKeyAndTimeOut) {
  const MakerWebSettings defaults;
  EXPECT_EQ(std::string(MakerWebSettings::kDefaultApiKey).size(), 10u);
  MakerWebSettings s = Load(R"({"privacyPolicyAddress": "https://dunmarrow.example/p", "twitterAddress": "http://x.example",
                                "makerApiKey": "ABCDEFGHIJ", "makerTimeoutSeconds": 12})");
  EXPECT_EQ(s.privacyPolicyAddress, "https://dunmarrow.example/p");
  EXPECT_EQ(s.twitterAddress, defaults.twitterAddress);  // refused: not https
  EXPECT_EQ(s.apiKey, "ABCDEFGHIJ");
  EXPECT_EQ(s.timeoutSeconds, 12);
  EXPECT_EQ(warnings.size(), 1u);
  // Load empties the list first, so the two warnings counted below belong to this read and the
  // earlier one is not added. A time-out of 0 falls back to 30.
  s = Load(R"({"makerTimeoutSeconds": 0, "makerApiKey": ""})");
  EXPECT_EQ(s.timeoutSeconds, 30);
  EXPECT_EQ(s.apiKey, MakerWebSettings::kDefaultApiKey);
  EXPECT_EQ(warnings.size(), 2u);
  // A bad key is named by its setting, never by its value.
  s = Load(R"({"makerApiKey": 12345})");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].find("12345"), std::string::npos);
}

TEST_F(MakerSettingsTest, TheKeyIsNeverLoggedShownOrInAnEvent) {
  std::vector<std::string> logged;
  auto previous = eng::Debug::SetSink([&](eng::LogLevel, std::string_view msg) { logged.emplace_back(msg); });
  testsupport::HttpsTestServer server;
  // A 500, a 200 that isn't JSON and a 403 send all three services down their failure paths, where
  // an error text gets built.
  server.Reply(NewsletterService::kPath, 500, "");
  server.Reply(SocialService::kPath, 200, "not json");
  server.Reply(CrossPromotionService::kPath, 403, "");
  UseServer(server);

  Open(NewsletterService::kScene);
  Type("CanvasNewsletter/BaseNewsletter/EmailInput", "ana@example.org");
  eng::FindObjectsOfType<NewsletterService>(true).front()->toggle->SetIsOn(true);
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasNewsletter/BaseNewsletter/ButtonSubmit"));
  AwaitServer();
  Open(SocialService::kScene);
  Type("CanvasSocial/BaseSocial/CodeInput", "gift");
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasSocial/BaseSocial/ButtonSubmit"));
  AwaitServer();
  AwaitServer();  // the panel's feed
  // Put back before the assertions below: a failing ASSERT leaves the function, and the sink
  // refers to the local `logged`.
  eng::Debug::SetSink(previous);

  ASSERT_EQ(server.received().size(), 3u);  // every form went out with the key
  // The two error events prove that the failures were reported, so the searches below don't pass
  // merely because nothing was recorded.
  ASSERT_GE(Count("newsletter_error"), 1);
  ASSERT_GE(Count("promo_code_error"), 1);
  for (const std::string& line : logged) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
  for (const AnalyticsEvent& e : Analytics::events()) EXPECT_EQ(e.ToString().find(kKey), std::string::npos) << e.ToString();
  for (eng::Text* t : eng::FindObjectsOfType<eng::Text>(true)) EXPECT_EQ(t->text.find(kKey), std::string::npos);
}

}  // namespace
