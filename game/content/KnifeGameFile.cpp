// Loading and checking of knife_game.json: the knife game's knife and targets.
#include "content/KnifeGameFile.h"

#include <string>

#include "content/Record.h"

namespace Content {

namespace {

KnifeTargetData ReadTarget(Record& r, Problems& problems) {
  KnifeTargetData t;
  t.name = r.Text("name");
  t.sprite = r.Text("sprite");
  t.radius = r.Float("radius");
  t.knivesCount = r.Int("knivesCount");
  if (const nlohmann::json* pattern = r.Array("rotationPattern")) {
    for (std::size_t i = 0; i < pattern->size(); ++i) {
      Record e(problems, kKnifeGameFile, r.label() + " rotationPattern " + std::to_string(i), (*pattern)[i]);
      if (!e.IsObject()) {
        e.Fail("", "must be an object");
        continue;
      }
      t.rotationPattern.push_back({e.Float("speed"), e.Float("duration")});
      e.CheckNoUnknownKeys();
    }
  }
  if (r.Has("tomatoes")) t.tomatoes = r.FloatList("tomatoes");
  t.hitSfx = r.Text("hitSfx");
  t.finalSfx = r.Text("finalSfx");
  t.splinter = r.Text("splinter");
  return t;
}

}  // namespace

void LoadKnifeGame(const nlohmann::json& root, GameContent& out, Problems& problems) {
  out.knifeGame = {};
  CheckTopLevelKeys(root, kKnifeGameFile, {"throwForce", "targets"}, problems);
  Record top(problems, kKnifeGameFile, "", root);
  if (top.IsObject() && top.Has("throwForce")) {
    const std::vector<float> force = top.FloatList("throwForce");
    if (force.size() == 2)
      out.knifeGame.throwForce = {force[0], force[1]};
    else
      top.Fail("throwForce", "must hold two numbers");
  }
  ForEachListedRecord(root, kKnifeGameFile, "targets", "target", problems,
                      [&](Record& r) { out.knifeGame.targets.push_back(ReadTarget(r, problems)); });
}

void CheckKnifeGame(const GameContent& content, Problems& problems) {
  const KnifeGameData& game = content.knifeGame;
  if (game.targets.empty()) problems.push_back({kKnifeGameFile, "", "targets", "needs at least one target"});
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
}

}  // namespace Content
