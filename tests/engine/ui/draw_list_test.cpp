/*
 * Checks the list of draw commands that Ui::BuildDrawList makes from a scene of canvases and
 * widgets: their order, and the pixels, colours, clipping and flags each carries. The tests build
 * a small hierarchy, call Build() and look commands up by their source, the component that
 * produced them. After a change they build again, since a list is a snapshot and does not follow
 * the scene. Rectangles are in screen pixels on a 1000x500 screen, so an element at offset (0, 0)
 * on a root canvas is centred on (500, 250).
 */
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace uitest {
namespace {

class DrawListTest : public UiFixture {
 protected:
  UiDrawList Build() {
    UiDrawList list;
    Ui::BuildDrawList(list);
    return list;
  }
  // Reduces a list to who drew and in what order, which is what the ordering tests compare.
  static std::vector<const void*> Sources(const UiDrawList& l) {
    std::vector<const void*> out;
    for (const auto& c : l.commands) out.push_back(c.source);
    return out;
  }
  // Gives the first command of a source, or null if it drew nothing. The pointer leads into the
  // list, so with a temporary Build() it must be used within the same expression.
  static const UiDrawCommand* Find(const UiDrawList& l, const void* source) {
    for (const auto& c : l.commands)
      if (c.source == source) return &c;
    return nullptr;
  }
};

TEST_F(DrawListTest, CanvasesBackToFrontThenHierarchyOrder) {
  // The front canvas is made first on purpose: creation order alone would give the wrong answer.
  GameObject* front = MakeCanvas("Front", 1);
  GameObject* back = MakeCanvas("Back", 0);
  Image* a = MakeImage("A", front, {0, 0}, {10, 10});
  Image* b = MakeImage("B", back, {0, 0}, {10, 10});
  Image* bChild = MakeImage("BChild", b->gameObject(), {0, 0}, {5, 5});
  Image* bSibling = MakeImage("BSibling", back, {0, 0}, {10, 10});
  // A nested canvas with its own sorting draws after everything below its order.
  GameObject* nested = MakeRect("Nested", back, {0, 0}, {10, 10});
  auto* nc = nested->AddComponent<Canvas>();
  // Without this the nested canvas would not use its own sortingOrder.
  nc->overrideSorting = true;
  nc->sortingOrder = 5;
  Image* top = MakeImage("Top", nested, {0, 0}, {10, 10});
  // Canvas order 0 comes first, parents before children and then siblings (b, bChild, bSibling),
  // followed by order 1 (a) and order 5 (top).
  EXPECT_EQ(Sources(Build()), (std::vector<const void*>{b, bChild, bSibling, a, top}));

  // Hidden: inactive objects, disabled graphics, disabled canvases.
  bChild->SetEnabled(false);
  bSibling->gameObject()->SetActive(false);
  front->GetComponent<Canvas>()->SetEnabled(false);
  // Disabling Front removes a, while top survives because its nested canvas sits under Back.
  EXPECT_EQ(Sources(Build()), (std::vector<const void*>{b, top}));
  ASSERT_TRUE(bool(UiDrawListBuilderHook()));
  UiDrawList viaHook;
  UiDrawListBuilderHook()(viaHook);
  // The hook has to produce the same commands in the same order as a direct call.
  EXPECT_EQ(Sources(viaHook), Sources(Build()));
}

TEST_F(DrawListTest, ImagesTextsAndOutlines) {
  GameObject* canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->scaleFactor = 2;  // canvas units are 2 pixels
  Image* plain = MakeImage("Plain", canvas, {0, 0}, {100, 50});
  plain->color = {1, 0, 0, 1};
  Image* art = MakeImage("Art", canvas, {0, 0}, {10, 10});
  art->sprite = "ui/button_green";
  art->type = Image::Type::Sliced;
  Image* bar = MakeImage("Bar", canvas, {0, 0}, {10, 10});
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillAmount = 1.5f;  // kept to 1
  // The clamp already shows when the value is read back, before any list is built.
  EXPECT_FLOAT_EQ(bar->fillAmount, 1);
  bar->fillAmount = 0.25f;
  Text* label = MakeRect("Label", canvas, {0, 0}, {200, 40})->AddComponent<Text>();
  label->text = "<color=red>Hi</color>";
  label->fontSize = 14;
  label->alignment = TextAnchor::MiddleRight;
  label->horizontalOverflow = HorizontalWrapMode::Overflow;
  auto* outline = label->gameObject()->AddComponent<Outline>();
  outline->effectColor = {0, 0, 0, 1};

  const UiDrawList l = Build();
  const UiDrawCommand* p = Find(l, plain);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, UiDrawKind::Rect);
  // 100x50 units at scale 2 are 200x100 pixels; centred, that gives x = (1000 - 200) / 2 = 400 and
  // y = (500 - 100) / 2 = 200.
  EXPECT_EQ(p->rect, (UiRect{400, 200, 200, 100}));
  EXPECT_EQ(p->color, (Color{1, 0, 0, 1}));
  const UiDrawCommand* s = Find(l, art);
  EXPECT_EQ(s->kind, UiDrawKind::Sprite);
  EXPECT_EQ(s->sprite, "ui/button_green");
  EXPECT_TRUE(s->sliced);
  EXPECT_EQ(s->fillMethod, UiFillMethod::None);
  const UiDrawCommand* f = Find(l, bar);
  EXPECT_EQ(f->fillMethod, UiFillMethod::Horizontal);
  EXPECT_FLOAT_EQ(f->fillAmount, 0.25f);
  const UiDrawCommand* t = Find(l, label);
  EXPECT_EQ(t->kind, UiDrawKind::Text);
  // Colour tags go through untouched; the builder does not interpret them.
  EXPECT_EQ(t->text, "<color=red>Hi</color>");
  // Font size is scaled along with the canvas: 14 x 2 = 28.
  EXPECT_EQ(t->fontSize, 28);
  EXPECT_EQ(t->alignment, TextAnchor::MiddleRight);
  EXPECT_FALSE(t->wrap);
  EXPECT_TRUE(t->outline);
  // The distance was not set above, and it is scaled too: (1, -1) units become (2, -2) pixels.
  EXPECT_EQ(t->outlineDistance, (Vector2{2, -2}));

  bar->fillAmount = 0;  // nothing to draw
  EXPECT_EQ(Find(Build(), bar), nullptr);
}

TEST_F(DrawListTest, GroupAlphaAndMasks) {
  GameObject* canvas = MakeCanvas();
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {400, 200});
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  GameObject* view = MakeRect("View", panel, {0, 0}, {200, 100});  // 400..600 x 200..300
  Image* maskImage = view->AddComponent<Image>();
  auto* mask = view->AddComponent<Mask>();
  Image* inside = MakeImage("Inside", view, {0, 0}, {300, 50});
  inside->color.a = 0.8f;
  // Centred at x 900 it covers 875..925, far beyond the view's right edge at 600.
  Image* gone = MakeImage("Gone", view, {400, 0}, {50, 50});
  Image* veil = MakeImage("Veil", view, {0, 0}, {1000, 500});
  // NotEqual turns the mask inside out: the veil draws everywhere except within the view.
  veil->materialStencilComp = StencilCompare::NotEqual;

  UiDrawList l = Build();
  const UiDrawCommand* in = Find(l, inside);
  ASSERT_NE(in, nullptr);
  // The image's own alpha times the group's: 0.8 x 0.5 = 0.4.
  EXPECT_FLOAT_EQ(in->color.a, 0.4f);
  EXPECT_TRUE(in->clip);
  // The clip is the mask's whole rectangle, not its overlap with the image, which spans x 350..650
  // and y 225..275.
  EXPECT_EQ(in->clipRect, (UiRect{400, 200, 200, 100}));
  EXPECT_NE(Find(l, maskImage), nullptr);
  EXPECT_EQ(Find(l, gone), nullptr);  // entirely outside the mask
  const UiDrawCommand* v = Find(l, veil);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->clip);
  EXPECT_TRUE(v->hole);
  EXPECT_EQ(v->holeRect, (UiRect{400, 200, 200, 100}));

  mask->showMaskGraphic = false;
  group->alpha = 0;
  l = Build();
  // Fully transparent elements yield no commands at all, not commands with alpha 0.
  EXPECT_TRUE(l.empty());
}

