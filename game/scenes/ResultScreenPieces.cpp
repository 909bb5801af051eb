/*
 * Builds the parts that battle result screens are put together from: HUD buttons, veil and
 * confetti, the defeat, victory and pause panels, and the notice that no videos are available. The
 * larger builders take a ResultScreen, create their objects, store them in its fields and wire
 * buttons to its methods, while the exit, retry and next actions come from the caller. Canvases
 * made here start hidden, so showing one is a matter of activating it later. The callbacks hold
 * the ResultScreen as a raw pointer, so it must live as long as the buttons and sliders that use
 * it.
 */
#include "scenes/ResultScreenPieces.h"

#include <initializer_list>

#include "Game/ResultScreen.h"
#include "UI/ResultEffects.h"

namespace scenes::results {

namespace {

using eng::GameObject;
using eng::Vector2;

eng::Text* Value(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, int fontSize,
                 eng::Color color = ui::kInk) {
  // The "0" stands until someone writes the real number into the returned text.
  eng::Text* t = ui::AddText(ui::Node(name, parent, at, size), "0", fontSize, eng::TextAnchor::MiddleCenter, color);
  t->fontStyle = eng::FontStyle::Bold;
  return t;
}

// A prize row of a defeat: its first text is the value, then the icon and the name.
GameObject* DefeatRow(const std::string& name, GameObject* parent, Vector2 at, const std::string& icon,
                      const std::string& es, const std::string& en) {
  GameObject* row = ui::Node(name, parent, at, {520, 70});
  // Created before the label because the caller gets the row and not the text: the first text
  // found under the row has to be the number. The label covers x from -170 to 50 and the value
  // from 50 to 250, so widening one runs it into the other.
  Value("Value", row, {150, 0}, {200, 64}, 44, kGold);
  ui::AddImage(ui::Node("Icon", row, {-210, 0}, {56, 56}), eng::Color{1, 1, 1, 1}, icon)->raycastTarget = false;
  ui::AddLabel(ui::Node("Label", row, {-60, 0}, {220, 56}), es, en, 34, eng::TextAnchor::MiddleLeft);
  return row;
}

// An experience row of a victory: child 0 the part that pulses (holding the value), child 1 the name.
eng::Text* VictoryRow(const std::string& name, GameObject* parent, Vector2 at, const std::string& es,
                      const std::string& en) {
  GameObject* row = ui::Node(name, parent, at, {560, 60});
  // The value has a parent of its own so that it can pulse while the name beside it stays still.
  // The returned text is the value, and the pulsing part is its parent.
  GameObject* pulse = ui::Node("Pulse", row, {170, 0}, {200, 56});
  eng::Text* value = Value("Value", pulse, {0, 0}, {200, 56}, 40, kGold);
  ui::AddLabel(ui::Node("Label", row, {-90, 0}, {320, 56}), es, en, 32, eng::TextAnchor::MiddleLeft);
  return value;
}

eng::Slider* VolumeSlider(const std::string& name, GameObject* parent, Vector2 at, const std::string& es,
                          const std::string& en) {
  // The name is a sibling of the slider, not a child, so that the percentage remains the first
  // text under the slider. For a slider at x 60 the name spans -380 to -160, the track -140 to 260
  // and the percentage 270 to 390.
  ui::AddLabel(ui::Node(name + "Label", parent, {at.x - 330, at.y}, {220, 50}), es, en, 32,
               eng::TextAnchor::MiddleRight);
  GameObject* go = ui::Node(name, parent, at, {400, 30});
  // The first text under the slider is its percentage.
  ui::AddText(ui::Node("Percent", go, {270, 0}, {120, 50}), "100%", 32);
  ui::AddImage(go, eng::Color::FromBytes(70, 80, 100), "ui/bar_back");
  GameObject* fillArea = eng::CreateUiObject("Fill Area", go);
  ui::Stretch(fillArea);
  GameObject* fill = eng::CreateUiObject("Fill", fillArea);
  // The slider sets the anchors of the fill from its value; a size delta of zero makes the fill
  // end exactly there.
  eng::RectTransform::Of(fill)->SetSizeDelta({0, 0});
  // The fill gives up pointer hits, so a drag that starts on it lands on the track behind.
  ui::AddImage(fill, ui::kAccent, "ui/bar_fill")->raycastTarget = false;
  GameObject* handleArea = eng::CreateUiObject("Handle Slide Area", go);
  ui::Stretch(handleArea);
  GameObject* handle = eng::CreateUiObject("Handle", handleArea);
  // The width is fixed at 36, while a height of zero adds nothing to the anchored span, so the
  // knob is as tall as its area.
  eng::RectTransform::Of(handle)->SetSizeDelta({36, 0});
  eng::Image* knob = ui::AddImage(handle, ui::kInk, "ui/circle");
  auto* slider = go->AddComponent<eng::Slider>();
  slider->fillRect = eng::RectTransform::Of(fill);
  slider->handleRect = eng::RectTransform::Of(handle);
  slider->targetGraphic = knob;
  // The range comes before the value, so that 1 lies inside it and means full. The value is set
  // without notifying, and UpdateVisuals then places the fill and the knob, which needs both rects
  // assigned above.
  slider->SetMinValue(0);
  slider->SetMaxValue(1);
  slider->SetValueWithoutNotify(1);
  slider->UpdateVisuals();
  return slider;
}

void Confetti(GameObject* group, int count, std::initializer_list<eng::Color> colours) {
  int i = 0;
  for (int k = 0; k < count; ++k) {
    // Colours repeat in the order given: 40 pieces in four colours make ten of each. The list must
    // not be empty, since its size is the divisor.
    const eng::Color c = *(colours.begin() + (k % int(colours.size())));
    GameObject* piece = ui::Node("Piece" + std::to_string(i++), group, {}, {18, 18});
    ui::AddImage(piece, c, "results/confetti")->raycastTarget = false;
  }
  // Added last, when the group already holds its pieces. They are all created at the same spot, so
  // spreading them out is left to this component.
  group->AddComponent<ConfettiFall>();
}

}  // namespace

eng::Image* Backdrop(GameObject* canvas, eng::Color color, const std::string& name) {
  // Call this before adding other children to the canvas: later siblings draw on top of it.
  GameObject* go = eng::CreateUiObject(name, canvas);
  ui::Stretch(go);
  return ui::AddImage(go, color, "ui/white");
}

GameObject* Panel(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
  GameObject* go = ui::Node(name, parent, at, size);
  // Slicing keeps the corners of the sprite undistorted, so one picture serves panels as different
  // as 760 by 360 and 820 by 800.
  ui::AddImage(go, ui::kPanel, "ui/panel")->type = eng::Image::Type::Sliced;
  return go;
}

void Label(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, const std::string& es,
           const std::string& en, int fontSize, eng::Color color) {
  ui::AddLabel(ui::Node(name, parent, at, size), es, en, fontSize, eng::TextAnchor::MiddleCenter, color);
}

eng::Animation* AdCoinsGainObject(GameObject* parent, Vector2 at) {
  GameObject* go = ui::Node("AdCoinsReward", parent, at, {240, 60});
  eng::Text* t = ui::AddText(go, "+10", 40, eng::TextAnchor::MiddleCenter, kGold);
  t->fontStyle = eng::FontStyle::Bold;
  go->AddComponent<AdCoinsGain>();
  auto* animation = go->AddComponent<eng::Animation>();
  eng::AnimationClip clip;
  clip.name = AdCoinsGain::kClip;
  clip.length = AdCoinsGain::kSeconds;
  // The event sits at the very end of the clip, so both take their time from kSeconds. Changing
  // one alone would fire it early or put it past the end.
  clip.events.push_back({AdCoinsGain::kSeconds, "AdCoinsGainDone"});
  animation->AddClip(clip);
  // Returned hidden: whoever plays the animation has to activate its object first.
  go->SetActive(false);
  return animation;
}

// The parameter shares its name with the ui namespace. Both work side by side because a name in
// front of :: is looked up among namespaces and types, not variables.
void BuildHudButtons(ResultScreen* ui, GameObject* hud) {
  eng::Button* pause = ui::AddButton("ButtonPause", hud, {880, 480}, {100, 100}, "", "",
                                     [ui] { ui->PauseButton(); }, "hud/pause");
  eng::Button* speed = ui::AddButton("ButtonSpeed", hud, {765, 480}, {100, 100}, "", "",
                                     [ui] { ui->SpeedButton(); }, "hud/speed_1");
  ui->buttonPause = pause->gameObject();
  ui->speedButtonImage = speed->GetComponent<eng::Image>();
  // The button is created with the first of these pictures, so picture and list agree from the
  // start. Keep the first entry and the sprite passed above the same.
  ui->speedButtons = {"hud/speed_1", "hud/speed_2", "hud/speed_3"};
}

void BuildVeilAndParticles(ResultScreen* ui) {
  GameObject* veil = ui::OverlayCanvas("CanvasBlackVeil", kVeilOrder);
  Backdrop(veil, ui::kVeil, "Veil");
  // Hiding the canvas hides the backdrop with it, so one activation brings up the whole veil.
  veil->SetActive(false);
  ui->canvasBlackVeil = veil;

  GameObject* particles = ui::OverlayCanvas("CanvasParticles", kParticlesOrder);
  // The confetti has a canvas of its own that takes no pointer input, so taps pass through to
  // whatever lies below.
  particles->GetComponent<eng::Canvas>()->receivesPointer = false;
  GameObject* victory = ui::Node("VictoryParticles", particles, {}, ui::kReference);
  Confetti(victory, 40, {kGold, kVictoryInk, eng::Color::FromBytes(120, 180, 255), eng::Color::FromBytes(255, 130, 200)});
  GameObject* defeat = ui::Node("DefeatParticles", particles, {}, ui::kReference);
  Confetti(defeat, 24, {eng::Color::FromBytes(90, 90, 100), eng::Color::FromBytes(60, 60, 70)});
  // Both groups and their canvas start hidden, so showing confetti takes two activations: the
  // canvas and the group that fits the outcome.
  victory->SetActive(false);
  defeat->SetActive(false);
  particles->SetActive(false);
  // Only the canvas is handed over. The two groups are reached through it, with victory as the
  // first child and defeat as the second.
  ui->canvasParticles = particles;
}

eng::Button* BuildGameOver(ResultScreen* ui, const Action& exit, const Action& retry) {
  // Holds two panels of the same size in the same place, the revive offer and the defeat result.
  // The canvas and both panels start hidden, so showing a panel means activating it and the
  // canvas.
  GameObject* canvas = ui::OverlayCanvas("CanvasGameOver", kResultOrder);
  ui->canvasGameOver = canvas;

  // The revive offer with its countdown.
  GameObject* revive = Panel("PanelGameOverRevive", canvas, {0, 0}, {760, 640});
  Label("Title", revive, {0, 250}, {700, 80}, "¿Quieres revivir?", "Revive?", 56, kDefeatInk);
  Label("Hint", revive, {0, 180}, {700, 50}, "Mira un vídeo y vuelve a la batalla",
        "Watch a video and get back into the battle", 30);
  GameObject* ring = ui::Node("ReviveRing", revive, {0, 20}, {200, 200});
  eng::Image* ringImage = ui::AddImage(ring, kGold, "results/revive_ring");
  // A radial fill draws the share of the ring given by fillAmount: 0 is an empty ring, 0.5 half of
  // it and 1 the full circle. It starts empty.
  ringImage->type = eng::Image::Type::Filled;
  ringImage->fillMethod = eng::Image::FillMethod::Radial360;
  ringImage->fillAmount = 0;
  ringImage->raycastTarget = false;
  ui->reviveImage = ringImage;
  eng::Text* digit = ui::AddText(ui::Node("ReviveText", revive, {0, 20}, {200, 200}), "5", 96);
  digit->fontStyle = eng::FontStyle::Bold;
  ui->reviveText = digit;
  eng::Button* reviveButton = ui::AddButton("ButtonRevive", revive, {0, -200}, {360, 110}, "Revivir", "Revive",
                                            [ui] { ui->Button_Revive(); }, "ui/button_green", 40);
  ui::AddImage(ui::Node("AdIcon", reviveButton->gameObject(), {-140, 0}, {56, 56}), eng::Color{1, 1, 1, 1},
               "results/ad")
      ->raycastTarget = false;
  revive->SetActive(false);
  ui->panelGameOverRevive = revive;

  // The defeat result.
  GameObject* result = Panel("PanelGameOver", canvas, {0, 0}, {760, 640});
  Label("Title", result, {0, 240}, {700, 90}, "Derrota", "Defeat", 64, kDefeatInk);
  // These fields get the whole row, whereas the victory fields get the text itself; code that
  // fills them must first find the text under the row.
  ui->expBaseGameOver = DefeatRow("ExpBase", result, {0, 90}, "icons/star", "Experiencia", "Experience");
  ui->coinsBaseGameOver = DefeatRow("CoinsBase", result, {0, -10}, "icons/coin", "Monedas", "Coins");
  // Without a retry action Exit stands alone in the middle. With one, the two buttons are centred
  // at -170 and 170, and at 300 wide that leaves 40 between them.
  eng::Button* exitButton = ui::AddButton("ButtonExit", result, {retry ? -170.f : 0.f, -210}, {300, 100}, "Salir",
                                          "Exit", exit, "ui/button_red");
  // An empty action means no button is created at all, so code that looks for ButtonRetry has to
  // allow for its absence.
  if (retry)
    ui::AddButton("ButtonRetry", result, {170, -210}, {300, 100}, "Reintentar", "Retry", retry, "ui/button_green");
  result->SetActive(false);
  ui->panelGameOver = result;
  canvas->SetActive(false);
  return exitButton;
}

GameObject* BuildSuccessPanel(ResultScreen* ui, GameObject* canvas, const std::string& titleEs,
                              const std::string& titleEn, const Action& exit, const Action& next,
                              VictoryButtons* buttons) {
  // The canvas comes from the caller and this panel is not hidden here, unlike the defeat panels,
  // so its visibility follows that canvas.
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {820, 800});
  // Clear of the battle-pass badge at the top right; a long title shrinks.
  ui::FittedLabel(ui::Node("Title", panel, {0, 330}, {440, 100}), titleEs, titleEn, 72, kVictoryInk);

