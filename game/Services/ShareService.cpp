/*
 * Builds the invitation in Spanish or English, shows it on a share sheet and pays coins when a
 * home share comes back as Shared or Unknown. A button handler fills subject and body first and
 * then starts ShowAfterFrame, which reads those members later and hands them to the sheet. On the
 * desktop the sheet is a panel whose component holds the callback, and the player's choice travels
 * through it to ShareCallback. Only the home button passes a callback, so nothing comes back from
 * a lobby share.
 */
#include "Services/ShareService.h"

#include <SDL.h>

#include <eng/open_url.h>

#include "Managers/ConstantsDM.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"

const char* ShareResultName(ShareResult result) {
  switch (result) {
    case ShareResult::Unknown: return "Unknown";
    case ShareResult::Shared: return "Shared";
    case ShareResult::NotShared: return "NotShared";
  }
  return "Unknown";
}

namespace {

void Click() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
}

bool Spanish() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->languageDetected == 0;
}

// Holds the panel's callback until the player chooses; the panel goes with its choice.
class SharePanelChoice : public eng::Component {
 public:
  ShareSheet::Callback onResult;
  std::string subject, message;

  // The callback is taken out before anything else, so a second press finds it empty and one panel
  // reports at most one result. The explicit null matters because a moved-from std::function has
  // no specified content. Lobby shares leave it empty, which the test before the call allows for.
  void Choose(ShareResult result, const std::string& target) {
    ShareSheet::Callback callback = std::move(onResult);
    onResult = nullptr;
    eng::Destroy(gameObject());
    if (callback) callback(result, target);
  }
  void Copy() {
    // SDL_SetClipboardText returns 0 on success, so the comparison turns it into the same true
    // that a replacement function returns.
    const bool done = DesktopShareSheet::setClipboard ? DesktopShareSheet::setClipboard(message)
                                                      : SDL_SetClipboardText(message.c_str()) == 0;
    if (!done) eng::Debug::LogWarning("share: the desktop refused the clipboard");
    Choose(done ? ShareResult::Shared : ShareResult::NotShared, done ? "clipboard" : "");
  }
  void Email() {
    const std::string address = DesktopShareSheet::MailtoAddress(subject, message);
    const bool done = eng::OpenUrl(address);
    if (!done) eng::Debug::LogWarning("share: no mail program took the draft");
    Choose(done ? ShareResult::Shared : ShareResult::NotShared, done ? "email" : "");
  }
};

}  // namespace

// ---- the desktop's share sheet ----

std::string DesktopShareSheet::Message(const std::string& text, const std::string& url) { return text + url; }

std::string DesktopShareSheet::MailtoAddress(const std::string& subject, const std::string& body) {
  auto encode = [](const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep the shift below within 0 to 15; a negative char would index kHex with a
    // negative number. UTF-8 is encoded byte by byte: 0xE2 gives kHex[14] and kHex[2], so "%E2",
    // and a space gives "%20".
    for (unsigned char c : text) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == '~') {
        out += char(c);
      } else if (c == '\n') {
        out += "%0D%0A";
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
    }
    return out;
  };
  return "mailto:?subject=" + encode(subject) + "&body=" + encode(body);
}

void DesktopShareSheet::Share(const std::string& subject, const std::string& text, const std::string& url,
                              Callback onResult) {
  eng::GameObject* canvas = ui::OverlayCanvas(kPanelName, 200);
  auto* choice = canvas->AddComponent<SharePanelChoice>();
  choice->onResult = std::move(onResult);
  choice->subject = subject;
  choice->message = Message(text, url);
  // The buttons hold a Ref and test it, so a press that arrives after the panel has gone does
  // nothing.
  const eng::Ref<SharePanelChoice> c(choice);

  eng::GameObject* veil = ui::Node("Veil", canvas);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);
  eng::GameObject* panel = ui::Node("Panel", canvas, {0, 0}, {1200, 760});
  ui::AddImage(panel, eng::Color{}, "ui/panel");
  ui::AddLabel(ui::Node("Title", panel, {0, 290}, {1100, 90}), "Compartir Vellmora", "Share Vellmora", 56,
               eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  ui::AddText(ui::Node("Message", panel, {0, 40}, {1060, 380}), choice->message, 30, eng::TextAnchor::MiddleCenter,
              ui::kDarkInk);
  ui::AddButton("ButtonCopy", panel, {-360, -270}, {320, 110}, "Copiar", "Copy", [c] {
    ui::ClickSound();
    if (c) c->Copy();
  });
  ui::AddButton("ButtonEmail", panel, {0, -270}, {320, 110}, "Correo", "E-mail", [c] {
    ui::ClickSound();
    if (c) c->Email();
  }, "ui/button_blue");
  ui::AsBack(ui::AddButton("ButtonClose", panel, {360, -270}, {320, 110}, "Cerrar", "Close", [c] {
    ui::ClickSound();
    if (c) c->Choose(ShareResult::NotShared, "");
  }, "ui/button_red"));
}

// ---- texts ----

