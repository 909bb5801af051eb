/*
 * Draws the battle pass track and turns a tap on a reward slot into a claimed prize. Enabling the
 * screen rewrites the level, bar and season time, while the button listeners and the scroll
 * position are set once, at Start. A claim runs through GetRewardButton: GetPrizes draws the
 * prize, the battle pass records it, ManagePrizes saves and shows it, and then the slot is redrawn
 * and the menu notified. The order matters, because the draw may change the slot's type before it
 * is recorded and the redraw may change its level afterwards.
 */
#include "UI/ManageCanvasBattlePass.h"

#include <array>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "UI/RewardBPInfoUI.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/TimeText.h"
#include "Utils/Utils.h"

namespace {

EstadoJuego* State() {
  return EstadoJuego::estadoJuego.get();
}

// The holder's own component wins over one found deeper down. An unset holder or a failed search
// gives null, so callers test the result.
template <class T>
T* Under(const eng::Ref<eng::GameObject>& holder) {
  if (!holder) return nullptr;
  if (T* own = holder->GetComponent<T>()) return own;
  return holder->GetComponentInChildren<T>(true);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageCanvasBattlePass::OnEnable() {
  // Without a menu camera the canvas keeps the camera it already has.
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  RefreshBaseBattlePass();
  RefreshTimeLeft();
}

void ManageCanvasBattlePass::Start() {
  AddListenersToRewardButtons();
  SetScroll();
}

// ---------------------------------------------------------------- drawing

void ManageCanvasBattlePass::RefreshBaseBattlePass() {
  const EstadoJuego* state = State();
  if (!state) return;
  const BattlePass& pass = state->battlePass;
  if (auto* level = Under<eng::Text>(baseBattlePass)) level->text = std::to_string(pass.actualLevel);
  if (auto* bar = Under<eng::Slider>(baseSliderBattlePass)) {
    // The casts avoid integer division, which would round a partly filled level down to an empty
    // bar; 30 of 150 gives 0.2.
    bar->SetValueWithoutNotify(float(pass.currentExp) / float(pass.GetTotalLevelExp()));
    bar->UpdateVisuals();
  }
  if (expText) expText->text = std::to_string(pass.currentExp) + " / " + std::to_string(pass.GetTotalLevelExp());
}

void ManageCanvasBattlePass::RefreshTimeLeft() {
  const EstadoJuego* state = State();
  auto* label = Under<MultiLangTextController>(timeLeftText);
  if (!state || !label) return;
  const std::optional<DateTime> now = state->GetCurrentTime();
  const std::optional<DateTime> end = state->GetFirstDayOfNextSeason();
  // The menu reads the clock before it opens this screen; without it there is nothing to count.
  if (!now || !end) return;
  const BilingualText left = TimeText::SeasonTimeLeft(*end - *now);
  label->UpdateMLTexts(left.spanish, left.english);
}

// The integer division adds 0.4 of a step after each full ten. Level 50 gives 47 steps and 4 tens,
// so (47 + 1.6) / 100 = 0.486; level 96 gives (93 + 3.6) / 100 = 0.966, and level 97 jumps to the
// end.
float ManageCanvasBattlePass::ScrollFor(int level) {
  if (level < 4) return 0;
  if (level > 96) return 1;
  const int steps = level - 3;
  return (float(steps) + float(steps / 10) * 0.4f) / 100.0f;
}

void ManageCanvasBattlePass::SetScroll() {
  const EstadoJuego* state = State();
  auto* scroll = Under<eng::ScrollRect>(rewardsContainer);
  if (!state || !scroll) return;
  // Motion still under way is halted first, so that it can't carry the track off the position set
  // next.
  scroll->StopMovement();
  scroll->SetHorizontalNormalizedPosition(ScrollFor(state->battlePass.actualLevel));
}

void ManageCanvasBattlePass::AddListenersToRewardButtons() {
  if (!rewardsContainer) return;
  const eng::Ref<ManageCanvasBattlePass> self(this);
  for (eng::Button* button : rewardsContainer->GetComponentsInChildren<eng::Button>(true)) {
    // Clearing first keeps a repeated call from binding a second listener, which would run the
    // claim twice for one tap.
    button->onClick.RemoveAllListeners();
    // A button without a RewardBPInfoUI gives an empty handle; its tap then reaches
    // GetRewardButton as null and gets the failure sound.
    const eng::Ref<RewardBPInfoUI> slot(button->GetComponent<RewardBPInfoUI>());
    button->onClick.AddListener([self, slot] {
      if (self) self->GetRewardButton(slot.get());
    });
  }
}

void ManageCanvasBattlePass::RedrawSlot(RewardBPInfoUI* reward) {
  // Only the claimed slot renumbers, as the track has always behaved: the
  // column's other slot keeps its level (and stays claimable) until the screen
  // is opened again, when every slot above 100 takes the level after the last
  // claimed one.
  reward->RefreshRewardLevel();
  reward->CheckRewardBP();
}

// ---------------------------------------------------------------- the claim

void ManageCanvasBattlePass::GetRewardButton(RewardBPInfoUI* reward) {
  EstadoJuego* state = State();
  if (!reward || !reward->interactable || !state) {
    if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(failedSFX, kFailedVolume);
    return;
  }
  // Drawn before the claim is copied, since GetPrizes may write a new type into the slot and the
  // record has to carry that type.
  prizePool = GetPrizes(reward);
  // A copy as the slot now stands: renumbering the slot later leaves the record as claimed.
  const PrizeBP claimed = reward->prizeBP;
  state->battlePass.AddReward(claimed);
  ManagePrizes::SavePrizes(prizePool);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::BATTLE_PASS, claimed.type == PrizeTypes::CHEST);
  RedrawSlot(reward);
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
  // Logged from the copy, because RedrawSlot may already have given the slot another level.
  Analytics::LogEvent("battle_pass_get_reward",
                      {{"is_premium", claimed.isPremium ? "yes" : "no"}, {"level", claimed.level}});
}

std::vector<PrizeUnit> ManageCanvasBattlePass::GetPrizes(RewardBPInfoUI* reward) {
  if (!reward) return {};
  // A reference, so that a type drawn for the premium tail lands in the reward that the caller
  // then records.
  PrizeBP& slot = reward->prizeBP;
  if (slot.type == PrizeTypes::CHEST) return ManagePrizes::GetChestPrizes(PrizeOriginTypes::BATTLE_PASS);
  // The premium tail draws its kind at each claim: a unit card, a spell card or a relic.
  if (slot.isPremium && slot.level > BattlePass::LAST_FIXED_LEVEL)
    slot.type = PrizeTypes(ManagePrizes::random().Range(int(PrizeTypes::UNIT_CARD), int(PrizeTypes::RELICS) + 1));
  // From here a local copy is changed: the card draw below may turn the prize into another type
  // while the slot keeps the one it shows.
  PrizeTypes type = slot.type;
  if (type == PrizeTypes::UNIT_CARD || type == PrizeTypes::SPELL_CARD) {
    const std::array<double, 4> weights = ManagePrizes::SetProbabilities(true);
    // The index is cast straight to PrizeTypes, so the four weights have to stand in the order of
    // the enum's values.
    type = PrizeTypes(Utils::GetIndexByProbability(weights));
  }
  if (type == PrizeTypes::COINS) EventListenersChallenges::EL_CollectCoins(slot.amount);
  // Emptied first so that amounts from an earlier claim don't remain among the candidates; the
  // slot's own amount is the one entry.
  possibleRewardCoins.clear();
  possibleRewardCoins.push_back(slot.amount);
  return {ManagePrizes::GetHazardPrizeOfType(type, "", relicPrizeCard, possibleRewardCoins,
                                             PrizeOriginTypes::BATTLE_PASS, slot.level)};
}

// ---------------------------------------------------------------- buttons

void ManageCanvasBattlePass::Button_PlayButtonSound() {
  ui::ClickSound();
}

void ManageCanvasBattlePass::UnloadScene() {
  ui::ClickSound();
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
