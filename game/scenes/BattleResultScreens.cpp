#include "scenes/BattleResultScreens.h"

#include <string>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include "Game/ManageGameAI.h"
#include "Game/ManageGameUI.h"
#include "UI/ResultEffects.h"
#include "UI/UiKit.h"
#include "content/Startup.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;

const eng::Color kGold = eng::Color::FromBytes(255, 206, 84);
const eng::Color kDefeatInk = eng::Color::FromBytes(255, 120, 110);
const eng::Color kVictoryInk = eng::Color::FromBytes(150, 235, 140);

constexpr int kVeilOrder = 20;
constexpr int kParticlesOrder = 21;
constexpr int kResultOrder = 22;
constexpr int kPauseOrder = 30;
constexpr int kBossOrder = 31;
constexpr int kNoAdsOrder = 40;

// A full-screen image that takes every tap, so nothing below can be pressed.
eng::Image* Backdrop(GameObject* canvas, eng::Color color, const std::string& name = "Backdrop") {
  GameObject* go = eng::CreateUiObject(name, canvas);
  ui::Stretch(go);
  return ui::AddImage(go, color, "ui/white");
}

GameObject* Panel(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
  GameObject* go = ui::Node(name, parent, at, size);
  ui::AddImage(go, ui::kPanel, "ui/panel")->type = eng::Image::Type::Sliced;
  return go;
}

void Label(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, const std::string& es,
           const std::string& en, int fontSize, eng::Color color = ui::kInk) {
  ui::AddLabel(ui::Node(name, parent, at, size), es, en, fontSize, eng::TextAnchor::MiddleCenter, color);
}

eng::Text* Value(const std::string& name, GameObject* parent, Vector2 at, Vector2 size, int fontSize,
                 eng::Color color = ui::kInk) {
  eng::Text* t = ui::AddText(ui::Node(name, parent, at, size), "0", fontSize, eng::TextAnchor::MiddleCenter, color);
  t->fontStyle = eng::FontStyle::Bold;
  return t;
}

// A prize row of a defeat: its first text is the value, then the icon and the name.
GameObject* DefeatRow(const std::string& name, GameObject* parent, Vector2 at, const std::string& icon,
                      const std::string& es, const std::string& en) {
  GameObject* row = ui::Node(name, parent, at, {520, 70});
  Value("Value", row, {150, 0}, {200, 64}, 44, kGold);
  ui::AddImage(ui::Node("Icon", row, {-210, 0}, {56, 56}), eng::Color{1, 1, 1, 1}, icon)->raycastTarget = false;
  ui::AddLabel(ui::Node("Label", row, {-60, 0}, {220, 56}), es, en, 34, eng::TextAnchor::MiddleLeft);
  return row;
}

// An experience row of a victory: child 0 the part that pulses (holding the value), child 1 the name.
eng::Text* VictoryRow(const std::string& name, GameObject* parent, Vector2 at, const std::string& es,
                      const std::string& en) {
  GameObject* row = ui::Node(name, parent, at, {560, 60});
  GameObject* pulse = ui::Node("Pulse", row, {170, 0}, {200, 56});
  eng::Text* value = Value("Value", pulse, {0, 0}, {200, 56}, 40, kGold);
  ui::AddLabel(ui::Node("Label", row, {-90, 0}, {320, 56}), es, en, 32, eng::TextAnchor::MiddleLeft);
  return value;
}

// The "+10" ad-coin gain, hidden until its animation plays.
eng::Animation* AdCoinsGainObject(GameObject* parent, Vector2 at) {
  GameObject* go = ui::Node("AdCoinsReward", parent, at, {240, 60});
  eng::Text* t = ui::AddText(go, "+10", 40, eng::TextAnchor::MiddleCenter, kGold);
  t->fontStyle = eng::FontStyle::Bold;
  go->AddComponent<AdCoinsGain>();
  auto* animation = go->AddComponent<eng::Animation>();
  eng::AnimationClip clip;
  clip.name = AdCoinsGain::kClip;
  clip.length = AdCoinsGain::kSeconds;
  clip.events.push_back({AdCoinsGain::kSeconds, "AdCoinsGainDone"});
  animation->AddClip(clip);
  go->SetActive(false);
  return animation;
}

