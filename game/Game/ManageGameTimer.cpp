/*
 * Counts the battle time down frame by frame and turns it into text, warnings and finally the
 * game-over messages. Update drives it once StartTimer has set the running flag, and DisplayTime
 * derives the warnings from the remaining time. A time elixir arrives as a message through the
 * notification center.
 */
#include "Game/ManageGameTimer.h"

#include "Utils/TimeText.h"

#include <cmath>
#include <cstdio>

#include <eng/animation.h>
#include <eng/ui.h>

#include "Game/BattleState.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"

void ManageGameTimer::Start() {
  RegisterMessage(Msg::TimeElixirUsed, [this] { TimeElixirUsed(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::TimeElixirUsed);
}

void ManageGameTimer::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::TimeElixirUsed);
}

void ManageGameTimer::Update() {
  if (!_timerIsRunning) return;
  // The end comes one frame after the crossing: 0.01 s left less a 0.016 s frame gives -0.006,
  // shown as 00:00, and the next Update resets it to 0, stops the timer and posts. Stopping first
  // keeps the messages from being posted again.
  if (_remainingTime > 0) {
    _remainingTime -= eng::Time::deltaTime();
    DisplayTime(_remainingTime);
    return;
  }
  _remainingTime = 0;
  DisplayTime(0);
  StopTimer();
  if (!BattleState::Simulates()) return;  // the simulating peer ends the battle
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->PostNotification(this, Msg::GameOver, Msg::GAME_OVER_TIME_RAN_OUT);
  bus->PostNotification(this, Msg::TimeOut);
}

void ManageGameTimer::StopTimer() {
  _timerIsRunning = false;
  if (timeOutSfx) timeOutSfx->SetActive(false);
}

void ManageGameTimer::Revive() {
  // Tops up to a minute without shortening: 12 becomes 60, 90 stays 90.
  _remainingTime = std::max(_remainingTime, 60.f);
  _timerIsRunning = true;
}

void ManageGameTimer::TimeElixirUsed() {
  _remainingTime += 60;
  if (timeOutSfx) timeOutSfx->SetActive(false);
  SetBlinking(false);
}

std::string ManageGameTimer::FormatTime(float t) {
  return TimeText::MinutesSeconds(static_cast<long long>(std::floor(t)));
}

void ManageGameTimer::DisplayTime(float t) {
  // This test and the warning limits read _remainingTime, while the digits come from t; Update
  // passes the same value for both.
  if (_remainingTime <= 0) {
    if (_timerText) _timerText->text = "00:00";
    SetBlinking(false);
    return;
  }
  minutes = std::floor(t / 60);
  seconds = std::floor(std::fmod(t, 60.f));
  if (_timerText) {
    // FormatTime(t) depends on t only through these two numbers.
    const int m = int(minutes), s = int(seconds);
    // The comparison with shownText_ also rewrites the label when something else has changed it.
    if (m != shownMinutes_ || s != shownSeconds_ || _timerText->text != shownText_) {
      shownText_ = FormatTime(t);
      shownMinutes_ = m;
      shownSeconds_ = s;
      _timerText->text = shownText_;
    }
  }
  // The order of these tests matters: the text shows from just under 30 s down to 27 s, and below
  // that each call switches it on and straight off again.
  if (_remainingTime < 30) {
    SetBlinking(true);
    if (secondsLeftText) secondsLeftText->SetActive(true);
  }
  if (_remainingTime < 27 && secondsLeftText) secondsLeftText->SetActive(false);
  if (_remainingTime < 11 && !BattleState::IsSfxMuted() && timeOutSfx) timeOutSfx->SetActive(true);
}

void ManageGameTimer::SetBlinking(bool on) {
  timerBlinking = on;
  if (_timerText)
    if (auto* anim = _timerText->gameObject()->GetComponent<eng::Animator>()) anim->SetEnabled(on);
}
