/*
 * Builds a demonstration screen entirely in code: a camera, a scaled canvas, and one captioned
 * section per kind of widget, arranged in three columns. Build makes the canvas first and hands it
 * to each section builder, which hangs its objects under it and connects its own listeners. The
 * sections share nothing with each other, so one can be changed or dropped alone. A listener
 * reports by rewriting a bilingual label, which it holds through an eng::Ref and tests before use.
 */
#include "scenes/WidgetGallery.h"

#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>

#include <string>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "UI/UiKit.h"

namespace scenes {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vector2;

// Layout in reference pixels of the 1920x1080 screen, relative to its centre.
constexpr float kLeft = -620, kMiddle = 0, kRight = 620;

// The screenshot test expects this exact colour, so it can't be changed for looks without changing
// the test too.
const Color kSwatch = Color::FromBytes(230, 80, 40);

using ui::AddImage;
using ui::AddLabel;
using ui::ClickSound;
using ui::kBackdrop;
using ui::kDarkInk;
using ui::kInk;
using ui::kPanel;
using ui::Stretch;

GameObject* Place(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
  return ui::Node(name, parent, pos, size);
}

// Returns the controller so that a section can rewrite its caption later, as the slider does with
// its percentage; the other sections ignore it.
MultiLangTextController* Caption(const std::string& name, GameObject* parent, Vector2 pos, const std::string& spanish,
                                 const std::string& english) {
  return AddLabel(Place(name, parent, pos, {520, 44}), spanish, english, 30);
}

void BuildImageAndButton(GameObject* canvas) {
  Caption("ImageCaption", canvas, {kLeft, 330}, "Imagen", "Image");
  // The swatch's place is fixed by the screenshot test: x = -620 - 40 = -660 and y = 220 from the
  // centre, which is (960 - 660, 540 + 220) = (300, 760) from the bottom-left corner.
  AddImage(Place("Swatch", canvas, {kLeft - 40, 220}, {240, 160}), kSwatch);
  AddImage(Place("Badge", canvas, {kLeft + 150, 220}, {110, 110}), Color{}, "ui/circle");

  Caption("ButtonCaption", canvas, {kLeft, 100}, "Botón", "Button");
  GameObject* buttonGo = Place("PlayButton", canvas, {kLeft, 20}, {320, 96});
  AddImage(buttonGo, Color{}, "ui/button_green")->type = eng::Image::Type::Sliced;
  auto* button = buttonGo->AddComponent<eng::Button>();
  GameObject* label = eng::CreateUiObject("Label", buttonGo);
  Stretch(label);
  AddLabel(label, "¡Púlsame!", "Press me!", 40)->GetComponent<MultiLangText>()->fontStyle = eng::FontStyle::Bold;
  const eng::Ref<MultiLangTextController> counter =
      AddLabel(Place("PressCount", canvas, {kLeft, -60}, {520, 44}), "Pulsaciones: 0", "Presses: 0", 28);
  // The count has to outlive this function, so the listener owns it through a shared pointer. A
  // plain int captured by value would be read-only inside the lambda, and copies of the listener
  // would each count separately.
  auto presses = std::make_shared<int>(0);
  button->onClick.AddListener([counter, presses] {
    ClickSound();
    // The count goes up even if the label is gone; the check below guards the text alone.
    ++*presses;
    if (counter)
      counter->UpdateMLTexts("Pulsaciones: " + std::to_string(*presses), "Presses: " + std::to_string(*presses));
  });
}

void BuildToggle(GameObject* canvas) {
  Caption("ToggleCaption", canvas, {kLeft, -160}, "Interruptor", "Toggle");
  GameObject* toggleGo = Place("MusicToggle", canvas, {kLeft - 110, -240}, {64, 64});
  eng::Image* box = AddImage(toggleGo, kInk);
  GameObject* check = eng::CreateUiObject("Checkmark", toggleGo);
  Stretch(check, 10);
  eng::Image* mark = AddImage(check, Color::FromBytes(60, 170, 90));
  auto* toggle = toggleGo->AddComponent<eng::Toggle>();
  toggle->targetGraphic = box;
  toggle->graphic = mark;
  // The starting state has to agree with the label below, which begins as "Music: on". Setting it
  // without notification changes no text and plays no click.
  toggle->SetIsOnWithoutNotify(true);
  const eng::Ref<MultiLangTextController> state = AddLabel(Place("ToggleLabel", canvas, {kLeft + 90, -240}, {300, 64}),
                                                           "Música: sí", "Music: on", 32, eng::TextAnchor::MiddleLeft);
  toggle->onValueChanged.AddListener([state](bool on) {
    ClickSound();
    if (state) state->UpdateMLTexts(on ? "Música: sí" : "Música: no", on ? "Music: on" : "Music: off");
  });
}

// The caption doubles as the readout: the listener rewrites it with each new value, so its first
// text must match the starting value of 50.
void BuildSlider(GameObject* canvas) {
  const eng::Ref<MultiLangTextController> caption =
      Caption("SliderCaption", canvas, {kMiddle, 330}, "Volumen: 50 %", "Volume: 50 %");
  GameObject* sliderGo = Place("VolumeSlider", canvas, {kMiddle, 260}, {440, 32});
  AddImage(sliderGo, Color::FromBytes(70, 80, 100));
  GameObject* fillArea = eng::CreateUiObject("Fill Area", sliderGo);
  Stretch(fillArea);
  GameObject* fill = eng::CreateUiObject("Fill", fillArea);
  // The slider sizes the fill by moving its anchors. With a zero size delta the fill matches those
  // anchors exactly, with no extra width left over at the minimum.
  eng::RectTransform::Of(fill)->SetSizeDelta({0, 0});
  AddImage(fill, Color::FromBytes(240, 190, 60), "ui/bar_fill");
  GameObject* handleArea = eng::CreateUiObject("Handle Slide Area", sliderGo);
  Stretch(handleArea);
  GameObject* handle = eng::CreateUiObject("Handle", handleArea);
  eng::RectTransform::Of(handle)->SetSizeDelta({36, 24});
  eng::Image* knob = AddImage(handle, kInk, "ui/circle");
  auto* slider = sliderGo->AddComponent<eng::Slider>();
  slider->fillRect = eng::RectTransform::Of(fill);
  slider->handleRect = eng::RectTransform::Of(handle);
  slider->targetGraphic = knob;
  // The range is set before the value, because a value is clamped to the range in force at that
  // moment: 50 would not survive a smaller maximum.
  slider->SetMaxValue(100);
  slider->SetWholeNumbers(true);
  slider->SetValueWithoutNotify(50);
  slider->UpdateVisuals();
  slider->onValueChanged.AddListener([caption](float v) {
    // Whole numbers are switched on above, so the cast drops no fraction.
    const std::string n = std::to_string(int(v));
    if (caption) caption->UpdateMLTexts("Volumen: " + n + " %", "Volume: " + n + " %");
  });
}

void BuildInputField(GameObject* canvas) {
  Caption("InputCaption", canvas, {kMiddle, 160}, "Campo de texto", "Input field");
  GameObject* fieldGo = Place("NameField", canvas, {kMiddle, 90}, {440, 72});
  AddImage(fieldGo, kInk);
  GameObject* textGo = eng::CreateUiObject("Text", fieldGo);
  Stretch(textGo, 14);
  // What the user types goes into a plain Text, as it has no translation; the hint shown in its
  // place is a bilingual label.
  auto* text = textGo->AddComponent<eng::Text>();
  text->fontSize = 32;
  text->alignment = eng::TextAnchor::MiddleLeft;
  text->color = kDarkInk;
  GameObject* placeholderGo = eng::CreateUiObject("Placeholder", fieldGo);
  Stretch(placeholderGo, 14);
  MultiLangTextController* hint = AddLabel(placeholderGo, "Escribe tu nombre…", "Type your name…", 32,
                                           eng::TextAnchor::MiddleLeft, Color::FromBytes(130, 130, 140));
  hint->GetComponent<MultiLangText>()->fontStyle = eng::FontStyle::Italic;
  // The field is added once its two texts exist, since it needs pointers to both: one for the
  // typed text, the other for the hint.
  auto* field = fieldGo->AddComponent<eng::InputField>();
  field->textComponent = text;
  field->placeholder = hint->GetComponent<MultiLangText>();
  field->SetCharacterLimit(16);
  const eng::Ref<MultiLangTextController> greeting = AddLabel(
      Place("Greeting", canvas, {kMiddle, 10}, {520, 44}), "Aún no sé tu nombre.", "I don't know your name yet.", 28);
  field->onEndEdit.AddListener([greeting](const std::string& name) {
    // Leaving the field empty keeps the greeting as it is, whether that is the opening line or an
    // earlier name.
    if (!greeting || name.empty()) return;
    greeting->UpdateMLTexts("¡Hola, " + name + "!", "Hello, " + name + "!");
  });
}

void BuildMask(GameObject* canvas) {
  Caption("MaskCaption", canvas, {kMiddle, -110}, "Máscara: lo de fuera no se ve", "Mask: what lies outside is hidden");
  GameObject* maskGo = Place("MaskDemo", canvas, {kMiddle, -250}, {360, 180});
  AddImage(maskGo, kPanel);
  // The mask takes its shape from the panel image on the same object and clips the children added
  // below.
  maskGo->AddComponent<eng::Mask>();
  // Larger than the mask: only the part inside it shows.
  AddImage(Place("Sun", maskGo, {120, -40}, {300, 300}), Color::FromBytes(250, 200, 70), "ui/circle");
  // The text box is 700 wide and centred at x = 180, so it runs from -170 to 530. The window spans
  // -180 to 180: the text starts 10 pixels inside the left edge and is cut off at the right one.
  AddLabel(Place("MaskedText", maskGo, {180, 50}, {700, 60}), "Este texto es más largo que su ventana",
           "This text is longer than its window", 34, eng::TextAnchor::MiddleLeft);
}

void BuildScrollView(GameObject* canvas) {
  Caption("ScrollCaption", canvas, {kRight, 330}, "Lista desplazable", "Scrolling list");
  GameObject* view = Place("ScrollView", canvas, {kRight, 20}, {480, 560});
  AddImage(view, kPanel);
  const ui::ScrollView scroll = ui::MakeScrollView(view, ui::ScrollAxis::Vertical, 8);
  // Twelve rows of 64, eleven gaps of 8 and 20 of padding make 876 pixels of content in a view 560
  // high, so there is something to scroll.
  ui::StackContent(scroll, {.padding = {10, 10, 10, 10}, .spacing = 8, .fillAcross = true});
  GameObject* content = scroll.content;
  for (int i = 1; i <= 12; ++i) {
    GameObject* row = eng::CreateUiObject("Row_" + std::to_string(i), content);
    AddImage(row, i % 2 ? Color::FromBytes(56, 72, 104) : Color::FromBytes(48, 62, 90));
    // The rows are given no size of their own; the stack reads this preferred height and fills the
    // width itself.
    row->AddComponent<eng::LayoutElement>()->preferredHeight = 64;
    GameObject* label = eng::CreateUiObject("Label", row);
    Stretch(label, 12);
    AddLabel(label, "Fila " + std::to_string(i) + " · Misión " + std::to_string(i * 3),
             "Row " + std::to_string(i) + " · Mission " + std::to_string(i * 3), 28, eng::TextAnchor::MiddleLeft);
  }
}

void Build(eng::Scene&) {
  // Opened on its own (--scene WidgetGallery), the gallery still needs the
  // game state for the detected language.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();

  GameObject* cameraGo = GameObject::Create("Main Camera");
  cameraGo->tag = "MainCamera";
  // Ten units back from the origin, matching the canvas's plane distance of 10, so the canvas
  // plane lies at z = 0.
  cameraGo->transform().SetLocalPosition({0, 0, -10});
  auto* camera = cameraGo->AddComponent<eng::Camera>();
  camera->backgroundColor = kBackdrop;

  GameObject* canvasGo = GameObject::Create("Canvas");
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera;
  canvas->planeDistance = 10;
  auto* scaler = canvasGo->AddComponent<eng::CanvasScaler>();
  scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = ui::kReference;
  // Halfway between matching width and matching height: the scale is the geometric mean of both
  // ratios. A 3840x1080 screen has ratios 2 and 1 and gets a scale of about 1.41.
  scaler->matchWidthOrHeight = 0.5f;

  // Created before the other children of the canvas, because siblings are drawn in order and a
  // later backdrop would cover the widgets.
  GameObject* backdrop = eng::CreateUiObject("Backdrop", canvasGo);
  Stretch(backdrop);
  // It fills the screen, so it is left out of raycasts and takes no taps.
  AddImage(backdrop, kBackdrop)->raycastTarget = false;

  AddLabel(Place("Title", canvasGo, {0, 450}, {1600, 90}), "Galería de controles", "Widget gallery", 64)
      ->GetComponent<MultiLangText>()
      ->fontStyle = eng::FontStyle::Bold;
  AddLabel(Place("Subtitle", canvasGo, {0, 385}, {1600, 50}),
           "Toca, arrastra y escribe: así responden los controles del juego.",
           "Tap, drag and type: this is how the game's controls respond.", 30);

  BuildImageAndButton(canvasGo);
  BuildToggle(canvasGo);
  BuildSlider(canvasGo);
  BuildInputField(canvasGo);
  BuildMask(canvasGo);
  BuildScrollView(canvasGo);
}

}  // namespace

void RegisterWidgetGallery() {
  // Hands over the builder without calling it, so no object is created at registration.
  eng::SceneManager::Register(kWidgetGalleryScene, Build);
}

}  // namespace scenes
