/*
 * Builds two overlay screens in code, a newsletter form and a social page with promo codes and
 * cross promotion, and registers each builder under its scene name. A builder starts from a veiled
 * canvas, puts the service component on that canvas, lays out the widgets and stores in the
 * service's fields the ones the service works with. Taps go the other way: each service button
 * calls a service method through Call, which checks an eng::Ref first. The social screen depends
 * on order, as its canvas is switched off before the service is added and on again after the last
 * field is set.
 */
#include "scenes/MakerScenes.h"

#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Services/CrossPromotionService.h"
#include "Services/NewsletterService.h"
#include "Services/SocialService.h"
#include "UI/UiKit.h"
#include "scenes/PassPieces.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;

const eng::Color kHint = eng::Color::FromBytes(110, 110, 125);
const eng::Color kWhite{1, 1, 1, 1};

// The returned closure keeps its own copy of the Ref and tests it at each tap, so a button that
// outlives its screen does nothing. Screen is deduced from both arguments, so op must be declared
// in the very class the Ref names; a method inherited from a base class would not compile here.
template <class Screen>
std::function<void()> Call(const eng::Ref<Screen>& screen, void (Screen::*op)()) {
  return [screen, op] {
    if (screen) (screen.get()->*op)();
  };
}

// The canvas of an overlay, with a veil that takes the taps meant for what lies below.
GameObject* OverlayWithVeil(const std::string& name) {
  // The screens expect an EstadoJuego, so one is created when no earlier scene has done it; an
  // existing one is kept.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();  // opened on its own (a test, the gallery)
  GameObject* canvas = ui::OverlayCanvas(name, 60);
  // The veil is the canvas's first child, so the panels that the builders add afterwards come
  // later in the child order than the veil.
  GameObject* veil = ui::Node("Veil", canvas);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);
  return canvas;
}

// A one-line text entry on a light field, with a two-language hint while empty.
eng::InputField* TextField(const std::string& name, GameObject* parent, Vector2 at, Vector2 size,
                           const std::string& hintES, const std::string& hintEN,
                           eng::InputField::ContentType type) {
  GameObject* fieldGo = ui::Node(name, parent, at, size);
  ui::AddImage(fieldGo, kWhite, "ui/panel")->type = eng::Image::Type::Sliced;
  GameObject* textGo = eng::CreateUiObject("Text", fieldGo);
  ui::Stretch(textGo, 16);
  eng::Text* typed = ui::AddText(textGo, "", 36, eng::TextAnchor::MiddleLeft, ui::kDarkInk);
  typed->richText = false;  // shown as typed
  GameObject* hintGo = eng::CreateUiObject("Placeholder", fieldGo);
  ui::Stretch(hintGo, 16);
  // AddLabel returns the language controller, while the placeholder field needs the Text that
  // draws the hint, so it is fetched from the same object.
  eng::Text* hint = ui::AddLabel(hintGo, hintES, hintEN, 32, eng::TextAnchor::MiddleLeft, kHint)
                        ->GetComponent<eng::Text>();
  hint->fontStyle = eng::FontStyle::Italic;
  auto* field = fieldGo->AddComponent<eng::InputField>();
  field->contentType = type;
  field->textComponent = typed;
  field->placeholder = hint;
  // The limit is shared by the email and the promo code fields, since both are built here.
  field->SetCharacterLimit(120);
  return field;
}

// A message line (error or success) hidden until the screen shows it.
GameObject* Message(const std::string& name, GameObject* parent, Vector2 at, Vector2 size,
                    const std::string& spanish, const std::string& english, eng::Color color) {
  GameObject* go = ui::Node(name, parent, at, size);
  // The name "Label" matters: BuildSocial looks the child up by it and uses the result at once.
  // The visibility flag sits on the outer object, so the label itself stays active.
  ui::FittedLabel(ui::Node("Label", go, {0, 0}, size), spanish, english, 30, color);
  go->SetActive(false);
  return go;
}

// ---------------------------------------------------------------- newsletter

