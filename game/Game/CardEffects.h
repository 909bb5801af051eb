#pragma once
#include <eng/core.h>

#include <string>
#include <vector>

class Card;
class ManageGameFortress;

namespace eng {
class ParticleSystem;
}

// What a played spell card looks like on the field, for either side: a burst
// of the card's mark over every unit it helps or harms, again every second
// while the card lasts, and the same mark rising from the fortress of that
// side for as long as the card lasts.
//
// Guarantees:
// - Cosmetic only. An effect is one object with one ParticleSystem: no
//   collider, no battle component, on none of the battle's lists; its particles
//   draw from the cosmetic random stream only. A battle plays alike with or
//   without them.
// - One pooled object per card and side, made the first time that side plays
//   that card in a run (a per-run slot holds the handles) and reused after.
// - Where nothing is to be marked (no unit of that side on the field), the
//   effect still shows at that side's fortress.
// - The look lasts as long as the card. A card without a span of its own (a
//   passive card lasts the whole battle, the catapult is one throw) shows for
//   its look's few seconds. The last mark is gone at most `kParticleLifetime`
//   seconds after the look's time.
// - While nothing is drawn (eng::Engine::nothingDrawn) the effect object is
//   made, played and stopped as usual but shows no mark (see ParticleSystem),
//   and no unit is looked for to be marked.
namespace CardEffects {

// Where a card's look is shown.
enum class Place {
  CasterUnits,     // over the units of the side that played it
  FoeUnits,        // over the units of the other side
  CasterFortress,  // over the fortress of the side that played it
  FoeFortress,     // over the other side's fortress
};

struct Look {
  const char* card;    // the card's catalog name
  const char* sprite;  // art key of the mark (data/art/card_effects.json)
  Place place;
  float angle;    // direction the marks leave in, degrees (90 up, 270 down, 180 behind a walker)
  float seconds;  // 0: as long as the card; else this long (cards without a span of their own)
};

inline constexpr float kParticleLifetime = 1.6f;
// Marks burst over each unit when the card is played.
inline constexpr int kMarksPerUnit = 5;

// One look per card of the catalog, by name.
const std::vector<Look>& Looks();
const Look* LookOf(const std::string& cardName);
// The template key of a card's effect: "cardfx/" and the card's name.
std::string TemplateKey(const Look& look);
// Registers one template per look.
void RegisterTemplates();

// Shows `card`'s look, played by that side; `seconds` is the card's duration.
// A look over units marks them again every second while it lasts, in a
// routine of `host` (it only reads where the units stand).
void Play(eng::Component& host, const Card& card, bool casterIsPlayer, float seconds,
          const ManageGameFortress* fortress);
// Ends the look at once (a play undone): its marks go with it.
void Stop(const std::string& cardName, bool casterIsPlayer);
// The effect of that card and side, once shown this run.
eng::ParticleSystem* Find(const std::string& cardName, bool casterIsPlayer);

}  // namespace CardEffects
