/*
 * Checks an e-mail address, posts it as a form to the configured service and, on success, thanks
 * the player and sets off the reward. SubmitForm tests consent, address and host in that order;
 * each refusal shows a message and enables the button again. SendForm then waits for the reply as
 * a coroutine and, when there is a game state, saves the subscription before it starts
 * FinishSubscription. requestRunning_ is set before that coroutine starts and cleared at its end,
 * so a second press meanwhile does nothing.
 */
#include "Services/NewsletterService.h"

#include <chrono>
#include <ctime>
#include <optional>

#include <eng/open_url.h>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "Services/MakerWebServices.h"
#include "UI/ManageStageSelectScene.h"
#include "UI/UiKit.h"
#include "Utils/ManagePrizes.h"

namespace {

// The dot is not in the set, since IsDotAtom handles it by itself. The unsigned type matters:
// std::isalnum is undefined for negative values.
bool IsAtext(unsigned char c) {
  if (c >= 0x80) return true;  // UTF-8 letters
  if (std::isalnum(c)) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(char(c)) != std::string_view::npos;
}

// Dot-separated runs of atext, none empty.
bool IsDotAtom(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '.') {
      // s[i - 1] exists because a leading dot was refused above. This catches "a..b".
      if (s[i - 1] == '.') return false;
    } else if (!IsAtext(c)) {
      return false;
    }
  }
  return true;
}

bool IsQuotedLocal(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  // Looks only at what lies between the quotes.
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      // A backslash takes the next character with it, whatever it is. If that would be the closing
      // quote, as in "a\", the text has no real end and is refused.
      if (++i + 1 >= s.size()) return false;
    } else if (c == '"' || c < 0x20 || c == 0x7f) {
      return false;
    }
  }
  return true;
}

bool IsDomain(std::string_view s) {
  if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
    for (char c : s.substr(1, s.size() - 2))
      if (c == '[' || c == ']' || c == '\\' || static_cast<unsigned char>(c) <= 0x20) return false;
    return true;
  }
  if (!IsDotAtom(s)) return false;
  // Host labels: letters, digits and inner hyphens (UTF-8 names allowed).
  size_t start = 0;
  // Runs up to and including s.size(), as `start` ends one past it. For "a.bc", the label "a"
  // moves start to 2, then "bc" ends at 4 and moves it to 5, which stops the loop.
  while (start <= s.size()) {
    // Without a further dot, find gives npos, and min turns that into the end of the text.
    const size_t end = std::min(s.find('.', start), s.size());
    const std::string_view label = s.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      const auto u = static_cast<unsigned char>(c);
      if (!(u >= 0x80 || std::isalnum(u) || c == '-')) return false;
    }
    start = end + 1;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  // A text of blanks only becomes "", which IsValidEmail refuses.
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// The device's local date and time in the form the desktop's locale writes it.
std::string LocalDateTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  // Fills our own struct, where localtime would use one shared by the whole process.
  localtime_r(&now, &local);
  char text[64] = {};
  std::strftime(text, sizeof text, "%x %X", &local);
  return text;
}

// After `subscribed` was saved: the thanks' animation, then 2.5 s, then the
// map's chest, the event and the screen's end. Runs on the game state, which
// outlives the screen, so a player who closes the screen keeps the chest; a
// player who has left the map as well gets the chest's prizes saved at once
// (there is no map to show them), so the sign-up never goes unpaid.
eng::Routine FinishSubscription() {
  const eng::WaitForSeconds wait{NewsletterService::kThanksSeconds + NewsletterService::kWaitSeconds};
  co_await wait;
  if (eng::FindObjectsOfType<ManageStageSelectScene>().empty())
    ManagePrizes::SavePrizes(ManagePrizes::GetChestPrizes(PrizeOriginTypes::DAILY_REWARDS));
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::NewsletterSuccess);
  Analytics::LogEvent("newsletter_success");
  // The player may have closed the screen during the wait.
  if (eng::SceneManager::IsSceneLoaded(NewsletterService::kScene))
    eng::SceneManager::UnloadSceneAsync(NewsletterService::kScene);
}

}  // namespace

bool NewsletterService::IsValidEmail(const std::string& email) {
  const std::string address = Trimmed(email);
  // The limit applies to the trimmed address, so blanks around it do not count.
  if (address.empty() || address.size() > 254) return false;
  // The last "@" separates the parts, because a quoted local part may hold one itself:
  // "a@b"@c.example has the domain c.example.
  const size_t at = address.rfind('@');
  if (at == std::string::npos) return false;
  // Both views point into `address`, so it must outlive them.
  const std::string_view local = std::string_view(address).substr(0, at);
  const std::string_view domain = std::string_view(address).substr(at + 1);
  // Only an unquoted local part is held to 64 bytes; a quoted one is limited by the 254 of the
  // whole address.
  if (local.size() > 64 && !IsQuotedLocal(local)) return false;
  return (IsDotAtom(local) || IsQuotedLocal(local)) && IsDomain(domain);
}

