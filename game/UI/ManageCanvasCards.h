#pragma once
// The spell cards screen, over the main menu, the campaign map or the online
// lobby: one horizontal list of the 25 spell cards, the player's four card
// slots and a detail panel for one card. From the panel the player unlocks a
// card with 10 copies, upgrades an owned card with 10 copies a level up to
// level 10 and puts an owned card into the first free slot; a tap on a slot
// opens its card and each slot has a remove button. Spell cards cost no
// coins: the screen only tells the main menu to redraw its markers.
//
// Guarantees:
// - Every change goes through the card and equipment rules, which save it.
// - An unlock, an equip or an upgrade the card is not ready for plays the
//   wrong sound and changes nothing, whoever asks (the panel's buttons, which
//   are disabled then, or the first-run tour, which presses on regardless).
// - The open card is held by a checked handle to its list button, and the
//   card itself by catalog id (CardInfoUI), never by pointer across frames.
// - During the first run the menu tour drives the screen with
//   "NextSpellsTutorialStep": open the first card, unlock it, equip it, close.
//
// Card slot n is child n of equipedCardsContainer: the slot's own image and
// button show its card (a tap opens it); the second button of the slot's
// hierarchy is its remove button.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>

class Card;
class CardInfoUI;
class MultiLangTextController;

class ManageCanvasCards : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasCardsScene";

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::GameObject> baseCard;               // the detail panel
  eng::Ref<eng::GameObject> equipedCardsContainer;  // the four card slots
  std::string noCardSprite;                         // an empty slot's picture
  eng::Ref<eng::GameObject> scrollView;             // the list: a horizontal ScrollRect of CardInfoUI buttons
  eng::Ref<eng::GameObject> upgradeVFX;             // switched on at an unlock or upgrade; hides itself
  Clip upgradeSFX, cardSFX, wrongSFX;
  eng::Ref<eng::Image> baseCardImage;
  eng::Ref<eng::Text> baseCollectedCards;
  eng::Ref<eng::GameObject> baseUnlockButton, baseUpgradeButton;  // the upgrade label is two-language
  eng::Ref<MultiLangTextController> baseTypeDescription, baseDescription;
  eng::Ref<eng::Button> baseSelectButton;
  // Child 0 holds the duration text (its child 0); child 1 is the
  // two-language property name and holds the amount text (its child 0).
  eng::Ref<eng::GameObject> baseCardAttributes;
  eng::Ref<eng::Text> baseCardLevel;

  // ---- state ----
  eng::Ref<CardInfoUI> cardInfoSelected;  // the open card; none while the panel is closed
  int tutorialStep = 0;                   // the next step of the spells tour

  // ---- lifecycle ----
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

  // ---- bound to the screen's buttons ----
  void Button_UnlockCard();
  void Button_EquipsCard();
  void Button_UpgradeCard();
  void Button_RemoveCard(int slot);
  void Button_ShowInfoCardEquipped(int slot);
  void UnloadScene();
  // A list button: opens its card in the detail panel.
  void ShowInfoCardButton(CardInfoUI* cardInfo);

  // ---- the screen's steps ----
  void AddListenersToCardButtons();
  void RefreshEquippedCards();
  void CheckUnlockOrUpgradeActive(const Card& card);
  void ShowCardAttributes(const Card& card);
  void CheckSelectCardButton(const Card& card);
  void UpgradeSuccess();
  void UpgradeError();
  // The first-run tour's steps, one per message.
  void NextSpellsTutorialStep();

  // The level caption: "NIVEL " / "LEVEL " and the level counted from 1.
  static std::string LevelCaption(const Card& card, bool english);
  // The duration "12s", or "---" for a card without one.
  static std::string DurationText(const Card& card);
  // The amount "25" or "25%", or "---" for a card without one.
  static std::string AmountText(const Card& card);

 private:
  Card* SelectedCard() const;
  // Whether the open card may go into a slot: owned and in none of them.
  bool CanEquip(const Card& card) const;
  void PlayButton(const Clip& clip, float volume) const;
  void PlaySfx(const Clip& clip, float volume) const;
  void ShowUpgradeEffect();
  void PostRefreshMainInfo();

  bool observingTutorial_ = false;
};
