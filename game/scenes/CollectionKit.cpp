#include "scenes/CollectionKit.h"

#include "DMComponents/MultiLangTextController.h"
#include "UI/UiKit.h"

namespace scenes::collection {

namespace {

const eng::Color kWhite{1, 1, 1, 1};

}  // namespace

eng::GameObject* Anchored(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 at,
                          eng::Vector2 size, std::optional<eng::Vector2> pivot) {
  eng::GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot.value_or(anchor));
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
  return go;
}

eng::Image* Picture(eng::GameObject* go, const std::string& sprite) {
  eng::Image* image = ui::AddImage(go, kWhite, sprite);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

eng::Image* Sliced(eng::GameObject* go, const std::string& sprite) {
  eng::Image* image = ui::AddImage(go, kWhite, sprite);
  image->type = eng::Image::Type::Sliced;
  return image;
}

eng::Text* Bold(eng::Text* text) {
  text->fontStyle = eng::FontStyle::Bold;
  return text;
}

void ScreenFrame(eng::GameObject* canvas, const std::string& titleES, const std::string& titleEN,
                 std::function<void()> onClose) {
  eng::GameObject* backdrop = ui::Node("Backdrop", canvas);
  ui::Stretch(backdrop);
  ui::AddImage(backdrop, ui::kBackdrop);
  Bold(ui::AddLabel(Anchored("Title", canvas, {0, 1}, {60, -30}, {900, 100}), titleES, titleEN, 64,
                    eng::TextAnchor::MiddleLeft)
           ->GetComponent<eng::Text>());
  eng::Button* close =
      ui::AsBack(ui::AddButton("ButtonClose", canvas, {0, 0}, {100, 100}, "", "", std::move(onClose), "ui/close"));
  auto* rt = eng::RectTransform::Of(close->gameObject());
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetAnchoredPosition({-40, -30});
}

}  // namespace scenes::collection
