#pragma once

namespace eng {
class GameObject;
}
class Backgrounds;
class ManageGameBackgrounds;

namespace scenes {

// Builds what the battlefield's look and view need and hands it to
// `backgrounds`:
//   - under `field`, "Backgrounds" with one "Background_<n>" per background
//     index (child 0 "Row1" and child 1 "Row2": one picture per layer, farthest
//     first) and one "Floor_<n>", all switched off;
//   - under the camera, the lap look's particles "EpicModeParticles" (off);
//   - the overlay canvas "CanvasGameScroll" below the heads-up canvas, with
//     the scroll view "ScrollView" (a transparent image that takes the drags
//     once the opening pan is over) and its content "Content".
// `catalog` null: every index gets the plain sky and ground.
void BuildBattleBackgrounds(ManageGameBackgrounds& backgrounds, const Backgrounds* catalog, eng::GameObject* field,
                            eng::GameObject* cameraObject, float groundTop);

}  // namespace scenes
