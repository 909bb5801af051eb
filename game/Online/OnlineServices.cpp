/*
 * Makes the run's lobby client on demand and keeps it pumped. Client() picks the back end, adds
 * the secret file's path, the timeout and the clock, then creates a kept object whose Update calls
 * Pump(). A refused address still yields a client, but one whose back end carries the logged
 * reason.
 */
#include "Online/OnlineServices.h"

#include <eng/platform.h>
#include <eng/render/window_settings.h>
#include <nlohmann/json.hpp>

#include "Managers/EstadoJuego.h"

namespace {

std::filesystem::path DataFolder() {
  // The game state's folder wins when set; the settings and the install secret both follow it.
  const std::string folder =
      EstadoJuego::persistentDataPath.empty() ? eng::Application::persistentDataPath() : EstadoJuego::persistentDataPath;
  return std::filesystem::path(folder);
}

// The HTTP back end for the settings' address, or one that refuses every call.
std::unique_ptr<net::LobbyBackend> BackendFromSettings() {
  const OnlineServiceSettings settings = OnlineServiceSettings::Load(OnlineServiceSettings::DefaultFile());
  std::string why;
  if (auto address = net::ServiceAddress::Parse(settings.address, &why)) return net::MakeHttpBackend(*address);
  const std::string message = "the online service address \"" + settings.address + "\" is refused: " + why;
  eng::Debug::LogError("online: " + message + "; online play cannot sign in");
  return net::MakeRefusingBackend(message);
}

}  // namespace

OnlineServiceSettings OnlineServiceSettings::Load(const std::filesystem::path& file) {
  OnlineServiceSettings s;
  std::string warning;
  const nlohmann::json j = eng::ReadSettingsFile(file, &warning);
  if (!warning.empty()) eng::Debug::LogWarning("online: " + warning + "; using " + kDefaultAddress);
  // A value that is not text is dumped as text, so the number 8080 becomes "8080" and goes through
  // the address check instead of silently giving way to the default.
  if (auto it = j.find("onlineService"); it != j.end())
    s.address = it->is_string() ? it->get<std::string>() : it->dump();
  return s;
}

std::filesystem::path OnlineServiceSettings::DefaultFile() { return DataFolder() / "settings.json"; }

std::filesystem::path OnlineServices::InstallSecretFile() { return DataFolder() / "online-install-secret"; }

void OnlineServicesPump::Update() { OnlineServices::Pump(); }

void OnlineServices::Pump() {
  // Pumping does not create a client; before the first Client() call it does nothing.
  if (client_) client_->Pump();
}

net::LobbyClient& OnlineServices::Client() {
  if (!client_) {
    auto backend = backendOverride ? backendOverride() : BackendFromSettings();
    // Timeouts count real seconds (the steady clock) unless a test drives them:
    // a headless run steps frames faster than a socket answers.
    net::LobbyClientOptions options{InstallSecretFile(), net::kRequestTimeoutSeconds, clockOverride.value()};
    client_ = std::make_shared<net::LobbyClient>(std::move(backend), std::move(options));
  }
  // Tested apart from the client, so if the pump component is destroyed, the next call makes a new
  // one and keeps the same client.
  if (!pump_) {
    eng::GameObject* host = eng::GameObject::Create("OnlineServices");
    eng::DontDestroyOnLoad(host);
    pump_ = host->AddComponent<OnlineServicesPump>();
  }
  return *client_;
}
