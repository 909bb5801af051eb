#pragma once
// Inviting friends. On the main menu sharing the game pays REWARD_COINS (the
// menu offers it once per world reached); on the lobby screen the player
// shares the own lobby's battle code, or the plain invitation without a lobby.
// Texts are Spanish or English by the detected language.
//
// The platform's share sheet stands behind ShareSheet; on the desktop it is
// DesktopShareSheet, a small panel that copies the message to the clipboard
// or opens an e-mail draft. A test puts its own sheet in `makeSheet`.
//
// Guarantees:
// - the home share's result decides the reward: Shared or Unknown pays
//   (lastWorldShared, 10,000 coins, "RefreshMainInfo", "share_action");
//   NotShared pays nothing; every result hides the menu's share offer;
// - the lobby shares have no result callback and no reward.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Domain/PrizeTypes.h"
#include "Domain/PrizeUnit.h"

enum class ShareResult { Unknown, Shared, NotShared };
const char* ShareResultName(ShareResult result);

// The share sheet's operations: one share with a subject, a text and a link,
// shown at once; `onResult` (may be empty) gets the result and the target
// application ("" when none is reported).
class ShareSheet {
 public:
  using Callback = std::function<void(ShareResult result, const std::string& shareTarget)>;
  virtual ~ShareSheet() = default;
  virtual void Share(const std::string& subject, const std::string& text, const std::string& url,
                     Callback onResult) = 0;
};

// The desktop's share sheet: the panel "SharePanel" over everything, with the
// message, "Copy" (the clipboard: target "clipboard"), "E-mail" (a mailto:
// draft in the mail program: target "email") and "Close" (NotShared). A copy
// or a draft that the desktop refuses is reported as NotShared.
class DesktopShareSheet : public ShareSheet {
 public:
  static constexpr const char* kPanelName = "SharePanel";
  // The desktop's clipboard (SDL_SetClipboardText); a test replaces it. True when done.
  // The draft goes through eng::OpenUrl.
  static inline eng::PerRun<std::function<bool(const std::string& text)>> setClipboard;

  void Share(const std::string& subject, const std::string& text, const std::string& url, Callback onResult) override;

  // What is copied and mailed: the text, then the link.
  static std::string Message(const std::string& text, const std::string& url);
  // mailto:?subject=...&body=..., every byte but A-Z a-z 0-9 - . _ ~
  // percent-encoded, line breaks as %0D%0A.
  static std::string MailtoAddress(const std::string& subject, const std::string& body);
};

class ShareService : public eng::Component {
 public:
  static constexpr int REWARD_COINS = 10000;
  static inline eng::PerRun<std::function<std::unique_ptr<ShareSheet>()>> makeSheet;

  std::string EMOJI_CASTLE;
  std::string EMOJI_FLEXED_BICEPS;
  std::string gameURL;
  std::string subject;
  std::string bodyText;
  std::string body;
  eng::Ref<eng::GameObject> sharePanel;
  std::vector<PrizeUnit> prizePool;
  std::vector<int> possibleRewardCoins{REWARD_COINS};

  // The menu's share button.
  void TextSharingClick();
  // The lobby screen's share button with a joined lobby, and without.
  void TextSharingLobbyClick(const std::string& lobbyCode);
  void TextSharingLobbyListClick();
  // Only the click and "share_button_clicked" with origin "screenshot".
  void TakeScreenAndShare();
  void ShareCallback(ShareResult result, const std::string& shareTarget);
  // Grants the share reward: one prize of `prizeType` from possibleRewardCoins.
  void GetCoins(PrizeTypes prizeType);

  // The invitation, or the lobby code's texts: subject, bodyText, body, gameURL.
  void InitTexts();
  void InitLobbyTexts(const std::string& lobbyCode);

 private:
  eng::Routine ShowAfterFrame(bool withCallback);
  void SetEmojiAndSubject();
  std::unique_ptr<ShareSheet> sheet_;
};
