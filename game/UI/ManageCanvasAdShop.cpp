/*
 * Runs the ad shop screen on the game state's ad coins and AdShop record. Start subscribes to the
 * video replies, which wait in replies_ until Update runs them. RefreshCanvasInfo restarts three
 * coroutines that rewrite the counters once a second, and it must be called after a change that a
 * finished coroutine would miss. A purchase goes through Pay, then the grant, then SuccessBuy, in
 * that order, because SuccessBuy does the saving and the announcing.
 */
#include "UI/ManageCanvasAdShop.h"

#include <string>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/TimeText.h"
#include "Utils/Utils.h"

namespace {

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Post(eng::Component* sender, const char* message) {
  NotificationCenter::DefaultCenter()->PostNotification(sender, message);
}

void PlaySfx(const ManageCanvasAdShop::Clip& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// The game clock's reading; none while it is unknown.
std::optional<DateTime> Now() {
  const EstadoJuego* state = State();
  return state ? state->GetCurrentTime() : std::nullopt;
}

std::string Countdown(TimeSpan left) { return TimeText::MinutesSeconds(TimeText::WholeSeconds(left)); }

constexpr float kPassSeconds = 1;

}  // namespace

void ManageCanvasAdShop::Start() {
  // The replies are queued here and handled in a later frame of the main loop.
  RegisterMessage(Msg::ShowAdReward, [this] { replies_.Post([this] { ShowAdReward(); }); });
  RegisterMessage(Msg::AdError, [this] { replies_.Post([this] { AdError(); }); });
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::ShowAdReward);
  bus->AddObserver(this, Msg::AdError);
  // Lets OnDestroy skip the unsubscribing when Start never ran.
  observing_ = true;
  Post(this, Msg::ShowPotionsPanel);
}

void ManageCanvasAdShop::OnEnable() {
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  RefreshCanvasInfo();
}

void ManageCanvasAdShop::Update() { replies_.RunPending(); }

void ManageCanvasAdShop::OnDestroy() {
  // Queued replies hold `this`, so they are dropped before the component goes.
  replies_.Clear();
  if (!observing_) return;
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::ShowAdReward);
    bus->RemoveObserver(this, Msg::AdError);
  }
  observing_ = false;
}

// ---------------------------------------------------------------- drawing

void ManageCanvasAdShop::RefreshCanvasInfo() {
  CheckAvailableUnitCards();
  // The old loops must end first, or two of them would write the same texts and switch the same
  // buttons.
  StopAllCoroutines();
  if (!gameObject()->activeInHierarchy()) return;
  StartCoroutine(RunAdShop());
  StartCoroutine(RunDoubleCoins());
  StartCoroutine(RunDoubleExp());
}

void ManageCanvasAdShop::CheckAvailableUnitCards() {
  SetActive(unitCardButton, !ManagePrizes::GetPossibleRewardUnits(false).empty());
}

// Shows the count of waiting videos and, until it is full, the time to the next one. With 3
// available the loop goes on; at TOTAL_ADS the countdown is hidden and the coroutine ends, so a
// video watched afterwards needs RefreshCanvasInfo to start it again.
eng::Routine ManageCanvasAdShop::RunAdShop() {
  EstadoJuego* state = State();
  if (!state) co_return;
  int available = state->adShop.GetAvailableAds(Now());
  SetActive(timeToOtherAdParent, true);
  for (;;) {
    // Fetched again after each wait, as the game state may have gone in the meantime.
    state = State();
    if (!state) co_return;
    if (numAvailableAdsText) numAvailableAdsText->text = std::to_string(available);
    if (available >= AdShop::TOTAL_ADS) {
      SetActive(timeToOtherAdParent, false);
      co_return;
    }
    if (timeToOtherAdText) timeToOtherAdText->text = Countdown(state->adShop.GetTimeToNextAd(Now()));
    // Read after the texts are written, so a new count is shown on the next pass, a second later.
    available = state->adShop.GetAvailableAds(Now());
    co_await eng::WaitForSecondsRealtime{kPassSeconds};
  }
}

eng::Routine ManageCanvasAdShop::RunDoubleCoins() { return RunBoost(true); }
eng::Routine ManageCanvasAdShop::RunDoubleExp() { return RunBoost(false); }

// One loop for both boosts. The button is disabled first; with no boost running the loop breaks on
// its first pass and the button is enabled again, otherwise that happens on the first pass after
// the boost has run out.
eng::Routine ManageCanvasAdShop::RunBoost(bool coins) {
  const eng::Ref<eng::Button> button = coins ? doubleCoinsButton : doubleExpButton;
  const eng::Ref<eng::Text> text = coins ? doubleCoinsText : doubleExpText;
  const eng::Ref<MultiLangTextController> label = coins ? doubleCoinsMLText : doubleExpMLText;
  if (button) Utils::DisableButton(button.get(), false);
  for (;;) {
    const EstadoJuego* state = State();
    if (!state) co_return;
    const AdShop& shop = state->adShop;
    if (!(coins ? shop.IsEquippedDoubleCoins(Now()) : shop.IsEquippedDoubleExp(Now()))) break;
    if (text) text->text = Countdown(coins ? shop.TimeToFinishDoubleCoins(Now()) : shop.TimeToFinishDoubleExp(Now()));
    co_await eng::WaitForSecondsRealtime{kPassSeconds};
  }
  // Reached only once the boost is not running; a missing game state ends the coroutine above with
  // the button still disabled.
  const int minutes = coins ? AdShop::DOUBLE_COINS_DURATION : AdShop::DOUBLE_EXP_DURATION;
  if (label) label->UpdateMLTexts(std::to_string(minutes) + " minutos", std::to_string(minutes) + " minutes");
  if (button) Utils::EnableButton(button.get(), false);
}

