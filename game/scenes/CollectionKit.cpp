/*
 * Implements the building blocks that the collection screens are put together from. A screen's
 * builder calls PrepareScreen first, then ScreenCanvas, fills the hidden canvas with ScreenFrame
 * and the smaller helpers, and shows it itself at the end. The helpers keep no state of their own;
 * they return the object or component they made so that the caller can go on adjusting it.
 */
#include "scenes/CollectionKit.h"

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "UI/UiKit.h"

namespace scenes::collection {

namespace {

const eng::Color kWhite{1, 1, 1, 1};

}  // namespace

bool PrepareScreen() {
  // Done before the scene count is looked at, so the state exists whichever way the screen was
  // opened.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // Another scene is already loaded, so the screen is an overlay on it and gets no camera of its
  // own.
  if (eng::SceneManager::sceneCount() > 1) return false;
  ui::MenuCamera();
  return true;
}

eng::GameObject* ScreenCanvas(const std::string& name) {
  eng::GameObject* canvas = ui::OverlayCanvas(name, kScreenSortingOrder);
  canvas->GetComponent<eng::CanvasScaler>()->screenMatchMode = eng::CanvasScaler::ScreenMatchMode::Expand;
  canvas->SetActive(false);
  return canvas;
}

eng::GameObject* Anchored(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 at,
                          eng::Vector2 size, std::optional<eng::Vector2> pivot) {
  eng::GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = eng::RectTransform::Of(go);
  rt->SetAnchors(anchor, anchor);
  // Without a pivot the anchor is used for both, so the offset measures from the matching corner:
  // anchor (0, 1) with (60, -30) puts the top-left corner 60 right of and 30 below the parent's.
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
  // Taps are left as AddImage sets them, unlike in Picture; callers that want them to pass through
  // clear raycastTarget on the result.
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
  // Anchors and pivot both move to the top-right corner, which turns the position into margins of
  // 40 and 30.
  auto* rt = eng::RectTransform::Of(close->gameObject());
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  rt->SetAnchoredPosition({-40, -30});
}

eng::GameObject* MessagePanel(const std::string& name, eng::GameObject* parent, const std::string& titleES,
                              const std::string& titleEN, const std::string& bodyES, const std::string& bodyEN) {
  eng::GameObject* root = ui::Node(name, parent);
  ui::Stretch(root);
  eng::GameObject* veil = ui::Node("Veil", root);
  ui::Stretch(veil);
  ui::AddImage(veil, eng::Color{0, 0, 0, 0.6f});
  eng::GameObject* panel = ui::Node("Panel", root, {0, 0}, {1100, 500});
  Sliced(panel, "ui/panel");
  ui::FittedLabel(ui::Node("Title", panel, {0, 150}, {1000, 90}), titleES, titleEN, 60, ui::kDarkInk);
  ui::FittedLabel(ui::Node("Body", panel, {0, 20}, {980, 130}), bodyES, bodyEN, 38, ui::kDarkInk);
  // The action holds a Ref, so it does nothing if the panel has been destroyed by then.
  const eng::Ref<eng::GameObject> self(root);
  ui::AsBack(ui::AddButton(
      "ButtonClose", panel, {0, -160}, {320, 110}, "Cerrar", "Close",
      [self] {
        ui::ClickSound();
        if (self) self->SetActive(false);
      },
      "ui/button_red", 40));
  // Closing only hides the panel, so the owner can show the same one again by activating the root.
  root->SetActive(false);
  return root;
}

}  // namespace scenes::collection
