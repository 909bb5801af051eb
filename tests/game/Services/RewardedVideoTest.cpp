/*
 * Drives the ads component through whole requests: a reply name is posted as a reward request,
 * simulated frames run the ad overlay, and an observer notes which reply or error message comes
 * back and when. Real time and frames advance together by hand, so an ad of 5 s plays without
 * waiting. Results are read from the messages received, the logged analytics events and waitTime,
 * which starts at 3 and becomes 5 when an ad counts. An ad needs frames to load before it can be
 * shown, so tests step a few after creating the component. The last test reads ad settings from
 * JSON.
 */
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/ui.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "DMComponents/MultiLangText.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Services/Analytics.h"
#include "Services/DesktopAdsService.h"
#include "Services/RewardedVideo.h"

namespace {

constexpr const char* kOverlayPath = "RewardedVideo/DesktopAds/AdOverlay";
constexpr const char* kSkipPath = "RewardedVideo/DesktopAds/AdOverlay/SkipButton";
constexpr double kFrame = 0.1;

// Notes every message it receives, whether it came inside an engine frame, and
// how many analytics events had been logged by then.
class Requester : public eng::Component {
 public:
  struct Received {
    std::string name;
    bool inFrame;
    // Number of events logged when the message arrived, which shows whether it came before or
    // after an event of the same call.
    size_t analyticsBefore;
  };
  std::vector<Received> received;

  void Observe(const std::string& name) {
    RegisterMessage(name, [this, name] {
      received.push_back({name, eng::Engine::InFrame(), Analytics::events().size()});
    });
    NotificationCenter::DefaultCenter()->AddObserver(this, name);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& r : received) out.push_back(r.name);
    return out;
  }
};

class RewardedVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    clock_ = 0;
    eng::Time::SetRealtimeSource([this] { return clock_; });
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel, std::string_view m) { logs.emplace_back(m); });
    dataDir = testsupport::OwnTempDir("vellmora-ads");
    std::filesystem::create_directories(dataDir);
    EstadoJuego::persistentDataPath = dataDir.string();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Ready, 5};

    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    state->waitTime = 3;
    requester = eng::GameObject::Create("Screen")->AddComponent<Requester>();
    for (const char* name : {Msg::ReviveReward, Msg::GetDoubleReward, Msg::ShowAdReward, Msg::AdError})
      requester->Observe(name);
  }
  void TearDown() override {
    // Objects go first, while the clock, the data folder and the log sink they may use are still
    // in place.
    eng::Engine::Reset();
    eng::Time::SetRealtimeSource(nullptr);
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    eng::Debug::SetSink(previousSink_);
    std::filesystem::remove_all(dataDir);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The clock moves before the step, so code run in the frame sees real time and frame time
      // advance by the same 0.1 s.
      clock_ += kFrame;
      eng::Engine::Step(kFrame);
    }
  }
  // Adding 0.5 rounds to the nearest frame: 0.3 / 0.1 comes out just below 3 in doubles and would
  // be cut to 2.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

  // The ads component, started and with both ads loaded.
  RewardedVideo* MakeAds() {
    RewardedVideo* ads = RewardedVideo::Create();
    // Starting and loading take frames; with the mode NoFill there is still no ad afterwards.
    Frames(3);
    return ads;
  }
  // Posts a reward request with no sender. An empty std::any goes through the call without a
  // payload, so that path is covered too.
  static void Request(const std::any& replyName) {
    if (replyName.has_value())
      NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::RewardRequest, replyName);
    else
      NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::RewardRequest);
  }
  // Searches from the newest event back and returns null when there is none of that name. The
  // pointer is into the event list, so it must not be used after Analytics::Clear.
  static const AnalyticsEvent* LastEvent(const std::string& name) {
    const auto& events = Analytics::events();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  EstadoJuego* state = nullptr;
  Requester* requester = nullptr;
  std::filesystem::path dataDir;
  std::vector<std::string> logs;

 private:
  double clock_ = 0;
  eng::Debug::Sink previousSink_;
};

