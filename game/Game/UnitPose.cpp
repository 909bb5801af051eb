/*
 * Chooses which drawing a unit's body shows from its animator's state and normalized time.
 * LateUpdate resolves the sprite keys on first use, maps the state to a frame and writes that
 * frame's key to the body. A unit lacking the full set of poses shows its standing drawing in
 * every state.
 */
#include "Game/UnitPose.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Game/DisplayUnit.h"

UnitPose::Frame UnitPose::FrameFor(std::string_view state, float normalizedTime) {
  float t = normalizedTime;
  if (!std::isfinite(t)) t = 0;
  if (state == "Walk") {
    // Walk loops, so only the fraction counts: 2.6 gives phase 0.6 and kWalk1. Hit and Death don't
    // wrap and hold their last frame past the end.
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

std::vector<std::string> UnitPose::DrawingsOf(const std::string& standing) {
  if (standing.empty()) return {};
  eng::ArtLibrary& art = eng::ArtLibrary::Default();
  const std::filesystem::path picture = art.dataDirectory() / "art" / (standing + ".png");
  std::error_code error;
  std::vector<std::string> keys{standing};
  // A PNG file for the standing drawing wins: the unit then has that single picture and no poses.
  if (std::filesystem::exists(picture, error)) return keys;
  for (int f = kStanding + 1; f < kFrameCount; ++f) {
    keys.push_back(standing + std::string(kSuffixes[std::size_t(f)]));
    // All or nothing: one missing pose drops the rest, and Resolve detects this by the count.
    if (!art.Find(keys.back())) return {standing};
  }
  return keys;
}

bool UnitPose::Resolve() {
  const std::vector<std::string> drawings = DrawingsOf(standing);
  const bool drawn = drawings.size() == std::size_t(kFrameCount);
  // Without poses every state shows the standing drawing (a thawed unit gets its look back).
  if (drawn)
    std::copy(drawings.begin(), drawings.end(), keys_.begin());
  else
    keys_.fill(standing);
  resolved_ = true;
  return drawn;
}

void UnitPose::Start() {
  if (eng::Engine::nothingDrawn()) SetEnabled(false);  // no frame of it is needed
}

void UnitPose::LateUpdate() {
  if (eng::Engine::nothingDrawn()) return;
  if (!animator || !body || standing.empty()) return;
  if (!animator->gameObject()->activeInHierarchy()) return;
  if (!resolved_) Resolve();
  if (!animator->enabled()) {
    // Halted by a stun or frost: a stride or blow gives way to standing still;
    // any other look (the frozen one) stays.
    const bool halted = unit && (unit->isStunned || unit->isFrozen);
    const auto caught = [&](Frame f) { return body->sprite == keys_[std::size_t(f)]; };
    // Death frames are left out, so a halted unit caught falling keeps its look.
    if (halted && (caught(kWalk0) || caught(kWalk1) || caught(kAttack0) || caught(kAttack1)))
      body->sprite = keys_[kStanding];
    return;
  }
  const Frame f = FrameFor(animator->GetCurrentStateName(), animator->GetCurrentNormalizedTime());
  const std::string& key = keys_[std::size_t(f)];
  if (body->sprite != key) body->sprite = key;
}
