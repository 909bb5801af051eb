/*
 * Converts between world units and logical screen pixels, finds the main camera, and installs the
 * hooks through which UI code reaches both. A Camera joins LiveCameras when constructed and leaves
 * it when destroyed; main() walks that list on demand, whereas the draw order comes from an object
 * search sorted by depth.
 */
#include "eng/render/camera.h"

#include <eng/gameobject.h>
#include <eng/ui/draw_list.h>
#include <eng/ui/screen.h>

#include <algorithm>

#include "eng/render/sorting.h"

namespace eng {

namespace {
// Every camera alive, in creation order: the main camera is asked for often
// (each world-to-screen mapping), so it is not searched among all components.
std::vector<Camera*>& LiveCameras() {
  // Not destroyed at exit, so a camera that dies late can still take itself off the list.
  static auto* cameras = new std::vector<Camera*>;
  return *cameras;
}
}  // namespace

Camera::Camera() {
  InstallCameraServices();
  LiveCameras().push_back(this);
}

Camera::~Camera() { std::erase(LiveCameras(), this); }

void InstallCameraServices() {
  UiServices& s = UiServicesHook();
  // No camera given means the main one. If none is found, or the component is not a Camera, the
  // coordinates pass through unchanged.
  s.worldToScreen = [](Component* camera, Vector3 world) {
    const Camera* cam = camera ? dynamic_cast<Camera*>(camera) : Camera::main();
    if (!cam) return Vector2{world.x, world.y};
    return cam->WorldToScreenPoint(world).xy();
  };
  s.screenToWorld = [](Component* camera, Vector2 screen) {
    const Camera* cam = camera ? dynamic_cast<Camera*>(camera) : Camera::main();
    if (!cam) return Vector3{screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  };
  s.sortingLayerIndex = [](const std::string& name) { return SortingLayers::IndexOf(name); };
  KeepUiServicesAcrossRuns();
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return WorldToScreenPoint(world, Screen::size());
}
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ScreenToWorldPoint(screen, Screen::size());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 outputSize) const {
  const Vector3 c = const_cast<Camera*>(this)->transform().position();
  const float ppu = PixelsPerUnit(outputSize.y);
  // With 100 pixels per unit, a 1920 x 1080 output and the camera at (2, 0), world (3, 0) gives
  // (1060, 540).
  return {(world.x - c.x) * ppu + outputSize.x / 2, (world.y - c.y) * ppu + outputSize.y / 2, world.z - c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen, Vector2 outputSize) const {
  const Vector3 c = const_cast<Camera*>(this)->transform().position();
  const float ppu = PixelsPerUnit(outputSize.y);
  return {c.x + (screen.x - outputSize.x / 2) / ppu, c.y + (screen.y - outputSize.y / 2) / ppu, c.z + screen.z};
}

std::vector<Camera*> Camera::allCamerasInDrawOrder() {
  std::vector<Camera*> cams;
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled()) cams.push_back(c);
  // Stable, so cameras of equal depth keep the order in which they were found.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cams;
}

// The earliest created active camera tagged MainCamera wins; without one, the earliest active
// camera serves.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : LiveCameras()) {
    if (c->IsDestroyed() || !c->enabled() || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace eng
