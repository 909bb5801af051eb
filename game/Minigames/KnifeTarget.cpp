/*
 * Turns a knife target by its pattern and animates its parent's scale on entry. Two independent
 * coroutines do the work: Awake starts the endless rotation, and Start runs the bounce once if
 * there is a parent.
 */
#include "Minigames/KnifeTarget.h"

#include <algorithm>

namespace {

void SetScale(eng::GameObject* go, float s) { go->transform().SetLocalScale({s, s, s}); }

}  // namespace

void KnifeTarget::Awake() {
  rb = GetComponent<eng::Rigidbody2D>();
  StartCoroutine(PlayRotationPattern());
}

void KnifeTarget::Start() {
  if (eng::GameObject* parent = gameObject()->parent()) StartCoroutine(ScaleBounceEffect(parent));
}

eng::Routine KnifeTarget::PlayRotationPattern() {
  while (!rotationPattern.empty()) {
    // The index is a public field, so it is brought into range before each use; with three
    // elements, 7 becomes 2.
    rotationIndex = std::clamp(rotationIndex, 0, int(rotationPattern.size()) - 1);
    const RotationElement element = rotationPattern[std::size_t(rotationIndex)];
    if (rb) rb->angularVelocity = -element.speed;
    co_await eng::WaitForSeconds{element.duration};
    rotationIndex = (rotationIndex + 1) % int(rotationPattern.size());
  }
}

eng::Routine KnifeTarget::ScaleBounceEffect(eng::GameObject* target) {
  // The reference is tested again after each frame's wait, so the bounce ends quietly if the
  // parent is destroyed meanwhile.
  const eng::Ref<eng::GameObject> held(target);
  // 0 -> 1, then 1 -> 0.9; each frame the elapsed time grows by the frame's time.
  const struct {
    float from, to, time;
  } legs[] = {{0, 1, kPopTime}, {1, kSettledScale, kSettleTime}};
  for (const auto& leg : legs) {
    float elapsed = 0;
    while (true) {
      if (!held) co_return;
      const float t = std::clamp(elapsed / leg.time, 0.f, 1.f);
      // Linear blend: 0.1 s into the 0.2 s first leg t is 0.5 and the scale 0.5.
      SetScale(held.get(), leg.from + (leg.to - leg.from) * t);
      if (t >= 1) break;
      co_await eng::NextFrame{};
      elapsed += eng::Time::deltaTime();
    }
    SetScale(held.get(), leg.to);
  }
}
