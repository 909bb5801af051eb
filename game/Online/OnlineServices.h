#pragma once
// The game's link to the online service: one lobby client for the run, made
// on first use, kept across lobby-scene visits (so a second visit finds the
// player signed in), and pumped once a frame on the main thread.
//
//   auto& client = OnlineServices::Client();
//   client.GetLobbyAsync(id).BoundTo(OnlineServices::AliveWhile(this)).Then(...);
//
// Guarantees:
//  - The service address comes from the settings file, read when the client is
//    made; an address the client may not use (plain http beyond this machine,
//    any other scheme, a value that is not text) is logged as an error and
//    every call, sign-in first, fails: the lobby takes its sign-in failure path.
//  - Calls time out after 8 real seconds (the steady clock), not frame time.
//  - Completions run in the Update of OnlineServicesPump, a component on a
//    kept object ("OnlineServices"), never inside the call.
//  - Engine::Reset ends the client with the run: calls in flight are dropped
//    and the next run signs in afresh.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <eng/core.h>
#include <eng/per_run.h>
#include <net/lobby_client.h>

struct OnlineServiceSettings {
  static inline const std::string kDefaultAddress =
      "http://127.0.0.1:" + std::to_string(net::kDefaultServicePort);

  std::string address = kDefaultAddress;  // as written in the settings

  // Reads "onlineService" (an address text) from the JSON settings file. A
  // missing file or key keeps the default; an unreadable file keeps the
  // default and logs a warning. A value that is not text is kept as refused.
  static OnlineServiceSettings Load(const std::filesystem::path& file);
  // <persistent data folder>/settings.json
  static std::filesystem::path DefaultFile();
};

// Delivers the lobby client's answers, once a frame.
class OnlineServicesPump : public eng::Component {
 public:
  void Update() override;
};

class OnlineServices {
 public:
  // The run's client; made on the first call.
  static net::LobbyClient& Client();
  static bool HasClient() { return bool(client_); }
  // Delivers the client's answers (OnlineServicesPump, once a frame).
  static void Pump();

  // Where this install's secret is kept: <persistent data folder>/online-install-secret.
  static std::filesystem::path InstallSecretFile();

  // A lifetime for continuations of a component: they are dropped once it is destroyed.
  template <class T>
  static net::Alive AliveWhile(T* owner) {
    return [ref = eng::Ref<T>(owner)] { return bool(ref); };
  }

  // Tests: when set, make the back end (in place of the settings' HTTP one)
  // and read the client's clock.
  static inline eng::PerRun<std::function<std::unique_ptr<net::LobbyBackend>()>> backendOverride;
  static inline eng::PerRun<std::function<double()>> clockOverride;

 private:
  static inline eng::PerRun<std::shared_ptr<net::LobbyClient>> client_;
  static inline eng::PerRun<eng::Ref<OnlineServicesPump>> pump_;
};
