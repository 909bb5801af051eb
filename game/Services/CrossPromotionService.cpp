/*
 * Fills a panel with promotions for other games. Enabling the panel starts two routines: one moves
 * a loading bar, the other requests the feed, parses it and falls back to the packed copy if that
 * fails. The feed is then reduced to the games listed for this game that have an openable store
 * address, and either one drawn by weight or an ordered list is put into the panel's slots.
 * Showing a game stops the bar and wires its button to open the store page. Disabling the panel
 * stops both routines, and the next enabling fetches again.
 */
#include "Services/CrossPromotionService.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include <eng/open_url.h>
#include <eng/render.h>
#include <eng/web_request.h>

#include "Services/Analytics.h"
#include "Services/MakerWebServices.h"
#include "content/Startup.h"

namespace {

using nlohmann::json;

// The value of `key` in `object` into `into`; false when it has the wrong type.
bool ReadText(const json& object, const char* key, std::string& into) {
  // A missing or null key counts as read and leaves `into` at its default; only a value of another
  // type makes the whole document unreadable.
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  into = it->get<std::string>();
  return true;
}

// Follows the same rule as ReadText; a number with a fraction, such as 1.5, is refused. The clamp
// keeps the value within int, so 5,000,000 becomes 1,000,000, and keeps the subtractions in
// ChooseByWeight small.
bool ReadInt(const json& object, const char* key, int& into) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_number_integer()) return false;
  into = int(std::clamp<std::int64_t>(it->get<std::int64_t>(), -1'000'000, 1'000'000));
  return true;
}

// Accepts 1 to 64 ASCII letters, digits, "_" or "-". Without dots, slashes or colons, a name from
// the feed cannot point outside the "promo/" prefix that PictureFor puts before it.
bool IsResourceName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

std::optional<GamesPromotion> GamesPromotion::Read(const std::string& text) {
  // With exceptions turned off, malformed text gives a discarded value instead of throwing.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  GamesPromotion feed;
  auto list = root.find("gamesPromotion");
  // An object without the list is a valid, empty feed. FetchFeed therefore keeps it and does not
  // turn to the packed copy, as it does when nullopt is returned.
  if (list == root.end()) return feed;
  if (!list->is_array()) return std::nullopt;
  for (const json& p : *list) {
    if (!p.is_object()) return std::nullopt;
    GamePromotion promotion;
    if (!ReadText(p, "gameTarget", promotion.gameTarget) ||
        !ReadText(p, "selectionCriteria", promotion.selectionCriteria))
      return std::nullopt;
    if (auto games = p.find("games"); games != p.end() && !games->is_null()) {
      if (!games->is_array()) return std::nullopt;
      for (const json& g : *games) {
        if (!g.is_object()) return std::nullopt;
        GameData d;
        if (!ReadText(g, "packageName", d.packageName) || !ReadText(g, "title", d.title) ||
            !ReadText(g, "androidMarketURL", d.androidMarketURL) || !ReadText(g, "iosMarketURL", d.iosMarketURL) ||
            !ReadText(g, "videoURL", d.videoURL) || !ReadText(g, "imageURL", d.imageURL) ||
            !ReadInt(g, "order", d.order) || !ReadInt(g, "frequency", d.frequency))
          return std::nullopt;
        promotion.games.push_back(std::move(d));
      }
    }
    feed.gamesPromotion.push_back(std::move(promotion));
  }
  return feed;
}

std::string CrossPromotionService::OpenableStoreAddress(const std::string& address) {
  static const std::string kStore = "market://details?id=";
  if (address.rfind(kStore, 0) == 0) {
    const std::string id = address.substr(kStore.size());
    const bool name = !id.empty() && id.size() <= 150 && std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
    return name ? "https://play.google.com/store/apps/details?id=" + id : "";
  }
  if (address.rfind("https://", 0) == 0 && eng::IsOpenableUrl(address)) return address;
  return "";
}

bool CrossPromotionService::IsPictureName(const std::string& imageURL) { return IsResourceName(imageURL); }

