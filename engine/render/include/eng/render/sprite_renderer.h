#pragma once
#include <eng/component.h>
#include <eng/math.h>

#include <string>

namespace eng {

// Draws the art of a sprite key at its object's transform. The sprite's world
// size is its art size in pixels divided by the art's pixels per unit (100
// unless the art says otherwise), times the transform's scale; a negative
// scale mirrors it like flipX/flipY.
class SpriteRenderer : public Component {
 public:
  SpriteRenderer();
  explicit SpriteRenderer(std::string spriteKey);
  ~SpriteRenderer() override;

  std::string sprite;  // art key, e.g. "units/Onager"; empty draws nothing
  Color color{};       // tint and alpha
  bool flipX = false, flipY = false;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // World size of the art (before the transform's scale).
  Vector2 spriteWorldSize() const;
};

}  // namespace eng
