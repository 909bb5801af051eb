#pragma once
#include <string>

#include <eng/core.h>

namespace eng {
class Text;
}

// The campaign battle's countdown: minutes and seconds, the warning in the
// last 30 s, the alarm under 11 s, and the end of the battle when it runs out.
class ManageGameTimer : public eng::Component {
 public:
  eng::Ref<eng::Text> _timerText;
  eng::Ref<eng::GameObject> secondsLeftText;
  eng::Ref<eng::GameObject> timeOutSfx;
  float _remainingTime = 120;
  bool _timerIsRunning = false;
  float minutes = 0, seconds = 0;
  // Whether the countdown text blinks (its animation controller is switched on).
  bool timerBlinking = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartTimer() { _timerIsRunning = true; }
  void StopTimer();
  float GetRemainingTime() const { return _remainingTime; }
  void SetRemainingTime(float t) { _remainingTime = t; }
  void Revive();
  void TimeElixirUsed();
  void DisplayTime(float t);
  // "mm:ss" of a value (at least two digits each).
  static std::string FormatTime(float t);

 private:
  void SetBlinking(bool on);
  // What DisplayTime wrote last, so the text is formatted again only when the
  // shown minute or second changes, not every frame.
  int shownMinutes_ = -1, shownSeconds_ = -1;
  std::string shownText_;
};