// ---------------------------------------------------------------- videos

void ManageCanvasAdShop::Button_ShowAd() {
  EstadoJuego* state = State();
  if (!state || state->adShop.GetAvailableAds(Now()) <= 0) {
    FailedBuy();
    return;
  }
  ui::ClickSound();
  // Only asks for a video; the text sent along names the message to be posted back, one that Start
  // observes.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest, std::string(Msg::ShowAdReward));
}

void ManageCanvasAdShop::ShowAdReward() {
  EstadoJuego* state = State();
  if (!state) return;
  if (adCoinsReward) adCoinsReward->Play();
  state->adShop.ShowAd(Now(), state->equipment.adsCoins);
  state->Guardar();
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
  // The ad loop has ended if the count was full, so it is started anew to show the countdown.
  RefreshCanvasInfo();
}

void ManageCanvasAdShop::AdError() { SetActive(noAdsAvailablePanel, true); }

// ---------------------------------------------------------------- purchases

bool ManageCanvasAdShop::Pay(int price) {
  // The price may take the last coin: 60 coins pay for an elixir and leave 0, 59 are refused. It
  // is taken in memory only; SuccessBuy saves it.
  EstadoJuego* state = State();
  if (!state || state->equipment.adsCoins < price) {
    FailedBuy();
    return false;
  }
  state->equipment.adsCoins -= price;
  return true;
}

void ManageCanvasAdShop::FailedBuy() {
  ui::ClickSound();
  PlaySfx(failedBuySFX, 0.2f);
}

void ManageCanvasAdShop::SuccessBuy(int price) {
  ui::ClickSound();
  PlaySfx(successBuySFX, 0.5f);
  // Comes before Guardar, so what it changes in the game state is part of the same save.
  EventListenersChallenges::EL_AdsSpendsCoins(price);
  if (EstadoJuego* state = State()) state->Guardar();
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
}

void ManageCanvasAdShop::Logged(const char* product) {
  Analytics::LogEvent("buy_in_adshop", {{"product", product}});
}

void ManageCanvasAdShop::BuyTimeElixir() {
  if (!Pay(ELIXIR_PRICE)) return;
  // State() needs no check here: Pay returns true only with a game state.
  State()->equipment.timeElixirs += 1;
  SuccessBuy(ELIXIR_PRICE);
  Logged("TimeElixir");
}

void ManageCanvasAdShop::BuyHealthElixir() {
  if (!Pay(ELIXIR_PRICE)) return;
  State()->equipment.healthElixirs += 1;
  SuccessBuy(ELIXIR_PRICE);
  Logged("HealthElixir");
}

void ManageCanvasAdShop::BuyCard(PrizeTypes type) {
  prizePool.clear();
  prizePool.push_back(ManagePrizes::GetHazardPrizeOfType(type, "", "", {}, PrizeOriginTypes::DAILY_REWARDS, 0));
  ManagePrizes::SavePrizes(prizePool);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS, false);
}

void ManageCanvasAdShop::BuyUnitCard() {
  if (!Pay(CARD_PRICE)) return;
  // Granted before SuccessBuy, whose Guardar then runs with both the price and the card settled.
  BuyCard(PrizeTypes::UNIT_CARD);
  SuccessBuy(CARD_PRICE);
  CheckAvailableUnitCards();
  Logged("UnitCard");
}

void ManageCanvasAdShop::BuySpellCard() {
  if (!Pay(CARD_PRICE)) return;
  BuyCard(PrizeTypes::SPELL_CARD);
  SuccessBuy(CARD_PRICE);
  Logged("SpellCard");
}

void ManageCanvasAdShop::BuyChest() {
  if (!Pay(CHEST_PRICE)) return;
  const std::vector<PrizeUnit> pool = ManagePrizes::GetChestPrizes(PrizeOriginTypes::DAILY_REWARDS);
  ManagePrizes::SavePrizes(pool);
  ManagePrizes::LoadGotPrize(pool, PrizeOriginTypes::DAILY_REWARDS, true);
  SuccessBuy(CHEST_PRICE);
  Logged("Chest");
}

void ManageCanvasAdShop::BuyDoubleCoins() {
  // A reading also proves the game state exists, since Now() gives none without it, so State() is
  // dereferenced below unchecked.
  const std::optional<DateTime> now = Now();
  // Not while it runs (its button is disabled then) nor without the clock.
  if (!now || State()->adShop.IsEquippedDoubleCoins(now)) {
    FailedBuy();
    return;
  }
  if (!Pay(DOUBLE_PRICE)) return;
  State()->adShop.SetLastPurchaseDoubleCoins(*now);
  SuccessBuy(DOUBLE_PRICE);
  // Restarts the boost's loop, which now finds it running, keeps the button disabled and counts
  // down.
  RefreshCanvasInfo();
  Logged("DoubleCoins");
}

void ManageCanvasAdShop::BuyDoubleExp() {
  const std::optional<DateTime> now = Now();
  if (!now || State()->adShop.IsEquippedDoubleExp(now)) {
    FailedBuy();
    return;
  }
  if (!Pay(DOUBLE_PRICE)) return;
  State()->adShop.SetLastPurchaseDoubleExp(*now);
  SuccessBuy(DOUBLE_PRICE);
  RefreshCanvasInfo();
  Logged("DoubleExp");
}

void ManageCanvasAdShop::UnloadScene() {
  Post(this, Msg::ShowPotionsPanel);
  ui::ClickSound();
  // Unloads this scene alone; unlike collection::CloseScreen it does not touch the currency scene.
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
