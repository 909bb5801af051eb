/*
 * Shows a played card as particle marks, driven by one table of looks. RegisterTemplates must run
 * first, because Play builds its effect from the template and shows nothing without one. Play then
 * moves the pooled effect to a fortress, bursts it, and for looks over units also carries it from
 * unit to unit and starts a routine that repeats this. The pool, keyed by card and caster, is the
 * shared state: its play counter tells a waiting routine whether a newer play has taken over.
 */
#include "Game/CardEffects.h"

#include <eng/per_run.h>
#include <eng/render.h>

#include <map>

#include "Game/BattleServices.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameFortress.h"
#include "Scriptables/Card.h"

namespace CardEffects {

namespace {

using P = Place;
// LookOf hands out pointers into this table and the template builders keep references to its
// entries, so it must stay unchanged while the program runs.
const std::vector<Look> kLooks = {
    {"Arrow Rain", "cardfx/spark", P::FoeUnits, 270, 0},
    {"Winged Boots", "cardfx/haste", P::CasterUnits, 180, 0},
    {"Iron Defense", "cardfx/shield", P::CasterUnits, 90, 0},
    {"Flaming Blade", "cardfx/flame", P::CasterUnits, 90, 0},
    {"Coins Of Charon", "cardfx/coin", P::CasterFortress, 90, 3},
    {"Source of Mana", "cardfx/mana", P::CasterFortress, 90, 3},
    {"Broken Armor", "cardfx/shard", P::FoeUnits, 270, 0},
    {"Time Control", "cardfx/clock", P::CasterFortress, 90, 0},
    {"Burning Spirit", "cardfx/flame", P::FoeUnits, 90, 0},
    {"Demon Rage", "cardfx/rage", P::CasterUnits, 90, 0},
    {"Fire Defense", "cardfx/fire_shield", P::CasterFortress, 90, 3},
    {"Fire Storm", "cardfx/flame", P::FoeUnits, 270, 0},
    {"Lucky Clover", "cardfx/clover", P::CasterFortress, 90, 3},
    {"Snake Blade", "cardfx/bubble", P::CasterUnits, 90, 0},
    {"Mirror Shield", "cardfx/mirror", P::CasterUnits, 90, 0},
    {"Frozen Spirit", "cardfx/frost", P::FoeUnits, 270, 0},
    {"Breath of Life", "cardfx/heal", P::CasterUnits, 90, 0},
    {"Swamp Ground", "cardfx/mud", P::FoeUnits, 270, 0},
    {"Toxic Atmosphere", "cardfx/toxic", P::FoeUnits, 90, 0},
    {"Poison Defense", "cardfx/poison_shield", P::CasterFortress, 90, 3},
    {"Drunk Blacksmith", "cardfx/curse", P::FoeUnits, 90, 0},
    {"Fire Catapult", "cardfx/spark", P::CasterFortress, 90, 2},
    {"Silence", "cardfx/silence", P::FoeFortress, 90, 0},
    {"Ghost Guard", "cardfx/ghost", P::CasterFortress, 90, 0},
    {"Soul Mate", "cardfx/heart", P::CasterFortress, 90, 0},
};

// Marks over a unit start at its chest; over a fortress, at its walls.
constexpr eng::Vector3 kOverUnit{0, 1.2f, 0};
constexpr eng::Vector3 kOverFortress{0, 2.f, 0};
// Also the step of the loop in Remark, so a look of one second or less gets no repeat.
constexpr float kRemarkSeconds = 1;

// This run's effects, by card and side. A play counts up `plays`, so the
// marks of an earlier play of the same card stop coming.
struct Pooled {
  eng::Ref<eng::ParticleSystem> effect;
  // Remark keeps the count it was started with and gives up once this one differs.
  int plays = 0;
};
eng::PerRun<std::map<std::pair<std::string, bool>, Pooled>> pool;

// Sets up the emitter but does not start it; Play first has to place it and set its duration.
void Build(eng::GameObject& root, const Look& look) {
  auto* ps = root.AddComponent<eng::ParticleSystem>();
  ps->sprite = look.sprite;
  ps->loop = false;
  ps->playOnAwake = false;
  ps->rateOverTime = 6;
  ps->maxParticles = 160;
  // Lifetimes run from 0.96 to 1.6 seconds.
  ps->startLifetimeMin = kParticleLifetime * 0.6f, ps->startLifetimeMax = kParticleLifetime;
  ps->startSpeedMin = 0.6f, ps->startSpeedMax = 1.4f;
  ps->startSizeMin = 0.45f, ps->startSizeMax = 0.7f;
  ps->shapeRadius = 0.5f;
  ps->shapeAngle = look.angle, ps->shapeSpread = 60;
  ps->endAlpha = 0, ps->endSize = 1.4f;
  // In world space the marks stay where they were emitted; MarkUnits relies on this, since it
  // moves the one emitter about between bursts.
  ps->simulationSpace = eng::ParticleSystemSimulationSpace::World;
}

// Null without a fortress, which makes Play show nothing at all.
eng::Transform* FortressPoint(const ManageGameFortress* fortress, bool player) {
  if (!fortress) return nullptr;
  return player ? fortress->GetSummoningPointFortress_Player() : fortress->GetSummoningPointFortress_Enemy();
}

// Collects positions rather than units, already raised to the chest. Dead units and objects
// without a DisplayUnit, such as fortresses, are passed over.
std::vector<eng::Vector3> UnitsOf(bool player) {
  std::vector<eng::Vector3> at;
  const BattleField::Field* field = BattleServices::ObjectsOnScene();
  if (!field) return at;
  for (const auto& ref : *field) {
    const eng::GameObject* obj = ref.get();
    const DisplayUnit* u = obj ? obj->GetComponent<DisplayUnit>() : nullptr;
    if (u && !u->isDead && u->playerUnit == player) at.push_back(obj->transform().position() + kOverUnit);
  }
  return at;
}

// Returns the pooled effect, building it on first use or when the earlier object is gone. Null
// when no template is registered or the template yields no particle system.
eng::ParticleSystem* Effect(const Look& look, bool casterIsPlayer) {
  eng::Ref<eng::ParticleSystem>& slot = pool[{look.card, casterIsPlayer}].effect;
  if (slot) return slot.get();
  const std::string key = TemplateKey(look);
  if (!eng::Templates::Has(key)) return nullptr;
  eng::GameObject* obj = eng::Instantiate(key);
  slot = obj ? obj->GetComponent<eng::ParticleSystem>() : nullptr;
  if (slot) {
    // A mark sent behind a walker goes the other way for the enemy, who walks the other way.
    if (look.angle == 180 && !casterIsPlayer) slot->shapeAngle = 0;
    // Switched on after the angle is settled.
    obj->SetActive(true);
  }
  return slot.get();
}

// Marks every unit of that side once.
void MarkUnits(eng::ParticleSystem& ps, bool playerSide) {
  if (eng::Engine::nothingDrawn()) return;  // no mark would be emitted
  eng::Transform& at = ps.transform();
  // The effect's steady emission belongs at the fortress, so the emitter is put back there after
  // the bursts.
  const eng::Vector3 home = at.position();
  for (const eng::Vector3& p : UnitsOf(playerSide)) {
    at.SetPosition(p);
    ps.Emit(kMarksPerUnit);
  }
  at.SetPosition(home);
}

// Marks the units again every kRemarkSeconds while the look lasts (the
// units summoned since too), as long as no later play took the look over.
eng::Routine Remark(std::pair<std::string, bool> id, bool playerSide, float seconds, int play) {
  // Play has already made the burst at time 0. With 3 seconds this loop repeats at 1 and 2 and
  // ends before 3.
  for (float t = kRemarkSeconds; t < seconds; t += kRemarkSeconds) {
    co_await eng::WaitForSeconds{kRemarkSeconds};
    // Looked up afresh after each wait, because meanwhile the effect may have been stopped,
    // destroyed or played again.
    auto it = pool.find(id);
    if (it == pool.end() || it->second.plays != play || !it->second.effect || !it->second.effect->isEmitting())
      co_return;
    MarkUnits(*it->second.effect, playerSide);
  }
}

}  // namespace

const std::vector<Look>& Looks() {
  return kLooks;
}

// Exact match on the name; a card without an entry gives null and Play then ignores it.
const Look* LookOf(const std::string& cardName) {
  for (const Look& l : kLooks)
    if (cardName == l.card) return &l;
  return nullptr;
}

std::string TemplateKey(const Look& look) {
  return std::string("cardfx/") + look.card;
}

void RegisterTemplates() {
  // The builder may run long after this loop; its reference stays good because it names a table
  // entry, not a loop copy.
  for (const Look& l : kLooks)
    eng::Templates::Register(TemplateKey(l), l.card, [&l](eng::GameObject& root) { Build(root, l); });
}

void Play(eng::Component& host, const Card& card, bool casterIsPlayer, float seconds,
          const ManageGameFortress* fortress) {
  const Look* look = LookOf(card.cardName);
  if (!look) return;
  // True when the marks belong to the player's side. A FoeUnits look cast by the player gives
  // false == true, so the enemy's side; cast by the enemy it gives false == false, so the
  // player's.
  const bool playerSide = (look->place == Place::CasterUnits || look->place == Place::CasterFortress) == casterIsPlayer;
  eng::Transform* home = FortressPoint(fortress, playerSide);
  eng::ParticleSystem* ps = home ? Effect(*look, casterIsPlayer) : nullptr;
  if (!ps) return;
  // Clears what an earlier play left before the shared emitter is moved and given its new
  // duration.
  ps->Stop(true);
  ps->transform().SetPosition(home->position() + kOverFortress);
  ps->Emit(kMarksPerUnit);
  ps->duration = look->seconds > 0 ? look->seconds : seconds;
  ps->Play();
  // Raised before the new routine starts, so a routine still waiting from an earlier play finds a
  // different count and ends.
  const int play = ++pool[{look->card, casterIsPlayer}].plays;
  if (look->place == Place::CasterUnits || look->place == Place::FoeUnits) {
    MarkUnits(*ps, playerSide);
    host.StartCoroutine(Remark({look->card, casterIsPlayer}, playerSide, ps->duration, play));
  }
}

// A card never shown in this run has no effect to stop. A waiting Remark ends at its next check,
// as the effect no longer emits.
void Stop(const std::string& cardName, bool casterIsPlayer) {
  if (eng::ParticleSystem* ps = Find(cardName, casterIsPlayer)) ps->Stop(true);
}

// Uses find rather than the index operator, so that asking does not add an empty entry to the
// pool.
eng::ParticleSystem* Find(const std::string& cardName, bool casterIsPlayer) {
  auto it = pool.find({cardName, casterIsPlayer});
  return it == pool.end() ? nullptr : it->second.effect.get();
}

}  // namespace CardEffects
