#pragma once
// The social screen, "CanvasSocialScene", opened by the main menu over
// itself: four links to the maker's pages (opened in the browser), the
// application's version, and the promo-code form. A code goes to the maker's
// service over verified HTTPS, which answers with a reward: coins (type 0),
// a chest (4) or the testing panel (99); any other type grants nothing.
//
// Guarantees:
// - a code is sent trimmed and in lower case; a code already granted is
//   refused on the device without a request;
// - a reward is applied once per code: a code is recorded in
//   `EstadoJuego::promoCodesUsed` with its prize, and an answer for a code
//   recorded meanwhile (the same code sent from another opening of the
//   screen) grants nothing;
// - the coin amount of an answer is bounded: an amount of 0 or less grants
//   nothing (no purse ever loses coins to a code) and the code stays unused;
//   an amount beyond the 32-bit range saturates, as every payout does;
// - an answer that cannot be read (not a JSON object, a field that is not a
//   whole number) grants and records nothing and logs "promo_code_error";
// - with no service host set, nothing is sent and the error panel says the
//   service cannot be reached.
#include <memory>
#include <optional>
#include <string>

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>
#include <eng/web_request.h>

class MultiLangTextController;

class SocialService : public eng::Component {
 public:
  static constexpr const char* kScene = "CanvasSocialScene";
  static constexpr const char* kPath = "/custom_services_dm/post_promo_codes_DM.php";
  static constexpr const char* kVersion = "1.0";

  static constexpr int kRewardCoins = 0;
  static constexpr int kRewardChest = 4;
  static constexpr int kRewardTesting = 99;

  // The service's answer. Missing fields read as 0.
  struct ResponseData {
    int reward_type = 0;
    int reward_quantity = 0;
    // None, with `error` set, when `body` is not a JSON object whose fields
    // are whole numbers; a number beyond the 32-bit range saturates.
    static std::optional<ResponseData> Read(const std::string& body, std::string& error);
  };

  // ---- the screen's parts ----
  eng::Ref<eng::GameObject> canvasSocial;
  eng::Ref<eng::GameObject> baseSocial;
  eng::Ref<eng::InputField> codeInputField;
  eng::Ref<eng::GameObject> errorText;    // the error panel
  eng::Ref<MultiLangTextController> errorMessage;  // its text
  eng::Ref<eng::GameObject> successText;  // the success panel
  eng::Ref<eng::Button> submitButton;
  eng::Ref<eng::Text> versionText;
  std::shared_ptr<eng::AudioClip> failButtonSFX;
  std::shared_ptr<eng::AudioClip> successButtonSFX;

  void OnEnable() override;

  // ---- bound to the controls ----
  void SubmitForm();
  void Button_OpenInstagramDM();
  void Button_OpenTwitterDM();
  void Button_OpenFacebookDM();
  void Button_OpenWebDM();
  void Button_Close();
  void UnloadScene();

  // The input as sent: trimmed of white space and in lower case (ASCII rules,
  // the same on every machine).
  static std::string NormaliseCode(const std::string& input);
  // False for an empty code or one already granted.
  static bool IsValidCode(const std::string& code);
  // Grants the answer's reward for `code` (see the guarantees above).
  void GetPrizes(int rewardType, int rewardQuantity, const std::string& code);

  // "1.0.<build id>"
  static std::string VersionText();
  bool requestRunning() const { return requestRunning_; }

 private:
  eng::Routine SendCode(eng::WebRequest request, std::string code);
  void ShowError(bool unreachable = false);
  void EndRequest();
  void PlayFail();
  void OpenPage(const std::string& address, const char* event);

  bool requestRunning_ = false;
};
