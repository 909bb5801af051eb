/*
 * Turns a typed promo code into a reward and opens the maker's pages. SubmitForm normalises and
 * checks the code and starts SendCode, which waits for the service's reply, has ResponseData::Read
 * parse it and passes the fields to GetPrizes. requestRunning_ allows one request at a time per
 * component, and EndRequest frees the form when a submission is refused or answered. The list
 * promoCodesUsed in the game state is consulted before sending and again before granting, and
 * gains a code only when there is a prize to pay.
 */
#include "Services/SocialService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include <eng/open_url.h>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "Services/MakerWebServices.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"

#ifndef VELLMORA_BUILD_ID
#define VELLMORA_BUILD_ID "dev"
#endif

namespace {

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

bool Recorded(const std::string& code) {
  const EstadoJuego* state = State();
  if (!state) return false;
  const auto& used = state->promoCodesUsed;
  return std::find(used.begin(), used.end(), code) != used.end();
}

// A whole number of the answer, saturated to 32 bits; none for anything else.
std::optional<int> WholeNumber(const nlohmann::json& value) {
  // Tested first because is_number_integer is true for unsigned values too. The clamp comes before
  // the cast: 18446744073709551615 would turn into -1 as a signed 64-bit number, while here it
  // becomes CoinMath::MAX.
  if (value.is_number_unsigned()) return CoinMath::Saturate(std::int64_t(std::min<std::uint64_t>(
                                          value.get<std::uint64_t>(), std::uint64_t(CoinMath::MAX))));
  if (value.is_number_integer()) return CoinMath::Saturate(value.get<std::int64_t>());
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    // Compared as doubles before the cast, since converting an out-of-range double to int is
    // undefined. 5e2 gets here and gives 500; 2.5 was turned away above.
    return d > double(CoinMath::MAX) ? CoinMath::MAX : d < double(CoinMath::MIN) ? CoinMath::MIN : int(d);
  }
  return std::nullopt;
}

}  // namespace

std::optional<SocialService::ResponseData> SocialService::ResponseData::Read(const std::string& body,
                                                                             std::string& error) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // test catches.
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the answer is not a JSON object";
    return std::nullopt;
  }
  ResponseData data;
  for (auto [key, into] : {std::pair{"reward_type", &data.reward_type}, {"reward_quantity", &data.reward_quantity}}) {
    auto it = j.find(key);
    // An absent field keeps its 0, while a present null or string is an error, so {} reads as
    // coins with amount 0 and GetPrizes grants nothing.
    if (it == j.end()) continue;
    const std::optional<int> n = WholeNumber(*it);
    if (!n) {
      error = std::string("the answer's ") + key + " is not a whole number";
      return std::nullopt;
    }
    *into = *n;
  }
  return data;
}

std::string SocialService::NormaliseCode(const std::string& input) {
  const auto first = input.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  const auto last = input.find_last_not_of(" \t\r\n\f\v");
  std::string code = input.substr(first, last - first + 1);
  // Bytes outside A to Z stay as they are, so UTF-8 input survives; " AbC1 " ends as "abc1".
  for (char& c : code)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return code;
}

// Expects a code already passed through NormaliseCode: the lookup compares the text exactly, so
// "ABC" does not match a recorded "abc".
bool SocialService::IsValidCode(const std::string& code) {
  return !NormaliseCode(code).empty() && !Recorded(code);
}

std::string SocialService::VersionText() { return std::string(kVersion) + "." + VELLMORA_BUILD_ID; }

void SocialService::OnEnable() {
  if (versionText) versionText->text = VersionText();
}

void SocialService::PlayFail() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(failButtonSFX, 0.5f);
}

void SocialService::ShowError(bool unreachable) {
  if (errorMessage) {
    if (unreachable)
      errorMessage->UpdateMLTexts("No se puede contactar con el servicio. Inténtalo más tarde.",
                                  "The service cannot be reached. Try again later.");
    else
      errorMessage->UpdateMLTexts("Código no válido o ya usado", "Invalid or already used code");
  }
  if (errorText) errorText->SetActive(true);
}

// Empties the input after success and failure alike, so a retry means typing the code again.
void SocialService::EndRequest() {
  requestRunning_ = false;
  if (submitButton) submitButton->interactable = true;
  if (codeInputField) codeInputField->SetText("");
}

