/*
 * Builds the screens of a survival run and stores the parts the run later shows or changes in the
 * given ManageSurvivalGameUI. The victory canvas is put together here, while the veil, defeat,
 * pause and no-ads parts come from shared builders that fill the same object. Next and Exit look
 * the controller up at each press, so the screens can be built before it exists, and a press
 * without one does nothing.
 */
#include "scenes/SurvivalResultScreens.h"

#include <string>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include "Game/ManageSurvivalGame.h"
#include "Game/ManageSurvivalGameUI.h"
#include "UI/ResultEffects.h"
#include "UI/UiKit.h"
#include "scenes/ResultScreenPieces.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using namespace results;

// The run's own buttons belong to its controller.
void Next() {
  if (ManageSurvivalGame* game = ManageSurvivalGame::Instance.get()) game->Button_Next();
}
void Exit() {
  if (ManageSurvivalGame* game = ManageSurvivalGame::Instance.get()) game->Button_Exit();
}

// The player's ad coins, left of the pause and speed buttons.
void BuildAdCoins(ManageSurvivalGameUI* ui, GameObject* hud) {
  GameObject* purse = ui::Node("AdCoins", hud, {560, 480}, {200, 80});
  ui::AddImage(purse, eng::Color{0, 0, 0, 0.45f}, "ui/panel")->raycastTarget = false;
  ui::AddImage(ui::Node("Icon", purse, {-60, 0}, {56, 56}), eng::Color{1, 1, 1, 1}, "icons/gem")->raycastTarget =
      false;
  eng::Text* amount = ui::AddText(ui::Node("Amount", purse, {30, 0}, {120, 60}), "0", 40);
  amount->fontStyle = eng::FontStyle::Bold;
  ui::DarkRim(amount->gameObject());
  // SurvivalScene.cpp later copies this reference to the controller, so both write to the same
  // label.
  ui->adCoinsAmountText = amount;
}

// The banner of a new checkpoint, over the victory panel's title.
eng::Animation* CheckPointBannerObject(GameObject* parent, Vector2 at) {
  GameObject* go = ui::Node("PanelCheckPoint", parent, at, {640, 170});
  ui::AddImage(go, eng::Color{1, 1, 1, 1}, "results/checkpoint_banner")->raycastTarget = false;
  ui::FittedLabel(ui::Node("Text", go, {30, 4}, {440, 70}), "¡Nuevo punto de control!", "New checkpoint!", 40,
                  ui::kDarkInk);
  go->AddComponent<CheckPointBanner>();
  auto* animation = go->AddComponent<eng::Animation>();
  // The clip is given no curves, only a length and one event at its very end, so the banner's time
  // on screen is set by kSeconds alone.
  eng::AnimationClip clip;
  clip.name = CheckPointBanner::kClip;
  clip.length = CheckPointBanner::kSeconds;
  clip.events.push_back({CheckPointBanner::kSeconds, "CheckPointBannerDone"});
  animation->AddClip(clip);
  go->SetActive(false);
  return animation;
}

void BuildSuccess(ManageSurvivalGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasSuccess", kResultOrder);
  ui->canvasSuccess = canvas;
  GameObject* panel = BuildSuccessPanel(ui, canvas, "¡Oleada superada!", "Wave cleared!", Exit, Next);
  // The double-coins mark and offer stand beside the coins row, not in it.
  ui->extraCoinsAdshop = DoubleMark("ExtraCoinsAdshop", panel, {180, -90});
  GetDoubleButton(ui, panel, {0, -185});
  // The banner hangs on the canvas, not the panel, and is created after the panel so that it draws
  // over it.
  ui->panelCheckPoint = CheckPointBannerObject(canvas, {0, 450});
  ui->adCoinsRewardVictory = AdCoinsGainObject(canvas, {290, -185});
  canvas->SetActive(false);
}

}  // namespace

void BuildSurvivalResultScreens(ManageSurvivalGameUI* ui, GameObject* hud) {
  // Without `ui` nothing is built; without `hud` only the buttons and the purse are left out.
  if (!ui) return;
  ui->canvasUI = hud;
  if (hud) {
    BuildHudButtons(ui, hud);
    BuildAdCoins(ui, hud);
  }
  BuildVeilAndParticles(ui);
  BuildGameOver(ui, Exit, {});
  BuildSuccess(ui);
  BuildPause(ui, Exit, {});
  BuildNoAds(ui);
  ui->victorySFX = "battle/victory";
  ui->gameOverSFX = "battle/game_over";
  ui->gotCoinSFX = "battle/got_coin";
  ui->gotCardSFX = "battle/got_card";
  ui->gotLevelSFX = "battle/got_level";
}

}  // namespace scenes
