// The order world sprites and particles are drawn in.
#include <eng/render.h>

#include "fixture.h"

namespace {

// Checks the order of world sprites and particle systems without drawing a pixel. Each test
// creates objects through Sprite, or by hand for particles and children, and compares the names
// that DrawnNames reads from the static draw order. Neither a renderer nor real art is needed, so
// the sprite keys need not exist.
eng::SpriteRenderer* Sprite(const std::string& name, const std::string& layer, int order) {
  auto* s = eng::GameObject::Create(name)->AddComponent<eng::SpriteRenderer>("test/" + name);
  s->sortingLayerName = layer;
  s->sortingOrder = order;
  return s;
}

std::vector<std::string> DrawnNames() {
  std::vector<std::string> names;
  for (const auto& item : eng::Renderer::WorldDrawOrder()) names.push_back(item.component->gameObject()->name);
  return names;
}

TEST_F(RenderTest, SpritesSortByLayerThenOrderThenCreation) {
  // Objects are created out of order on purpose. The extreme orders, 100 on the ground and -100 on
  // the hud, show that the layer decides before the order does.
  Sprite("fxLow", "Effects", -5);
  Sprite("unitB", "Units", 2);
  Sprite("ground", "Background", 100);
  Sprite("unitA", "Units", 1);
  Sprite("unitA2", "Units", 1);  // same layer and order: creation order
  Sprite("plain", "Default", 0);
  Sprite("hud", "UI", -100);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"ground", "plain", "unitA", "unitA2", "unitB", "fxLow", "hud"}));
}

TEST_F(RenderTest, HiddenDisabledAndEmptySpritesAreNotDrawn) {
  Sprite("shown", "Default", 0);
  Sprite("disabled", "Default", 0)->SetEnabled(false);
  Sprite("inactive", "Default", 0)->gameObject()->SetActive(false);
  Sprite("empty", "Default", 0)->sprite.clear();
  auto* parent = eng::GameObject::Create("Parent");
  auto* child = eng::GameObject::Create("child", parent);
  child->AddComponent<eng::SpriteRenderer>("test/child");
  // The child stays active itself and is left out only because its parent is not.
  parent->SetActive(false);
  auto* gone = Sprite("destroyed", "Default", 0);
  eng::DestroyImmediate(gone->gameObject());
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"shown"}));
}

TEST_F(RenderTest, ParticleSystemsSortWithSprites) {
  Sprite("back", "Units", 0);
  auto* ps = eng::GameObject::Create("sparks")->AddComponent<eng::ParticleSystem>();
  ps->sortingLayerName = "Units";
  ps->sortingOrder = 1;
  Sprite("front", "Units", 2);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"back", "front"}));  // no live particle yet
  // Three live particles still give one entry, because the system is sorted as a whole.
  ps->Emit(3);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"back", "sparks", "front"}));
}

TEST_F(RenderTest, TheGameCanSetTheLayerListAndUnknownLayersDrawAsDefault) {
  eng::SortingLayers::Set({"Sky", "Default", "Ground"});
  Sprite("ground", "Ground", 0);
  Sprite("sky", "Sky", 0);
  // Treated as Default, its order 5 puts it after plain with order 0, yet before the later Ground
  // layer.
  Sprite("typo", "Grond", 5);
  Sprite("plain", "Default", 0);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"sky", "plain", "typo", "ground"}));
  // The second call on the same world gives the warning a chance to repeat.
  DrawnNames();
  EXPECT_EQ(CountProblemsContaining("'Grond'"), 1);  // said once, not every frame
}

}  // namespace
