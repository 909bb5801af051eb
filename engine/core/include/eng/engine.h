#pragma once
#include <functional>
#include <string>

#include "eng/per_run.h"

namespace eng {

// Where a system runs among the others, in every hook of the frame. Systems
// run in this order, whatever order they were registered in; systems of the
// same place run in registration order.
enum class SystemOrder {
  Physics,     // bodies move, contacts begin and end (FixedStep)
  AssetLoads,  // asset loads finish and call their handlers (EndOfFrame)
  Animation,   // animations advance and fire their events (AfterRoutines)
  UiEvents,    // queued pointer events reach the UI (AfterRoutines), layout (EndOfFrame)
  Particles,   // particles move (AfterRoutines)
  Audio,       // volume and mute changes reach the playing voices (EndOfFrame)
  Drawing,     // the frame is drawn (EndOfFrame)
};

// A part of the engine that takes part in every frame (physics, animation,
// drawing). Systems are registered once and survive Engine::Reset.
class System {
 public:
  virtual ~System() = default;
  // This system's place among the others; fixed for its life.
  virtual SystemOrder order() const = 0;
  // After FixedUpdate of every component, once per physics step.
  virtual void FixedStep() {}
  // After the routines of the frame resumed, before LateUpdate.
  virtual void AfterRoutines() {}
  // After deferred destroys and scene loads: the frame is complete.
  virtual void EndOfFrame() {}
  // Forget all per-world state (Engine::Reset).
  virtual void Reset() {}
};

// The frame loop and the run it belongs to.
//
// A run is everything from one Engine::Reset to the next. Reset brings the
// process back to a fresh start, so that a second run (the next test, the next
// simulated battle, a program starting over) plays exactly like the first:
//  - Cleared: every object and scene, routines, the clocks, the time scale,
//    both random streams (to their fixed seeds), scene load and unload
//    handlers, what each system keeps (contacts, gravity, live animators, UI
//    input, events and screen), and every eng::PerRun slot, engine's and
//    game's alike: hooks, flags, handles, recorded lists, warned-once sets,
//    test overrides. Each returns to its fresh value.
//  - Kept: registered scenes, templates and systems, the content loaded into
//    catalogs (art, sounds, game data), and the process configuration.
// Process configuration is what a program sets once, from its options or its
// platform, before its first frame: the data folder, the language override,
// the assets folder, the real-time clock, the audio backend, the log sink. It
// lives outside every slot and is never reset; a test that changes it puts it
// back itself. Everything a run sets, and every override a test installs, is
// per-run and lives in a PerRun slot: never in a plain static.
class Engine {
 public:
  // One frame of `unscaledDt` seconds, in this order: physics steps of 0.02 s of
  // scaled time (FixedUpdate, systems, physics waits), Start of new components,
  // Update, routines, systems, LateUpdate, end-of-frame waits, deferred
  // destroys, scene loads, systems' end of frame. Systems run in SystemOrder.
  static void Step(double unscaledDt);
  static void RunFrames(int frames, double dt = 1.0 / 60.0);
  static bool InFrame();

  // Ends the run, in this order: systems forget (so tearing down calls no
  // contact or event handlers), objects and scenes are destroyed, routines,
  // clocks and random streams start over, then every PerRun slot takes its
  // fresh value. See above for what is kept.
  static void Reset();

  // Registers a system in its SystemOrder place; twice is once.
  static void AddSystem(System* s);
  static void RemoveSystem(System* s);

  // The application went to the background (focus lost, minimized) or came
  // back: calls OnApplicationPause(paused) on every live, active and enabled
  // component, in creation order, once per change (twice the same is once).
  static void SetApplicationPaused(bool paused);
  static bool applicationPaused();
  // The player pressed "back": offered to the live, active and enabled
  // components newest first (the topmost screen was made last) until one's
  // OnBackPressed takes it. Returns whether one did.
  static bool PressBack();
  // Calls OnApplicationQuit on every live component, in creation order.
  static void Quit();
  static bool quitRequested();
  static void RequestQuit();

  // Nothing of this run is drawn or looked at (a headless battle): what only
  // shows (particles, poses, fades, marks) may skip its work while it is set.
  // It changes nothing that the rest of the run reads: what is skipped draws
  // from the cosmetic random stream only, and no rule reads its results.
  // Off in a fresh run; Engine::Reset turns it off again.
  static void SetNothingDrawn(bool nothingDrawn);
  static bool nothingDrawn();
};

}  // namespace eng
