#pragma once
#include <eng/component.h>
#include <eng/math.h>

namespace eng {

enum class CameraClearFlags {
  SolidColor,  // fill the screen with backgroundColor before drawing
  Nothing,     // draw over what earlier cameras drew
};

// An orthographic camera looking down -z. Its position is its transform's
// world position; orthographicSize is half the visible height in world units.
// Screen points are in pixels of the output, origin at the bottom-left, y up;
// z carries the distance along the view (world z minus the camera's z).
class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor = Color::FromBytes(49, 77, 121);
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  // Cameras draw in increasing depth; equal depths in creation order.
  float depth = 0;

  // For the screen's logical size (eng::Screen).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // For an explicit output size in pixels.
  Vector3 WorldToScreenPoint(Vector3 world, Vector2 outputSize) const;
  Vector3 ScreenToWorldPoint(Vector3 screen, Vector2 outputSize) const;
  // Screen pixels per world unit for an output of this height.
  float PixelsPerUnit(float outputHeight) const { return outputHeight / (2 * orthographicSize); }

  // The first enabled camera (on an active object) tagged "MainCamera", else
  // the first enabled camera, else null.
  static Camera* main();
  // Every enabled camera on an active object, in drawing order.
  static std::vector<Camera*> allCamerasInDrawOrder();

  Camera();
  ~Camera() override;
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
};

// Gives the UI its camera mapping (UiServices::worldToScreen/screenToWorld,
// a null camera meaning Camera::main()) and the sorting layer order. Done by
// every camera and renderer when made.
void InstallCameraServices();

}  // namespace eng