eng::Slider* VolumeSlider(const std::string& name, GameObject* parent, Vector2 at, const std::string& es,
                          const std::string& en) {
  ui::AddLabel(ui::Node(name + "Label", parent, {at.x - 330, at.y}, {220, 50}), es, en, 32,
               eng::TextAnchor::MiddleRight);
  GameObject* go = ui::Node(name, parent, at, {400, 30});
  // The first text under the slider is its percentage.
  ui::AddText(ui::Node("Percent", go, {270, 0}, {120, 50}), "100%", 32);
  ui::AddImage(go, eng::Color::FromBytes(70, 80, 100), "ui/bar_back");
  GameObject* fillArea = eng::CreateUiObject("Fill Area", go);
  ui::Stretch(fillArea);
  GameObject* fill = eng::CreateUiObject("Fill", fillArea);
  eng::RectTransform::Of(fill)->SetSizeDelta({0, 0});
  ui::AddImage(fill, ui::kAccent, "ui/bar_fill")->raycastTarget = false;
  GameObject* handleArea = eng::CreateUiObject("Handle Slide Area", go);
  ui::Stretch(handleArea);
  GameObject* handle = eng::CreateUiObject("Handle", handleArea);
  eng::RectTransform::Of(handle)->SetSizeDelta({36, 0});
  eng::Image* knob = ui::AddImage(handle, ui::kInk, "ui/circle");
  auto* slider = go->AddComponent<eng::Slider>();
  slider->fillRect = eng::RectTransform::Of(fill);
  slider->handleRect = eng::RectTransform::Of(handle);
  slider->targetGraphic = knob;
  slider->SetMinValue(0);
  slider->SetMaxValue(1);
  slider->SetValueWithoutNotify(1);
  slider->UpdateVisuals();
  return slider;
}

void Confetti(GameObject* group, int count, std::initializer_list<eng::Color> colours) {
  int i = 0;
  for (int k = 0; k < count; ++k) {
    const eng::Color c = *(colours.begin() + (k % int(colours.size())));
    GameObject* piece = ui::Node("Piece" + std::to_string(i++), group, {}, {18, 18});
    ui::AddImage(piece, c, "results/confetti")->raycastTarget = false;
  }
  group->AddComponent<ConfettiFall>();
}

// ---------------------------------------------------------------------------

void BuildHudButtons(ManageGameUI* ui, GameObject* hud) {
  eng::Button* pause = ui::AddButton("ButtonPause", hud, {880, 480}, {100, 100}, "", "",
                                     [ui] { ui->PauseButton(); }, "hud/pause");
  eng::Button* speed = ui::AddButton("ButtonSpeed", hud, {765, 480}, {100, 100}, "", "",
                                     [ui] { ui->SpeedButton(); }, "hud/speed_1");
  ui->buttonPause = pause->gameObject();
  ui->speedButtonImage = speed->GetComponent<eng::Image>();
  ui->speedButtons = {"hud/speed_1", "hud/speed_2", "hud/speed_3"};
}

void BuildVeilAndParticles(ManageGameUI* ui) {
  GameObject* veil = ui::OverlayCanvas("CanvasBlackVeil", kVeilOrder);
  Backdrop(veil, ui::kVeil, "Veil");
  veil->SetActive(false);
  ui->canvasBlackVeil = veil;

  GameObject* particles = ui::OverlayCanvas("CanvasParticles", kParticlesOrder);
  particles->GetComponent<eng::Canvas>()->receivesPointer = false;
  GameObject* victory = ui::Node("VictoryParticles", particles, {}, ui::kReference);
  Confetti(victory, 40, {kGold, kVictoryInk, eng::Color::FromBytes(120, 180, 255), eng::Color::FromBytes(255, 130, 200)});
  GameObject* defeat = ui::Node("DefeatParticles", particles, {}, ui::kReference);
  Confetti(defeat, 24, {eng::Color::FromBytes(90, 90, 100), eng::Color::FromBytes(60, 60, 70)});
  victory->SetActive(false);
  defeat->SetActive(false);
  particles->SetActive(false);
  ui->canvasParticles = particles;
}

void BuildGameOver(ManageGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasGameOver", kResultOrder);
  ui->canvasGameOver = canvas;

  // The revive offer with its countdown.
  GameObject* revive = Panel("PanelGameOverRevive", canvas, {0, 0}, {760, 640});
  Label("Title", revive, {0, 250}, {700, 80}, "¿Quieres revivir?", "Revive?", 56, kDefeatInk);
  Label("Hint", revive, {0, 180}, {700, 50}, "Mira un vídeo y vuelve a la batalla",
        "Watch a video and get back into the battle", 30);
  GameObject* ring = ui::Node("ReviveRing", revive, {0, 20}, {200, 200});
  eng::Image* ringImage = ui::AddImage(ring, kGold, "results/revive_ring");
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
  ui->expBaseGameOver = DefeatRow("ExpBase", result, {0, 90}, "icons/star", "Experiencia", "Experience");
  ui->coinsBaseGameOver = DefeatRow("CoinsBase", result, {0, -10}, "icons/coin", "Monedas", "Coins");
  eng::Button* exit = ui::AddButton("ButtonExit", result, {-170, -210}, {300, 100}, "Salir", "Exit",
                                    [ui] { ui->Button_Exit(); }, "ui/button_red");
  ui::AddButton("ButtonRetry", result, {170, -210}, {300, 100}, "Reintentar", "Retry",
                [ui] { ui->Button_Retry(); }, "ui/button_green");
  ui->buttonExitGameOver = exit->gameObject();
  result->SetActive(false);
  ui->panelGameOver = result;

  ui->adCoinsReward = AdCoinsGainObject(canvas, {0, 360});
  canvas->SetActive(false);
}