void BuildNewsletter(eng::Scene&) {
  GameObject* canvas = OverlayWithVeil("CanvasNewsletter");
  auto* service = canvas->AddComponent<NewsletterService>();
  const eng::Ref<NewsletterService> screen(service);
  service->failButtonSFX = eng::AudioClip::Load("ui/error");
  service->successButtonSFX = eng::AudioClip::Load("ui/prize");

  GameObject* base = ui::Node("BaseNewsletter", canvas, {0, 0}, {1100, 720});
  ui::AddImage(base, kWhite, "ui/panel");
  service->baseNewsletter = base;
  ui::FittedLabel(ui::Node("Title", base, {0, 270}, {980, 80}), "¡Únete a nuestro boletín!", "Join our newsletter!",
                  52, ui::kDarkInk);
  ui::FittedLabel(ui::Node("Body", base, {0, 195}, {980, 60}), "Recibe las novedades del juego y un cofre de regalo.",
                  "Get the game's news and a chest as a gift.", 30, ui::kDarkInk);
  service->emailInputField = TextField("EmailInput", base, {0, 100}, {800, 92}, "tu@correo.com", "you@email.com",
                                       eng::InputField::ContentType::EmailAddress);

  GameObject* consent = ui::Node("Consent", base, {0, 0}, {800, 64});
  // Positions count from the row's centre. The box spans x -398 to -338 and the label -310 to 390,
  // so both fit the 800 wide row (-400 to 400) with a gap of 28 between them.
  GameObject* toggleGo = ui::Node("Toggle", consent, {-368, 0}, {60, 60});
  eng::Image* box = ui::AddImage(toggleGo, kWhite, "ui/panel_dark");
  GameObject* check = eng::CreateUiObject("Checkmark", toggleGo);
  ui::Stretch(check, 12);
  eng::Image* mark = ui::AddImage(check, ui::kGood);
  auto* toggle = toggleGo->AddComponent<eng::Toggle>();
  toggle->targetGraphic = box;
  toggle->graphic = mark;
  // Consent starts unticked. The value is set without notifying and before the listener is added,
  // so building the screen plays no click.
  toggle->SetIsOnWithoutNotify(false);
  toggle->onValueChanged.AddListener([](bool) { ui::ClickSound(); });
  service->toggle = toggle;
  ui::FittedLabel(ui::Node("Label", consent, {40, 0}, {700, 60}), "Acepto la política de privacidad",
                  "I accept the privacy policy", 32, ui::kDarkInk, eng::TextAnchor::MiddleLeft);
  ui::AddButton("ButtonPrivacy", base, {0, -85}, {560, 72}, "Leer la política de privacidad", "Read the privacy policy",
                Call(screen, &NewsletterService::Button_OpenPrivacyPolicy), "ui/button_blue", 28);
  GameObject* error = ui::Node("ErrorText", base, {0, -155}, {980, 50});
  // This errorText is the label itself and starts empty in both languages, so a text must be set
  // before it is shown. On the social screen errorText is the outer object, and the label's
  // controller has a field of its own.
  service->errorText = ui::FittedLabel(error, "", "", 30, ui::kBad);
  error->SetActive(false);
  ui::AsBack(ui::AddButton("ButtonClose", base, {-210, -235}, {340, 96}, "Cerrar", "Close",
                           Call(screen, &NewsletterService::Button_Close), "ui/button_red"));
  service->submitButton = ui::AddButton("ButtonSubmit", base, {210, -235}, {340, 96}, "Suscribirme", "Subscribe",
                                        Call(screen, &NewsletterService::SubmitForm));

  // The thanks note is a child of the canvas and not of BaseNewsletter, so it can be shown while
  // the form is hidden.
  GameObject* thanks = ui::Node("SuccessText", canvas, {0, 0}, {900, 200});
  ui::AddImage(thanks, kWhite, "ui/panel");
  ui::FittedLabel(ui::Node("Label", thanks, {0, 0}, {820, 150}), "¡Gracias por suscribirte! Tu cofre te espera.",
                  "Thanks for subscribing! Your chest awaits.", 40, ui::kDarkInk);
  // The note is hidden twice, by a zero scale and by the inactive flag. Activating it is not
  // enough: its x and y scale must also be raised from 0 before anything is seen.
  thanks->transform().SetLocalScale({0, 0, 1});
  thanks->SetActive(false);
  service->successText = thanks;
}

// ---------------------------------------------------------------- social

void BuildCrossPromotion(GameObject* base) {
  // Lays out the loading bar and three blank, inactive slots. The bar shares its centre with
  // Slot1, so the two would overlap if both were shown.
  GameObject* panel = ui::Node("CrossPromotion", base, {0, -222}, {1320, 200});
  GameObject* bar = ui::Node("LoadingBar", panel, {0, 0}, {500, 30});
  eng::Slider* slider = pass::ProgressBar(bar, ui::kAccent);
  for (int i = 0; i < 3; ++i) {
    // The centres are (i - 1) * 440, that is -440, 0 and 440. With slots 400 wide this leaves gaps
    // of 40 and outer edges at -640 and 640, inside the panel's 1320.
    GameObject* slot = ui::Node("Slot" + std::to_string(i), panel, {float(i - 1) * 440, 0}, {400, 200});
    slot->AddComponent<eng::LayoutElement>();
    ui::AddImage(slot, kWhite, "ui/panel_dark");
    slot->AddComponent<eng::Button>();
    ui::AddText(ui::Node("Title", slot, {0, -76}, {380, 44}), "", 30);
    GameObject* picture = ui::Node("Picture", slot, {0, 20}, {240, 135});
    // The picture ignores taps, so they land on the slot's own image, where the Button is. It is
    // 135 high around y 20 and so ends at -47.5, just above the title's top edge at -54.
    ui::AddImage(picture, kWhite, CrossPromotionService::kDefaultPicture)->raycastTarget = false;
    picture->SetActive(false);
    slot->SetActive(false);
  }
  // The service is added after the slots exist. Only the slider is handed over by field; the slots
  // are just children of the panel.
  auto* promotion = panel->AddComponent<CrossPromotionService>();
  promotion->loadingSlider = slider;
}