  GameObject* exp = ui::Node("ExpBase", panel, {0, 120}, {700, 280});
  Label("Title", exp, {0, 120}, {600, 50}, "Experiencia", "Experience", 36, kGold);
  // The names of the fields and the rows differ: extraExpText is the double experience row and
  // premiumExpText the bonus row. The rows are 60 high and 60 apart, so they touch without
  // overlapping.
  ui->basicExpText = VictoryRow("BasicRow", exp, {0, 60}, "Básica", "Basic");
  ui->extraExpText = VictoryRow("DoubleExpRow", exp, {0, 0}, "Doble experiencia", "Double experience");
  ui->premiumExpText = VictoryRow("BonusRow", exp, {0, -60}, "Bonificación", "Bonus");
  ui->expBaseSuccess = exp;

  GameObject* coins = ui::Node("CoinsBase", panel, {0, -90}, {700, 100});
  ui::AddImage(ui::Node("Icon", coins, {-200, 0}, {72, 72}), eng::Color{1, 1, 1, 1}, "icons/coin")->raycastTarget =
      false;
  ui->coinsFinalText = Value("Amount", coins, {0, 0}, {260, 80}, 56, kGold);
  ui->coinsBaseSuccess = coins;

  // The badge starts at x 220, exactly where the title's 440 wide box ends, so widening either one
  // makes them overlap. It stays hidden until it is activated.
  GameObject* levelUp = ui::Node("LevelUpIco", panel, {300, 330}, {160, 90});
  ui::AddText(ui::Node("Levels", levelUp, {0, 10}, {160, 60}), "+1", 44, eng::TextAnchor::MiddleCenter, kGold)
      ->fontStyle = eng::FontStyle::Bold;
  ui::AddLabel(ui::Node("Label", levelUp, {0, -30}, {200, 30}), "Pase de batalla", "Battle pass", 22);
  levelUp->SetActive(false);
  ui->levelUpIco = levelUp;

