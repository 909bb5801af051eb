/*
 * Fills one ManageGameUI with the screens that can cover a campaign battle: defeat, victory, end
 * of the campaign, pause and boss announcement. The entry point at the end stores the heads-up
 * canvas and the AI first, then runs the builders in turn; some are local, the others come from
 * `results`. Builders leave what they make in fields of `ui`, and some read back what an earlier
 * call put there, so their order matters. The button handlers keep the raw `ui` pointer, which
 * must stay valid as long as the buttons can be pressed.
 */
#include "scenes/BattleResultScreens.h"

#include <string>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include "Game/ManageGameAI.h"
#include "Game/ManageGameUI.h"
#include "UI/UiKit.h"
#include "content/Startup.h"
#include "scenes/ResultScreenPieces.h"

namespace scenes {

namespace {

using eng::GameObject;
using eng::Vector2;
using namespace results;

// Higher than the heads-up canvas's 10, so the announcement covers the battle widgets.
constexpr int kBossOrder = 31;

// The `results::` prefix is needed: the plain name would find this one-parameter function first.
// The canvas is read back from `ui`, so the coins object can be added only after that call.
void BuildGameOver(ManageGameUI* ui) {
  eng::Button* exit = results::BuildGameOver(ui, [ui] { ui->Button_Exit(); }, [ui] { ui->Button_Retry(); });
  ui->buttonExitGameOver = exit->gameObject();
  ui->adCoinsReward = AdCoinsGainObject(ui->canvasGameOver.get(), {0, 360});
}

void BuildSuccess(ManageGameUI* ui) {
  GameObject* canvas = ui::OverlayCanvas("CanvasSuccess", kResultOrder);
  ui->canvasSuccess = canvas;
  VictoryButtons buttons{};
  BuildSuccessPanel(ui, canvas, "¡Victoria!", "Victory!", [ui] { ui->Button_Exit(); }, [ui] { ui->Button_Next(); },
                    &buttons);
  // The coins row holds the double-coins mark (child 2) and offer (child 3).
  GameObject* coins = ui->coinsBaseSuccess.get();
  // Children are appended in call order; swapping these two calls would swap the child numbers
  // given above.
  DoubleMark("DoubleMark", coins, {180, 0});
  GetDoubleButton(ui, coins, {0, -95});
  ui->buttonExitSuccess = buttons.exit->gameObject();
  ui->buttonContinueSuccess = buttons.next->gameObject();
  ui->adCoinsRewardVictory = AdCoinsGainObject(canvas, {0, 440});
  canvas->SetActive(false);
}

// The prize is fixed text in both languages, not read from the content, so a changed prize means
// editing both strings.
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

// Pictures and names are stored by world number. A world without a boss still gets an empty entry,
// so index 2 is world 2 even when world 1 has none. They share one spot and therefore all start
// hidden.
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

}  // namespace

// A null `ui` builds nothing; a null `hud` skips just the pause and speed buttons.
void BuildBattleResultScreens(ManageGameUI* ui, GameObject* hud, ManageGameAI* ai) {
  if (!ui) return;
  ui->canvasUI = hud;
  ui->manageGameAI = ai;
  if (hud) BuildHudButtons(ui, hud);
  BuildVeilAndParticles(ui);
  BuildGameOver(ui);
  BuildSuccess(ui);
  BuildLastSuccess(ui);
  BuildPause(ui, [ui] { ui->Button_Exit(); }, [ui] { ui->Button_Retry(); });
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