void BuildSocial(eng::Scene&) {
  GameObject* canvas = OverlayWithVeil("CanvasSocial");
  canvas->SetActive(false);  // the service starts once every part is set
  auto* service = canvas->AddComponent<SocialService>();
  const eng::Ref<SocialService> screen(service);
  service->canvasSocial = canvas;
  service->failButtonSFX = eng::AudioClip::Load("ui/error");
  service->successButtonSFX = eng::AudioClip::Load("ui/prize");

  GameObject* base = ui::Node("BaseSocial", canvas, {0, 0}, {1500, 920});
  ui::AddImage(base, kWhite, "ui/panel");
  service->baseSocial = base;
  ui::FittedLabel(ui::Node("Title", base, {0, 385}, {1300, 80}), "Social y códigos", "Social and codes", 54,
                  ui::kDarkInk);

  GameObject* links = ui::Node("Links", base, {0, 280}, {1400, 100});
  // One row of the button table: object name, caption and the method to call. The caption is used
  // for both languages, because these names are not translated.
  struct Link {
    const char* name;
    const char* label;
    void (SocialService::*open)();
  };
  const Link kLinks[] = {{"ButtonInstagram", "Instagram", &SocialService::Button_OpenInstagramDM},
                         {"ButtonTwitter", "Twitter", &SocialService::Button_OpenTwitterDM},
                         {"ButtonFacebook", "Facebook", &SocialService::Button_OpenFacebookDM},
                         {"ButtonWeb", "Web", &SocialService::Button_OpenWebDM}};
  // The bound 4 and the offset -510 belong to the table's length. Centres fall at -510, -170, 170
  // and 510, so buttons 310 wide reach from -665 to 665 in a row of 1400; a fifth entry needs a
  // new bound and new spacing.
  for (int i = 0; i < 4; ++i)
    ui::AddButton(kLinks[i].name, links, {float(i) * 340 - 510, 0}, {310, 96}, kLinks[i].label, kLinks[i].label,
                  Call(screen, kLinks[i].open), "ui/button_blue");

  ui::FittedLabel(ui::Node("CodeCaption", base, {0, 170}, {1300, 56}), "¿Tienes un código promocional?",
                  "Have a promo code?", 36, ui::kDarkInk);
  service->codeInputField = TextField("CodeInput", base, {-170, 85}, {680, 92}, "Escribe tu código",
                                      "Type your code", eng::InputField::ContentType::Standard);
  service->submitButton = ui::AddButton("ButtonSubmit", base, {375, 85}, {340, 92}, "Canjear", "Redeem",
                                        Call(screen, &SocialService::SubmitForm));
  // The error and success messages occupy the same place, so one must be hidden before the other
  // is shown.
  GameObject* error = Message("ErrorText", base, {0, 10}, {1200, 50}, "Código no válido o ya usado",
                              "Invalid or already used code", ui::kBad);
  service->errorText = error;
  // Besides the object to show or hide, the service gets the error's controller, through which its
  // wording can be changed. The success message is handed over as an object only.
  service->errorMessage = error->FindChild("Label")->GetComponent<MultiLangTextController>();
  service->successText =
      Message("SuccessText", base, {0, 10}, {1200, 50}, "¡Código aceptado!", "Code accepted!", ui::kGood);

  ui::FittedLabel(ui::Node("PromoCaption", base, {0, -85}, {1300, 50}), "Más juegos de Dunmarrow",
                  "More games by Dunmarrow", 34, ui::kDarkInk);
  BuildCrossPromotion(base);

  ui::AsBack(ui::AddButton("ButtonClose", base, {0, -395}, {340, 90}, "Cerrar", "Close",
                           Call(screen, &SocialService::Button_Close), "ui/button_red"));
  service->versionText = ui::AddText(ui::Node("Version", base, {470, -395}, {260, 40}), "", 24,
                                     eng::TextAnchor::MiddleRight, ui::kDarkInk);
  // This must stay the last step. CrossPromotionService sits under the same canvas, so it too
  // waits for this activation.
  canvas->SetActive(true);
}

}  // namespace

// Hands over the builders without running them, so no screen is created here.
void RegisterMakerScenes() {
  eng::SceneManager::Register(kNewsletterScene, BuildNewsletter);
  eng::SceneManager::Register(kSocialScene, BuildSocial);
}

}  // namespace scenes
