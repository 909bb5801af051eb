#include <vector>

#include "eng/animation.h"
#include "eng/engine.h"
#include "eng/gameobject.h"
#include "eng/time.h"

namespace eng::detail {

// Advances every enabled animation component once per frame, in creation order.
class AnimationSystem final : public System {
 public:
  SystemOrder order() const override { return SystemOrder::Animation; }
  static AnimationSystem& Get() {
    // Never destroyed: the engine's list of systems may outlive any static here.
    static AnimationSystem* s = [] {
      auto* sys = new AnimationSystem();
      Engine::AddSystem(sys);
      return sys;
    }();
    return *s;
  }

  void AfterRoutines() override {
    const float dt = Time::deltaTime();
    // The engine keeps the enabled ones in creation order: the disabled and
    // inactive animators of pooled objects cost nothing here. Components
    // created by an event handler during the pass start on the next frame.
    detail::ForEachEnabledSystemDriven([dt](Component* c) {
      auto* driven = static_cast<AnimationDriven*>(c);
      if (driven->startedInternal() && driven->isActiveAndEnabled()) driven->AdvanceFrame(dt);
    });
  }
};

AnimationDriven::AnimationDriven() { AnimationSystem::Get(); }

}  // namespace eng::detail
