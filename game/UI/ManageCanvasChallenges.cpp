/*
 * Shows the daily and weekly challenges, pays out completed ones and counts down to their renewal.
 * Start reads both lists from the game state, and LoadRows puts them into the rows and binds each
 * claim button to Button_Obtain, which marks the challenge, grants the coins and reloads the rows.
 * A coroutine begun on each enable updates the daily time, while the weekly time is written once
 * per enable. The tabs swap titles at once and leave the lists to SwitchLists, which animates one
 * out and the other in.
 */
#include "UI/ManageCanvasChallenges.h"

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Services/Analytics.h"
#include "UI/ChallengeInfoUI.h"
#include "UI/CollectionScreens.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/TimeText.h"

namespace {

constexpr float kCountdownStep = 1;

EstadoJuego* State() {
  return EstadoJuego::estadoJuego.get();
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void Place(const eng::Ref<eng::GameObject>& go, float x, float scale) {
  if (!go) return;
  if (auto* rt = go->GetComponent<eng::RectTransform>()) rt->SetAnchoredPosition({x, 0});
  // A scale of 0 makes the object vanish while it remains active, which is how SwitchLists
  // prepares a list that is about to grow.
  go->transform().SetLocalScale({scale, scale, scale});
}

// Loads each row with its challenge and binds its claim button; rows beyond
// the list (a book with fewer active challenges) are hidden.
void LoadRows(ManageCanvasChallenges* screen, const std::vector<Challenge>& list,
              const std::array<eng::Ref<ChallengeInfoUI>, ManageCanvasChallenges::kRows>& rows,
              const std::array<eng::Ref<eng::Button>, ManageCanvasChallenges::kRows>& buttons) {
  // The listeners keep checked handles, so a click that arrives after the screen or row is gone
  // does nothing.
  const eng::Ref<ManageCanvasChallenges> self(screen);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ChallengeInfoUI* row = rows[i].get();
    if (!row) continue;
    const bool bound = i < list.size();
    row->gameObject()->SetActive(bound);
    if (!bound) continue;
    row->OnLoad(list[i]);
    if (eng::Button* button = buttons[i].get()) {
      // Rows are loaded again after each claim; without this the old listeners would pile up and
      // one tap would call Button_Obtain several times.
      button->onClick.RemoveAllListeners();
      const eng::Ref<ChallengeInfoUI> target(row);
      button->onClick.AddListener([self, target] {
        if (self && target) self->Button_Obtain(target.get());
      });
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageCanvasChallenges::OnEnable() {
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  StartCoroutine(RefreshDailyTimeLeft());
  RefreshWeeklyTimeLeft();
}

void ManageCanvasChallenges::Start() {
  if (const EstadoJuego* state = State()) {
    // Read once here; the reload after a claim works from these same lists.
    dailyActiveChallenges = state->challenges.GetDailyActiveChallenges();
    weeklyActiveChallenges = state->challenges.GetWeeklyActiveChallenges();
  }
  RefreshChallengeButtons();
}

void ManageCanvasChallenges::OnDisable() {
  // Ends the countdown, which OnEnable starts anew, so two never run side by side. A tab switch in
  // progress is cut off as well.
  StopAllCoroutines();
}

// ---------------------------------------------------------------- rows

void ManageCanvasChallenges::RefreshChallengeButtons() {
  LoadRows(this, dailyActiveChallenges, dailyChallengesInfoUI, dailyChallengesButtons);
  LoadRows(this, weeklyActiveChallenges, weeklyChallengesInfoUI, weeklyChallengesButtons);
}

void ManageCanvasChallenges::Button_Obtain(ChallengeInfoUI* row) {
  ui::ClickSound();
  Challenge* challenge = row ? row->challenge() : nullptr;
  // Only a completed challenge not claimed yet pays (its button shows for no other).
  if (!challenge || !challenge->IsAchieved() || challenge->Obtained) return;
  // Set before the coins are granted, so that the save made in GetCoins comes after the mark and a
  // second tap is turned away.
  challenge->Obtained = true;
  // Kept aside because the reload below loads the row again, and the challenge pointer came from
  // that row.
  const bool daily = challenge->Daily;
  GetCoins(row, PrizeTypes::COINS);
  RefreshChallengeButtons();
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
  Analytics::LogEvent(daily ? "daily_challenge_obtained" : "weekly_challenge_obtained");
}

void ManageCanvasChallenges::GetCoins(ChallengeInfoUI* row, PrizeTypes prizeType) {
  const Challenge* challenge = row ? row->challenge() : nullptr;
  if (!challenge) return;
  prizePool.clear();
  // The challenge's kind sets the amount alone; both kinds are granted under the DAILY_REWARDS
  // origin.
  const int amount = challenge->Daily ? DAILY_REWARD_COINS : WEEKLY_REWARD_COINS;
  const std::vector<int> coins{amount};
  prizePool.push_back(ManagePrizes::GetHazardPrizeOfType(prizeType, "", "", coins, PrizeOriginTypes::DAILY_REWARDS, 0));
  EventListenersChallenges::EL_CollectCoins(amount);
  ManagePrizes::SavePrizes(prizePool);
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS, false);
}

// ---------------------------------------------------------------- time left

void ManageCanvasChallenges::RefreshWeeklyTimeLeft() {
  const EstadoJuego* state = State();
  if (!state || !weeklyTimeLeftValue) return;
  const std::optional<DateTime> now = state->GetCurrentTime();
  const std::optional<DateTime> end = state->GetFirstDayOfNextSeason();
  if (!now || !end) return;
  const BilingualText left = TimeText::SeasonTimeLeft(*end - *now);
  weeklyTimeLeftValue->UpdateMLTexts(left.spanish, left.english);
}

eng::Routine ManageCanvasChallenges::RefreshDailyTimeLeft() {
  const EstadoJuego* state = State();
  // The menu reads the clock before it opens this screen; without it there is nothing to count.
  if (!state || !state->serverTime) co_return;
  // Fixed once, before the loop. Opened at 21:30, the count starts at 2:30:00 and runs out at
  // midnight; worked out again on each pass, the target would move on a day and the end would not
  // be reached.
  const DateTime midnight = state->serverTime->Date().AddDays(1);
  for (;;) {
    // Fetched again on each pass, since the state may have gone while the coroutine was waiting.
    state = State();
    const std::optional<DateTime> now = state ? state->GetCurrentTime() : std::nullopt;
    if (!now) co_return;
    const TimeSpan left = midnight - *now;
    // A wait can overshoot midnight, so a negative rest ends the count just as zero does.
    if (left.ticks <= 0) break;
    if (dailyTimeLeftValue) dailyTimeLeftValue->text = TimeText::HoursMinutesSeconds(TimeText::WholeSeconds(left));
    // The remaining time is taken from the clock on each pass, so late wake-ups don't add up to an
    // error.
    co_await eng::WaitForSecondsRealtime{kCountdownStep};
  }
  // Reached solely when the time has run out; the exits for a missing state or clock leave the
  // labels alone.
  SetActive(dailyTimeLeftLabel, false);
  if (dailyTimeLeftValue) dailyTimeLeftValue->gameObject()->SetActive(false);
  SetActive(dailyTimeOut, true);
}

// ---------------------------------------------------------------- tabs

void ManageCanvasChallenges::DailyChallenges_Button() {
  ui::ClickSound();
  SetActive(weeklyCanvasTitle, false);
  SetActive(weeklyTimeLeftParent, false);
  SetActive(dailyCanvasTitle, true);
  SetActive(dailyTimeLeftParent, true);
  StartCoroutine(OpenDailyChallengesEffect());
}

void ManageCanvasChallenges::WeeklyChallenges_Button() {
  ui::ClickSound();
  SetActive(dailyCanvasTitle, false);
  SetActive(dailyTimeLeftParent, false);
  SetActive(weeklyCanvasTitle, true);
  SetActive(weeklyTimeLeftParent, true);
  StartCoroutine(OpenWeeklyChallengesEffect());
}

eng::Routine ManageCanvasChallenges::OpenDailyChallengesEffect() {
  // The sign picks the side: the daily list enters from -kSideX and the weekly one from kSideX,
  // and the list that leaves goes to the side opposite the entering one.
  co_await SwitchLists(dailyContent, weeklyContent, dailyButton, weeklyButton, -kSideX);
}

eng::Routine ManageCanvasChallenges::OpenWeeklyChallengesEffect() {
  co_await SwitchLists(weeklyContent, dailyContent, weeklyButton, dailyButton, kSideX);
}

// The handles are taken by value because the coroutine outlives the call: references could dangle
// after the first wait.
eng::Routine ManageCanvasChallenges::SwitchLists(eng::Ref<eng::GameObject> coming, eng::Ref<eng::GameObject> leaving,
                                                 eng::Ref<eng::GameObject> ownButton,
                                                 eng::Ref<eng::GameObject> otherButton, float comingFromX) {
  // The tab's own button goes at once, so the same switch can't be started twice.
  SetActive(ownButton, false);
  if (leaving && leaving->activeInHierarchy()) {
    StartCoroutine(TweenyCodeIA::MoverGameObjectRT(leaving.get(), {-comingFromX, 0, 0}, kTweenTime));
    StartCoroutine(TweenyCodeIA::ScaleGameObject(leaving.get(), {0, 0, 0}, kTweenTime));
  }
  co_await eng::WaitForSeconds{kSwitchDelay};
  // Tested after the wait, during which the object may have been destroyed.
  if (!coming) co_return;
  // Moved aside and shrunk to nothing before it is activated; otherwise it would appear for a
  // moment where it last stood.
  Place(coming, comingFromX, 0);
  coming->SetActive(true);
  StartCoroutine(TweenyCodeIA::MoverGameObjectRT(coming.get(), {0, 0, 0}, kTweenTime));
  // The move runs alongside while this equally long scaling is awaited, so the lines below run
  // once the list is in place.
  co_await TweenyCodeIA::ScaleGameObject(coming.get(), {1, 1, 1}, kTweenTime);
  // The other tab comes back only now, which keeps an opposite switch from overlapping this one.
  SetActive(otherButton, true);
  // Its own tweens began earlier and have the same length, so by now it has left the view.
  SetActive(leaving, false);
}

void ManageCanvasChallenges::UnloadScene() {
  ui::ClickSound();
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