std::string CrossPromotionService::PictureFor(const std::string& imageURL) {
  if (!IsResourceName(imageURL)) return kDefaultPicture;
  const std::string key = "promo/" + imageURL;
  return eng::ArtLibrary::Default().Has(key) ? key : kDefaultPicture;
}

// Only the Android address decides whether a game is kept. The search ends at the first entry for
// this game, even if none of its games qualifies.
std::vector<GameData> CrossPromotionService::TargetGames(const GamesPromotion& feed) {
  std::vector<GameData> games;
  for (const GamePromotion& p : feed.gamesPromotion) {
    if (p.gameTarget != MakerWeb::kPackageName) continue;
    for (const GameData& g : p.games)
      if (!OpenableStoreAddress(g.androidMarketURL).empty()) games.push_back(g);
    break;  // the first entry for this game only
  }
  return games;
}

// Walks down from 100, giving each game a band as wide as its frequency. With frequencies 30 and
// 20, draws 70 to 99 choose the first game and 50 to 69 the second; draws 0 to 49 match no band
// and fall back to the first. An empty list gives -1, which must not be used as an index.
int CrossPromotionService::ChooseByWeight(const std::vector<GameData>& games, int r) {
  if (games.empty()) return -1;
  int bound = 100;
  for (size_t i = 0; i < games.size(); ++i) {
    bound -= games[i].frequency;
    if (r >= bound) return int(i);
  }
  return 0;
}

// An override that is set but unreadable gives an empty feed; the game's content is consulted only
// when there is no override.
GamesPromotion CrossPromotionService::PackedFeed() const {
  std::optional<std::string> text = packedFeedOverride.value();
  if (!text) {
    const Content::GameContent* content = Content::Current();
    if (content) text = content->crossPromotionFeed;
  }
  if (text)
    if (std::optional<GamesPromotion> feed = GamesPromotion::Read(*text)) return *feed;
  return {};
}

// ---------------------------------------------------------------- showing

void CrossPromotionService::OnEnable() {
  if (loadingSlider) loadingSlider->gameObject()->SetActive(true);
  // Set before the routine starts, because MoveLoadingBar loops only while this is true.
  loadingRunning_ = true;
  loadingRoutine_ = StartCoroutine(MoveLoadingBar());
  StartCoroutine(FetchFeed());
}

void CrossPromotionService::OnDisable() {
  // Also stops a fetch still waiting for its reply, so a late answer cannot fill a panel that is
  // hidden.
  StopAllCoroutines();
  loadingRunning_ = false;
  if (videoPlayer) videoPlayer->SetActive(false);
  if (promoImage) promoImage->gameObject()->SetActive(false);
  if (auto* text = gameObject()->GetComponentInChildren<eng::Text>(true)) text->text.clear();
}

eng::Routine CrossPromotionService::FetchFeed() {
  const MakerWebSettings settings = MakerWeb::Settings();
  // Shared with the request's callback, which may run after this routine has been stopped and its
  // locals are gone.
  auto reply = std::make_shared<std::optional<eng::WebReply>>();
  if (settings.host.empty()) {
    *reply = eng::WebReply{eng::WebOutcome::NotSent, 0, "", "no service host is set"};
  } else {
    eng::WebRequest get = eng::WebRequest::Get(settings.ServiceAddress(kPath));
    get.timeoutSeconds = settings.timeoutSeconds;
    MakerWeb::Client().Send(std::move(get), [reply](const eng::WebReply& r) { *reply = r; });
  }
  const eng::WaitUntil answered{[reply] { return reply->has_value(); }};
  co_await answered;
  std::optional<GamesPromotion> feed;
  if ((*reply)->outcome == eng::WebOutcome::Success) feed = GamesPromotion::Read((*reply)->body);
  gamesPromotion = feed ? *feed : PackedFeed();
  ShowPromotions(gamesPromotion);
}

