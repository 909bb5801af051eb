/*
 * Loads and checks the game's data files at start-up and owns the result in one static slot.
 * LoadForGame fills the slot only on success. AttachTo then lends a game state pointers into it,
 * so a state has to be attached again after the content is replaced.
 */
#include "content/Startup.h"

#include <memory>

#include "Managers/EstadoJuego.h"
#include "content/ContentLoader.h"

namespace Content {
namespace {
std::unique_ptr<GameContent>& Slot() {
  static std::unique_ptr<GameContent> content;
  return content;
}
}  // namespace

GameContent* Current() { return Slot().get(); }
void SetCurrent(std::unique_ptr<GameContent> content) { Slot() = std::move(content); }

bool LoadForGame(const std::optional<std::filesystem::path>& assetsDir, std::string& report) {
  const AssetsDir dir = FindAssetsDir(assetsDir);
  if (!dir.ok()) {
    report = dir.error + "\n";
    return false;
  }
  LoadResult loaded = LoadContent(dir.path);
  Problems problems = loaded.problems;
  // The checks run only on content that loaded without problems, so they don't report faults that
  // merely follow from a failed read.
  if (problems.empty()) problems = CheckContent(loaded.content);
  if (!problems.empty()) {
    report = "in " + dir.path.string() + ":\n";
    for (const Problem& p : problems) report += "  " + p.ToString() + "\n";
    return false;
  }
  SetCurrent(std::make_unique<GameContent>(std::move(loaded.content)));
  return true;
}

void AttachTo(EstadoJuego& state) {
  GameContent* c = Current();
  if (!c) return;
  state.units = &c->units;
  state.cards = &c->cards;
  state.fortresses = &c->fortresses;
  state.levels = &c->levels;
  state.onlineAssets = &c->onlineAssets;
}

}  // namespace Content