void SocialService::SubmitForm() {
  if (requestRunning_) return;
  if (submitButton) submitButton->interactable = false;
  if (errorText) errorText->SetActive(false);
  if (successText) successText->SetActive(false);
  const std::string code = NormaliseCode(codeInputField ? codeInputField->text() : "");
  if (!IsValidCode(code)) {
    PlayFail();
    ShowError();
    EndRequest();
    return;
  }
  const MakerWebSettings settings = MakerWeb::Settings();
  if (settings.host.empty()) {
    PlayFail();
    ShowError(true);
    Analytics::LogEvent("promo_code_error", {{"error_message", "no service host is set"}});
    EndRequest();
    return;
  }
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
  eng::WebRequest post = eng::WebRequest::PostForm(
      settings.ServiceAddress(kPath), {{"code", code}, {"product_id", MakerWeb::kPackageName}, {"apikey", settings.apiKey}});
  post.timeoutSeconds = settings.timeoutSeconds;
  // Set before the coroutine starts, so that even if a reply were handled at once, the reset in
  // EndRequest would come last.
  requestRunning_ = true;
  StartCoroutine(SendCode(std::move(post), code));
}

eng::Routine SocialService::SendCode(eng::WebRequest request, std::string code) {
  // The reply slot is shared with the client's callback, so it stays valid even if this coroutine
  // is gone when the answer arrives.
  auto reply = std::make_shared<std::optional<eng::WebReply>>();
  MakerWeb::Client().Send(std::move(request), [reply](const eng::WebReply& r) { *reply = r; });
  const eng::WaitUntil answered{[reply] { return reply->has_value(); }};
  co_await answered;

  const eng::WebReply& r = **reply;
  if (r.outcome == eng::WebOutcome::Success) {
    if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(successButtonSFX, 0.5f);
    // Shown as soon as the service answers; an unreadable body takes it back below. Step 1 in the
    // log therefore means a reply, and step 2 a paid prize.
    if (successText) successText->SetActive(true);
    Analytics::LogEvent("promo_code_success", {{"step", 1}});
    std::string error;
    if (const std::optional<ResponseData> data = ResponseData::Read(r.body, error)) {
      GetPrizes(data->reward_type, data->reward_quantity, code);
    } else {
      PlayFail();
      if (successText) successText->SetActive(false);
      ShowError();
      Analytics::LogEvent("promo_code_error", {{"error_message", error}});
    }
  } else {
    PlayFail();
    ShowError();
    Analytics::LogEvent("promo_code_error", {{"error_message", r.error}});
  }
  EndRequest();
}

void SocialService::GetPrizes(int rewardType, int rewardQuantity, const std::string& code) {
  // Granted already, from another opening of the screen, while this answer was on its way.
  if (rewardType != kRewardTesting && Recorded(code)) return;
  // Stays empty for an unknown type, a coin amount of 0 or less and the testing panel, and an
  // empty pool returns before the code is recorded. A testing code can therefore be used again.
  // For type 0 and quantity 500 the challenge counts 500, the pool gets one prize and the code is
  // recorded.
  std::vector<PrizeUnit> prizePool;
  if (rewardType == kRewardCoins) {
    // Nothing to grant for 0 or less: a code never takes coins away.
    if (rewardQuantity > 0) {
      EventListenersChallenges::EL_CollectCoins(rewardQuantity);
      prizePool.push_back(ManagePrizes::GetHazardPrizeOfType(PrizeTypes::COINS, "", "", {rewardQuantity},
                                                             PrizeOriginTypes::DAILY_REWARDS, 0));
    }
  } else if (rewardType == kRewardChest) {
    prizePool = ManagePrizes::GetChestPrizes(PrizeOriginTypes::DAILY_REWARDS);
  } else if (rewardType == kRewardTesting) {
    NotificationCenter::DefaultCenter()->PostNotification(this, Msg::OpenCanvasTesting);
    UnloadScene();
  }
  if (prizePool.empty()) return;  // the code is not recorded and can be sent again
  if (EstadoJuego* state = State()) state->promoCodesUsed.push_back(code);
  ManagePrizes::SavePrizes(prizePool);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS, rewardType == kRewardChest);
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
  Analytics::LogEvent("promo_code_success", {{"step", 2}});
}

void SocialService::OpenPage(const std::string& address, const char* event) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
  // The result is not used, so the event counts clicks, not pages that opened.
  eng::OpenUrl(address);
  Analytics::LogEvent(event);
}

void SocialService::Button_OpenInstagramDM() { OpenPage(MakerWeb::Settings().instagramAddress, "instagram_clicked"); }
void SocialService::Button_OpenTwitterDM() { OpenPage(MakerWeb::Settings().twitterAddress, "twitter_clicked"); }
void SocialService::Button_OpenFacebookDM() { OpenPage(MakerWeb::Settings().facebookAddress, "facebook_clicked"); }
void SocialService::Button_OpenWebDM() { OpenPage(MakerWeb::Settings().webAddress, "web_clicked"); }

void SocialService::Button_Close() {
  ui::ClickSound();
  UnloadScene();
}

void SocialService::UnloadScene() {
  // Both the close button and the testing reward ask for this; the test skips the unload when the
  // scene is no longer loaded.
  if (eng::SceneManager::IsSceneLoaded(kScene)) eng::SceneManager::UnloadSceneAsync(kScene);
}
