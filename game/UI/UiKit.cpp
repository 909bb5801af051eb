/*
 * Builds UI objects by creating a node, adding engine components and filling in their fields. The
 * larger builders are made of the smaller ones: a button is a Node with an image and, if it has
 * words, a stretched label child. Scrolling lists take two steps, MakeScrollView and then
 * StackContent on its result. The functions keep no state of their own, and the Add builders use
 * the object they are given without a null check.
 */
#include "UI/UiKit.h"

#include <eng/render.h>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Managers/SoundManager.h"

namespace ui {

eng::GameObject* Node(const std::string& name, eng::GameObject* parent, eng::Vector2 at, eng::Vector2 size) {
  eng::GameObject* go = eng::CreateUiObject(name, parent);
  Place(go, at, size);
  return go;
}

void Place(eng::GameObject* go, eng::Vector2 at, eng::Vector2 size) {
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
}

// With the anchors on the parent's opposite corners, the offsets are distances from its edges, so
// the upper one is negative to point inwards. An inset of 6 in a 200x80 parent leaves 188x68, and
// the object follows later changes of the parent's size.
void Stretch(eng::GameObject* go, float inset) {
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({inset, inset});
  rt->SetOffsetMax({-inset, -inset});
}

eng::Image* AddImage(eng::GameObject* go, eng::Color color, const std::string& sprite) {
  auto* image = go->AddComponent<eng::Image>();
  image->color = color;
  image->sprite = sprite;
  return image;
}

eng::Text* AddText(eng::GameObject* go, const std::string& text, int fontSize, eng::TextAnchor alignment,
                   eng::Color color) {
  auto* t = go->AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = color;
  // Text must not take taps, or it would cover the button or panel it is drawn on.
  t->raycastTarget = false;
  return t;
}

MultiLangTextController* AddLabel(eng::GameObject* go, const std::string& spanish, const std::string& english,
                                  int fontSize, eng::TextAnchor alignment, eng::Color color) {
  auto* text = go->AddComponent<MultiLangText>();
  text->text = spanish;
  text->englishText = english;
  text->fontSize = fontSize;
  text->alignment = alignment;
  text->color = color;
  text->raycastTarget = false;
  return go->AddComponent<MultiLangTextController>();
}

MultiLangTextController* FittedLabel(eng::GameObject* go, const std::string& spanish, const std::string& english,
                                     int fontSize, eng::Color color, eng::TextAnchor alignment) {
  MultiLangTextController* label = AddLabel(go, spanish, english, fontSize, alignment, color);
  // This is the text component AddLabel has just added, so the lookup has to come after that call.
  auto* text = go->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  // Integer division: a font size of 25 may shrink to 12.
  text->resizeTextMinSize = fontSize / 2;
  text->resizeTextMaxSize = fontSize;
  return label;
}

eng::Outline* DarkRim(eng::GameObject* go) {
  auto* rim = go->AddComponent<eng::Outline>();
  rim->effectColor = eng::Color{0, 0, 0, 0.85f};
  rim->effectDistance = {2, -2};
  return rim;
}

eng::Color LabelColorFor(const std::string& face) {
  // The key must match exactly; any other face, an empty key included, gets the light ink.
  return face == "ui/button_yellow" || face == "ui/button_grey" ? kDarkInk : kInk;
}

eng::Button* AddButton(const std::string& name, eng::GameObject* parent, eng::Vector2 at, eng::Vector2 size,
                       const std::string& spanish, const std::string& english, std::function<void()> onClick,
                       const std::string& face, int fontSize) {
  eng::GameObject* go = Node(name, parent, at, size);
  AddImage(go, eng::Color{}, face);
  auto* button = go->AddComponent<eng::Button>();
  // An empty function is not registered, since calling one would throw; a listener can still be
  // added to the returned button.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  // Words in one language are enough for a label. With both empty the button is a bare face
  // without a "Text" child.
  if (!spanish.empty() || !english.empty()) {
    eng::GameObject* label = eng::CreateUiObject("Text", go);
    Stretch(label, 6);
    AddLabel(label, spanish, english, fontSize, eng::TextAnchor::MiddleCenter, LabelColorFor(face));
    // Light letters on a saturated face get a dark rim, so they never melt into it.
    if (LabelColorFor(face) == kInk) DarkRim(label);
  }
  return button;
}

eng::Button* AsBack(eng::Button* button) {
  // A null button passes straight through, and a second call on the same button adds nothing.
  if (button && !button->GetComponent<eng::BackButton>()) button->gameObject()->AddComponent<eng::BackButton>();
  return button;
}

eng::GameObject* OverlayCanvas(const std::string& name, int sortingOrder) {
  eng::GameObject* go = eng::CreateUiObject(name, nullptr);
  auto* canvas = go->AddComponent<eng::Canvas>();
  canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
  canvas->sortingOrder = sortingOrder;
  auto* scaler = go->AddComponent<eng::CanvasScaler>();
  scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = kReference;
  // Halfway between following the screen's width and its height, so neither alone sets the scale
  // on screens that are not 16:9.
  scaler->matchWidthOrHeight = 0.5f;
  return go;
}

eng::GameObject* MenuCamera(eng::Color background) {
  eng::GameObject* go = eng::GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform().SetLocalPosition({0, 0, -10});
  go->AddComponent<eng::Camera>()->backgroundColor = background;
  return go;
}

ScrollView MakeScrollView(eng::GameObject* view, ScrollAxis axis, float inset) {
  const bool horizontal = axis == ScrollAxis::Horizontal;
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  scroll->horizontal = horizontal;
  scroll->vertical = !horizontal;
  scroll->movementType = eng::ScrollRect::MovementType::Clamped;
  eng::GameObject* viewport = eng::CreateUiObject("Viewport", view);
  Stretch(viewport, inset);
  // The mask takes its shape from this image, so the image has to be there even though
  // showMaskGraphic keeps it from being drawn.
  AddImage(viewport, eng::Color{});
  viewport->AddComponent<eng::Mask>()->showMaskGraphic = false;
  eng::GameObject* content = eng::CreateUiObject("Content", viewport);
  auto* contentRt = eng::RectTransform::Of(content);
  // The pivot sits on the same edge as the anchors, so content grows away from the start:
  // rightwards in a horizontal list, downwards in a vertical one. A centred pivot would push the
  // first items out of view as the list grew.
  if (horizontal) {
    contentRt->SetAnchors({0, 0}, {0, 1});
    contentRt->SetPivot({0, 0.5f});
  } else {
    contentRt->SetAnchors({0, 1}, {1, 1});
    contentRt->SetPivot({0.5f, 1});
  }
  // Across the list the anchors are stretched, so zero here means exactly the viewport's size;
  // along it, zero means empty until something such as StackContent's fitter sizes it.
  contentRt->SetSizeDelta({0, 0});
  contentRt->SetAnchoredPosition({0, 0});
  scroll->content = contentRt;
  scroll->viewport = eng::RectTransform::Of(viewport);
  return {scroll, content};
}

// The direction comes from the scroll rect, so the view must already be set up by MakeScrollView.
// Each call adds a layout group and a fitter, so call it once per view.
void StackContent(const ScrollView& view, const Stacking& stacking) {
  const bool horizontal = view.scroll->horizontal;
  // The two layout groups are different types, and the cast to their shared base gives the
  // conditional a single result type.
  eng::HorizontalOrVerticalLayoutGroup* group =
      horizontal
          ? static_cast<eng::HorizontalOrVerticalLayoutGroup*>(view.content->AddComponent<eng::HorizontalLayoutGroup>())
          : view.content->AddComponent<eng::VerticalLayoutGroup>();
  group->padding = stacking.padding;
  group->spacing = stacking.spacing;
  group->childAlignment = stacking.childAlignment;
  group->childControlWidth = stacking.fillAcross;
  group->childControlHeight = stacking.fillAcross;
  // Only the axis across the list is expanded. With fillAcross in a vertical list, width expands
  // and height does not, so rows span the list but keep their preferred heights.
  group->childForceExpandWidth = stacking.fillAcross && !horizontal;
  group->childForceExpandHeight = stacking.fillAcross && horizontal;
  auto* fitter = view.content->AddComponent<eng::ContentSizeFitter>();
  // Only the scroll axis is fitted; fitting the other would work against the anchors that stretch
  // the content across the viewport.
  if (horizontal)
    fitter->horizontalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  else
    fitter->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
}

void ClickSound() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
}

// Looks at the object itself and not its children, so for a button pass its "Text" child. A null
// object or one without text gives an empty string.
std::string ShownText(eng::GameObject* go) {
  if (!go) return {};
  if (auto* t = go->GetComponent<eng::Text>()) return t->text;
  return {};
}

}  // namespace ui
