// The game's one lobby client: the service address from the settings file,
// answers delivered in a later frame by the kept pump object, continuations of
// destroyed components dropped, and the client ended with the run.
#include <gtest/gtest.h>

#include <eng/core.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Managers/EstadoJuego.h"
#include "Online/OnlineServices.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Each case overwrites the same settings.json and compares the loaded address with the expected
// one. A bare JSON number is taken as its text, so 7777 comes back as "7777", and text that
// doesn't parse gives the default address plus a warning.
TEST(OnlineServiceSettingsTest, ReadsTheAddressFromTheSettingsFile) {
  struct Case {
    const char* json;
    std::string address;
    // Only whether Load warned at all is compared, not how often.
    bool warns;
  };
  const Case cases[] = {
      {"{}", OnlineServiceSettings::kDefaultAddress, false},
      {R"({"onlineService": "https://lobby.example.org"})", "https://lobby.example.org", false},
      {R"({"onlineService": "http://10.0.0.5:7777"})", "http://10.0.0.5:7777", false},  // kept, refused later
      {R"({"onlineService": 7777})", "7777", false},
      {"{not json", OnlineServiceSettings::kDefaultAddress, true},
  };
  EXPECT_EQ(OnlineServiceSettings::kDefaultAddress, "http://127.0.0.1:47810");
  testsupport::OwnDataFolder dir("vellmora-online-settings");
  const auto file = dir.path() / "settings.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The temporary stream truncates the file and closes it at the end of the statement, so Load
    // sees this case's content alone.
    std::ofstream(file) << c.json;
    int warnings = 0;
    // The sink counts through a reference to a loop local, so the previous sink has to be back
    // before the iteration ends.
    auto previous = eng::Debug::SetSink([&](eng::LogLevel level, std::string_view) {
      warnings += level == eng::LogLevel::Warning;
    });
    const OnlineServiceSettings s = OnlineServiceSettings::Load(file);
    eng::Debug::SetSink(previous);
    EXPECT_EQ(s.address, c.address);
    EXPECT_EQ(warnings > 0, c.warns);
  }
  // A missing file gives the same default address as an empty object.
  std::filesystem::remove(file);
  EXPECT_EQ(OnlineServiceSettings::Load(file).address, OnlineServiceSettings::kDefaultAddress);
}

// It has no behaviour: only its lifetime matters, as the thing AliveWhile follows.
class Owner : public eng::Component {};

// The engine is reset both before and after each test, because a reset also ends the lobby client.
// Without it, a session signed in by one test would still be there in the next.
class OnlineServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view m) {
      if (level == eng::LogLevel::Error) errors.emplace_back(m);
    });
    // This has to be set before the first Client() call, which reads settings.json from this
    // folder.
    EstadoJuego::persistentDataPath = data.path().string();
  }
  void TearDown() override {
    // The reset comes while the test's sink is still installed, so errors logged during it go to
    // this fixture and not to the restored sink.
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    eng::Debug::SetSink(previousSink_);
  }

  // The service in the same process: signs in as "P1" and knows no lobby.
  void PlugService() {
    OnlineServices::backendOverride = [this] {
      return net::MakeInProcessBackend([this](const std::string& op, const std::string&, const json&) {
        // Recording each operation lets a test check exactly which calls reached the service.
        ops.push_back(op);
        if (op == "auth.signIn")
          return json{{"ok", true}, {"result", {{"playerId", "P1"}, {"token", "t"}, {"expiresIn", 3600}}}};
        return json{{"ok", false}, {"error", {{"reason", 16001}, {"message", "lobby not found"}}}};
      });
    };
  }

  testsupport::OwnDataFolder data{"vellmora-online-services"};
  std::vector<std::string> errors;
  std::vector<std::string> ops;
  eng::Debug::Sink previousSink_;
};

