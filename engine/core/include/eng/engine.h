#pragma once
#include <functional>
#include <string>

namespace eng {

// A part of the engine that takes part in every frame (physics, animation,
// drawing). Systems are registered once and survive Engine::Reset.
class System {
 public:
  virtual ~System() = default;
  // After FixedUpdate of every component, once per physics step.
  virtual void FixedStep() {}
  // After the routines of the frame resumed, before LateUpdate.
  virtual void AfterRoutines() {}
  // After deferred destroys and scene loads: the frame is complete.
  virtual void EndOfFrame() {}
  // Forget all per-world state (Engine::Reset).
  virtual void Reset() {}
};

class Engine {
 public:
  // One frame of `unscaledDt` seconds, in this order: physics steps of 0.02 s of
  // scaled time (FixedUpdate, systems, physics waits), Start of new components,
  // Update, routines, systems, LateUpdate, end-of-frame waits, deferred
  // destroys, scene loads, systems' end of frame.
  static void Step(double unscaledDt);
  static void RunFrames(int frames, double dt = 1.0 / 60.0);
  static bool InFrame();

  // Destroys every object and scene, forgets routines, resets the clocks, the
  // time scale and both random streams. Registered scenes, templates and
  // systems stay. Used between tests and by a program starting over.
  static void Reset();

  static void AddSystem(System* s);
  static void RemoveSystem(System* s);

  static void SetApplicationPaused(bool paused);
  // Calls OnApplicationQuit on every live component, in creation order.
  static void Quit();
  static bool quitRequested();
  static void RequestQuit();
};

}  // namespace eng
