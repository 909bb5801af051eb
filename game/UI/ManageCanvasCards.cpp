/*
 * Runs the spell card list, the equipped slots and the detail panel, and carries out unlocking,
 * upgrading, equipping and removing. ShowInfoCardButton is the centre: it sets cardInfoSelected,
 * fills the panel and decides which buttons are enabled, and the successful changes call it again
 * to redraw from the new state. The change methods act on that selection, so a card has to be
 * opened before they do anything useful. Slot pictures are redrawn separately by
 * RefreshEquippedCards. In a first run, messages from the tour call the same handlers in a fixed
 * order.
 */
#include "UI/ManageCanvasCards.h"

#include <eng/render.h>

#include <vector>

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Card.h"
#include "Scriptables/Cards.h"
#include "Services/Analytics.h"
#include "UI/CardInfoUI.h"
#include "UI/CollectionScreens.h"
#include "Utils/Utils.h"

namespace {

constexpr float kClickVolume = 0.7f;
constexpr float kCardVolume = 0.7f;
constexpr float kUpgradeVolume = 0.5f;
constexpr float kWrongVolume = 0.5f;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void Click() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(kClickVolume);
}

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// Accepts a null parent and an index out of range, so lookups can be nested without a test between
// them, as ShowCardAttributes does.
eng::GameObject* Child(eng::GameObject* go, int index) {
  if (!go || index < 0 || index >= go->childCount()) return nullptr;
  return go->GetChild(index);
}

eng::Text* TextOf(eng::GameObject* go) { return go ? go->GetComponent<eng::Text>() : nullptr; }

eng::Button* ButtonOf(const eng::Ref<eng::GameObject>& go) { return go ? go->GetComponent<eng::Button>() : nullptr; }

// Enables or greys out a button in its plain form.
void EnableIf(eng::Button* button, bool on) {
  if (on)
    Utils::EnableButton(button, false);
  else
    Utils::DisableButton(button, false);
}

// Guards the slot numbers handed in by the screen's buttons before they reach the equipment.
bool ValidSlot(int slot) { return slot >= 0 && slot < Equipment::NUM_SLOTS; }

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ManageCanvasCards::OnEnable() {
  if (canvasComp) canvasComp->worldCamera = eng::Ref<eng::Component>(collection::MainMenuCamera());
  // The selection is dropped together with the panel; a card left selected would make
  // Button_RemoveCard open the panel again.
  cardInfoSelected.reset();
  Show(baseCard, false);
  if (scrollView)
    if (auto* scroll = scrollView->GetComponent<eng::ScrollRect>()) {
      scroll->StopMovement();
      scroll->SetHorizontalNormalizedPosition(0);
    }
  RefreshEquippedCards();
}

void ManageCanvasCards::Start() {
  // Bound before the tour is observed, because its first step presses one of these list buttons.
  AddListenersToCardButtons();
  EstadoJuego* state = State();
  if (state && state->isFirstTime) {
    RegisterMessage(Msg::NextSpellsTutorialStep, [this] { NextSpellsTutorialStep(); });
    NotificationCenter::DefaultCenter()->AddObserver(this, Msg::NextSpellsTutorialStep);
    // Remembers that there is an observer to take off, so OnDestroy does nothing outside a first
    // run.
    observingTutorial_ = true;
  }
}

void ManageCanvasCards::OnDestroy() {
  if (!observingTutorial_) return;
  // The centre may already be gone during teardown, hence the test on the pointer.
  if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::NextSpellsTutorialStep);
}

void ManageCanvasCards::AddListenersToCardButtons() {
  if (!scrollView) return;
  const eng::Ref<ManageCanvasCards> self(this);
  for (eng::Button* button : scrollView->GetComponentsInChildren<eng::Button>(true)) {
    // Without this a second call would stack listeners, and one tap would open the card twice.
    button->onClick.RemoveAllListeners();
    const eng::Ref<CardInfoUI> info(button->GetComponent<CardInfoUI>());
    button->onClick.AddListener([self, info] {
      if (self && info) self->ShowInfoCardButton(info.get());
    });
  }
}

// ---------------------------------------------------------------- slots

void ManageCanvasCards::RefreshEquippedCards() {
  EstadoJuego* state = State();
  if (!state || !equipedCardsContainer) return;
  for (int n = 0; n < Equipment::NUM_SLOTS; ++n) {
    eng::GameObject* slot = Child(equipedCardsContainer.get(), n);
    if (!slot) continue;
    const Card* card = state->equipment.GetEquippedCard(n);
    if (auto* image = slot->GetComponent<eng::Image>()) image->sprite = card ? card->cardSprite : noCardSprite;
    const std::vector<eng::Button*> buttons = slot->GetComponentsInChildren<eng::Button>(true);
    // Index 1 is read below, so a slot with fewer than two buttons is left with just its picture
    // updated.
    if (buttons.size() < 2) continue;
    if (card)
      Utils::EnableButton(buttons[1], false);
    else
      Utils::DisableButton(buttons[1], false);
  }
}

// ---------------------------------------------------------------- the detail panel

