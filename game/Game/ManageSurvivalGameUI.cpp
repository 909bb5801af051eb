#include "Game/ManageSurvivalGameUI.h"

#include <cstdint>
#include <string>

#include "DMComponents/TweenyCodeIA.h"
#include "Domain/CoinMath.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageSurvivalGame.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Utils/EventListenersChallenges.h"

namespace {

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

constexpr const char* kObserved[] = {Msg::ReviveReward, Msg::GetDoubleReward, Msg::AdError};
constexpr float kSuccessFadeSeconds = 0.3f;  // the victory screen fading out at Next

}  // namespace

ManageSurvivalGame* ManageSurvivalGameUI::Game() { return ManageSurvivalGame::Instance.get(); }

// ---------------------------------------------------------------------------
// Lifecycle

void ManageSurvivalGameUI::Awake() {
  RegisterMessage(Msg::ReviveReward, [this] { ReviveReward(); });
  RegisterMessage(Msg::GetDoubleReward, [this] { GetDoubleReward(); });
  RegisterMessage(Msg::AdError, [this] { AdError(); });
}

void ManageSurvivalGameUI::Start() {
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  for (const char* name : kObserved) bus->AddObserver(this, name);
  // A save from elsewhere may hold any number: keep the speed among the three.
  const EstadoJuego* state = State();
  speedIndex = state ? state->speedIndex : 0;
  if (speedIndex < 0 || speedIndex >= NUM_SPEEDS) speedIndex = 0;
  // The wave's countdown runs at speed 1; the button already shows the choice.
  if (speedButtonImage) speedButtonImage->sprite = speedButtons[size_t(speedIndex)];
  SetSliders();
  RefreshAdCoins();
}

void ManageSurvivalGameUI::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    for (const char* name : kObserved) bus->RemoveObserver(this, name);
  }
}

bool ManageSurvivalGameUI::BattleOver() const {
  const ManageSurvivalGame* game = Game();
  return game && game->gameFinished;
}

void ManageSurvivalGameUI::RefreshAdCoins() {
  const EstadoJuego* state = State();
  if (adCoinsAmountText && state) adCoinsAmountText->text = std::to_string(state->equipment.adsCoins);
}

// ---------------------------------------------------------------------------
// A wave's set-up and end

void ManageSurvivalGameUI::ResetWavePrizes() {
  // Next may be pressed before the last wave's prizes have all been shown.
  CancelPrizeDisplay();
  expCollected = 0;
  coinsCollected = 0;
  for (const eng::Ref<eng::Text>& t : {basicExpText, extraExpText, premiumExpText, coinsFinalText})
    if (t) t->text = "0";
  SetActive(extraCoinsAdshop, false);
  SetActive(levelUpIco, false);
  // An offer of the last wave left untaken is gone with it.
  doubleOffered_ = false;
  SetActive(getDoubleButton, false);
}

void ManageSurvivalGameUI::Finish(bool victory) { StartCoroutine(FinishRoutine(victory)); }

void ManageSurvivalGameUI::CloseVictoryScreen() {
  if (eng::GameObject* particles = Child(canvasParticles.get(), 0)) particles->SetActive(false);
  SetActive(getDoubleButton, false);
  StartCoroutine(HideSuccess());
  SetActive(canvasUI, true);
  SetActive(canvasBlackVeil, false);
  SetActive(canvasParticles, false);
}

eng::Routine ManageSurvivalGameUI::HideSuccess() {
  eng::Ref<eng::GameObject> screen = canvasSuccess;
  if (!screen) co_return;
  TweenyCodeIA::FadeOutAllColors(screen.get(), kSuccessFadeSeconds, 1, 0);
  co_await eng::WaitForSeconds{kSuccessFadeSeconds};
  // A wave lost within the fade keeps whatever its own screens set.
  if (screen) screen->SetActive(false);
}

void ManageSurvivalGameUI::VictoryEffects() {
  EndSound(victorySFX, 0.1f);
  ShowParticles(true);
  ManageSurvivalGame* game = Game();
  SetActive(canvasSuccess, true);
  if (game && game->checkPointReached) PlayAnimation(panelCheckPoint.get());
  FadeIn(canvasSuccess.get());
  // The player's remaining units die before the next wave.
  if (game) game->DeactiveObjectsOnScene(false);
  EventListenersChallenges::EL_DefeatWave(1);
  GetPrizes(true);
}

// ---------------------------------------------------------------------------
// Revive

void ManageSurvivalGameUI::ReviveReward() {
  if (!TakeRevive()) return;
  // The ad coins are the player's now, whether or not the run goes on.
  if (EstadoJuego* state = State()) state->Guardar();
  ManageSurvivalGame* game = Game();
  if (game) game->gameFinished = false;
  if (reviveWave)
    reviveWave();
  else if (game)
    game->ReviveWave();
}

// ---------------------------------------------------------------------------
// Prizes

void ManageSurvivalGameUI::GetPrizes(bool success) {
  EstadoJuego* state = State();
  if (state) state->speedIndex = speedIndex;
  // Counted before the coin prize clears the counter for the next wave.
  const int packs = ManageGameCoins::Instance ? ManageGameCoins::Instance->totalCoinsPacksCollected : 0;
  GetCoinsPrize(success, packs);
  GetExpPrize(success);
  if (ManageSurvivalGame* game = Game()) game->NotifyChallenges(success, packs);
  if (state) state->Guardar();
  StartCoroutine(PrizesEffects(success));
}

void ManageSurvivalGameUI::GetCoinsPrize(bool success, int coinPacks) {
  const std::int64_t c = std::int64_t(success ? VICTORY_COINS : 0) + std::int64_t(COINS_PER_PACK) * coinPacks;
  PayCoins(CoinMath::Saturate(c));
  if (ManageGameCoins* coins = ManageGameCoins::Instance.get()) coins->ResetCoinsPackCollected();
}

void ManageSurvivalGameUI::GetExpPrize(bool success) {
  const ManageSurvivalGame* game = Game();
  const int kills = game ? game->totalUnitsKilled : 0;
  std::int64_t e = success ? VICTORY_EXP : 0;
  if (kills > 0) e += std::int64_t(EXP_PER_KILL) * kills;
  PayExp(e);
}

// ---------------------------------------------------------------------------
// Double coins

bool ManageSurvivalGameUI::OffersDoubleCoins() const {
  const ManageSurvivalGame* game = Game();
  return game && game->currentWave % DOUBLE_OFFER_EVERY == 0;
}

void ManageSurvivalGameUI::ShowDoubleOffer() {
  SetActive(getDoubleButton, true);
  FadeIn(getDoubleButton.get());
}