void BuildSuccess(ManageGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasSuccess", kResultOrder);
  ui->canvasSuccess = canvas;
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {820, 800});
  Label("Title", panel, {0, 330}, {760, 100}, "¡Victoria!", "Victory!", 72, kVictoryInk);

  GameObject* exp = ui::Node("ExpBase", panel, {0, 120}, {700, 280});
  Label("Title", exp, {0, 120}, {600, 50}, "Experiencia", "Experience", 36, kGold);
  ui->basicExpText = VictoryRow("BasicRow", exp, {0, 60}, "Básica", "Basic");
  ui->extraExpText = VictoryRow("DoubleExpRow", exp, {0, 0}, "Doble experiencia", "Double experience");
  ui->premiumExpText = VictoryRow("BonusRow", exp, {0, -60}, "Bonificación", "Bonus");
  ui->expBaseSuccess = exp;

  GameObject* coins = ui::Node("CoinsBase", panel, {0, -90}, {700, 100});
  ui::AddImage(ui::Node("Icon", coins, {-200, 0}, {72, 72}), eng::Color{1, 1, 1, 1}, "icons/coin")->raycastTarget =
      false;
  eng::Text* amount = Value("Amount", coins, {0, 0}, {260, 80}, 56, kGold);
  ui->coinsFinalText = amount;
  GameObject* mark = ui::Node("DoubleMark", coins, {180, 0}, {100, 70});
  ui::AddImage(mark, ui::kAccent, "ui/panel")->raycastTarget = false;
  ui::AddText(ui::Node("Text", mark, {}, {100, 70}), "x2", 40, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  mark->SetActive(false);
  eng::Button* twice = ui::AddButton("ButtonGetDouble", coins, {0, -95}, {320, 80}, "x2 Monedas", "x2 Coins",
                                     [ui] { ui->Button_GetDouble(); }, "ui/button_yellow", 30);
  ui::AddImage(ui::Node("AdIcon", twice->gameObject(), {-125, 0}, {44, 44}), eng::Color{1, 1, 1, 1}, "results/ad")
      ->raycastTarget = false;
  twice->gameObject()->SetActive(false);
  ui->getDoubleButton = twice->gameObject();
  ui->coinsBaseSuccess = coins;

  GameObject* levelUp = ui::Node("LevelUpIco", panel, {300, 330}, {160, 90});
  ui::AddText(ui::Node("Levels", levelUp, {0, 10}, {160, 60}), "+1", 44, eng::TextAnchor::MiddleCenter, kGold)
      ->fontStyle = eng::FontStyle::Bold;
  ui::AddLabel(ui::Node("Label", levelUp, {0, -30}, {200, 30}), "Pase de batalla", "Battle pass", 22);
  levelUp->SetActive(false);
  ui->levelUpIco = levelUp;

  eng::Button* exit = ui::AddButton("ButtonExit", panel, {-180, -310}, {300, 100}, "Salir", "Exit",
                                    [ui] { ui->Button_Exit(); }, "ui/button_red");
  eng::Button* next = ui::AddButton("ButtonNext", panel, {180, -310}, {300, 100}, "Siguiente", "Next",
                                    [ui] { ui->Button_Next(); }, "ui/button_green");
  ui->buttonExitSuccess = exit->gameObject();
  ui->buttonContinueSuccess = next->gameObject();
  ui->adCoinsRewardVictory = AdCoinsGainObject(canvas, {0, 440});
  canvas->SetActive(false);
}

void BuildLastSuccess(ManageGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasLastSuccess", kResultOrder);
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {900, 640});
  Label("Title", panel, {0, 230}, {840, 100}, "¡Has completado la campaña!", "You have completed the campaign!", 56,
        kGold);
  Label("Prize", panel, {0, 80}, {840, 120}, "Premio: 50000 monedas y 4 cartas de Arcángel",
        "Prize: 50000 coins and 4 Archangel cards", 36);
  Label("Lap", panel, {0, -40}, {840, 80}, "Una nueva vuelta te espera, con enemigos más fuertes",
        "A new lap awaits you, with stronger enemies", 30);
  ui::AddButton("ButtonExit", panel, {-180, -220}, {300, 100}, "Salir", "Exit", [ui] { ui->Button_Exit(); },
                "ui/button_red");
  ui::AddButton("ButtonNext", panel, {180, -220}, {300, 100}, "Siguiente", "Next", [ui] { ui->Button_Next(); },
                "ui/button_green");
  canvas->SetActive(false);
  ui->canvasLastSuccess = canvas;
}

