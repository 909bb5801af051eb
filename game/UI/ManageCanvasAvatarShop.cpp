/*
 * Builds the profile shop's rows from the cosmetics catalog and turns clicks into catalog
 * operations. RefreshProfileShop redraws nickname, pictures and titles from the game state and the
 * catalog, so the rows keep no state of their own. Each row's click handlers carry its catalog
 * index; the result of the catalog call leads to BuySuccess, EquippedSuccess or BuyError, and the
 * two successes redraw the whole shop and tell the menu. The nickname is checked while it is typed
 * and once more when it is bought.
 */
#include "UI/ManageCanvasAvatarShop.h"

#include <string>
#include <vector>

#include "DMComponents/MultiLangTextController.h"
#include "Domain/Nickname.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Levels.h"
#include "Scriptables/OnlineAssets.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "UI/UiKit.h"
#include "Utils/Utils.h"

namespace {

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Post(eng::Component* sender, const char* message) {
  NotificationCenter::DefaultCenter()->PostNotification(sender, message);
}

// Null for a missing parent as well as for an index out of range, so calls can be chained. A row
// with four children has indexes 0 to 3: asking for kRowLock (4) gives null, the lock text below
// it is null too, and Show, OnClick and TextIn then do nothing.
eng::GameObject* Child(eng::GameObject* go, int index) {
  return go && index >= 0 && index < go->childCount() ? go->GetChild(index) : nullptr;
}

void Show(eng::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

void OnClick(eng::GameObject* go, std::function<void()> action) {
  if (auto* button = go ? go->GetComponent<eng::Button>() : nullptr) button->onClick.AddListener(std::move(action));
}

// The text of `go` or of its first text below it.
eng::Text* TextIn(eng::GameObject* go) {
  if (!go) return nullptr;
  if (auto* text = go->GetComponent<eng::Text>()) return text;
  const auto texts = go->GetComponentsInChildren<eng::Text>(true);
  return texts.empty() ? nullptr : texts.front();
}

// Takes every row out of the container at once (they are destroyed at the
// end of the frame), so the new rows are the only ones it holds.
void Clean(eng::GameObject* container) {
  if (!container) return;
  // A copy, because SetParent takes rows out of the container during the loop.
  const std::vector<eng::GameObject*> rows = container->children();
  for (eng::GameObject* row : rows) {
    row->SetActive(false);
    row->SetParent(nullptr, false);
    eng::Destroy(row);
  }
}

void SetNicknameButton(eng::Button* button, bool enabled) {
  if (!button) return;
  if (enabled)
    Utils::EnableButton(button, false);
  else
    Utils::DisableButton(button, false);
}

}  // namespace

// A catalog set on the screen wins over the game state's; null when neither is there, which
// callers have to check.
const OnlineAssets* ManageCanvasAvatarShop::Assets() const {
  if (onlineAssets) return onlineAssets;
  const EstadoJuego* state = State();
  return state ? state->onlineAssets : nullptr;
}


void ManageCanvasAvatarShop::OnEnable() {
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  SetNicknameButton(buyNicknameButton.get(), false);
}

void ManageCanvasAvatarShop::Start() {
  // The handlers hold a Ref and test it on each click instead of using a bare `this`, which could
  // be gone by then.
  const eng::Ref<ManageCanvasAvatarShop> self(this);
  if (buyNicknameButton) buyNicknameButton->onClick.AddListener([self] { if (self) self->BuyNicknameButtonClick(); });
  if (closeButton) closeButton->onClick.AddListener([self] { if (self) self->UnloadSceneButtonClick(); });
  RefreshProfileShop();
}

// ---------------------------------------------------------------- drawing

void ManageCanvasAvatarShop::RefreshProfileShop() {
  RefreshNicknameShop();
  RefreshPictureShop();
  RefreshTitleShop();
}

void ManageCanvasAvatarShop::RefreshNicknameShop() {
  const EstadoJuego* state = State();
  // Written without a notification, so OnNicknameValueChanged is called by hand to set the button
  // and the hint.
  if (nicknameInput && state) nicknameInput->SetTextWithoutNotify(state->equipment.playerName);
  OnNicknameValueChanged();
}

void ManageCanvasAvatarShop::RefreshPictureShop() {
  // Emptied before the checks, so without a catalog or game state the list is blank rather than
  // out of date.
  Clean(containerPictures.get());
  const OnlineAssets* assets = Assets();
  const EstadoJuego* state = State();
  if (!assets || !state || !containerPictures || singlePictureTemplate.empty()) return;
  const OnlineAssets::AvatarData* equipped = assets->GetEquippedAvatar();
  const int world = Levels::GetProgressWorld(true);
  const eng::Ref<ManageCanvasAvatarShop> self(this);
  for (int i = 0; i < int(assets->avatars.size()); ++i) {
    const OnlineAssets::AvatarData& avatar = assets->avatars[std::size_t(i)];
    eng::GameObject* row = eng::Instantiate(singlePictureTemplate, containerPictures.get());
    if (!row) return;
    row->name = "Picture_" + std::to_string(i);
    row->SetActive(true);
    if (auto* image = Child(row, kRowMain) ? Child(row, kRowMain)->GetComponent<eng::Image>() : nullptr)
      image->sprite = avatar.avatar;
    const bool isEquipped = equipped && avatar == *equipped;
    // Ownership and equipping decide what the row offers. Owned and worn: only the marker. Owned
    // but not worn: only the equip button. Not owned: the buy button with its price.
    const bool owned = assets->OwnsAvatar(i);
    Show(Child(row, kRowEquipped), isEquipped);
    Show(Child(row, kRowEquip), !isEquipped && owned);
    // Wired even while hidden, since rows differ only in what they show; a redraw makes new rows,
    // so no button collects its handler twice.
    OnClick(Child(row, kRowEquip), [self, i] { if (self) self->EquipPictureButtonClick(i); });
    Show(Child(row, kRowBuy), !owned);
    if (eng::Text* price = TextIn(Child(row, kRowBuy))) price->text = std::to_string(avatar.price);
    OnClick(Child(row, kRowBuy), [self, i] { if (self) self->BuyPictureButtonClick(i); });
    eng::GameObject* lock = Child(row, kRowLock);
    // Reaching the required world is enough: with minWorld 4 the lock shows at world 3 and is gone
    // at 4. It is only drawn here; the buy handler is wired regardless, and the answer of
    // BuyAvatar decides.
    Show(lock, world < avatar.minWorld);
    if (eng::Text* needed = TextIn(Child(lock, kLockText))) needed->text = std::to_string(avatar.minWorld);
  }
}

void ManageCanvasAvatarShop::RefreshTitleShop() {
  Clean(containerTitles.get());
  const OnlineAssets* assets = Assets();
  const EstadoJuego* state = State();
  if (!assets || !state || !containerTitles || singleTitleTemplate.empty()) return;
  const OnlineAssets::SubnameData* equipped = assets->GetEquippedSubname();
  const eng::Ref<ManageCanvasAvatarShop> self(this);
  for (int i = 0; i < int(assets->subnames.size()); ++i) {
    const OnlineAssets::SubnameData& title = assets->subnames[std::size_t(i)];
    eng::GameObject* row = eng::Instantiate(singleTitleTemplate, containerTitles.get());
    if (!row) return;
    row->name = "Title_" + std::to_string(i);
    row->SetActive(true);
    if (eng::GameObject* label = Child(row, kRowMain)) {
      // The label may carry a two-language controller, a plain text or both; each is served if
      // present.
      if (auto* controller = label->GetComponent<MultiLangTextController>())
        controller->UpdateMLTexts(title.subnameES, title.subnameEN);
      if (auto* text = label->GetComponent<eng::Text>()) Utils::AssignColorToTitle(*assets, *text, title);
    }
    const bool isEquipped = equipped && title == *equipped;
    const bool owned = assets->OwnsSubname(i);
    Show(Child(row, kRowEquipped), isEquipped);
    Show(Child(row, kRowEquip), !isEquipped && owned);
    OnClick(Child(row, kRowEquip), [self, i] { if (self) self->EquipTitleButtonClick(i); });
    Show(Child(row, kRowBuy), !owned);
    if (eng::Text* price = TextIn(Child(row, kRowBuy))) price->text = std::to_string(title.price);
    OnClick(Child(row, kRowBuy), [self, i] { if (self) self->BuyTitleButtonClick(i); });
    eng::GameObject* lock = Child(row, kRowLock);
    // Titles are locked by online games played, not by world: with minOnlineGames 10, 9 games show
    // the lock and 10 hide it.
    Show(lock, state->numOnlineGames < title.minOnlineGames);
    if (eng::Text* needed = TextIn(Child(lock, kLockText))) needed->text = std::to_string(title.minOnlineGames);
  }
}

// ---------------------------------------------------------------- nickname

std::string ManageCanvasAvatarShop::TypedNickname() const {
  // Without a field the name is empty, which the nickname rule refuses.
  return nicknameInput ? Nickname::Clean(nicknameInput->text()) : std::string();
}

void ManageCanvasAvatarShop::OnNicknameValueChanged() {
  // The same check as in BuyNicknameButtonClick, so the button is enabled just for names that get
  // past it.
  const EstadoJuego* state = State();
  const bool ok =
      state && Nickname::Check(TypedNickname(), state->equipment.playerName) == Nickname::Verdict::Ok;
  SetNicknameButton(buyNicknameButton.get(), ok);
  ShowHint();
}

void ManageCanvasAvatarShop::ShowHint() {
  if (!nicknameHint) return;
  const EstadoJuego* state = State();
  const Nickname::Verdict verdict = Nickname::Check(TypedNickname(), state ? state->equipment.playerName : "");
  // The unchanged name is how the field starts: nothing to explain then.
  const BilingualText hint =
      verdict == Nickname::Verdict::SameAsCurrent ? BilingualText{} : Nickname::Explain(verdict);
  // An empty hint is written too, which clears the message of an earlier verdict.
  nicknameHint->UpdateMLTexts(hint.spanish, hint.english);
}

void ManageCanvasAvatarShop::BuyNicknameButtonClick() {
  EstadoJuego* state = State();
  const OnlineAssets* assets = Assets();
  // Cleaned once and then used for the check, the purchase and the log, so all three see the same
  // name. The check is repeated since the button's state dates from the last change of the field.
  const std::string name = TypedNickname();
  if (!state || !assets || Nickname::Check(name, state->equipment.playerName) != Nickname::Verdict::Ok) {
    BuyError();
    return;
  }
  if (!assets->BuyNickname(name)) {
    BuyError();
    return;
  }
  BuySuccess("nickname", 0, name);
  SetNicknameButton(buyNicknameButton.get(), false);
}

// ---------------------------------------------------------------- pictures and titles

void ManageCanvasAvatarShop::BuyPictureButtonClick(int index) {
  const OnlineAssets* assets = Assets();
  if (assets && assets->BuyAvatar(index))
    BuySuccess("picture", index, "");
  else
    BuyError();
}

void ManageCanvasAvatarShop::BuyTitleButtonClick(int index) {
  const OnlineAssets* assets = Assets();
  if (assets && assets->BuySubname(index))
    BuySuccess("title", index, "");
  else
    BuyError();
}

void ManageCanvasAvatarShop::EquipPictureButtonClick(int index) {
  const OnlineAssets* assets = Assets();
  // Only what the player owns can be worn.
  if (!assets || !assets->OwnsAvatar(index) || !assets->SetEquippedAvatar(index)) {
    BuyError();
    return;
  }
  EquippedSuccess();
}

void ManageCanvasAvatarShop::EquipTitleButtonClick(int index) {
  const OnlineAssets* assets = Assets();
  // Ownership is tested first, so SetEquippedSubname is not called for a title the player lacks.
  if (!assets || !assets->OwnsSubname(index) || !assets->SetEquippedSubname(index)) {
    BuyError();
    return;
  }
  EquippedSuccess();
}

// ---------------------------------------------------------------- feedback

void ManageCanvasAvatarShop::BuySuccess(const std::string& elementType, int elementIndex, const std::string& name) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(upgradeButtonSFX, 0.5f);
  Post(this, Msg::RefreshCoins);
  // Removes the row whose button is being handled right now; this works because Clean leaves the
  // destruction to the end of the frame. The new row offers the equip button once the catalog
  // reports the item as owned.
  RefreshProfileShop();
  Post(this, Msg::RefreshUserProfile);
  Analytics::LogEvent("buy_player_profile_success",
                      {{"element_type", elementType}, {"element_index", elementIndex}, {"name", name}});
}

// Equipping costs nothing, so unlike BuySuccess it posts no RefreshCoins and logs no purchase.
void ManageCanvasAvatarShop::EquippedSuccess() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(upgradeButtonSFX, 0.5f);
  RefreshProfileShop();
  Post(this, Msg::RefreshUserProfile);
}

// Feedback only: rows, field and coins stay as they were, so no redraw is needed.
void ManageCanvasAvatarShop::BuyError() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(failButtonSFX, 0.5f);
}

void ManageCanvasAvatarShop::UnloadSceneButtonClick() {
  ui::ClickSound();
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}
