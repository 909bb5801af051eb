/*
 * Builds the gem popup for an ad-coin reward and keeps a chest image in step with the bank. The
 * popup's clip moves nothing itself: it carries two timed messages, which a small component on the
 * same object turns into showing and hiding the content.
 */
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
  // These names must match the messages registered in Awake. The content appears at 0 s and goes
  // at 1.5 s, which is also the clip's length.
  clip.events = {{0, "ShowAdCoins"}, {1.5f, "HideAdCoins"}};
  animation->AddClip(clip);
  return animation;
}

void ChestPicture::Update() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Before the game state exists the picture keeps whatever sprite it has.
  if (!image || !state) return;
  const char* sprite = state->bank.IsFull(state->GetCurrentTime()) ? kChestFull : kChestFilling;
  // Assigned on a change alone, so frames with the same bank state leave the image untouched.
  if (image->sprite != sprite) image->sprite = sprite;
}

}  // namespace scenes::rewards
