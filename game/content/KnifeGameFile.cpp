// Loading and checking of knife_game.json: the knife game's knife and targets.
#include "content/KnifeGameFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

namespace {

// Turns the knife game's JSON into GameContent::knifeGame, then judges the stored values in a
// separate pass. LoadKnifeGame deals with the shape of the data, handing each listed record to
// ReadTarget or ReadEffect. CheckKnifeGame never sees the JSON, only the filled structure, so it
// has to run after the load. Both passes append to the caller's problem list and carry on, so one
// run can report several mistakes.
KnifeTargetData ReadTarget(Record& r, Problems& problems) {
  KnifeTargetData t;
  t.name = r.Text("name");
  t.sprite = r.Text("sprite");
  t.radius = r.Float("radius");
  t.knivesCount = r.Int("knivesCount");
  if (const nlohmann::json* pattern = r.Array("rotationPattern")) {
    for (std::size_t i = 0; i < pattern->size(); ++i) {
      // The label extends the target's own, so a problem names both the target and the element's
      // place in its pattern.
      Record e(problems, kKnifeGameFile, r.label() + " rotationPattern " + std::to_string(i), (*pattern)[i]);
      if (!e.IsObject()) {
        e.Fail("", "must be an object");
        continue;
      }
      t.rotationPattern.push_back({e.Float("speed"), e.Float("duration")});
      e.CheckNoUnknownKeys();
    }
  }
  // Without the key the list keeps the default from KnifeTargetData; asking first makes tomatoes
  // optional.
  if (r.Has("tomatoes")) t.tomatoes = r.FloatList("tomatoes");
  t.hitSfx = r.Text("hitSfx");
  t.finalSfx = r.Text("finalSfx");
  t.splinter = r.Text("splinter");
  return t;
}

KnifeEffectData ReadEffect(Record& r) {
  KnifeEffectData e;
  e.name = r.Text("name");
  e.sprite = r.Text("sprite", "");
  e.count = r.Int("count");
  e.size = r.Float("size");
  e.speedMin = r.Float("speedMin");
  e.speedMax = r.Float("speedMax");
  e.gravity = r.Float("gravity", 0);
  e.lifetime = r.Float("lifetime");
  e.coins = r.Bool("coins", false);
  return e;
}

}  // namespace

void LoadKnifeGame(const nlohmann::json& root, GameContent& out, Problems& problems) {
  // Starting from defaults keeps a repeated load from appending to the targets and effects of an
  // earlier one.
  out.knifeGame = {};
  CheckTopLevelKeys(root, kKnifeGameFile, {"throwForce", "targets", "effects"}, problems);
  Record top(problems, kKnifeGameFile, "", root);
  if (top.IsObject() && top.Has("throwForce")) {
    // A list of any other length is reported and the default force stays, so force[0] and force[1]
    // are read only when both exist.
    const std::vector<float> force = top.FloatList("throwForce");
    if (force.size() == 2)
      out.knifeGame.throwForce = {force[0], force[1]};
    else
      top.Fail("throwForce", "must hold two numbers");
  }
  ForEachListedRecord(root, kKnifeGameFile, "targets", "target", problems,
                      [&](Record& r) { out.knifeGame.targets.push_back(ReadTarget(r, problems)); });
  ForEachListedRecord(root, kKnifeGameFile, "effects", "effect", problems,
                      [&](Record& r) { out.knifeGame.effects.push_back(ReadEffect(r)); });
}

void CheckKnifeGame(const GameContent& content, Problems& problems) {
  const KnifeGameData& game = content.knifeGame;
  if (game.targets.empty()) problems.push_back({kKnifeGameFile, "", "targets", "needs at least one target"});
  // The negated comparison also rejects NaN, which a plain y <= 0 would let through.
  if (!(game.throwForce.y > 0)) problems.push_back({kKnifeGameFile, "", "throwForce", "must point upwards"});
  for (std::size_t i = 0; i < game.targets.size(); ++i) {
    const KnifeTargetData& t = game.targets[i];
    const std::string label = "target " + std::to_string(i);
    auto fail = [&](const char* field, const std::string& message) {
      problems.push_back({kKnifeGameFile, label, field, message});
    };
    if (Blank(t.name)) fail("name", "must not be empty");
    if (Blank(t.sprite)) fail("sprite", "must not be empty");
    if (!(t.radius > 0)) fail("radius", "must be above 0");
    if (t.knivesCount < 1) fail("knivesCount", "must be at least 1");
    if (t.rotationPattern.empty()) fail("rotationPattern", "needs at least one element");
    for (const KnifeRotationElement& e : t.rotationPattern)
      if (!(e.duration > 0)) fail("rotationPattern", "every duration must be above 0");
    if (Blank(t.hitSfx)) fail("hitSfx", "must not be empty");
    if (Blank(t.finalSfx)) fail("finalSfx", "must not be empty");
  }
  // The required names drive this loop, not the loaded effects, so each absent one gives its own
  // problem; the continue keeps a null effect from being dereferenced below.
  for (const char* name : KnifeGameData::kEffectNames) {
    const KnifeEffectData* e = game.Effect(name);
    if (!e) {
      problems.push_back({kKnifeGameFile, "", "effects", std::string("needs the effect '") + name + "'"});
      continue;
    }
    const std::string label = std::string("effect ") + name;
    if (e->count < 1) problems.push_back({kKnifeGameFile, label, "count", "must be at least 1"});
    if (!(e->lifetime > 0)) problems.push_back({kKnifeGameFile, label, "lifetime", "must be above 0"});
    // Equal bounds pass, giving one fixed speed: 200 and 200 is accepted, 200 and 150 is reported.
    if (e->speedMax < e->speedMin) problems.push_back({kKnifeGameFile, label, "speedMax", "must not be below speedMin"});
  }
}

}  // namespace Content
