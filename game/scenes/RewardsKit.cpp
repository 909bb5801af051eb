#include "scenes/RewardsKit.h"

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "scenes/CollectionKit.h"

namespace scenes::rewards {

namespace {

const eng::Color kWhite{1, 1, 1, 1};

// Shows the popup's content while the reward's animation plays.
class AdCoinsContent : public eng::Component {
 public:
  eng::Ref<eng::GameObject> content;
  void Awake() override {
    RegisterMessage("ShowAdCoins", [this] {
      if (content) content->SetActive(true);
    });
    RegisterMessage("HideAdCoins", [this] {
      if (content) content->SetActive(false);
    });
  }
};

}  // namespace

MultiLangTextController* FittedLabel(eng::GameObject* go, const std::string& es, const std::string& en, int fontSize,
                                     eng::Color color, eng::TextAnchor alignment) {
  MultiLangTextController* label = ui::AddLabel(go, es, en, fontSize, alignment, color);
  auto* text = go->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = fontSize / 2;
  text->resizeTextMaxSize = fontSize;
  return label;
}

eng::Text* Rimmed(eng::Text* text) {
  auto* rim = text->gameObject()->AddComponent<eng::Outline>();
  rim->effectColor = eng::Color{0, 0, 0, 0.85f};
  rim->effectDistance = {2, -2};
  return text;
}

eng::GameObject* MessagePanel(const std::string& name, eng::GameObject* parent, const std::string& titleES,
                              const std::string& titleEN, const std::string& bodyES, const std::string& bodyEN) {
  eng::GameObject* root = ui::Node(name, parent);
  ui::Stretch(root);
  eng::GameObject* veil = ui::Node("Veil", root);
  ui::Stretch(veil);
  ui::AddImage(veil, eng::Color{0, 0, 0, 0.6f});
  eng::GameObject* panel = ui::Node("Panel", root, {0, 0}, {1100, 500});
  collection::Sliced(panel, "ui/panel");
  FittedLabel(ui::Node("Title", panel, {0, 150}, {1000, 90}), titleES, titleEN, 60, ui::kDarkInk);
  FittedLabel(ui::Node("Body", panel, {0, 20}, {980, 130}), bodyES, bodyEN, 38, ui::kDarkInk);
  const eng::Ref<eng::GameObject> self(root);
  ui::AsBack(ui::AddButton(
      "ButtonClose", panel, {0, -160}, {320, 110}, "Cerrar", "Close",
      [self] {
        ui::ClickSound();
        if (self) self->SetActive(false);
      },
      "ui/button_red", 40));
  root->SetActive(false);
  return root;
}

eng::Animation* AdCoinsPopup(eng::GameObject* popup, const std::string& amount) {
  eng::GameObject* content = ui::Node("Content", popup);
  ui::Stretch(content);
  ui::AddImage(content, kWhite, "ui/panel_dark")->raycastTarget = false;
  collection::Picture(ui::Node("Icon", content, {-100, 0}, {96, 96}), "icons/gem");
  ui::AddText(ui::Node("Amount", content, {60, 0}, {220, 100}), amount, 64, eng::TextAnchor::MiddleCenter, ui::kAccent);
  content->SetActive(false);
  popup->AddComponent<AdCoinsContent>()->content = content;
  auto* animation = popup->AddComponent<eng::Animation>();
  eng::AnimationClip clip;
  clip.name = "AdCoinsReward";
  clip.length = 1.5f;
  clip.events = {{0, "ShowAdCoins"}, {1.5f, "HideAdCoins"}};
  animation->AddClip(clip);
  return animation;
}

void ChestPicture::Update() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!image || !state) return;
  const char* sprite = state->bank.IsFull(state->GetCurrentTime()) ? kChestFull : kChestFilling;
  if (image->sprite != sprite) image->sprite = sprite;
}

}  // namespace scenes::rewards