void ShareService::SetEmojiAndSubject() {
  EMOJI_CASTLE = "\xE2\x9C\x8C";              // U+270C
  EMOJI_FLEXED_BICEPS = "\xF0\x9F\x92\xAA";  // U+1F4AA
  subject = (Spanish() ? "¡Estoy jugando a Vellmora!" : "Hey! I'm playing Vellmora!") + EMOJI_CASTLE;
  gameURL = std::string(ConstantsDM::STORE_URL);
}

void ShareService::InitTexts() {
  // Must come first: bodyText uses EMOJI_FLEXED_BICEPS and body uses subject, and both are set
  // there.
  SetEmojiAndSubject();
  bodyText = Spanish() ? "¡Mi ejército es imparable! " + EMOJI_FLEXED_BICEPS + "\n¡Descárgalo y disfruta totalmente gratis!"
                       : "My army is unstoppable! " + EMOJI_FLEXED_BICEPS + "\nDownload and enjoy it totally free!";
  // The trailing blank line separates the text from the link, which DesktopShareSheet::Message
  // appends with nothing in between.
  body = subject + "\n\n" + bodyText + "\n\n";
}

void ShareService::InitLobbyTexts(const std::string& lobbyCode) {
  SetEmojiAndSubject();
  bodyText = Spanish() ? "¡Mi ejército es imparable! " + EMOJI_FLEXED_BICEPS +
                             "Estoy en el modo online.\n¿Puedes vencerme? ¡Lucha contra mí ahora!\n\nCódigo de batalla: " +
                             lobbyCode
                       : "My army is unstoppable! " + EMOJI_FLEXED_BICEPS +
                             "I'm in the online mode.\nCan you beat me? Fight me now!\n\nBattle Code: " + lobbyCode;
  body = subject + "\n\n" + bodyText + "\n\n";
}

// ---- sharing ----

eng::Routine ShareService::ShowAfterFrame(bool withCallback) {
  co_await eng::WaitForEndOfFrame{};
  // Held in a member, so the sheet still exists after this coroutine ends; the next share replaces
  // it.
  sheet_ = makeSheet ? makeSheet() : std::make_unique<DesktopShareSheet>();
  ShareSheet::Callback callback;
  if (withCallback) {
    // The player may answer after this component has been destroyed; the Ref then tests false and
    // the result is dropped, so nothing is paid.
    const eng::Ref<ShareService> self(this);
    callback = [self](ShareResult result, const std::string& target) {
      if (self) self->ShareCallback(result, target);
    };
  }
  sheet_->Share(subject, body, gameURL, std::move(callback));
}

void ShareService::TextSharingClick() {
  Click();
  InitTexts();
  StartCoroutine(ShowAfterFrame(true));
  Analytics::LogEvent("share_button_clicked", {{"origin", "home"}});
}

void ShareService::TextSharingLobbyClick(const std::string& lobbyCode) {
  Click();
  InitLobbyTexts(lobbyCode);
  StartCoroutine(ShowAfterFrame(false));
  // Counted at the click, whatever the player then does in the sheet, because this share has no
  // callback to report back.
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get())
    state->challenges.EventListener(ChallengeTypes::SHARE_ONLINE_CODE, 1);
  Analytics::LogEvent("share_button_clicked", {{"origin", "lobby"}});
}

void ShareService::TextSharingLobbyListClick() {
  Click();
  InitTexts();
  StartCoroutine(ShowAfterFrame(false));
  Analytics::LogEvent("share_button_clicked", {{"origin", "lobby_list"}});
}

void ShareService::TakeScreenAndShare() {
  Click();
  Analytics::LogEvent("share_button_clicked", {{"origin", "screenshot"}});
}

void ShareService::ShareCallback(ShareResult result, const std::string& shareTarget) {
  // Unknown pays like Shared, so a sheet that cannot tell the outcome still rewards the player.
  // lastWorldShared and the coins are dealt with before RefreshMainInfo is posted, so its
  // listeners run after both.
  if (result == ShareResult::Unknown || result == ShareResult::Shared) {
    Click();
    if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) state->lastWorldShared = Levels::GetProgressWorld(true);
    GetCoins(PrizeTypes::COINS);
    NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
    Analytics::LogEvent("share_action", {{"share_result", ShareResultName(result)},
                                         {"share_target", shareTarget.empty() ? "unknown" : shareTarget}});
  }
  if (sharePanel) sharePanel->SetActive(false);
}

void ShareService::GetCoins(PrizeTypes prizeType) {
  // Emptied first, otherwise an earlier share's prize would be saved and shown again with this
  // one.
  prizePool.clear();
  prizePool.push_back(
      ManagePrizes::GetHazardPrizeOfType(prizeType, "", "", possibleRewardCoins, PrizeOriginTypes::DAILY_REWARDS, 0));
  // The challenge counts REWARD_COINS rather than the drawn prize, so the two match only while
  // possibleRewardCoins holds that single amount and prizeType is COINS.
  EventListenersChallenges::EL_CollectCoins(REWARD_COINS);
  ManagePrizes::SavePrizes(prizePool);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS, false);
}
