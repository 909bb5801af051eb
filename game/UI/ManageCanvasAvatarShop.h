#pragma once
// The profile shop, opened over the main menu: a new nickname for coins, and
// the avatar pictures and titles of the online cosmetics catalog, bought once
// and then equipped at will. The catalog's operations pay and save; the
// screen builds the rows, wires their buttons, gives feedback and tells the
// menu to redraw the profile ("RefreshUserProfile").
//
// Guarantees:
// - a nickname passes the one nickname rule (Domain/Nickname.h) before a coin
//   is taken: trimmed, not empty, not the current name, not too long; what is
//   wrong is shown under the field in the player's language;
// - the typed name is kept and shown exactly as typed, markup included;
// - an avatar or title is never paid twice, however fast the buy button is
//   tapped;
// - a refusal (coins short, world or online games below the requirement)
//   plays the fail sound and changes nothing.
//
// Picture row (a copy of singlePictureTemplate in containerPictures), by child:
//   0 the avatar, 1 the equipped marker, 2 the equip button, 3 the buy button
//   (its Price child's text is the price), 4 the world lock (its child 2 is the
//   required world)
// Title row (singleTitleTemplate in containerTitles): 0 the title (two-language,
// coloured), 1-3 as above, 4 the online-games lock (child 2: the games needed).
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>

class MultiLangTextController;
class OnlineAssets;

class ManageCanvasAvatarShop : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasAvatarShopScene";
  // Children of a row, by position.
  static constexpr int kRowMain = 0, kRowEquipped = 1, kRowEquip = 2, kRowBuy = 3, kRowLock = 4;
  static constexpr int kLockText = 2;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::Button> closeButton;
  const OnlineAssets* onlineAssets = nullptr;  // the game state's catalog when unset
  eng::Ref<eng::InputField> nicknameInput;
  eng::Ref<eng::Button> buyNicknameButton;
  eng::Ref<eng::GameObject> containerPictures;
  std::string singlePictureTemplate;  // template key of a picture row
  eng::Ref<eng::GameObject> containerTitles;
  std::string singleTitleTemplate;  // template key of a title row
  Clip upgradeButtonSFX, failButtonSFX;
  // Under the field: what is wrong with the typed name, if anything.
  eng::Ref<MultiLangTextController> nicknameHint;

  void OnEnable() override;
  // Binds the nickname and close buttons, then draws the rows.
  void Start() override;

  // ---- button operations ----
  void BuyNicknameButtonClick();
  void UnloadSceneButtonClick();
  void OnNicknameValueChanged();
  void EquipPictureButtonClick(int index);
  void BuyPictureButtonClick(int index);
  void EquipTitleButtonClick(int index);
  void BuyTitleButtonClick(int index);

  // ---- drawing ----
  void RefreshProfileShop();
  void RefreshNicknameShop();
  void RefreshPictureShop();
  void RefreshTitleShop();

  const OnlineAssets* Assets() const;

 private:
  // The field's text made a name (Nickname::Clean).
  std::string TypedNickname() const;
  void BuySuccess(const std::string& elementType, int elementIndex, const std::string& name);
  void EquippedSuccess();
  void BuyError();
  void ShowHint();
};
