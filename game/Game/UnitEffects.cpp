/*
 * Turns a table of looks into particle templates and plays them as short bursts. RegisterTemplates
 * has to run first, because Make gives null for a key that has no template and the burst is then
 * skipped. Pool keeps the object it made for a key and moves it for the next burst, while
 * BurstOnce makes one and schedules its end at once.
 */
#include "Game/UnitEffects.h"

#include <eng/render.h>

namespace UnitEffects {

namespace {

const std::vector<Look> kLooks = {
    // key          sprite              burst angle spread speed gravity size
    {kHit, "unitfx/spark", 6, 90, 360, 2.4f, 0, 0.45f},
    {kHeal, "unitfx/sparkle", 4, 90, 50, 1.1f, 0, 0.4f},
    {kDeath, "unitfx/dust", 10, 90, 160, 1.2f, 0, 0.65f},
    {kArrowLand, "unitfx/splinter", 5, 90, 120, 2.2f, 0.5f, 0.35f},
    {kFireLand, "unitfx/ember", 7, 90, 100, 2.0f, 0.3f, 0.45f},
};

void Build(eng::GameObject& root, const Look& look) {
  auto* ps = root.AddComponent<eng::ParticleSystem>();
  ps->sprite = look.sprite;
  ps->loop = false;
  ps->playOnAwake = false;
  ps->rateOverTime = 0;  // bursts only
  ps->maxParticles = look.burst * 4;
  // No particle outlives kLifetime, which Release and BurstOnce rely on when they delay the
  // destruction by that time. Lifetimes here run from 0.495 to 0.9 seconds.
  ps->startLifetimeMin = kLifetime * 0.55f, ps->startLifetimeMax = kLifetime;
  ps->startSpeedMin = look.speed * 0.4f, ps->startSpeedMax = look.speed;
  ps->startSizeMin = look.size * 0.6f, ps->startSizeMax = look.size;
  ps->shapeRadius = 0.25f;
  ps->shapeAngle = look.angle, ps->shapeSpread = look.spread;
  ps->gravityModifier = look.gravity;
  ps->endAlpha = 0, ps->endSize = 0.6f;
  // Pool moves the object between bursts; in world space the particles still in flight stay where
  // they were instead of jumping along.
  ps->simulationSpace = eng::ParticleSystemSimulationSpace::World;
}

eng::ParticleSystem* Make(const std::string& key, eng::GameObject* parent) {
  if (key.empty() || !eng::Templates::Has(key)) return nullptr;
  eng::GameObject* obj = eng::Instantiate(key, parent);
  eng::ParticleSystem* ps = obj ? obj->GetComponent<eng::ParticleSystem>() : nullptr;
  if (obj && !ps) eng::Destroy(obj);  // a key of something else: no effect
  return ps;
}

void Emit(eng::ParticleSystem& ps, const std::string& key, eng::Vector3 position) {
  const Look* look = LookOf(key);
  ps.transform().SetPosition(position);
  ps.Emit(look ? look->burst : 5);
}

}  // namespace

const std::vector<Look>& Looks() { return kLooks; }

const Look* LookOf(const std::string& key) {
  for (const Look& l : kLooks)
    if (key == l.key) return &l;
  return nullptr;
}

void RegisterTemplates() {
  // The builder keeps a reference to the table entry, so the loop must bind by reference to
  // kLooks, which lasts as long as the program.
  for (const Look& l : kLooks)
    eng::Templates::Register(l.key, l.key, [&l](eng::GameObject& root) { Build(root, l); });
}

void Pool::Burst(const std::string& key, eng::Vector3 position, eng::GameObject* parent) {
  if (key.empty()) return;
  eng::ParticleSystem* ps = Find(key);
  if (!ps) {
    ps = Make(key, parent);
    if (!ps) return;
    // Find also gives null when the stored object has ended, so the stale entry goes first and
    // each key keeps one entry.
    std::erase_if(effects_, [&](const auto& e) { return e.first == key; });
    effects_.emplace_back(key, ps);
  }
  Emit(*ps, key, position);
}

eng::ParticleSystem* Pool::Find(const std::string& key) const {
  for (const auto& [k, ps] : effects_)
    if (k == key) return ps.get();
  return nullptr;
}

void Pool::Release() {
  for (auto& [key, ps] : effects_)
    if (ps) eng::Destroy(ps->gameObject(), kLifetime);
  effects_.clear();
}

void BurstOnce(const std::string& key, eng::Vector3 position, eng::GameObject* parent) {
  eng::ParticleSystem* ps = Make(key, parent);
  if (!ps) return;
  Emit(*ps, key, position);
  eng::Destroy(ps->gameObject(), kLifetime);
}

}  // namespace UnitEffects
