#include "Managers/FrameRateManager.h"

#include <eng/platform.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

double Now() {
  return eng::Time::realtimeSinceStartupAsDouble();
}

// The sleep stops this far short of the due time; a busy wait does the rest,
// since a sleep may overshoot by the system's timer granularity.
constexpr double kBusyWaitMargin = 0.01;
// Readings in a row that may come out equal before a busy wait gives up on a
// clock that has stopped.
constexpr int kStoppedClockReadings = 1000000;

}  // namespace

void FrameRateManager::Sleep(int milliseconds) {
  if (sleepFunction)
    sleepFunction(milliseconds);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FrameRateManager::Awake() {
  if (!eng::ClaimSingleInstance(frameRateManager, this)) return;
  eng::Application::vSyncCount = 0;
  eng::Application::targetFrameRate = MaxRate;
  currentFrameTime = Now();
  StartCoroutine(WaitForNextFrame());
}

void FrameRateManager::OnApplicationPause(bool paused) {
  if (!paused) currentFrameTime = Now();
}

void FrameRateManager::OnApplicationQuit() {
  if (frameRateManager.get() == this) frameRateManager = nullptr;
}

void FrameRateManager::OnDestroy() {
  if (frameRateManager.get() != this) return;
  frameRateManager = nullptr;
  // Without the manager the frame loop caps itself again.
  eng::Application::targetFrameRate = -1;
  eng::Application::vSyncCount = 1;
}

eng::Routine FrameRateManager::WaitForNextFrame() {
  for (;;) {
    co_await eng::WaitForEndOfFrame{};
    if (!(TargetFrameRate > 0)) {
      currentFrameTime = Now();
      continue;
    }
    const double period = 1.0 / double(TargetFrameRate);
    currentFrameTime += period;
    const double now = Now();
    // A clock that stands still between two readings is the frame clock of a
    // headless run: no real time passes within a frame, so nothing is waited for.
    if (Now() == now) continue;
    const double sleep = std::min(currentFrameTime - now - kBusyWaitMargin, period);
    if (sleep > 0) {
      const int milliseconds = int(sleep * 1000);
      if (milliseconds > 0) Sleep(milliseconds);
    }
    if (now < currentFrameTime) {
      double t = Now();
      for (int still = 0; t < currentFrameTime && still < kStoppedClockReadings;) {
        const double next = Now();
        still = next == t ? still + 1 : 0;
        t = next;
      }
    }
  }
}
