#include <vector>

#include "eng/animation.h"
#include "eng/engine.h"
#include "eng/time.h"

namespace eng::detail {

// Advances every live animation component once per frame, in creation order.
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

  void Add(AnimationDriven* c) { live_.emplace_back(c); }

  void AfterRoutines() override {
    const float dt = Time::deltaTime();
    // Components created by an event handler during the pass start on the next frame.
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
      Ref<AnimationDriven> r = live_[i];  // a copy: handlers may grow the list
      AnimationDriven* c = r.get();
      if (c && c->isActiveAndEnabled() && c->startedInternal()) c->AdvanceFrame(dt);
    }
    std::erase_if(live_, [](const Ref<AnimationDriven>& r) { return !r; });
  }

  void Reset() override { live_.clear(); }

 private:
  std::vector<Ref<AnimationDriven>> live_;
};

AnimationDriven::AnimationDriven() { AnimationSystem::Get().Add(this); }

}  // namespace eng::detail