Card* ManageCanvasCards::SelectedCard() const { return cardInfoSelected ? cardInfoSelected->card() : nullptr; }

// Serves both to open a card and to redraw the open one after a change. The click sound therefore
// plays on those redraws as well.
void ManageCanvasCards::ShowInfoCardButton(CardInfoUI* cardInfo) {
  Click();
  cardInfoSelected = cardInfo;
  const Card* card = SelectedCard();
  // A null entry or one without a card ends here: the selection has been replaced, but the panel
  // keeps its contents. Past this point cardInfo can't be null, as the card was reached through
  // it.
  if (!card) return;
  if (baseCardImage) baseCardImage->sprite = card->cardSprite;
  if (baseCollectedCards) baseCollectedCards->text = CardInfoUI::CopiesText(*card);
  cardInfo->UpdateButtonStatus();
  CheckUnlockOrUpgradeActive(*card);
  if (baseTypeDescription) baseTypeDescription->UpdateMLTexts(card->descriptionHeaderES, card->descriptionHeaderEN);
  if (baseDescription) baseDescription->UpdateMLTexts(card->descriptionES, card->descriptionEN);
  if (baseCardLevel) baseCardLevel->text = LevelCaption(*card, MultiLangTextController::IsEnglish());
  ShowCardAttributes(*card);
  // Decided afresh on each showing, since equipping or removing a card changes the answer while
  // the panel stays open.
  CheckSelectCardButton(*card);
  Show(baseCard, true);
}

void ManageCanvasCards::CheckUnlockOrUpgradeActive(const Card& card) {
  const bool unlocked = CardInfoUI::IsUnlocked(card);
  if (baseCardLevel) baseCardLevel->gameObject()->SetActive(unlocked);
  Show(baseUnlockButton, !unlocked);
  Show(baseUpgradeButton, unlocked);
  // The same as at least CARDS_PER_LEVEL: with 10 to a level, 9 copies leave the buttons grey and
  // 10 enable them.
  const bool enoughCopies = card.GetCollectedCards() > Card::CARDS_PER_LEVEL - 1;
  EnableIf(ButtonOf(baseUnlockButton), enoughCopies);
  EnableIf(ButtonOf(baseUpgradeButton), enoughCopies);
  MultiLangTextController* label =
      baseUpgradeButton ? baseUpgradeButton->GetComponentInChildren<MultiLangTextController>(true) : nullptr;
  // Written back each time because the panel is shared: the label may still read MAX from the card
  // shown before.
  if (label) label->UpdateMLTexts("Mejorar", "Upgrade");
  // Comes after the copies test in order to override it, so a card at its top level stays disabled
  // however many copies are held.
  if (card.IsMaxLevelReached()) {
    if (label) label->UpdateMLTexts("MAX", "MAX");
    Utils::DisableButton(ButtonOf(baseUpgradeButton), false);
  }
}

std::string ManageCanvasCards::LevelCaption(const Card& card, bool english) {
  // Levels are stored from 0, so a stored 0 reads as LEVEL 1 and a stored 9 as LEVEL 10.
  return (english ? "LEVEL " : "NIVEL ") + std::to_string(card.GetActualLevel() + 1);
}

std::string ManageCanvasCards::DurationText(const Card& card) {
  // The base value decides whether there is a duration at all; the number printed is the one for
  // the card's current level. AmountText works the same way.
  return card.baseDuration != 0 ? std::to_string(card.GetActualDuration()) + "s" : "---";
}

std::string ManageCanvasCards::AmountText(const Card& card) {
  if (card.baseAmount == 0) return "---";
  return std::to_string(card.GetActualAmount()) + (card.amountType == Card::AmountType::PERCENTAGE ? "%" : "");
}

void ManageCanvasCards::ShowCardAttributes(const Card& card) {
  if (!baseCardAttributes) return;
  eng::GameObject* duration = Child(baseCardAttributes.get(), 0);
  eng::GameObject* property = Child(baseCardAttributes.get(), 1);
  if (eng::Text* t = TextOf(Child(duration, 0))) t->text = DurationText(card);
  if (auto* name = property ? property->GetComponent<MultiLangTextController>() : nullptr)
    name->UpdateMLTexts(card.propTextES, card.propTextEN);
  if (eng::Text* t = TextOf(Child(property, 0))) t->text = AmountText(card);
}

// Free slots don't count here, so the select button can be enabled with a full set;
// Button_EquipsCard tests for a free slot itself. Without a game state the answer is no.
bool ManageCanvasCards::CanEquip(const Card& card) const {
  if (!CardInfoUI::IsUnlocked(card)) return false;
  const EstadoJuego* state = State();
  if (!state) return false;
  // Compares catalog ids, which keeps one card from filling two slots.
  for (int id : state->equipment.cards)
    if (id == card.id) return false;
  return true;
}

void ManageCanvasCards::CheckSelectCardButton(const Card& card) {
  EnableIf(baseSelectButton.get(), CanEquip(card));
}

// ---------------------------------------------------------------- changes

