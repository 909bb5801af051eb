/*
 * Keeps one clock that the Time queries read. BeginFrame advances it, then NextFixedStep grants
 * steps until fixedTime has caught up with scaled time. Between BeginFixed and EndFixed,
 * deltaTime, unscaledDeltaTime and time answer with fixed-step values instead.
 */
#include "eng/time.h"

#include <algorithm>

#include "world.h"

namespace eng {
namespace {
struct Clock {
  double dt = 0, unscaledDt = 0;
  double time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
  float scale = 1;
  long long frame = 0;
  bool inFixed = false;
  std::function<double()> realSource;
};
Clock& C() {
  static Clock c;
  return c;
}
constexpr double kFixed = 0.02;
// Absorbs rounding in the summed times, which could otherwise delay a due step by a frame.
constexpr double kEps = 1e-9;
}  // namespace

namespace timing {
void BeginFrame(double unscaledDt) {
  Clock& c = C();
  ++c.frame;
  c.realtime += unscaledDt;
  // A long stall is cut to the maximum, limiting the fixed steps that follow; realtime above keeps
  // the full amount.
  const double capped = std::clamp(unscaledDt, 0.0, double(Time::maximumDeltaTime));
  c.unscaledDt = capped;
  c.unscaledTime += capped;
  c.dt = capped * c.scale;
  c.time += c.dt;
}
bool NextFixedStep() {
  Clock& c = C();
  // From fixedTime 0 and time 0.05, steps end at 0.02 and 0.04; the remaining 0.01 carries over.
  if (c.fixedTime + kFixed <= c.time + kEps) {
    c.fixedTime += kFixed;
    return true;
  }
  return false;
}
void BeginFixed() { C().inFixed = true; }
void EndFixed() { C().inFixed = false; }
void Reset() {
  // The source is carried over because assigning a new Clock would drop it.
  auto src = std::move(C().realSource);
  C() = Clock{};
  C().realSource = std::move(src);
}
}  // namespace timing

float Time::deltaTime() { return C().inFixed ? float(kFixed) : float(C().dt); }
float Time::unscaledDeltaTime() { return C().inFixed ? float(kFixed) : float(C().unscaledDt); }
float Time::time() { return float(timeAsDouble()); }
double Time::timeAsDouble() { return C().inFixed ? C().fixedTime : C().time; }
float Time::unscaledTime() { return float(C().unscaledTime); }
double Time::unscaledTimeAsDouble() { return C().unscaledTime; }
float Time::fixedTime() { return float(C().fixedTime); }
float Time::realtimeSinceStartup() { return float(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() { return C().realSource ? C().realSource() : C().realtime; }
void Time::SetRealtimeSource(std::function<double()> seconds) { C().realSource = std::move(seconds); }
float Time::timeScale() { return C().scale; }
// Negative scales become 0, so scaled time never runs backwards.
void Time::SetTimeScale(float scale) { C().scale = scale < 0 ? 0 : scale; }
long long Time::frameCount() { return C().frame; }
bool Time::inFixedTimeStep() { return C().inFixed; }

}  // namespace eng
