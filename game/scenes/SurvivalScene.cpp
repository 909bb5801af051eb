/*
 * Assembles the survival battle in one pass: content and stage first, then the gate and the
 * heads-up widgets, then the managers that use them, and last the ManageSurvivalGame controller.
 * The build helpers return small structs of references, and these are handed on to the managers
 * and the controller. The order matters, since later steps read what earlier ones filled in, such
 * as the ad-coins label made with the result screens.
 */
#include "scenes/SurvivalScene.h"

#include <string>

#include <eng/core.h>
#include <eng/render.h>
#include <eng/ui.h>

#include "Game/ManageGameBackgrounds.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGamePowerUps.h"
#include "Game/ManageSurvivalGame.h"
#include "Game/ManageSurvivalGameUI.h"
#include "Managers/EstadoJuego.h"
#include "UI/UiKit.h"
#include "content/GameContent.h"
#include "scenes/BattlePieces.h"
#include "scenes/SurvivalResultScreens.h"

namespace scenes {

namespace {

constexpr const char* kGatePicture = "survival/gate";
constexpr const char* kReloadPicture = "survival/reload";
constexpr const char* kCountdownFaces[] = {"survival/countdown_3", "survival/countdown_2", "survival/countdown_1"};

// The gate the waves come out of: the enemy side's only fortress (child 0 of
// its row), drawn as a gate, the point of its summoning child the wave origin.
eng::GameObject* BuildGate(const Content::GameContent* content, eng::GameObject* enemyRow) {
  // With no content or an empty fortress list there is no gate, and the caller then leaves
  // `waveOrigin` unset.
  if (!content || content->fortresses.fortresses.empty()) return nullptr;
  eng::GameObject* gate = BuildFortressVariant(enemyRow, content->fortresses.fortresses.front(), false, kGatePicture);
  gate->name = "SurvivalGate";
  return gate;
}

// The wave label where the campaign shows its countdown (the ad coins are the result screens' purse).
struct WaveWidgets {
  eng::Text* wave = nullptr;
  eng::Image* countdown = nullptr;
};

WaveWidgets BuildWaveWidgets(eng::GameObject* canvas) {
  WaveWidgets w;
  eng::GameObject* plate = ui::Node("WavePlate", canvas, {0, 490}, {300, 70});
  ui::AddImage(plate, {1, 1, 1, 1}, "ui/panel_dark")->raycastTarget = false;
  w.wave = ui::AddText(ui::Node("WaveText", plate, {}, {300, 70}), "", 42);
  w.wave->fontStyle = eng::FontStyle::Bold;
  w.wave->raycastTarget = false;

  eng::GameObject* countdown = ui::Node("CountDown", canvas, {0, 60}, {320, 320});
  // Starts on the "3" picture and hidden; the controller receives the image and all three faces
  // further down.
  w.countdown = ui::AddImage(countdown, {1, 1, 1, 1}, kCountdownFaces[0]);
  w.countdown->raycastTarget = false;
  countdown->SetActive(false);
  return w;
}

}  // namespace

void BuildSurvivalScene(eng::Scene&) {
  // May be null: the gate, the online assets and the level list are each guarded against that
  // below.
  Content::GameContent* content = PrepareBattleContent();
  // The scene is the survival run, however it was opened (the menu's entry sets the flag first).
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) state->survivalMode = true;
  const BattleStage stage = BuildBattleStage(content, false);
  eng::GameObject* gate = BuildGate(content, stage.enemyRow);

  // ---- heads-up widgets ----
  eng::GameObject* canvas = BuildHudCanvas();
  const ProfileStrip profile = BuildProfileStrip(canvas);
  const ArmyRow army = BuildArmyRow(canvas);
  const ManaBallWidgets ball = BuildManaBall(canvas);
  const CardRow cardRow = BuildCardRow(canvas);
  const WaveWidgets wave = BuildWaveWidgets(canvas);
  const ElixirWidgets elixirs = BuildElixirs(canvas);
  const RainSpawners rains = BuildRainSpawners(stage);

  // ---- managers (the controller last: it sets the run up) ----
  eng::GameObject* managers = eng::GameObject::Create("GameManagers");
  auto* ui = managers->AddComponent<ManageSurvivalGameUI>();
  AddPickupManagers(managers, canvas);
  const FieldManagers shared = AddFieldManagers(managers, content, stage, army, ball, cardRow, rains);
  AddPowerUps(managers, elixirs);
  // Needs the units manager, so it can run only after AddFieldManagers.
  WireArmyButtons(army, shared.units);
  BuildSurvivalResultScreens(ui, canvas);

  eng::GameObject* controllerObject = eng::GameObject::Create("ManageSurvivalGame");
  // The fields below are filled in after AddComponent returns, so the controller can't count on
  // them while it is being added, only once it starts.
  auto* game = controllerObject->AddComponent<ManageSurvivalGame>();
  for (int i = 0; i < ManageGameCards::NUM_SLOTS; ++i) {
    eng::Button* reload = cardRow.reloads[size_t(i)];
    reload->GetComponent<eng::Image>()->sprite = kReloadPicture;
    // The slot number is captured by value, so each button keeps its own: the third one calls
    // ReloadCardButton(2).
    reload->onClick.AddListener([game, i] { game->ReloadCardButton(i); });
  }
  game->manageSurvivalGameUI = ui;
  game->onlineAssets = content ? &content->onlineAssets : nullptr;
  game->playerName = profile.name;
  game->playerSubname = profile.subname;
  game->playerAvatarImage = profile.avatar;
  game->manageGameBackgrounds = shared.backgrounds;
  game->manageGameFortress = shared.fortress;
  game->manageGameUnits = shared.units;
  game->manageGameMana = shared.mana;
  game->manageGameCards = shared.cards;
  if (gate && gate->childCount() > 0) game->waveOrigin = gate->GetChild(0);
  // The controller keeps pointers into the content's own list, not copies, so that list must stay
  // alive and must not be resized while the run uses them.
  if (content)
    for (const SurvivalLevel& level : content->survivalLevels) game->survivalLevels.push_back(&level);
  game->efectoInvocacionEnemy = "SummonEffectEnemy";
  game->summonSfx = "battle/summon";
  game->startHornSFX = "survival/start_horn";
  game->reloadSFX = "survival/reload";
  game->wrongReloadSFX = "survival/reload_wrong";
  game->bossBGM = "music/boss";
  game->elixirButton = elixirs.health;
  game->waveText = wave.wave;
  // Filled by BuildSurvivalResultScreens above; read any earlier, it would not yet point to the
  // purse's label.
  game->adCoinsAmountText = ui->adCoinsAmountText;
  game->countDownImage = wave.countdown;
  // Index 0 gets the "3" picture and index 2 the "1", so the faces count down as the index goes
  // up. The controller's array sets the loop's length and must not be longer than kCountdownFaces.
  for (size_t i = 0; i < game->countDownImages.size(); ++i) game->countDownImages[i] = kCountdownFaces[i];
}

void RegisterSurvivalScene() { eng::SceneManager::Register(kSurvivalScene, BuildSurvivalScene); }

}  // namespace scenes