TEST_F(RewardedVideoTest, WatchedAdPaysTheReplyInALaterFrameAndLoadsANewAd) {
  RewardedVideo* ads = MakeAds();
  ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->CanShowAd());

  // The second pass shows the ad loaded after the first was closed, so it also proves that one
  // component can serve request after request.
  for (const char* reply : {Msg::ReviveReward, Msg::GetDoubleReward}) {
    SCOPED_TRACE(reply);
    requester->received.clear();
    Analytics::Clear();
    state->waitTime = 3;

    Request(std::string(reply));
    EXPECT_TRUE(requester->received.empty());  // nothing is paid inside the request
    EXPECT_EQ(Analytics::eventNames(), std::vector<std::string>{"rewarded_ad_clicked"});
    EXPECT_EQ(LastEvent("rewarded_ad_clicked")->Parameter("reward_type"), reply);

    Frames(1);
    auto* countdown = eng::UiTest::FindPath(std::string(kOverlayPath) + "/Countdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_NE(countdown->GetComponent<MultiLangText>()->text.find("Watch to the end"), std::string::npos);

    // One frame and 4.5 s make 4.6 s, short of the 5 s ad, so nothing may be paid yet. The further
    // second brings it to 5.6 s, past the end.
    Seconds(4.5);
    EXPECT_TRUE(requester->received.empty());
    EXPECT_EQ(state->waitTime, 3);

    Seconds(1);
    ASSERT_EQ(requester->Names(), std::vector<std::string>{reply});
    EXPECT_TRUE(requester->received[0].inFrame);
    EXPECT_EQ(state->waitTime, 5);
    ASSERT_NE(LastEvent("rewarded_ad_completed"), nullptr);
    EXPECT_EQ(LastEvent("rewarded_ad_completed")->Parameter("reward_type"), reply);
    EXPECT_EQ(eng::UiTest::FindPath(kOverlayPath), nullptr);
    // The shown ad cannot be shown again: this is a new one, loaded after the close.
    ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->CanShowAd());
  }
}

TEST_F(RewardedVideoTest, GameTimeStandsStillWhileAnAdIsOnScreen) {
  MakeAds();
  // Watched to the end, and skipped: either way the game resumes at its speed.
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "watched");
    // A speed other than 1 shows that the old value is put back and not a plain 1.
    eng::Time::SetTimeScale(1.5f);
    Request(std::string(Msg::ReviveReward));
    Frames(1);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    const double gameTime = eng::Time::time();
    // The frames still step and the ad still runs, on real time, though scaled time stands still.
    Seconds(2);
    EXPECT_DOUBLE_EQ(eng::Time::time(), gameTime);  // a countdown in game time waits for the ad
    if (skip) {
      eng::UiTest::ClickPath(kSkipPath);
    } else {
      // 0.1 + 2 + 4 = 6.1 s, so the 5 s ad has closed by itself. After a skip the speed must be
      // back as soon as the click returns, with no frame between.
      Seconds(4);
    }
    EXPECT_EQ(eng::Time::timeScale(), 1.5f);
    Frames(3);
    EXPECT_GT(eng::Time::time(), gameTime);
  }
}

TEST_F(RewardedVideoTest, SkippedAdPaysNothingAndLoadsANewAd) {
  // Set before the overlay is built, since its label is written in the detected language.
  state->languageDetected = 0;  // Spanish
  RewardedVideo* ads = MakeAds();
  Request(std::string(Msg::ReviveReward));
  Seconds(1);
  auto* label = eng::UiTest::FindPath(std::string(kSkipPath) + "/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<MultiLangText>()->text, "Saltar (sin recompensa)");
  ASSERT_TRUE(eng::UiTest::ClickPath(kSkipPath));
  // Twice the length of the ad, so a payout that the skip merely delayed would be caught.
  Seconds(10);

  EXPECT_TRUE(requester->received.empty());
  EXPECT_EQ(state->waitTime, 3);
  EXPECT_EQ(LastEvent("rewarded_ad_completed"), nullptr);
  EXPECT_EQ(eng::UiTest::FindPath(kOverlayPath), nullptr);
  ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->CanShowAd());  // a new ad after the close
}

// The two ways a rewarded ad can fail here: no ad was loaded, or a loaded one fails once shown.
// The label becomes part of the test name, so it must be valid inside an identifier.
struct FailureCase {
  const char* label;
  DesktopAdsMode mode;
  bool atOnce;  // no ad at all: the error comes inside the request
  const char* errorMessage;
};

class RewardedVideoFailureTest : public RewardedVideoTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RewardedVideoFailureTest, PostsAdErrorLogsItAndLoadsAgain) {
  const FailureCase& c = GetParam();
  // In place before MakeAds, because NoFill has to act on the load itself.
  DesktopAdsService::settingsOverride = DesktopAdsSettings{c.mode, 5};
  RewardedVideo* ads = MakeAds();

