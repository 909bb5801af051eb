#pragma once
// The pieces the campaign battle's and the survival wave's result screens are
// built from. Each builder makes its canvas (hidden), wires the references of
// `ui` it names and leaves the mode's own buttons to the caller's callbacks;
// an empty callback leaves that button out.
#include <functional>
#include <string>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include "UI/UiKit.h"

class ResultScreen;

namespace scenes::results {

using Action = std::function<void()>;

inline const eng::Color kGold = eng::Color::FromBytes(255, 206, 84);
inline const eng::Color kDefeatInk = eng::Color::FromBytes(255, 120, 110);
inline const eng::Color kVictoryInk = eng::Color::FromBytes(150, 235, 140);

// Sorting orders of the result canvases, over the heads-up canvas.
inline constexpr int kVeilOrder = 20;
inline constexpr int kParticlesOrder = 21;
inline constexpr int kResultOrder = 22;
inline constexpr int kPauseOrder = 30;
inline constexpr int kNoAdsOrder = 40;

// A panel with the game's panel face.
eng::GameObject* Panel(const std::string& name, eng::GameObject* parent, eng::Vector2 at, eng::Vector2 size);
// A two-language title or line, centred.
void Label(const std::string& name, eng::GameObject* parent, eng::Vector2 at, eng::Vector2 size,
           const std::string& es, const std::string& en, int fontSize, eng::Color color = ui::kInk);
// A full-screen image that takes every tap, so nothing below can be pressed.
eng::Image* Backdrop(eng::GameObject* canvas, eng::Color color, const std::string& name = "Backdrop");
// The "+10" ad-coin gain, hidden until its animation plays.
eng::Animation* AdCoinsGainObject(eng::GameObject* parent, eng::Vector2 at);

// "ButtonPause" and "ButtonSpeed" on the heads-up canvas (`buttonPause`,
// `speedButtonImage`, `speedButtons`).
void BuildHudButtons(ResultScreen* ui, eng::GameObject* hud);
// "CanvasBlackVeil" and "CanvasParticles" (child 0 victory, child 1 defeat).
void BuildVeilAndParticles(ResultScreen* ui);

// "CanvasGameOver": "PanelGameOverRevive" (title, ring, digit, "ButtonRevive")
// and "PanelGameOver" (title, the experience and coins rows, "ButtonExit",
// "ButtonRetry" when `retry` is given). Returns the Exit button.
eng::Button* BuildGameOver(ResultScreen* ui, const Action& exit, const Action& retry);

// The victory screen's content on "CanvasSuccess": its "Panel" (returned)
// with the title, "ExpBase" (three rows), "CoinsBase" (child 0 the icon, child
// 1 the amount), "LevelUpIco", "ButtonExit" and "ButtonNext". The caller adds
// the double-coins mark and offer.
struct VictoryButtons {
  eng::Button* exit;
  eng::Button* next;
};
eng::GameObject* BuildSuccessPanel(ResultScreen* ui, eng::GameObject* canvas, const std::string& titleEs,
                                   const std::string& titleEn, const Action& exit, const Action& next,
                                   VictoryButtons* buttons = nullptr);
// The "x2" mark of the double-coins boost, hidden.
eng::GameObject* DoubleMark(const std::string& name, eng::GameObject* parent, eng::Vector2 at);
// The double-coins offer button ("ButtonGetDouble"), hidden; it becomes `getDoubleButton`.
eng::GameObject* GetDoubleButton(ResultScreen* ui, eng::GameObject* parent, eng::Vector2 at);

// "CanvasPause" with the volume sliders, "ButtonResume", "ButtonExit" and
// "ButtonRetry" when `retry` is given; its Animator holds "CanvasPauseON"
// and "CanvasPauseOFF".
void BuildPause(ResultScreen* ui, const Action& exit, const Action& retry);
// "NoAdsAvailablePanel" with its close button.
void BuildNoAds(ResultScreen* ui);

}  // namespace scenes::results
