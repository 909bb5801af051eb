#pragma once
// The screens of the maker's web services, driven as a player would: the
// service's host and key come from settings the test sets, requests go to a
// fake client (or, with UseServer, to a web service on this machine over
// HTTPS), pages opened are recorded, and messages posted on the bus counted.
#include <eng/open_url.h>
#include <eng/ui.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../Menu/ScreenFixture.h"
#include "Managers/NotificationCenter.h"
#include "Services/MakerWebServices.h"
#include "UI/UiKit.h"
#include "support/fake_web_client.h"
#include "support/https_test_server.h"

// Counts the messages it is told to observe.
class MessageCounter : public eng::Component {
 public:
  std::map<std::string, int> counts;
  void Observe(const std::string& name) {
    RegisterMessage(name, [this, name] { ++counts[name]; });
    NotificationCenter::DefaultCenter()->AddObserver(this, name);
  }
};

class WebScreenTest : public ScreenTest {
 protected:
  static constexpr const char* kKey = "SECRETKEY1";

  void SetUp() override {
    ScreenTest::SetUp();
    NewRun();
  }
  // A fresh run: a game state, the settings with a host and a key, a fake
  // client and a page recorder.
  void NewRun(int language = 1) {
    PresentationTest::NewRun();  // saves stay in memory
    state = State(language);
    MakerWebSettings settings;
    settings.host = "https://maker.test";
    settings.apiKey = kKey;
    MakerWeb::settingsOverride = settings;
    fake = std::make_shared<testsupport::FakeWebClient>();
    MakerWeb::clientOverride = fake;
    opened.clear();
    eng::urlOpener = [this](const std::string& a) { opened.push_back(a); };
    counter = eng::GameObject::Create("Counter")->AddComponent<MessageCounter>();
  }
  void SetHost(const std::string& host, double timeoutSeconds = 30) {
    MakerWebSettings s = *MakerWeb::settingsOverride.value();
    s.host = host;
    s.timeoutSeconds = timeoutSeconds;
    MakerWeb::settingsOverride = s;
  }
  // Requests go to `server` over HTTPS, trusting its authority.
  void UseServer(const testsupport::HttpsTestServer& server, double timeoutSeconds = 5) {
    MakerWebSettings s = *MakerWeb::settingsOverride.value();
    s.host = server.Origin();
    s.caFile = server.caFile();
    s.timeoutSeconds = timeoutSeconds;
    MakerWeb::settingsOverride = s;
    https = std::make_shared<eng::HttpsWebClient>(server.caFile());
    MakerWeb::clientOverride = https;
  }
  // The answer of the real client is in: the next frames hand it over.
  void AwaitServer() {
    https->WaitIdle();
    Frames(2, kFrame);
  }

  static void Open(const std::string& scene) {
    eng::SceneManager::LoadScene(scene, eng::LoadSceneMode::Additive);
    Frames(2, kFrame);
  }
  static void Type(const std::string& path, const std::string& text) {
    eng::GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    go->GetComponent<eng::InputField>()->SetText(text);
  }
  static std::string TextOf(const std::string& path) { return ui::ShownText(Find(path)); }

  EstadoJuego* state = nullptr;
  std::shared_ptr<testsupport::FakeWebClient> fake;
  std::shared_ptr<eng::HttpsWebClient> https;
  std::vector<std::string> opened;
  eng::Ref<MessageCounter> counter;
};