  Request(std::string(Msg::GetDoubleReward));
  if (c.atOnce) {
    ASSERT_EQ(requester->Names(), std::vector<std::string>{Msg::AdError});
    EXPECT_EQ(requester->received[0].analyticsBefore, 1u);  // after "ad_error", before "rewarded_ad_clicked"
    EXPECT_EQ(Analytics::eventNames(), (std::vector<std::string>{"ad_error", "rewarded_ad_clicked"}));
  } else {
    EXPECT_TRUE(requester->received.empty());
    Frames(1);
    ASSERT_EQ(requester->Names(), std::vector<std::string>{Msg::AdError});
    EXPECT_TRUE(requester->received[0].inFrame);
    EXPECT_EQ(Analytics::eventNames(), (std::vector<std::string>{"rewarded_ad_clicked", "ad_error"}));
  }
  const AnalyticsEvent* error = LastEvent("ad_error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->Parameter("ad_type"), "rewarded");
  EXPECT_EQ(error->Parameter("error_reason"), "not_ready");
  EXPECT_EQ(error->Parameter("error_message"), c.errorMessage);
  EXPECT_EQ(LastEvent("rewarded_ad_clicked")->Parameter("reward_type"), Msg::GetDoubleReward);
  EXPECT_EQ(state->waitTime, 3);
  EXPECT_EQ(eng::UiTest::FindPath(kOverlayPath), nullptr);

  // The failure started a new load (a failed load alone is never retried):
  // with ads available again it brings an ad, and the next request pays.
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Ready, 0};
  Frames(2);
  ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->CanShowAd());
  requester->received.clear();
  Request(std::string(Msg::GetDoubleReward));
  Frames(3);
  EXPECT_EQ(requester->Names(), std::vector<std::string>{Msg::GetDoubleReward});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RewardedVideoFailureTest,
    ::testing::Values(FailureCase{"NoAdToLoad", DesktopAdsMode::NoFill, true, "unknown"},
                      FailureCase{"FailsOnScreen", DesktopAdsMode::Fail, false,
                                  "The ad could not be played (desktop ads are set to fail)."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

// A finished ad counts even when the request named no reply: waitTime is set and the completion is
// logged with the type "unknown". Only the reply message is left out.
TEST_F(RewardedVideoTest, PayoutWithoutReplyNamePostsNothing) {
  const std::any payloads[] = {std::string(), std::any()};  // empty name, no payload
  RewardedVideo* ads = MakeAds();
  // Set after the ad was loaded under the 5 s setting. The ad still ends within three frames, so
  // the length is taken when the ad is shown, not when it is loaded.
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Ready, 0};
  for (const std::any& payload : payloads) {
    SCOPED_TRACE(payload.has_value() ? "empty name" : "no payload");
    Analytics::Clear();
    logs.clear();
    state->waitTime = 3;
    ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->CanShowAd());
    Request(payload);
    Frames(3);
    EXPECT_TRUE(requester->received.empty());
    EXPECT_EQ(state->waitTime, 5);
    ASSERT_NE(LastEvent("rewarded_ad_completed"), nullptr);
    EXPECT_EQ(LastEvent("rewarded_ad_completed")->Parameter("reward_type"), "unknown");
    for (const std::string& line : logs) EXPECT_EQ(line.find("Null name sent"), std::string::npos) << line;
  }
}

TEST_F(RewardedVideoTest, InterstitialShowsOrReportsItsError) {
  // No ad to show: logged, nothing posted, a new load started.
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::NoFill, 5};
  RewardedVideo* ads = MakeAds();
  ads->ShowInterestitial();
  EXPECT_EQ(Analytics::eventNames(), std::vector<std::string>{"ad_error"});
  EXPECT_EQ(LastEvent("ad_error")->Parameter("ad_type"), "interstitial");
  EXPECT_EQ(LastEvent("ad_error")->Parameter("error_message"), "unknown");
  EXPECT_EQ(state->waitTime, 3);
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Ready, 5};
  Frames(2);
  ASSERT_TRUE(ads->interstitialAd && ads->interstitialAd->CanShowAd());

  // Shown: the count of battles is set and a new ad is loaded after the close.
  Analytics::Clear();
  ads->ShowInterestitial();
  // For an interstitial the count is set inside the call, while a rewarded ad sets it only when it
  // has been watched.
  EXPECT_EQ(state->waitTime, 5);
  EXPECT_EQ(Analytics::eventNames(), std::vector<std::string>{"interstitial_show"});
  Frames(1);
  EXPECT_NE(eng::UiTest::FindPath(kOverlayPath), nullptr);
  Seconds(6);
  EXPECT_EQ(eng::UiTest::FindPath(kOverlayPath), nullptr);
  ASSERT_TRUE(ads->interstitialAd && ads->interstitialAd->CanShowAd());

  // Fails on screen: logged with the service's text in a later frame.
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Fail, 5};
  Analytics::Clear();
  // The ad at hand was loaded in Ready mode, so Fail takes effect on showing it.
  ads->ShowInterestitial();
  EXPECT_EQ(LastEvent("ad_error"), nullptr);
  Frames(1);
  ASSERT_NE(LastEvent("ad_error"), nullptr);
  EXPECT_EQ(LastEvent("ad_error")->Parameter("ad_type"), "interstitial");
  EXPECT_EQ(LastEvent("ad_error")->Parameter("error_message"),
            "The ad could not be played (desktop ads are set to fail).");
  EXPECT_TRUE(requester->received.empty());  // interstitial errors post nothing
}