  eng::Button* exitButton = ui::AddButton("ButtonExit", panel, {-180, -310}, {300, 100}, "Salir", "Exit", exit,
                                          "ui/button_red");
  eng::Button* nextButton = ui::AddButton("ButtonNext", panel, {180, -310}, {300, 100}, "Siguiente", "Next", next,
                                          "ui/button_green");
  // The buttons argument is optional; a caller that does not need them passes null.
  if (buttons) *buttons = {exitButton, nextButton};
  return panel;
}

GameObject* DoubleMark(const std::string& name, GameObject* parent, Vector2 at) {
  GameObject* mark = ui::Node(name, parent, at, {100, 70});
  ui::AddImage(mark, ui::kAccent, "ui/panel")->raycastTarget = false;
  ui::AddText(ui::Node("Text", mark, {}, {100, 70}), "x2", 40, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  // Starts hidden and is not stored in a ResultScreen, so the caller has to keep the returned
  // pointer to show it later.
  mark->SetActive(false);
  return mark;
}

GameObject* GetDoubleButton(ResultScreen* ui, GameObject* parent, Vector2 at) {
  eng::Button* twice = ui::AddButton("ButtonGetDouble", parent, at, {320, 80}, "x2 Monedas", "x2 Coins",
                                     [ui] { ui->Button_GetDouble(); }, "ui/button_yellow", 30);
  ui::AddImage(ui::Node("AdIcon", twice->gameObject(), {-125, 0}, {44, 44}), eng::Color{1, 1, 1, 1}, "results/ad")
      ->raycastTarget = false;
  // Starts hidden like the mark above, but is also stored in the ResultScreen, which can therefore
  // show it without the caller's help.
  twice->gameObject()->SetActive(false);
  ui->getDoubleButton = twice->gameObject();
  return twice->gameObject();
}

void BuildPause(ResultScreen* ui, const Action& exit, const Action& retry) {
  GameObject* canvas = ui::OverlayCanvas("CanvasPause", kPauseOrder);
  Backdrop(canvas, ui::kVeil);
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {900, 640});
  Label("Title", panel, {0, 240}, {800, 90}, "Pausa", "Paused", 64);
  ui->sfxSlider = VolumeSlider("SliderSfx", panel, {60, 110}, "Efectos", "Effects");
  ui->musicSlider = VolumeSlider("SliderMusic", panel, {60, 20}, "Música", "Music");
  // The listeners come after VolumeSlider has set its starting value, so building the menu changes
  // no volume. They ignore the number passed in and hand over the slider held in the field, which
  // must therefore be assigned first.
  ui->sfxSlider->onValueChanged.AddListener([ui](float) { ui->SetSfxVolume(ui->sfxSlider.get()); });
  ui->musicSlider->onValueChanged.AddListener([ui](float) { ui->SetMusicVolume(ui->musicSlider.get()); });
  // Resume calls the same method as the pause button on the HUD, so PauseButton has to handle both
  // pausing and resuming.
  ui::AddButton("ButtonResume", panel, {0, -110}, {360, 100}, "Continuar", "Resume", [ui] { ui->PauseButton(); },
                "ui/button_green");
  // Same rule as on the defeat panel: centred when alone, otherwise at -200 with Retry at 200,
  // which leaves 100 between them.
  ui::AddButton("ButtonExit", panel, {retry ? -200.f : 0.f, -230}, {300, 90}, "Salir", "Exit", exit,
                "ui/button_red");
  if (retry)
    ui::AddButton("ButtonRetry", panel, {200, -230}, {300, 90}, "Reintentar", "Retry", retry, "ui/button_blue");
  auto* animator = canvas->AddComponent<eng::Animator>();
  // The states carry just a name and a length, 1.1 s for OFF and 0.25 s for ON. The panel is given
  // to PauseScreenMotion on the same object. Code that plays a state needs these exact names.
  animator->controller = eng::AnimatorController::Builder()
                             .State("CanvasPauseOFF", 1.1f)
                             .State("CanvasPauseON", 0.25f)
                             .Default("CanvasPauseOFF")
                             .Build();
  canvas->AddComponent<PauseScreenMotion>()->panel = panel;
  // Hidden after everything is in place, with OFF as the animator's default state.
  canvas->SetActive(false);
  ui->canvasPause = canvas;
}

void BuildNoAds(ResultScreen* ui) {
  // A canvas of its own with its own sorting order, so the notice can be shown or hidden without
  // touching the result or pause canvases.
  GameObject* canvas = ui::OverlayCanvas("NoAdsAvailablePanel", kNoAdsOrder);
  Backdrop(canvas, eng::Color{0, 0, 0, 0.5f});
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {760, 360});
  Label("Message", panel, {0, 60}, {680, 160}, "No hay vídeos disponibles ahora mismo. Inténtalo más tarde.",
        "No videos are available right now. Please try again later.", 36);
  ui::AddButton("ButtonClose", panel, {0, -110}, {280, 90}, "Cerrar", "Close", [ui] { ui->CloseNoAdsPanel(); },
                "ui/button_blue");
  canvas->SetActive(false);
  ui->noAdsAvailablePanel = canvas;
}

}  // namespace scenes::results
