#pragma once
// The cross-promotion panel: the maker's other games, fetched as a JSON feed
// from the maker's service each time the panel shows, with the copy packed in
// the assets ("cross_promotion.json") when the fetch or the document fails.
// The panel shows the entry for this game: one promotion chosen by weight
// (oneVideo) or a list in the feed's `order`. A tap opens the game's store page.
//
// Guarantees:
// - only games with a store address that can be opened are ever shown, in
//   both modes: an https: page, or the store's own "market://details?id=<name>"
//   (opened as the store's https: page); any other address drops the game;
//   an entry left with no game shows nothing (the loading bar keeps moving);
// - a picture is only ever one of the pack's: `imageURL` is a resource name
//   (no "/", "\", ".." or ":"), looked up as "promo/<name>"; any other name
//   shows the pack's default picture;
// - a video promotion plays only when its video can be decoded; this desktop
//   build decodes none, so a video entry shows its picture instead;
// - a feed of any shape (wrong types, huge, not JSON) never shows anything
//   from it: it falls back to the packed copy.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>
#include <eng/ui.h>

struct GameData {
  std::string packageName;
  std::string title;
  std::string androidMarketURL;
  std::string iosMarketURL;
  std::string videoURL;
  std::string imageURL;
  int order = 0;
  int frequency = 0;
};

struct GamePromotion {
  std::string gameTarget;
  std::string selectionCriteria;
  std::vector<GameData> games;
};

struct GamesPromotion {
  std::vector<GamePromotion> gamesPromotion;

  // None when `text` is not a JSON object of this shape (a key of the wrong
  // type counts as not readable; missing keys read as empty or 0).
  static std::optional<GamesPromotion> Read(const std::string& text);
};

class CrossPromotionService : public eng::Component {
 public:
  static constexpr const char* kPath = "/CrossPromotionGames.json";
  static constexpr const char* kPackedFile = "cross_promotion.json";
  static constexpr const char* kDefaultPicture = "promo/default";

  // ---- set on the panel ----
  bool oneVideo = false;
  eng::Ref<eng::GameObject> videoPlayer;
  eng::Ref<eng::Image> promoImage;
  eng::Ref<eng::GameObject> videoScreen;
  eng::Ref<eng::Slider> loadingSlider;

  // ---- what it read ----
  GamesPromotion gamesPromotion;
  std::vector<GameData> targetGames;
  std::string marketURL;  // the store page opened last

  // Whether a video at this address can be decoded and played; none on this desktop.
  static inline eng::PerRun<std::function<bool(const std::string& address)>> canPlayVideo;
  // The packed copy of the feed (the assets' cross_promotion.json); tests put their own here.
  static inline eng::PerRun<std::optional<std::string>> packedFeedOverride;

  void OnEnable() override;
  void OnDisable() override;

  // The games of this game's entry that may be shown, in feed order (see the guarantees).
  static std::vector<GameData> TargetGames(const GamesPromotion& feed);
  // The store address as opened on this desktop, or "" when it is refused.
  static std::string OpenableStoreAddress(const std::string& address);
  // Whether `imageURL` is a resource name (letters, digits, "_" and "-").
  static bool IsPictureName(const std::string& imageURL);
  // The pack's picture for `imageURL`.
  static std::string PictureFor(const std::string& imageURL);
  // The game chosen for the draw `r` (0 to 99) by the games' frequencies.
  static int ChooseByWeight(const std::vector<GameData>& games, int r);

  // Shows what `feed` holds for this game (step 3 of the panel).
  void ShowPromotions(const GamesPromotion& feed);
  // A tap on `game`'s promotion.
  void OpenGame(const GameData& game);

 private:
  eng::Routine FetchFeed();
  eng::Routine MoveLoadingBar();
  void ShowGame(eng::GameObject* slot, const GameData& game);
  void HideLoadingBar();
  GamesPromotion PackedFeed() const;

  eng::Coroutine loadingRoutine_;
  bool loadingRunning_ = false;
};