TEST_F(RewardedVideoTest, SecondInstanceDestroysItselfAndTheFirstStopsObservingWhenDestroyed) {
  RewardedVideo* ads = MakeAds();
  EXPECT_EQ(RewardedVideo::rewardedVideoInstance.get(), ads);
  // The copy is refused with a null return; the frame after it lets the engine remove its object
  // before the instances are counted.
  EXPECT_EQ(RewardedVideo::Create(), nullptr);
  Frames(1);
  EXPECT_EQ(eng::FindObjectsOfType<RewardedVideo>().size(), 1u);
  EXPECT_EQ(RewardedVideo::rewardedVideoInstance.get(), ads);
  ASSERT_TRUE(ads->rewardedAd && ads->rewardedAd->CanShowAd());  // the copy took nothing with it

  // Kept across a scene load, still answering requests.
  eng::SceneManager::Register("AdsTestScene", [](eng::Scene&) {});
  ASSERT_TRUE(eng::SceneManager::LoadScene("AdsTestScene"));
  Frames(1);
  ASSERT_EQ(RewardedVideo::rewardedVideoInstance.get(), ads);
  // The first requester belonged to the scene that was replaced, so the reply needs a new
  // observer.
  requester = eng::GameObject::Create("Screen")->AddComponent<Requester>();
  requester->Observe(Msg::ReviveReward);
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Ready, 0};
  Request(std::string(Msg::ReviveReward));
  Frames(3);
  EXPECT_EQ(requester->Names(), std::vector<std::string>{Msg::ReviveReward});
  requester->received.clear();
  Frames(2);  // the next ad is loaded

  eng::DestroyImmediate(ads->gameObject());
  EXPECT_FALSE(RewardedVideo::rewardedVideoInstance);
  EXPECT_EQ(NotificationCenter::DefaultCenter()->Observers(Msg::RewardRequest), nullptr);
  Request(std::string(Msg::ReviveReward));
  Frames(3);
  EXPECT_TRUE(requester->received.empty());
}

TEST(DesktopAdsSettingsTest, ReadsModeAndSecondsFromTheSettingsFile) {
  struct Case {
    const char* json;
    DesktopAdsMode mode;
    double seconds;
    bool warns;
  };
  // Single bad values fall back one by one: an unknown mode gives Ready and -1 gives 5 s, with a
  // warning. A number too large for a double, such as 1e999, makes the whole file unreadable, so
  // even a valid "none" is dropped, and this holds for an unrelated key like x as well. A missing
  // key takes its default without a warning.
  const Case cases[] = {
      {R"({"fullscreen": true})", DesktopAdsMode::Ready, 5, false},
      {R"({"desktopAds": "none"})", DesktopAdsMode::NoFill, 5, false},
      {R"({"desktopAds": "fail", "desktopAdSeconds": 2.5})", DesktopAdsMode::Fail, 2.5, false},
      {R"({"desktopAds": "sometimes", "desktopAdSeconds": -1})", DesktopAdsMode::Ready, 5, true},
      {R"(not json)", DesktopAdsMode::Ready, 5, true},
      {R"({"desktopAds": "none", "desktopAdSeconds": 1e999})", DesktopAdsMode::Ready, 5, true},
      {R"({"desktopAds": "fail", "x": -1e400})", DesktopAdsMode::Ready, 5, true},
  };
  const auto dir = testsupport::OwnTempDir("vellmora-ads-settings");
  std::filesystem::create_directories(dir);
  const auto file = dir / "settings.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Load reads it.
    std::ofstream(file) << c.json;
    int warnings = 0;
    auto previous = eng::Debug::SetSink([&](eng::LogLevel level, std::string_view) {
      warnings += level == eng::LogLevel::Warning;
    });
    const DesktopAdsSettings s = DesktopAdsSettings::Load(file);
    // Restored before the checks, as the sink refers to the local warnings counter.
    eng::Debug::SetSink(previous);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_DOUBLE_EQ(s.seconds, c.seconds);
    EXPECT_EQ(warnings > 0, c.warns);
  }
  std::filesystem::remove(file);
  EXPECT_EQ(DesktopAdsSettings::Load(file).mode, DesktopAdsMode::Ready);  // no file: defaults
  std::filesystem::remove_all(dir);
}

}  // namespace