void BuildPause(ManageGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasPause", kPauseOrder);
  Backdrop(canvas, ui::kVeil);
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {900, 640});
  Label("Title", panel, {0, 240}, {800, 90}, "Pausa", "Paused", 64);
  ui->sfxSlider = VolumeSlider("SliderSfx", panel, {60, 110}, "Efectos", "Effects");
  ui->musicSlider = VolumeSlider("SliderMusic", panel, {60, 20}, "Música", "Music");
  ui->sfxSlider->onValueChanged.AddListener([ui](float) { ui->SetSfxVolume(ui->sfxSlider.get()); });
  ui->musicSlider->onValueChanged.AddListener([ui](float) { ui->SetMusicVolume(ui->musicSlider.get()); });
  ui::AddButton("ButtonResume", panel, {0, -110}, {360, 100}, "Continuar", "Resume", [ui] { ui->PauseButton(); },
                "ui/button_green");
  ui::AddButton("ButtonExit", panel, {-200, -230}, {300, 90}, "Salir", "Exit", [ui] { ui->Button_Exit(); },
                "ui/button_red");
  ui::AddButton("ButtonRetry", panel, {200, -230}, {300, 90}, "Reintentar", "Retry", [ui] { ui->Button_Retry(); },
                "ui/button_blue");
  auto* animator = canvas->AddComponent<eng::Animator>();
  animator->controller = eng::AnimatorController::Builder()
                             .State("CanvasPauseOFF", 1.1f)
                             .State("CanvasPauseON", 0.25f)
                             .Default("CanvasPauseOFF")
                             .Build();
  canvas->AddComponent<PauseScreenMotion>()->panel = panel;
  canvas->SetActive(false);
  ui->canvasPause = canvas;
}

void BuildBoss(ManageGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasBoss", kBossOrder);
  Backdrop(canvas, eng::Color{0, 0, 0, 0.75f});
  GameObject* panel = Panel("Panel", canvas, {0, 0}, {1000, 760});
  Label("Title", panel, {0, 300}, {900, 90}, "¡Se acerca un jefe!", "A boss approaches!", 60, kDefeatInk);
  GameObject* images = ui::Node("BossImages", panel, {0, 90}, {300, 300});
  GameObject* names = ui::Node("BossNames", panel, {0, -95}, {900, 70});
  const Content::GameContent* content = Content::Current();
  for (int world = 0; world < ManageGameUI::NUM_BOSSES; ++world) {
    const Boss* boss = content ? content->bosses.ForWorld(world) : nullptr;
    GameObject* picture = ui::Node("Boss" + std::to_string(world), images, {}, {300, 300});
    eng::Image* image = ui::AddImage(picture, eng::Color{1, 1, 1, 1}, boss ? boss->picture : "");
    image->preserveAspect = true;
    image->raycastTarget = false;
    picture->SetActive(false);
    ui->bossesImages.emplace_back(picture);
    GameObject* name = ui::Node("Boss" + std::to_string(world), names, {}, {900, 70});
    ui::AddLabel(name, boss ? boss->nameES : "", boss ? boss->nameEN : "", 48, eng::TextAnchor::MiddleCenter, kGold);
    name->SetActive(false);
    ui->bossesNames.emplace_back(name);
  }
  GameObject* info = ui::Node("BossInfo", panel, {0, -185}, {900, 100});
  ui::AddLabel(info, "Los jefes son mucho más fuertes que los demás enemigos. ¡Prepara bien tu ejército!",
               "Bosses are much stronger than the other enemies. Prepare your army well!", 30);
  ui->bossInfoText = info;
  ui::AddButton("ButtonFight", panel, {0, -300}, {360, 100}, "¡A luchar!", "Fight!", [ui] { ui->HideBossPanel(); },
                "ui/button_green", 40);
  canvas->SetActive(false);
  ui->CanvasBoss = canvas;
}

void BuildNoAds(ManageGameUI* ui) {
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

}  // namespace

void BuildBattleResultScreens(ManageGameUI* ui, GameObject* hud, ManageGameAI* ai) {
  if (!ui) return;
  ui->canvasUI = hud;
  ui->manageGameAI = ai;
  if (hud) BuildHudButtons(ui, hud);
  BuildVeilAndParticles(ui);
  BuildGameOver(ui);
  BuildSuccess(ui);
  BuildLastSuccess(ui);
  BuildPause(ui);
  BuildBoss(ui);
  BuildNoAds(ui);
  ui->victorySFX = "battle/victory";
  ui->gameOverSFX = "battle/game_over";
  ui->gotCoinSFX = "battle/got_coin";
  ui->gotCardSFX = "battle/got_card";
  ui->gotLevelSFX = "battle/got_level";
  ui->bossBGM = "music/boss";
}

}  // namespace scenes