void ManageCanvasCards::Button_UnlockCard() {
  const Card* card = SelectedCard();
  if (!card) return;
  // Only a locked card with its 10 copies: the tour presses on without looking,
  // and an unlock short of copies would leave a negative count in the save.
  if (CardInfoUI::IsUnlocked(*card) || !card->ReadyToUnlockOrUpgrade()) {
    PlaySfx(wrongSFX, kWrongVolume);
    return;
  }
  PlaySfx(upgradeSFX, kUpgradeVolume);
  ShowUpgradeEffect();
  card->Unlock();
  // Must follow Unlock: the panel then reads the reduced copies and swaps the unlock button for
  // the upgrade one.
  ShowInfoCardButton(cardInfoSelected.get());
  PostRefreshMainInfo();
  Analytics::LogEvent("spell_unlocked");
}

void ManageCanvasCards::Button_EquipsCard() {
  EstadoJuego* state = State();
  const Card* card = SelectedCard();
  if (!state || !card) return;
  // A full set of slots; or a card not owned or already in a slot, which the
  // tour may ask for after an unlock that was refused.
  if (!state->equipment.ExistsFreeCardSlot() || !CanEquip(*card)) {
    PlayButton(wrongSFX, kWrongVolume);
    return;
  }
  Click();
  PlaySfx(cardSFX, kCardVolume);
  // The equipment changes first, as both redraws below read it. The second one also turns the
  // select button off, because the card now sits in a slot.
  state->equipment.AddEquippedCard(*card);
  RefreshEquippedCards();
  ShowInfoCardButton(cardInfoSelected.get());
}

void ManageCanvasCards::Button_UpgradeCard() {
  const Card* card = SelectedCard();
  // UpgradeLevel both tests and performs the upgrade, and its result picks the response. With no
  // card selected the outcome is the same as a refusal.
  if (card && card->UpgradeLevel())
    UpgradeSuccess();
  else
    UpgradeError();
}

void ManageCanvasCards::UpgradeSuccess() {
  ShowInfoCardButton(cardInfoSelected.get());
  PostRefreshMainInfo();
  ShowUpgradeEffect();
  PlaySfx(upgradeSFX, kUpgradeVolume);
  Analytics::LogEvent("spell_upgraded_success");
}

void ManageCanvasCards::UpgradeError() { PlaySfx(wrongSFX, kWrongVolume); }

void ManageCanvasCards::Button_RemoveCard(int slot) {
  Click();
  PlaySfx(cardSFX, kCardVolume);
  EstadoJuego* state = State();
  // The sounds have already played, so a tap on an empty slot is heard but changes nothing. The
  // range test has to precede the lookup.
  if (!state || !ValidSlot(slot) || !state->equipment.GetEquippedCard(slot)) return;
  state->equipment.RemoveEquippedCard(slot);
  RefreshEquippedCards();
  // The open card may be the one just taken out, in which case its select button has to become
  // usable again.
  if (cardInfoSelected) ShowInfoCardButton(cardInfoSelected.get());
}

void ManageCanvasCards::Button_ShowInfoCardEquipped(int slot) {
  Click();
  EstadoJuego* state = State();
  if (!state || !ValidSlot(slot) || !scrollView) return;
  const Card* card = state->equipment.GetEquippedCard(slot);
  if (!card) return;
  // The selection is a list entry rather than a card, so the slot's card is matched by id to its
  // entry in the list. If none matches, the panel stays as it is.
  for (CardInfoUI* info : scrollView->GetComponentsInChildren<CardInfoUI>(true))
    if (info->cardId == card->id) {
      ShowInfoCardButton(info);
      return;
    }
}

void ManageCanvasCards::ShowUpgradeEffect() {
  if (!upgradeVFX) return;
  // Started again when it is still showing the last one.
  upgradeVFX->SetActive(false);
  upgradeVFX->SetActive(true);
}

void ManageCanvasCards::PostRefreshMainInfo() {
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshMainInfo);
}

void ManageCanvasCards::PlayButton(const Clip& clip, float volume) const {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(clip, volume);
}

void ManageCanvasCards::PlaySfx(const Clip& clip, float volume) const {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

// ---------------------------------------------------------------- the first-run tour

void ManageCanvasCards::NextSpellsTutorialStep() {
  // Counted first: the last step unloads the screen, and this with it.
  const int step = tutorialStep++;
  // The counter starts at 0, so four messages walk through open, unlock, equip and close; later
  // ones fall to the default and do nothing.
  switch (step) {
    case 0:
      if (scrollView) {
        const std::vector<eng::Button*> buttons = scrollView->GetComponentsInChildren<eng::Button>(false);
        // Invoking the button's own click takes the same path as a tap, which sets the selection
        // that the next two steps rely on.
        if (!buttons.empty()) buttons.front()->onClick.Invoke();
      }
      break;
    case 1:
      Button_UnlockCard();
      break;
    case 2:
      Button_EquipsCard();
      break;
    case 3:
      // Unsubscribed before the screen unloads, and the flag cleared with it, so that OnDestroy
      // doesn't remove the observer a second time.
      if (auto* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::NextSpellsTutorialStep);
      observingTutorial_ = false;
      UnloadScene();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- closing

void ManageCanvasCards::UnloadScene() {
  Click();
  collection::CloseScreen(kSceneName);
}