TEST_F(OnlineServicesTest, AnswersArriveInALaterFrameAndTheSessionLastsTheRun) {
  PlugService();
  auto& client = OnlineServices::Client();
  bool signedIn = false;
  // Signing in starts only inside the continuation of Initialize, so two answers have to be
  // delivered in turn; the two frames below leave room for both.
  client.Initialize("Ann").Then([&] { client.SignInAnonymouslyAsync().Then([&] { signedIn = true; }); });
  // The backend is in the same process and could answer at once, yet no continuation may run
  // inside the call itself.
  EXPECT_FALSE(signedIn);
  eng::Engine::RunFrames(2);
  EXPECT_TRUE(signedIn);
  // Exactly one operation: Initialize asks nothing of the service.
  EXPECT_EQ(ops, std::vector<std::string>{"auth.signIn"});
  EXPECT_TRUE(std::filesystem::exists(OnlineServices::InstallSecretFile()));

  // A scene load keeps the pump and the session.
  eng::SceneManager::Register("OnlineServicesTestEmpty", [](eng::Scene&) {});
  ASSERT_TRUE(eng::SceneManager::LoadScene("OnlineServicesTestEmpty"));
  eng::Engine::RunFrames(1);
  EXPECT_TRUE(OnlineServices::Client().IsSignedIn());
  std::optional<net::LobbyServiceError> error;
  OnlineServices::Client().GetLobbyAsync("L1").Then([](const net::Lobby&) {},
                                                    [&](const net::LobbyServiceError& e) { error = e; });
  eng::Engine::RunFrames(1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, net::Reason::kLobbyNotFound);

  eng::Engine::Reset();
  EXPECT_FALSE(OnlineServices::HasClient());
}

TEST_F(OnlineServicesTest, AContinuationOfADestroyedComponentIsDropped) {
  PlugService();
  auto& client = OnlineServices::Client();
  // Neither call has a continuation here; the state of the client after one frame is enough.
  client.Initialize("Ann");
  client.SignInAnonymouslyAsync();
  eng::Engine::RunFrames(1);
  ASSERT_TRUE(client.IsSignedIn());

  Owner* gone = eng::GameObject::Create("Gone")->AddComponent<Owner>();
  Owner* kept = eng::GameObject::Create("Kept")->AddComponent<Owner>();
  int goneRan = 0, keptRan = 0;
  // Both handlers raise the counter, so zero means that neither ran. The plugged service refuses
  // every lobby request, so for the kept owner it is the error handler that counts.
  client.GetLobbyAsync("L1").BoundTo(OnlineServices::AliveWhile(gone)).Then([&](const net::Lobby&) { ++goneRan; },
                                                                             [&](const net::LobbyServiceError&) { ++goneRan; });
  client.GetLobbyAsync("L1").BoundTo(OnlineServices::AliveWhile(kept)).Then([&](const net::Lobby&) { ++keptRan; },
                                                                             [&](const net::LobbyServiceError&) { ++keptRan; });
  // The owner goes after the request is made but before the frame that delivers the answer.
  eng::DestroyImmediate(gone->gameObject());
  eng::Engine::RunFrames(1);
  EXPECT_EQ(goneRan, 0);
  EXPECT_EQ(keptRan, 1);
}

TEST_F(OnlineServicesTest, ARefusedAddressIsLoggedAndSignInFails) {
  // The file must exist before Client() is called, since the address is read and refused there:
  // the error is already logged on the next line.
  std::ofstream(data.path() / "settings.json") << R"({"onlineService": "http://10.0.0.5:7777"})";
  auto& client = OnlineServices::Client();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("http://10.0.0.5:7777"), std::string::npos);
  std::optional<net::LobbyServiceError> error;
  // A refused address doesn't stop Initialize from succeeding; the failure shows up only at
  // sign-in, as kUnreachable.
  client.Initialize("Ann").Then([&] {
    client.SignInAnonymouslyAsync().Then([] {}, [&](const net::LobbyServiceError& e) { error = e; });
  });
  eng::Engine::RunFrames(2);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, net::Reason::kUnreachable);
  EXPECT_FALSE(client.IsSignedIn());
}

}  // namespace
