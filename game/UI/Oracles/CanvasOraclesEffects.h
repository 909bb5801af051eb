#pragma once
// Every animation of the Oracles screen: the panels that slide in and out,
// the round counter, the four cards dealt, floating, turned and dropped, the
// pulse of a prize just won, the blink of the bonus-round track, the
// game-over and collect panels and the shake that refuses a continue. It
// holds no rules: ManageCanvasOracles, on the same object, calls it and waits
// for the routines it needs finished.
//
// Guarantees:
// - every move, scale and fade is linear in game time and ends exactly on its
//   target; a routine whose object goes away ends quietly, and so does a fade
//   whose image, text or outline is destroyed on the way;
// - at most one bonus blink runs: it is started and stopped only here, through
//   the one handle `coroutineBonusRound`, so a bonus round that is over never
//   keeps blinking, and a new blink stops the one before;
// - the cards can be pressed only between the end of a deal and the next pick.
//
// Positions are anchored positions on the screen's layout grid (kGrid
// reference pixels a step); "world" moves are in world units of a tenth of
// an eighth of
// the screen's height (kWorldUnit reference pixels).
//
// A card is a button whose child "Turn" carries the back's image and, as its
// own child, the face: the card is dealt, floated and wobbled, its Turn is
// turned over.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <memory>

class CanvasOraclesEffects : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr float kGrid = 3.2f;      // reference pixels per layout step
  static constexpr float kWorldUnit = 135;  // reference pixels per world unit
  static constexpr int kCards = 4;
  static constexpr int kBonusElements = 12;  // bonus rounds 5, 10, ..., 60

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::GameObject> baseCards;  // child i is card i
  eng::Ref<eng::GameObject> baseRewards;
  eng::Ref<eng::GameObject> baseRounds;
  eng::Ref<eng::GameObject> baseBonus;
  eng::Ref<eng::GameObject> baseInstructions;
  eng::Ref<eng::GameObject> buttonHelp;
  eng::Ref<eng::GameObject> baseParticles;
  eng::Ref<eng::GameObject> baseGetPrizes;  // child 0: the dialog box
  eng::Ref<eng::GameObject> baseGameOver;   // children 1 and 2 fade with it
  eng::Ref<eng::GameObject> buttonGiveUp, buttonContinue;
  eng::Ref<eng::RectTransform> buttonGiveUpRT, buttonContinueRT;
  eng::Ref<eng::GameObject> adIco;
  eng::Ref<eng::Image> gradientHole;
  eng::Ref<eng::Text> prevRoundText, currentRoundText, nextRoundText;
  eng::Ref<eng::GameObject> contentRoundElements;  // element k: bonus round 5(k+1); its child 0 the highlight
  eng::Coroutine coroutineBonusRound;
  std::array<eng::Coroutine, kCards> coroutinesFloatEffectCards;
  std::array<eng::Coroutine, kCards> coroutinesRotateEffectCards;
  eng::Ref<eng::GameObject> continueButtonMoneyValue, continueButtonMoneyImage;
  Clip failedBuySFX;

  void OnEnable() override;

  // ---- panels ----
  eng::Routine ShowBaseRounds();
  eng::Routine HideBaseRounds();
  eng::Routine ShowBaseRewards();
  eng::Routine HideBaseRewards();
  eng::Routine ShowBaseBonus();
  eng::Routine HideBaseBonus();
  void ShowHelpButton();
  eng::Routine HideHelpButton();
  eng::Routine ShowBaseInstructions();
  eng::Routine HideBaseInstructions();
  eng::Routine ShowGetPrizesPanel();
  eng::Routine HideGetPrizesPanel();
  // The continue button only while fewer than 2 continues were used, with
  // the ad mark only before the first.
  eng::Routine ShowBaseGameOver(int numContinuesUsed);
  eng::Routine HideBaseGameOver();
  eng::Routine RefreshRoundCounter(int roundCounter);
  eng::Routine AddPrizeEffect(eng::GameObject* entry);

  // ---- the bonus-round track ----
  // Endless: the highlight of element k shown 0.4 s, hidden 0.4 s.
  eng::Routine StartBonusRoundEffectsCoroutine(int roundBonusCounter);
  // Stops any blink running and starts element k's, keeping its handle.
  void StartBonusRoundEffects(int roundBonusCounter);
  // Stops the blink; element k stays lit and dims to 0.3 in 0.2 s.
  void StopBonusRoundEffects(int roundBonusCounter);
  // Element k of the track, or null.
  eng::GameObject* BonusElement(int k) const;

  eng::Routine NoMoneyToContinue();

  // ---- the cards ----
  eng::Routine ShowCurrentHand();
  void InitRandomMovementsCards();
  void StopRandomMovementsCards();
  void HideNotSelectedCards(int selectedCard);
  void ShowNotSelectedCards(int selectedCard);
  eng::Routine ShowSelectedCard(int selectedCard, bool isDeathCard);
  void HideCardsToNextRound();
  eng::Routine ShowHideCard(eng::GameObject* card, int cardIndex, float duration);
  // Turns the object by the Euler angles (degrees; y turns it over, z about
  // the screen's normal); past half the time the face of a card shows.
  eng::Routine Rotate(eng::GameObject* objectToRotate, eng::Vector3 angles, float duration);
  static void ShowCardPrize(eng::GameObject* card);

  // Card i, its turning leaf and its face (null when missing).
  eng::GameObject* Card(int i) const;
  static eng::GameObject* TurnOf(eng::GameObject* card);
  static eng::GameObject* FaceOf(eng::GameObject* card);
  // How far a card is turned over: 0 face down, 180 face up.
  static float TurnedDegrees(eng::GameObject* card);

  static eng::Vector3 At(float x, float y) { return {x * kGrid, y * kGrid, 0}; }
  static void SetCardsPressable(eng::GameObject* baseCards, bool on);

 private:
  eng::Vector3 RowPoint(eng::Vector3 localOffset) const;
  float WorldUnits(float units) const;
  void StartSideTween(eng::Routine routine);
};
