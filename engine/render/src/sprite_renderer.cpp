/*
 * Keeps each sprite component registered for exactly its lifetime and works out its size in world
 * units.
 */
#include "eng/render/sprite_renderer.h"

#include "eng/render/art.h"
#include "registry.h"

namespace eng {

SpriteRenderer::SpriteRenderer() {
  detail::Register(this);
}
SpriteRenderer::SpriteRenderer(std::string spriteKey) : sprite(std::move(spriteKey)) {
  detail::Register(this);
}
SpriteRenderer::~SpriteRenderer() {
  detail::Unregister(this);
}

Vector2 SpriteRenderer::spriteWorldSize() const {
  if (sprite.empty()) return {};
  ArtLibrary& art = ArtLibrary::Default();
  const Vector2 px = art.SizeOf(sprite);
  // Stands when the art has no description: 250 pixels then measure 2.5 units.
  float ppu = 100;
  if (const ArtDescription* d = art.Find(sprite)) ppu = d->pixelsPerUnit;
  return {px.x / ppu, px.y / ppu};
}

}  // namespace eng
