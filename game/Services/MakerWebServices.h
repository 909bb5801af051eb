#pragma once
// The maker's web services: the newsletter and promo-code forms, the
// cross-promotion feed and the maker's pages. Where they are is a setting of
// <data folder>/settings.json (each key optional):
//
//   key                      meaning                                   default
//   "makerServiceHost"       the service's origin, "https://host[:port]"  none: the forms cannot reach it
//   "makerApiKey"            the key the forms send as "apikey"         kDefaultApiKey
//   "makerCaFile"            a PEM file of authorities to trust         the system's store
//   "makerTimeoutSeconds"    a form's time-out, 1 to 120                30
//   "privacyPolicyAddress", "instagramAddress", "twitterAddress", "facebookAddress",
//   "webAddress", "storePageAddress", "storeReviewAddress"   https: pages   the maker's pages
//
// Guarantees:
// - a bare host ("services.example") means https://services.example; an
//   http: origin, or one with a path, a user or a blank, is refused with a
//   warning and the service counts as not set (nothing is ever sent over plain
//   http, and certificate checks cannot be turned off);
// - a page address that is not https: is refused with a warning; the default stays;
// - the API key is never logged, shown or put in an error text; a warning about
//   a bad key names the key's setting, not its value;
// - an unreadable file or a bad value keeps the default and logs a warning.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <eng/per_run.h>
#include <eng/web_request.h>

struct MakerWebSettings {
  static constexpr const char* kDefaultApiKey = "DMVellmora";  // 10 characters
  static constexpr double kDefaultTimeoutSeconds = 30;

  std::string host;  // "https://host[:port]", or "" when not set
  std::string apiKey = kDefaultApiKey;
  std::string caFile;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  std::string privacyPolicyAddress = "https://dunmarrow.example/privacy";
  std::string instagramAddress = "https://www.instagram.com/dunmarrow.games";
  std::string twitterAddress = "https://twitter.com/DunmarrowGames";
  std::string facebookAddress = "https://www.facebook.com/DunmarrowGames";
  std::string webAddress = "https://dunmarrow.example/?utm_source=vellmora&utm_medium=game&utm_campaign=social";
  std::string storePageAddress = "https://vellmora.example/store";
  std::string storeReviewAddress = "https://vellmora.example/store/reviews";

  // The address of `path` ("/CrossPromotionGames.json") on the service; ""
  // when no host is set.
  std::string ServiceAddress(const std::string& path) const;

  static MakerWebSettings Load(const std::filesystem::path& file);
  // <persistent data folder>/settings.json
  static std::filesystem::path DefaultFile();
};

// What the game's forms and panels use of the maker's services.
class MakerWeb {
 public:
  // The application's package name, sent by the forms and matched by the feed.
  static constexpr const char* kPackageName = "com.Dunmarrow.Vellmora";

  // When set, used in place of the settings file (tests).
  static inline eng::PerRun<std::optional<MakerWebSettings>> settingsOverride;
  // When set, every request goes here (tests: a fake client).
  static inline eng::PerRun<std::shared_ptr<eng::WebClient>> clientOverride;

  // The settings in force: the override, else the file read now.
  static MakerWebSettings Settings();
  // The client in force: the override, else the HTTPS client that trusts
  // the settings' CA file (or the system's store).
  static eng::WebClient& Client();
  // This device's id for the forms: an id derived from the machine's id for
  // this game alone (so the machine's own id never leaves it), 32 hex digits.
  static std::string DeviceId();

 private:
  // The HTTPS clients made so far, one per trusted-authority file; a reset
  // lets them go with the requests they still had.
  static inline eng::PerRun<std::map<std::string, std::shared_ptr<eng::HttpsWebClient>>> clients_;
};