TEST_F(DrawListTest, MirroredAndRotatedElements) {
  GameObject* canvas = MakeCanvas();
  Image* flipped = MakeImage("Flipped", canvas, {0, 0}, {100, 50});
  flipped->transform().SetLocalScale({-1, 1, 1});
  Image* turned = MakeImage("Turned", canvas, {0, 0}, {100, 50});
  turned->transform().SetLocalEulerZ(90);
  const UiDrawList l = Build();
  const UiDrawCommand* f = Find(l, flipped);
  EXPECT_TRUE(f->flipX);
  EXPECT_FLOAT_EQ(f->rotation, 0);
  // Mirroring about the centre leaves the box where it was, and the width stays positive; flipX
  // alone carries the mirroring.
  EXPECT_EQ(f->rect, (UiRect{450, 225, 100, 50}));
  const UiDrawCommand* t = Find(l, turned);
  EXPECT_FALSE(t->flipX);
  EXPECT_NEAR(t->rotation, 90, 1e-3);
  // The rectangle is the box before turning, still 100 wide; a bounding box after 90 degrees would
  // be 50 wide.
  EXPECT_NEAR(t->rect.x, 450, 1e-3);
  EXPECT_NEAR(t->rect.width, 100, 1e-3);
}

TEST_F(DrawListTest, ButtonTintFollowsItsState) {
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton("B", canvas, {0, 0}, {100, 50}, nullptr);
  const Graphic* g = b->GetComponent<Graphic>();
  EXPECT_EQ(Find(Build(), g)->color, b->colors.normalColor);
  Push(UiPointerPhase::Down, {500, 250});
  EXPECT_EQ(Find(Build(), g)->color, b->colors.pressedColor);
  // The press is released first, so the disabled colour is checked without a pointer still held
  // down.
  Push(UiPointerPhase::Up, {500, 250});
  b->interactable = false;
  EXPECT_EQ(Find(Build(), g)->color, b->colors.disabledColor);

  // A toggle's checkmark shows only while it is on.
  GameObject* tgo = MakeRect("Toggle", canvas, {300, 0}, {50, 50});
  tgo->AddComponent<Image>();
  Toggle* t = tgo->AddComponent<Toggle>();
  Image* check = MakeImage("Check", tgo, {0, 0}, {40, 40});
  t->graphic = check;
  // The toggle starts off, so linking the checkmark is enough to hide it.
  EXPECT_EQ(Find(Build(), check), nullptr);
  t->SetIsOn(true);
  EXPECT_NE(Find(Build(), check), nullptr);
}

}  // namespace
}  // namespace uitest
