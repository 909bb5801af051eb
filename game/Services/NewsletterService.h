#pragma once
// The newsletter form, "CanvasNewsletterScene", opened by the campaign map
// over itself. The player types an e-mail address, accepts the privacy policy
// and sends; the form goes to the maker's service over verified HTTPS, and on
// success the player is marked as subscribed, the screen shows its thanks and
// closes itself, and the map grants a chest ("NewsletterSuccess").
//
// Guarantees:
// - the consent is checked first, then the address; nothing is sent unless both pass;
// - while a request runs the submit button is off, so a second tap sends nothing;
// - once `subscribed` is saved, "NewsletterSuccess" and "newsletter_success"
//   follow 2.5 s after the thanks have shown, even when the player closes the
//   screen meanwhile: the last steps run on the game state, not on this screen;
// - with no service host set, nothing is sent and the error text says the
//   service cannot be reached;
// - every other failure ends on the error text with the form open.
#include <memory>
#include <string>

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>
#include <eng/web_request.h>

class MultiLangTextController;

class NewsletterService : public eng::Component {
 public:
  static constexpr const char* kScene = "CanvasNewsletterScene";
  static constexpr const char* kPath = "/custom_services_dm/post_newsletter_DM.php";
  static constexpr float kThanksSeconds = 0.5f;   // the thanks' grow-and-settle animation
  static constexpr float kWaitSeconds = 2.5f;     // then this long before the screen goes

  // ---- the screen's parts ----
  eng::Ref<eng::GameObject> baseNewsletter;  // the form panel
  eng::Ref<eng::Toggle> toggle;              // the privacy-policy consent
  eng::Ref<eng::InputField> emailInputField;
  eng::Ref<MultiLangTextController> errorText;
  eng::Ref<eng::GameObject> successText;  // the thank-you panel
  eng::Ref<eng::Button> submitButton;
  std::shared_ptr<eng::AudioClip> failButtonSFX;
  std::shared_ptr<eng::AudioClip> successButtonSFX;

  // ---- bound to the controls ----
  void SubmitForm();
  void Button_OpenPrivacyPolicy();
  void Button_Close();
  void UnloadScene();

  // False for an address of blanks only; otherwise whether it is a valid
  // address (local part "@" domain, as an e-mail parser reads it).
  static bool IsValidEmail(const std::string& email);

  // The form's fields for `email`, in the service's order.
  static eng::WebForm Form(const std::string& email);

  bool requestRunning() const { return requestRunning_; }

 private:
  eng::Routine SendForm(eng::WebRequest request);
  eng::Routine ShowThanks();
  void ShowError(const std::string& spanish, const std::string& english);
  void PlayFail();

  bool requestRunning_ = false;
};
