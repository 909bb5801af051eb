/*
 * Loads the address, key and time-out of a web service from a JSON settings file, and supplies the
 * client and device id that go with its requests. Load starts from the defaults and replaces a
 * value only when the new one passes its check, so a bad entry affects that entry alone. Without
 * an override, Settings reads the file again at each call, so an edit takes effect without a
 * restart. Client asks Settings for the CA file and keeps one client for each.
 */
#include "Services/MakerWebServices.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <mutex>

#include <eng/core.h>
#include <eng/open_url.h>
#include <eng/platform.h>
#include <eng/render/window_settings.h>

#include "Managers/EstadoJuego.h"

namespace {

// "https://host[:port]" from the setting's text; "" (with `problem` set) when
// it is not a plain https origin.
std::string ReadOrigin(std::string text, std::string& problem) {
  // Empty means not set and leaves `problem` empty, so no warning follows.
  if (text.empty()) return "";
  if (text.find("://") == std::string::npos) text = "https://" + text;
  const std::string scheme = "https://";
  if (text.compare(0, scheme.size(), scheme) != 0) {
    problem = "must be an https: address";
    return "";
  }
  while (text.size() > scheme.size() && text.back() == '/') text.pop_back();
  const std::string authority = text.substr(scheme.size());
  if (authority.empty() || authority.find_first_of("/?#@ \t\r\n") != std::string::npos ||
      !eng::IsOpenableUrl(text)) {
    problem = "must be a host, with a port or not, and nothing after it";
    return "";
  }
  return text;
}

std::string Hex(const unsigned char* bytes, size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string MakerWebSettings::ServiceAddress(const std::string& path) const {
  // ReadOrigin strips trailing slashes from the host, so `path` must start with one.
  return host.empty() ? std::string() : host + path;
}

MakerWebSettings MakerWebSettings::Load(const std::filesystem::path& file) {
  MakerWebSettings s;
  std::string warning;
  const nlohmann::json j = eng::ReadSettingsFile(file, &warning);
  if (!warning.empty()) eng::Debug::LogWarning("maker's services: " + warning + "; using the defaults");
  // Stores one text setting. `accept` refuses a value by filling `problem`, and `into` then keeps
  // its default; a missing key is no problem and logs nothing.
  const auto text = [&](const char* key, std::string& into, auto&& accept) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string()) {
      eng::Debug::LogWarning(std::string("maker's services: \"") + key + "\" must be a text; using the default");
      return;
    }
    std::string problem;
    std::string value = accept(it->get<std::string>(), problem);
    if (!problem.empty()) {
      eng::Debug::LogWarning(std::string("maker's services: \"") + key + "\" " + problem + "; using the default");
      return;
    }
    into = std::move(value);
  };
  text("makerServiceHost", s.host, ReadOrigin);
  text("makerApiKey", s.apiKey, [](std::string v, std::string& problem) {
    if (v.empty()) problem = "must not be empty";
    return v;  // the value itself is never part of a message
  });
  text("makerCaFile", s.caFile, [](std::string v, std::string&) { return v; });
  for (auto [key, into] : {std::pair{"privacyPolicyAddress", &s.privacyPolicyAddress},
                           {"instagramAddress", &s.instagramAddress},
                           {"twitterAddress", &s.twitterAddress},
                           {"facebookAddress", &s.facebookAddress},
                           {"webAddress", &s.webAddress},
                           {"storePageAddress", &s.storePageAddress},
                           {"storeReviewAddress", &s.storeReviewAddress}}) {
    text(key, *into, [](std::string v, std::string& problem) {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      if (v.rfind("https://", 0) != 0 || !eng::IsOpenableUrl(v)) problem = "must be an https: address";
      return v;
    });
  }
  if (auto it = j.find("makerTimeoutSeconds"); it != j.end()) {
    // is_number comes first because get<double> throws on other types. Both limits are included: 1
    // and 120 pass, 0.5 does not.
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 1 && it->get<double>() <= 120)
      s.timeoutSeconds = it->get<double>();
    else
      eng::Debug::LogWarning("maker's services: \"makerTimeoutSeconds\" must be a number from 1 to 120; using 30");
  }
  return s;
}

std::filesystem::path MakerWebSettings::DefaultFile() {
  const std::string folder =
      EstadoJuego::persistentDataPath.empty() ? eng::Application::persistentDataPath() : EstadoJuego::persistentDataPath;
  return std::filesystem::path(folder) / "settings.json";
}

MakerWebSettings MakerWeb::Settings() {
  if (settingsOverride) return *settingsOverride.value();
  return MakerWebSettings::Load(MakerWebSettings::DefaultFile());
}

eng::WebClient& MakerWeb::Client() {
  if (clientOverride) return *clientOverride.value();
  // Asked on the main thread only, like every game service.
  const std::string caFile = Settings().caFile;
  // The first request for a CA file creates an empty entry, which the next line fills; later calls
  // share that client. An empty name is a key like any other.
  auto& client = clients_.value()[caFile];
  if (!client) client = std::make_shared<eng::HttpsWebClient>(caFile);
  return *client;
}

std::string MakerWeb::DeviceId() {
  std::string machine;
  // The second file is used only when the first cannot be read or is blank.
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    if (auto bytes = eng::ReadTextFile(file)) {
      machine = *bytes;
      while (!machine.empty() && (machine.back() == '\n' || machine.back() == ' ')) machine.pop_back();
      if (!machine.empty()) break;
    }
  }
  if (machine.empty()) {
    // Zeroed and passed one byte short, so the text ends in a zero even if the name is cut or the
    // call fails.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    machine = host;
  }
  // Keyed by the machine's id, over this game's name: the same on every
  // launch, different for every game, and the machine's id cannot be read back.
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t length = 0;
  const std::string app = kPackageName;
  // The machine's id is the HMAC key and the package name the message. On failure the result is 32
  // zeros, as long as a real id.
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, machine.data(), machine.size(),
                 reinterpret_cast<const unsigned char*>(app.data()), app.size(), mac, sizeof mac, &length))
    return std::string(32, '0');
  // Half of the 32-byte SHA-256 result: 16 bytes make 32 hex digits.
  return Hex(mac, std::min<size_t>(length, 16));
}
