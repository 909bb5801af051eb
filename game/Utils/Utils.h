#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>
#include <eng/ui.h>

// An empty or missing input of an operation; `argument` names it.
class MissingArgumentError : public std::invalid_argument {
 public:
  explicit MissingArgumentError(std::string argumentName)
      : std::invalid_argument("missing argument: " + argumentName), argument(std::move(argumentName)) {}
  std::string argument;
};

// Shared helpers: chance tests and weighted picks, look-ups of child objects by
// name, the greyed-out look of buttons, prices and the colouring of online titles.
class Utils {
 public:
  // A percent chance test: 0 is always false; otherwise r drawn from [0, 100]
  // (both ends) passes when r <= val, so 100 and more always pass.
  static bool ProbabilityCheck(float val);

  // A weighted pick: r in [0, 1) from the class-wide generator; the first index
  // whose running sum of weights exceeds r, or 0 when none does.
  static int GetIndexByProbability(std::span<const double> probabilities);
  static int GetIndexByProbability(std::initializer_list<double> probabilities) {
    return GetIndexByProbability(std::span<const double>(probabilities.begin(), probabilities.size()));
  }
  // The same pick for a given draw r.
  static int IndexForDraw(std::span<const double> probabilities, double r);

  // The generator of GetIndexByProbability, seeded from the time on first use.
  static eng::RandomStream& RandomGenerator();
  static void SeedRandom(std::uint32_t seed);

  // The connection probe (a step routine): requests the cross-promotion
  // feed's address with a 30-second time-out and, when the request ends,
  // calls callback(false) on a connection error or an error status of the
  // server (or when no service host is set), else callback(true). No game
  // flow calls it.
  static eng::Routine CheckInternetConnection(std::function<void(bool)> callback);

  // Prices: below 50 gives 50; 2 digits round to a multiple of 25, 3 digits to
  // 50, 4 or more to 100; halfway goes to the even multiple.
  static int RoundPrice(int value);

  // Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a basic colour name
  // ("red", "cyan", "navy"...). False, leaving `color` unchanged, otherwise.
  static bool TryParseHtmlString(std::string_view text, eng::Color& color);

  // The colour of a title that needs `minOnlineGames` online battles: the first
  // range [min, max) of `titleColors` (a sequence of ((min, max), colour text)
  // in table order) that holds it, if its colour parses.
  template <class TitleColors>
  static std::optional<eng::Color> TitleColorFor(const TitleColors& titleColors, int minOnlineGames) {
    for (const auto& [range, colourText] : titleColors) {
      if (minOnlineGames < range.first || minOnlineGames >= range.second) continue;
      eng::Color c;
      if (TryParseHtmlString(colourText, c)) return c;
      return std::nullopt;
    }
    return std::nullopt;
  }
  // Colours the title's label from the online cosmetics catalog's titleColors
  // and the title's minOnlineGames; no range or a bad colour leaves it as it was.
  template <class Assets, class SubnameData>
  static void AssignColorToTitle(const Assets& onlineAssets, eng::Text& textComponent, const SubnameData& subnameData) {
    AssignColorToTitle(onlineAssets, textComponent.color, subnameData);
  }
  // The same for a colour held elsewhere.
  template <class Assets, class SubnameData>
  static void AssignColorToTitle(const Assets& onlineAssets, eng::Color& textColor, const SubnameData& subnameData) {
    if (auto c = TitleColorFor(onlineAssets.titleColors, subnameData.minOnlineGames)) textColor = *c;
  }

  // The button stops reacting and looks greyed out: its first label takes
  // (200, 200, 200, 160)/255 and the second image of its hierarchy (the icon)
  // (200, 200, 200, 80)/255. With max, the label reads "MAX", aligned
  // middle-right, and the icon is hidden.
  static void DisableButton(eng::Button* button, bool max);
  // The button reacts again; label and icon become opaque white. With max the
  // label is centred again and the icon shown (its text stays as it is).
  static void EnableButton(eng::Button* button, bool max);

  // Among the parent and all its descendants that are UI elements (objects
  // with a RectTransform), active or not, the one named `goName`. Null
  // (logged) when none; the first (logged) when several share the name.
  static eng::GameObject* GetGameObjectByRTNameFromParent(eng::GameObject* parent, std::string_view goName);
  // The same over objects of any kind whose name starts with `goNameStartWith`.
  static eng::GameObject* GetGameObjectByNameStartsWithFromParent(eng::GameObject* parent,
                                                                  std::string_view goNameStartWith);
  // Every direct child of `parent` inactive.
  static void DeactiveChilds(eng::GameObject* parent);

  // ---- encryption ----
  // The key (32 bytes) and initialisation vector (16 bytes) of
  // EncryptStringToBytes_Aes. Nothing is built in: both are empty until
  // LoadEncryptionSettings reads them. Never logged.
  static inline eng::PerRun<std::vector<std::uint8_t>> Key;
  static inline eng::PerRun<std::vector<std::uint8_t>> Vector;
  // Reads "aesKey" (64 hex digits) and "aesVector" (32 hex digits) from the
  // JSON settings file into Key and Vector. A missing key leaves its value
  // empty; a bad one leaves it empty and logs a warning that names the
  // setting, never its value.
  static void LoadEncryptionSettings(const std::filesystem::path& settingsFile);

  // The UTF-8 bytes of `plainText` encrypted with AES-256 in CBC mode with
  // PKCS #7 padding under Key and Vector (or the given key and vector).
  // Guarantees: an empty text, key or vector throws MissingArgumentError
  // naming it ("plainText", "Key", "Vector"), checked in that order; a key
  // that is not 32 bytes or a vector that is not 16 throws
  // std::invalid_argument; the result is a whole number of 16-byte blocks,
  // one block longer than the text when the text fills its last block.
  static std::vector<std::uint8_t> EncryptStringToBytes_Aes(std::string_view plainText);
  static std::vector<std::uint8_t> EncryptStringToBytes_Aes(std::string_view plainText,
                                                             std::span<const std::uint8_t> key,
                                                             std::span<const std::uint8_t> vector);
};