eng::WebForm NewsletterService::Form(const std::string& email) {
  return {{"email", email},
          {"username", "DM_DEFAULT"},
          {"origin", MakerWeb::kPackageName},
          {"subscription_date", LocalDateTime()},
          {"device_id", MakerWeb::DeviceId()},
          {"apikey", MakerWeb::Settings().apiKey}};
}

void NewsletterService::PlayFail() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(failButtonSFX, 0.5f);
}

void NewsletterService::ShowError(const std::string& spanish, const std::string& english) {
  // Without a text object the message is dropped, though callers have already played the fail
  // sound.
  if (!errorText) return;
  errorText->gameObject()->SetActive(true);
  errorText->UpdateMLTexts(spanish, english);
}

void NewsletterService::SubmitForm() {
  if (requestRunning_) return;
  // Each early return below must enable the button again; once the form is sent, SendForm does it.
  if (submitButton) submitButton->interactable = false;
  const std::string email = emailInputField ? emailInputField->text() : "";
  // A missing toggle counts as consent not given.
  if (!toggle || !toggle->isOn()) {
    PlayFail();
    ShowError("Debes aceptar la política de privacidad", "You should accept the privacy policy");
    if (submitButton) submitButton->interactable = true;
    return;
  }
  if (!IsValidEmail(email)) {
    PlayFail();
    ShowError("Dirección de correo electrónico no válida", "Invalid email address");
    if (submitButton) submitButton->interactable = true;
    return;
  }
  const MakerWebSettings settings = MakerWeb::Settings();
  // Stops here because ServiceAddress gives "" without a host, which would leave the request with
  // no address.
  if (settings.host.empty()) {
    PlayFail();
    ShowError("No se puede contactar con el servicio. Inténtalo más tarde.",
              "The service cannot be reached. Try again later.");
    Analytics::LogEvent("newsletter_error", {{"failure_reason", "no service host is set"}});
    if (submitButton) submitButton->interactable = true;
    return;
  }
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
  eng::WebRequest post = eng::WebRequest::PostForm(settings.ServiceAddress(kPath), Form(email));
  post.timeoutSeconds = settings.timeoutSeconds;
  // Set before the coroutine starts, since SendForm clears it at its end.
  requestRunning_ = true;
  StartCoroutine(SendForm(std::move(post)));
}

eng::Routine NewsletterService::SendForm(eng::WebRequest request) {
  // Shared with the callback, so a reply that arrives after this coroutine is gone still has a
  // place to be written.
  auto reply = std::make_shared<std::optional<eng::WebReply>>();
  MakerWeb::Client().Send(std::move(request), [reply](const eng::WebReply& r) { *reply = r; });
  const eng::WaitUntil answered{[reply] { return reply->has_value(); }};
  co_await answered;

  if ((*reply)->outcome == eng::WebOutcome::Success) {
    if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) {
      state->subscribed = true;
      state->Guardar();
      state->StartCoroutine(FinishSubscription());
    } else {
      // Without a game state nothing is saved, and the rest of the sign-up depends on this
      // screen's component.
      StartCoroutine(FinishSubscription());
    }
    if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(successButtonSFX, 0.5f);
    if (errorText) errorText->gameObject()->SetActive(false);
    StartCoroutine(ShowThanks());
  } else {
    PlayFail();
    ShowError("¡Ups! Algo ha fallado, intentalo de nuevo más tarde", "oops! Something went wrong, try again later");
    Analytics::LogEvent("newsletter_error", {{"failure_reason", (*reply)->error}});
  }
  // Reached after success and failure alike, so a failed sign-up can be sent again.
  requestRunning_ = false;
  if (submitButton) submitButton->interactable = true;
}

// Only the awaited moves set the length, 0.4 s and then 0.1 s; the scalings run beside them. The
// text grows to 1.2 and settles at 1 while it rises to 150 and then 160.
eng::Routine NewsletterService::ShowThanks() {
  if (!successText) co_return;
  eng::GameObject* thanks = successText.get();
  thanks->SetActive(true);
  if (baseNewsletter) StartCoroutine(TweenyCodeIA::ScaleGameObject(baseNewsletter.get(), {0, 0, 0}, 0.3f));
  StartCoroutine(TweenyCodeIA::ScaleGameObject(thanks, {1.2f, 1.2f, 1}, 0.4f));
  co_await TweenyCodeIA::MoverGameObjectRT(thanks, {0, 150, 0}, 0.4f);
  StartCoroutine(TweenyCodeIA::ScaleGameObject(thanks, {1, 1, 1}, 0.1f));
  co_await TweenyCodeIA::MoverGameObjectRT(thanks, {0, 160, 0}, 0.1f);
}

void NewsletterService::Button_OpenPrivacyPolicy() {
  eng::OpenUrl(MakerWeb::Settings().privacyPolicyAddress);
  Analytics::LogEvent("privacy_policy_clicked");
}

void NewsletterService::Button_Close() {
  ui::ClickSound();
  UnloadScene();
}

void NewsletterService::UnloadScene() {
  // FinishSubscription makes the same test, as either of them may be the first to close the
  // screen.
  if (eng::SceneManager::IsSceneLoaded(kScene)) eng::SceneManager::UnloadSceneAsync(kScene);
}
