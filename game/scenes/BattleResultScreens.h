#pragma once

namespace eng {
class GameObject;
}
class ManageGameUI;
class ManageGameAI;

namespace scenes {

// Builds the campaign battle's pause and speed buttons on the heads-up canvas
// `hud`, and the canvases of the end of the battle: "CanvasBlackVeil",
// "CanvasParticles", "CanvasGameOver" (revive offer and defeat result),
// "CanvasSuccess", "CanvasLastSuccess", "CanvasPause" (with the volume
// sliders), "CanvasBoss" and "NoAdsAvailablePanel"; wires every reference and
// button of `ui` (and the campaign AI `ai`, which may be null).
void BuildBattleResultScreens(ManageGameUI* ui, eng::GameObject* hud, ManageGameAI* ai);

}  // namespace scenes