void CrossPromotionService::ShowPromotions(const GamesPromotion& feed) {
  targetGames = TargetGames(feed);
  if (targetGames.empty()) return;  // nothing for this game: the bar keeps moving
  if (oneVideo) {
    // The list is not empty here, so the choice is a valid index.
    const int chosen = ChooseByWeight(targetGames, eng::Random::Cosmetic().Range(0, 100));
    ShowGame(gameObject(), targetGames[size_t(chosen)]);
    return;
  }
  // A stable sort keeps games of equal `order` in feed order.
  std::stable_sort(targetGames.begin(), targetGames.end(),
                   [](const GameData& a, const GameData& b) { return a.order < b.order; });
  std::vector<eng::GameObject*> slots;
  for (auto* element : gameObject()->GetComponentsInChildren<eng::LayoutElement>(true))
    slots.push_back(element->gameObject());
  // Surplus games are left out, and slots without a game are not activated.
  for (size_t i = 0; i < slots.size() && i < targetGames.size(); ++i) {
    ShowGame(slots[i], targetGames[i]);
    slots[i]->SetActive(true);
  }
}

void CrossPromotionService::ShowGame(eng::GameObject* slot, const GameData& game) {
  if (auto* text = slot->GetComponentInChildren<eng::Text>(true)) text->text = game.title;
  if (auto* button = slot->GetComponentInChildren<eng::Button>(true)) {
    // The same button is reused each time the panel shows; without this, a tap would also open the
    // games set earlier. The new listener keeps its own copy of the game, since `targetGames` can
    // be replaced, and checks that the panel still exists.
    button->onClick.RemoveAllListeners();
    const eng::Ref<CrossPromotionService> self(this);
    button->onClick.AddListener([self, game] {
      if (self) self->OpenGame(game);
    });
  }
  // The slot's own picture when it has one (list mode), else the panel's.
  eng::Image* picture = nullptr;
  if (eng::GameObject* own = slot->Find("Picture")) picture = own->GetComponent<eng::Image>();
  if (!picture) picture = promoImage.get();
  const bool playable = !game.videoURL.empty() && canPlayVideo && canPlayVideo(game.videoURL);
  if (playable && videoPlayer) {
    // A player that can decode it shows it on the video screen.
    videoPlayer->SetActive(true);
    if (videoScreen) videoScreen->SetActive(true);
    HideLoadingBar();
    return;
  }
  if (picture) {
    picture->sprite = PictureFor(game.imageURL);
    picture->gameObject()->SetActive(true);
  }
  HideLoadingBar();
  if (videoPlayer) videoPlayer->SetActive(true);
}

void CrossPromotionService::HideLoadingBar() {
  if (loadingRoutine_) StopCoroutine(loadingRoutine_);
  loadingRunning_ = false;
  if (loadingSlider) loadingSlider->gameObject()->SetActive(false);
}

void CrossPromotionService::OpenGame(const GameData& game) {
  // Checked again because this method is public and may be given a game that did not pass through
  // TargetGames. A refused address leaves `marketURL` empty and logs no event.
  marketURL = OpenableStoreAddress(game.androidMarketURL);
  if (marketURL.empty()) return;
  eng::OpenUrl(marketURL);
  Analytics::LogEvent("promo_clicked", {{"game_title", game.title}});
}

eng::Routine CrossPromotionService::MoveLoadingBar() {
  if (!loadingSlider) co_return;
  float step = eng::Time::fixedDeltaTime();
  loadingSlider->SetValue(0);
  const eng::WaitForSeconds wait{eng::Time::fixedDeltaTime() / 4};
  // The slider is tested after each wait because it may have been destroyed meanwhile. The bar
  // moves back and forth: with a step of 0.02, a value of 0.99 is cut to 1 and the step turns to
  // -0.02 until 0 is reached.
  while (loadingRunning_ && loadingSlider) {
    float v = loadingSlider->value() + step;
    if (v >= 1) {
      v = 1;
      step = -step;
    } else if (v <= 0) {
      v = 0;
      step = -step;
    }
    loadingSlider->SetValue(v);
    co_await wait;
  }
}
