#pragma once
#include <eng/core.h>

#include <functional>
#include <eng/per_run.h>

// Holds the game to a steady frame rate by its own timing: the program's frame
// loop is told to run uncapped and without vertical sync, and at the end of
// every frame the manager makes the main thread wait for the next frame's due
// time, sleeping first and busy-waiting the last 10 ms or so. It runs on real
// time (eng::Time::realtimeSinceStartup), so a stopped game time does not stop
// it. One instance lives across scene changes; a later copy removes itself.
class FrameRateManager : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<FrameRateManager>> frameRateManager;

  // Suspends the main thread for that many milliseconds (null: the thread
  // really sleeps). Tests put a fake clock's advance here.
  static inline eng::PerRun<std::function<void(int milliseconds)>> sleepFunction;

  // The frame loop's cap while the manager runs (in effect none).
  int MaxRate = 9999;
  // Frames per second to pace to.
  float TargetFrameRate = 60;
  // Due time of the next frame end, in real seconds since start-up.
  double currentFrameTime = 0;

  void Awake() override;
  // Back from the background the due time starts again from the clock, so
  // the time spent away is not worked off by frames running uncapped.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  eng::Routine WaitForNextFrame();
  static void Sleep(int milliseconds);
};
