/*
 * Wires a claim button into each day slot and turns a tap into drawn, saved and displayed prizes.
 * Each enable and each successful claim rebuilds the slots from the saved daily track. A claim
 * marks the day first, gathers its draws in prizePool, saves them, and only then opens the overlay
 * and redraws the slots.
 */
#include "UI/ManageCanvasDailyRewards.h"

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/Utils.h"

namespace {

void SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// The cover of a locked day: the last child of the slot's first child.
eng::GameObject* CoverOf(eng::GameObject* slot) {
  if (!slot || slot->childCount() == 0) return nullptr;
  eng::GameObject* card = slot->GetChild(0);
  return card->childCount() > 0 ? card->GetChild(card->childCount() - 1) : nullptr;
}

}  // namespace

void ManageCanvasDailyRewards::OnEnable() {
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  RefreshDailyRewardStates();
}

void ManageCanvasDailyRewards::RefreshDailyRewardStates() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !baseDays) return;
  const DailyRewards& days = state->dailyRewards;
  for (int i = 0; i < baseDays->childCount(); ++i) {
    eng::GameObject* slot = baseDays->GetChild(i);
    const std::vector<eng::Button*> buttons = slot->GetComponentsInChildren<eng::Button>(true);
    rewardButton = eng::Ref<eng::Button>(buttons.empty() ? nullptr : buttons.front());
    if (rewardButton) {
      // The slots are rewired on each enable and after each claim, so the old listener has to go
      // first; otherwise one tap would start several claims.
      rewardButton->onClick.RemoveAllListeners();
      const eng::Ref<ManageCanvasDailyRewards> self(this);
      rewardButton->onClick.AddListener([self, i] {
        if (self) self->Button_ObtainReward(i);
      });
    }
    eng::GameObject* button = rewardButton ? rewardButton->gameObject() : nullptr;
    const bool reached = days.IsAvailable(i);
    // Only a claimed day loses its button. A locked slot keeps an active one, so the refusal of
    // early taps rests on the check in Button_ObtainReward.
    SetActive(button, !(reached && days.IsObtained(i)));
    SetActive(CoverOf(slot), !reached);
  }
}

int ManageCanvasDailyRewards::DrawsOf(int indexReward) {
  switch (indexReward) {
    case 1: return 2;
    case 3: return 3;
    case 5: return 4;
    default: return 1;
  }
}

std::vector<PrizeUnit> ManageCanvasDailyRewards::GetPrizes(int indexReward) {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return {};
  const PrizeTypes type = state->dailyRewards.GetRewardType(indexReward);
  const int amount = state->dailyRewards.GetRewardAmount(indexReward);
  if (type == PrizeTypes::CHEST) return ManagePrizes::GetChestPrizes(PrizeOriginTypes::DAILY_REWARDS);
  PrizeTypes kind = type;
  // A card day does not keep its nominal type: each draw picks the kind anew, so one claim can mix
  // units and spells. The drawn index is cast straight to PrizeTypes, so the probability list must
  // follow the order of that enum.
  if (type == PrizeTypes::UNIT_CARD || type == PrizeTypes::SPELL_CARD)
    kind = PrizeTypes(Utils::GetIndexByProbability(ManagePrizes::SetProbabilities(true)));
  else if (type == PrizeTypes::COINS)
    EventListenersChallenges::EL_CollectCoins(amount);
  possibleRewardCoins = {amount};
  return {ManagePrizes::GetHazardPrizeOfType(kind, "", "", possibleRewardCoins, PrizeOriginTypes::DAILY_REWARDS, 0)};
}

void ManageCanvasDailyRewards::Button_ObtainReward(int indexReward) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  DailyRewards& days = state->dailyRewards;
  // Must stand before ObtainReward, as nothing further down looks at the day's state again.
  if (!days.IsAvailable(indexReward) || days.IsObtained(indexReward)) return;
  days.ObtainReward(indexReward);
  prizePool.clear();
  // Slot 3, for example, calls GetPrizes three times for one prize each, while a chest day makes
  // one call that returns its whole list.
  for (int draw = 0; draw < DrawsOf(indexReward); ++draw) {
    std::vector<PrizeUnit> prizes = GetPrizes(indexReward);
    prizePool.insert(prizePool.end(), prizes.begin(), prizes.end());
  }
  // Slots count from zero, so index 4 is the fifth day.
  if (indexReward == 4) state->challenges.EventListener(ChallengeTypes::DAILY_REWARD_5, 1);
  ManagePrizes::SavePrizes(prizePool);  // the claimed mark is saved with the prizes
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshCoins);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS,
                             days.GetRewardType(indexReward) == PrizeTypes::CHEST);
  RefreshDailyRewardStates();
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
  Analytics::LogEvent("daily_reward_obtained", {{"index_reward", indexReward}});
}

void ManageCanvasDailyRewards::UnloadScene() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
