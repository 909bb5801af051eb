#pragma once
#include <eng/core.h>

#include <string>
#include <utility>
#include <vector>

namespace eng {
class ParticleSystem;
}

// The small bursts a unit shows on the field: a spark where a blow lands,
// green sparkles each second it is healed, a cloud of dust where it falls, and
// the splash of a rain drop that hits it or the ground.
//
//   template key        mark                 burst   shown
//   "unitfx/hit"        unitfx/spark         6       where a melee blow lands
//   "unitfx/heal"       unitfx/sparkle       4       over a unit at each heal tick
//   "unitfx/death"      unitfx/dust          10      where a unit falls
//   "unitfx/arrow_land" unitfx/splinter      5       where an arrow drop lands
//   "unitfx/fire_land"  unitfx/ember         7       where a fire drop lands
//
// Guarantees:
// - Cosmetic only. An effect is one object with one ParticleSystem: no
//   collider, no battle component, on none of the battle's lists; its particles
//   draw from the cosmetic random stream only. A battle plays alike with or
//   without them.
// - A Pool holds at most one object per effect for its owner (one unit): a
//   burst moves that object and emits again, however many blows or heal ticks
//   come. Releasing the pool (the owner goes) ends every object it made once
//   its last particle has faded (`kLifetime`), wherever the object hangs.
// - A one-off burst (BurstOnce, a rain drop that is gone after it) ends itself
//   the same way.
namespace UnitEffects {

inline constexpr const char* kHit = "unitfx/hit";
inline constexpr const char* kHeal = "unitfx/heal";
inline constexpr const char* kDeath = "unitfx/death";
inline constexpr const char* kArrowLand = "unitfx/arrow_land";
inline constexpr const char* kFireLand = "unitfx/fire_land";

// The longest a particle of these effects lives, in seconds.
inline constexpr float kLifetime = 0.9f;

struct Look {
  const char* key;     // template key
  const char* sprite;  // art key of the mark (data/art/unit_effects.json)
  int burst;           // particles per burst
  float angle;         // direction the marks leave in, degrees (90 up)
  float spread;        // degrees around `angle`
  float speed;         // world units per second, at most
  float gravity;       // times 9.81 downwards
  float size;          // world units across, at most
};

const std::vector<Look>& Looks();
const Look* LookOf(const std::string& key);
// Registers one template per look.
void RegisterTemplates();

// One owner's effects, one object per template key.
class Pool {
 public:
  // Emits one burst of `key`'s effect at `position`; the object is made on the
  // first burst, under `parent` (null: a root object), and reused after.
  // Nothing for an empty or unregistered key.
  void Burst(const std::string& key, eng::Vector3 position, eng::GameObject* parent);
  // The effect made for `key` (null before its first burst or once ended).
  eng::ParticleSystem* Find(const std::string& key) const;
  // Ends every object made, after its particles have faded.
  void Release();

 private:
  std::vector<std::pair<std::string, eng::Ref<eng::ParticleSystem>>> effects_;
};

// One burst by an object that ends itself after it.
void BurstOnce(const std::string& key, eng::Vector3 position, eng::GameObject* parent);

}  // namespace UnitEffects
