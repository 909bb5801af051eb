#include <vector>

#include "eng/animation.h"
#include "eng/engine.h"
#include "eng/time.h"

namespace eng::detail {

// Advances every live animation component once per frame, in creation order.
class AnimationSystem final : public System {
 public:
  static AnimationSystem& Get() {
    // Never destroyed: the engine's list of systems may outlive any static here.
    static AnimationSystem* s = [] {
      auto* sys = new AnimationSystem();
      Engine::AddSystem(sys);
      return sys;
    }();
    return *s;
  }

  void Add(AnimationDriven* c) { live_.emplace_back(c); }

  void AfterRoutines() override {
    const float dt = Time::deltaTime();
    // Components created by an event handler during the pass start on the next frame.
    const size_t n = live_.size();
    // Handlers may grow the list (and move it): read it by index, and touch a
    // component only before its own advance, which guards itself.
    for (size_t i = 0; i < n; ++i) {
      AnimationDriven* c = live_[i].get();
      if (c && c->startedInternal() && c->isActiveAndEnabled()) c->AdvanceFrame(dt);
    }
    std::erase_if(live_, [](const Ref<AnimationDriven>& r) { return !r; });
  }

  void Reset() override { live_.clear(); }

 private:
  std::vector<Ref<AnimationDriven>> live_;
};

AnimationDriven::AnimationDriven() { AnimationSystem::Get().Add(this); }

}  // namespace eng::detail
