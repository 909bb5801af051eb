/*
 * Keeps a list of enabled virtual cameras and moves the real camera to the one that Live picks
 * from it. Cameras enter and leave the list through their own enable, disable and destroy
 * callbacks. CameraBrain only asks for the winner in LateUpdate, compares it with the one it
 * remembers and starts a glide when they differ.
 */
#include "UI/VirtualCamera.h"

#include <algorithm>

#include <eng/render.h>

namespace {

// Enabled virtual cameras, in the order they were enabled.
std::vector<eng::Ref<VirtualCamera>>& Enabled() {
  static eng::PerRun<std::vector<eng::Ref<VirtualCamera>>> cameras;
  return cameras;
}

void Forget(VirtualCamera* camera) {
  auto& list = Enabled();
  // Dead references go too, so each camera's change of state also tidies the list.
  std::erase_if(list, [camera](const eng::Ref<VirtualCamera>& c) { return !c || c.get() == camera; });
}

}  // namespace

void VirtualCamera::OnEnable() {
  // Removing first prevents a duplicate and puts a re-enabled camera last among equals.
  Forget(this);
  Enabled().emplace_back(this);
}

void VirtualCamera::OnDisable() { Forget(this); }
void VirtualCamera::OnDestroy() { Forget(this); }

VirtualCamera* VirtualCamera::Live() {
  VirtualCamera* best = nullptr;
  for (const eng::Ref<VirtualCamera>& ref : Enabled()) {
    VirtualCamera* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority) best = c;
  }
  return best;
}

void CameraBrain::Apply(eng::Vector3 position, float size) {
  const float z = transform().position().z;
  transform().SetPosition({position.x, position.y, z});
  if (auto* camera = GetComponent<eng::Camera>()) camera->orthographicSize = size;
}

void CameraBrain::LateUpdate() {
  VirtualCamera* live = VirtualCamera::Live();
  // With no live camera the view stays where it is.
  if (!live) return;
  if (live != live_.get()) {
    live_ = live;
    if (hadLive_ && blendTime > 0) {
      // Glide from wherever the view stands now (also in the middle of a glide).
      blending_ = true;
      elapsed_ = 0;
      fromPosition_ = transform().position();
      const auto* camera = GetComponent<eng::Camera>();
      fromSize_ = camera ? camera->orthographicSize : live->orthographicSize;
    } else {
      blending_ = false;
    }
    hadLive_ = true;
  }
  // Read anew each frame, so a glide also tracks a moving target.
  const eng::Vector3 target = live->transform().position();
  if (!blending_) {
    Apply(target, live->orthographicSize);
    return;
  }
  elapsed_ += eng::Time::deltaTime();
  const float u = eng::Clamp01(elapsed_ / blendTime);
  // Smoothstep: a quarter of the time (u = 0.25) gives s = 0.156.
  const float s = u * u * (3 - 2 * u);
  Apply({eng::Lerp(fromPosition_.x, target.x, s), eng::Lerp(fromPosition_.y, target.y, s), 0},
        eng::Lerp(fromSize_, live->orthographicSize, s));
  if (u >= 1) blending_ = false;
}
