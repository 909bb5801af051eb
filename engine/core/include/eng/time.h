#pragma once
#include <functional>

namespace eng {

// Frame clocks. Every value comes from the frames the engine was stepped with,
// so tests and the simulator never read the wall clock. Inside a physics step
// deltaTime() is the fixed step and time() the physics time.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return 0.02f; }
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float fixedTime();
  // Real seconds since start-up: the sum of unscaled frame times unless a real
  // clock has been injected (the windowed program injects the steady clock).
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static void SetRealtimeSource(std::function<double()> seconds);
  static float timeScale();
  static void SetTimeScale(float scale);
  static long long frameCount();
  // A frame longer than this is counted as this long (a stall never runs away).
  static constexpr float maximumDeltaTime = 1.0f / 3.0f;
  static bool inFixedTimeStep();
};

}  // namespace eng
