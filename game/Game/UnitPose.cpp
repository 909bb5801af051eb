#include "Game/UnitPose.h"

#include <cmath>
#include <filesystem>

UnitPose::Frame UnitPose::FrameFor(std::string_view state, float normalizedTime) {
  float t = normalizedTime;
  if (!std::isfinite(t)) t = 0;
  if (state == "Walk") {
    const float phase = t - std::floor(t);
    if (phase < 0.25f) return kWalk0;
    if (phase < 0.5f) return kStanding;
    if (phase < 0.75f) return kWalk1;
    return kStanding;
  }
  if (state == "Hit") {
    if (t < 0.5f) return kAttack0;
    if (t < 0.85f) return kAttack1;
    return kStanding;
  }
  if (state == "Death") return t < 0.45f ? kDeath0 : kDeath1;
  return kStanding;
}

bool UnitPose::Resolve() {
  eng::ArtLibrary& art = eng::ArtLibrary::Default();
  const std::filesystem::path picture = art.dataDirectory() / "art" / (standing + ".png");
  std::error_code error;
  bool drawn = !standing.empty() && !std::filesystem::exists(picture, error);
  for (int f = kStanding; f < kFrameCount && drawn; ++f) {
    keys_[std::size_t(f)] = standing + std::string(kSuffixes[std::size_t(f)]);
    if (f != kStanding && !art.Find(keys_[std::size_t(f)])) drawn = false;
  }
  // Without poses every state shows the standing drawing (a thawed unit gets its look back).
  if (!drawn) keys_.fill(standing);
  resolved_ = true;
  return drawn;
}

void UnitPose::Start() {
  if (eng::Engine::nothingDrawn()) SetEnabled(false);  // no frame of it is needed
}

void UnitPose::LateUpdate() {
  if (eng::Engine::nothingDrawn()) return;
  if (!animator || !body || standing.empty()) return;
  if (!animator->enabled() || !animator->gameObject()->activeInHierarchy()) return;
  if (!resolved_) Resolve();
  const Frame f = FrameFor(animator->GetCurrentStateName(), animator->GetCurrentNormalizedTime());
  const std::string& key = keys_[std::size_t(f)];
  if (body->sprite != key) body->sprite = key;
}
