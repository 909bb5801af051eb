/*
 * Shows the local leaderboard as a panel over the current scene. The board is read from the
 * service's file once, while the screen is built, so later changes appear only when it is opened
 * again. If the local player has a profile, the panel gets the player's total and rank and a list
 * of the top rows; otherwise it gets a signed-out message. Closing unloads just this scene and
 * leaves the one below in place.
 */
#include "scenes/LeaderboardScene.h"

#include <eng/core.h>
#include <eng/ui.h>

#include "Managers/EstadoJuego.h"
#include "Services/GPGService.h"
#include "UI/UiKit.h"

namespace scenes {

namespace {

// The player's own row stands out in the accent colour.
eng::Color RowInk(bool mine) { return mine ? eng::Color::FromBytes(150, 85, 0) : ui::kDarkInk; }

void Close() {
  ui::ClickSound();
  eng::SceneManager::UnloadSceneAsync(LocalGamesService::kLeaderboardScene);
}

// A caption and its figure side by side, at height `y` of the panel.
void Figure(eng::GameObject* panel, const std::string& name, float y, const std::string& es, const std::string& en,
            const std::string& value) {
  // The caption's box ends at -180 + 280 = 100 and is right-aligned; the value's box starts at 275
  // - 150 = 125 and is left-aligned. The two texts so meet around a 25-pixel gap whatever their
  // lengths.
  ui::AddLabel(ui::Node(name + "Label", panel, {-180, y}, {560, 70}), es, en, 40, eng::TextAnchor::MiddleRight,
               ui::kDarkInk);
  ui::AddText(ui::Node(name, panel, {275, y}, {300, 70}), value, 48, eng::TextAnchor::MiddleLeft, ui::kDarkInk);
}

// `i` counts from 0 while the shown place is i + 1. Rows are 56 high at steps of 60, so row 2 sits
// at y = -120 and shows "3.".
void Row(eng::GameObject* rows, int i, const LocalProfile& p, bool mine) {
  eng::GameObject* row = ui::Node("Row_" + std::to_string(i), rows, {0, -60.f * float(i)}, {900, 56});
  const eng::Color ink = RowInk(mine);
  ui::AddText(ui::Node("Place", row, {-390, 0}, {100, 56}), std::to_string(i + 1) + ".", 34,
              eng::TextAnchor::MiddleRight, ink);
  ui::AddText(ui::Node("Name", row, {-60, 0}, {520, 56}), p.name.empty() ? "-" : p.name, 34,
              eng::TextAnchor::MiddleLeft, ink);
  ui::AddText(ui::Node("Score", row, {330, 0}, {240, 56}), std::to_string(p.totalScore), 34,
              eng::TextAnchor::MiddleRight, ink);
}

void BuildLeaderboard(eng::Scene&) {
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // A count of one means no other scene lies below to supply a camera, as when this screen is
  // opened directly, so it makes its own.
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();
  eng::GameObject* canvas = ui::OverlayCanvas("CanvasLeaderboard", 60);
  eng::GameObject* veil = ui::Node("Veil", canvas);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);  // takes the taps meant for the menu below
  eng::GameObject* panel = ui::Node("Panel", canvas, {0, 0}, {1100, 860});
  ui::AddImage(panel, eng::Color{}, "ui/panel");
  ui::AddLabel(ui::Node("Title", panel, {0, 340}, {1000, 90}), "Clasificación", "Leaderboard", 60,
               eng::TextAnchor::MiddleCenter, ui::kDarkInk);

  const LocalLeaderboard board = LocalLeaderboard::Read(LocalGamesService::DefaultFile());
  const LocalProfile* me = board.Find(board.localPlayerId);
  if (!me) {
    ui::AddLabel(ui::Node("SignedOut", panel, {0, 60}, {1000, 160}),
                 "Aún no has entrado en el servicio de juegos.", "You are not signed in to the games service yet.",
                 38, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  } else {
    Figure(panel, "BestScore", 230, "Tu mejor puntuación total:", "Your best total score:",
           std::to_string(me->totalScore));
    Figure(panel, "Rank", 150, "Tu puesto:", "Your rank:",
           std::to_string(board.RankOf(me->id)) + " / " + std::to_string(board.profiles.size()));
    // The fifth row is centred at 50 - 240 = -190 and ends at -218, clear of the close button's
    // top at -285. Six rows would still fit; a seventh would run into the button.
    eng::GameObject* rows = ui::Node("Rows", panel, {0, 50}, {900, 60});
    const std::vector<LocalProfile> ranked = board.Ranked();
    // The list stops at the shorter of the limit and the board. A player ranked below it has no
    // row here and sees the place only in the figure above. The own row is matched by id, since
    // names may be empty or repeated.
    for (int i = 0; i < kLeaderboardRows && i < int(ranked.size()); ++i)
      Row(rows, i, ranked[std::size_t(i)], ranked[std::size_t(i)].id == me->id);
  }
  ui::AsBack(ui::AddButton("ButtonClose", panel, {0, -340}, {320, 110}, "Cerrar", "Close", [] { Close(); },
                           "ui/button_red"));
}

}  // namespace

void RegisterLeaderboardScene() {
  eng::SceneManager::Register(LocalGamesService::kLeaderboardScene, BuildLeaderboard);
}

}  // namespace scenes
