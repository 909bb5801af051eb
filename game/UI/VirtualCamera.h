#pragma once
// Virtual cameras with priorities and the brain that moves the real camera to
// the live one: the enabled virtual camera of the highest priority (on a tie,
// the one enabled first). When the live camera changes, the brain glides the
// real camera from where it stands to the new one over `blendTime` seconds of
// game time with an ease-in-out curve; the very first live camera is taken at
// once.
#include <eng/core.h>

#include <vector>

class VirtualCamera : public eng::Component {
 public:
  int priority = 0;
  // Half the visible height in world units, given to the real camera.
  float orthographicSize = 5.4f;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The live virtual camera, or null when none is enabled.
  static VirtualCamera* Live();
};

class CameraBrain : public eng::Component {
 public:
  float blendTime = 0.8f;

  // The virtual camera the real camera follows (or glides to).
  VirtualCamera* liveCamera() const { return live_.get(); }
  bool IsBlending() const { return blending_; }

  void LateUpdate() override;

 private:
  void Apply(eng::Vector3 position, float size);

  eng::Ref<VirtualCamera> live_;
  bool hadLive_ = false;
  bool blending_ = false;
  float elapsed_ = 0;
  eng::Vector3 fromPosition_{};
  float fromSize_ = 5.4f;
};
