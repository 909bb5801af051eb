/*
 * Plays the screen's motions as coroutines built from TweenyCodeIA tweens. A typical routine sets
 * a start pose, launches secondary tweens through StartSideTween and awaits one of equal length,
 * so its caller resumes when the visible motion is done. Endless motions, the bonus blink and the
 * cards' float and wobble, are kept in handles so that they can be stopped and replaced. A round
 * of cards runs from ShowCurrentHand through HideNotSelectedCards, ShowSelectedCard and
 * ShowNotSelectedCards to HideCardsToNextRound.
 */
#include "UI/Oracles/CanvasOraclesEffects.h"

#include <cmath>
#include <numbers>
#include <string>

#include "DMComponents/TweenyCodeIA.h"
#include "Managers/SoundManager.h"

namespace {

using eng::GameObject;
using eng::Vector3;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void SetActive(const eng::Ref<GameObject>& go, bool on) { SetActive(go.get(), on); }

void Place(GameObject* go, Vector3 at) {
  if (eng::RectTransform* rt = go ? eng::RectTransform::Of(go) : nullptr) rt->SetAnchoredPosition(at.xy());
}

void SetScale(GameObject* go, Vector3 scale) {
  if (go) go->transform().SetLocalScale(scale);
}

Vector3 Uniform(float s) { return {s, s, s}; }
Vector3 Flat(float s) { return {s, s, 1}; }

void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (text) text->text = value;
}

// The turn of a card's leaf about y, read back from its width: 0..180 degrees.
float TurnFromScale(float scaleX) { return std::acos(std::fmax(-1.f, std::fmin(1.f, scaleX))) / kDegToRad; }

// The normalised blend of two turns about one axis, as an angle in degrees.
float BlendTurn(float fromDeg, float toDeg, float t) {
  // Half angles are blended as the two parts of a quaternion, and atan2 makes normalising
  // unnecessary. From 0 to 180 at t = 0.25 the parts are 0.75 and 0.25, giving about 36.9 degrees
  // rather than 45; at t = 0.5 they are equal, giving exactly 90.
  const float a = fromDeg * kDegToRad / 2, b = toDeg * kDegToRad / 2;
  const float w = (1 - t) * std::cos(a) + t * std::cos(b);
  const float s = (1 - t) * std::sin(a) + t * std::sin(b);
  return 2 * std::atan2(s, w) / kDegToRad;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void CanvasOraclesEffects::OnEnable() {
  // Round 1 has no round before it, so the left number is blank; RefreshRoundCounter(1) sets the
  // same three texts.
  SetText(prevRoundText, "");
  SetText(currentRoundText, "1");
  SetText(nextRoundText, "2");
  if (!contentRoundElements) return;
  for (GameObject* element : contentRoundElements->children())
    TweenyCodeIA::FadeInAllColors(element, 0.05f, 0, 1);
}

void CanvasOraclesEffects::StartSideTween(eng::Routine routine) {
  // While the screen is inactive the routine is dropped, not queued, so its end pose is not
  // applied later.
  if (gameObject()->activeInHierarchy()) StartCoroutine(std::move(routine));
}

// ---------------------------------------------------------------- panels

eng::Routine CanvasOraclesEffects::ShowBaseRounds() {
  // The local reference keeps following this panel across the suspensions, even if the member is
  // pointed at another object meanwhile. The other panel routines do the same.
  const eng::Ref<GameObject> panel = baseRounds;
  if (!panel) co_return;
  // The start pose is set before activation so that the panel does not flash at its old place and
  // size. Move and scale both last 0.15 s, so awaiting the scale covers the move.
  Place(panel.get(), At(0, 50));
  SetScale(panel.get(), Uniform(0));
  panel->SetActive(true);
  StartSideTween(TweenyCodeIA::MoverGameObjectRT(panel.get(), At(0, 0), 0.15f));
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(0.8f), 0.15f);
}

eng::Routine CanvasOraclesEffects::HideBaseRounds() {
  const eng::Ref<GameObject> panel = baseRounds;
  if (!panel) co_return;
  StartSideTween(TweenyCodeIA::MoverGameObjectRT(panel.get(), At(0, 50), 0.15f));
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Uniform(0), 0.15f);
  SetActive(panel, false);
}

eng::Routine CanvasOraclesEffects::ShowBaseRewards() {
  const eng::Ref<GameObject> panel = baseRewards;
  if (!panel) co_return;
  Place(panel.get(), At(-140, 12));
  panel->SetActive(true);
  // The slide slows as it arrives: 150 grid steps in 0.15 s, then the last 20 in 0.05 s, which is
  // 1000 and then 400 steps a second.
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(10, 8), 0.15f);
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(30, 8), 0.05f);
}

eng::Routine CanvasOraclesEffects::HideBaseRewards() {
  const eng::Ref<GameObject> panel = baseRewards;
  if (!panel) co_return;
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(30, 12), 0.05f);
  StartSideTween(TweenyCodeIA::MoverGameObjectRT(panel.get(), At(-130, 12), 0.15f));
  SetActive(panel, false);
}

eng::Routine CanvasOraclesEffects::ShowBaseBonus() {
  const eng::Ref<GameObject> panel = baseBonus;
  if (!panel) co_return;
  Place(panel.get(), At(130, 12));
  panel->SetActive(true);
  // Overshoots the resting place by 25 grid steps, 80 reference pixels, and the next line brings
  // it back.
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(-45, 12), 0.15f);
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(-20, 12), 0.05f);
}

eng::Routine CanvasOraclesEffects::HideBaseBonus() {
  const eng::Ref<GameObject> panel = baseBonus;
  if (!panel) co_return;
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(-20, 12), 0.05f);
  co_await TweenyCodeIA::MoverGameObjectRT(panel.get(), At(130, 12), 0.15f);
  SetActive(panel, false);
}

void CanvasOraclesEffects::ShowHelpButton() {
  if (!buttonHelp) return;
  buttonHelp->SetActive(true);
  TweenyCodeIA::FadeInAllColors(buttonHelp.get(), 0.2f, 0, 1);
}

eng::Routine CanvasOraclesEffects::HideHelpButton() {
  const eng::Ref<GameObject> button = buttonHelp;
  if (!button) co_return;
  TweenyCodeIA::FadeOutAllColors(button.get(), 0.2f, 1, 0);
  // The fade is started without being awaited, so this wait of the same length keeps the button
  // active until it has faded.
  co_await eng::WaitForSeconds{0.2f};
  SetActive(button, false);
}

eng::Routine CanvasOraclesEffects::ShowBaseInstructions() {
  const eng::Ref<GameObject> panel = baseInstructions;
  if (!panel) co_return;
  // Starts 20 x 135 = 2700 local units above the card row. The panel drops to 270 while shrinking
  // to 0.7, then reaches the row while swelling to 1.6 and settles at 1.5. RowPoint is asked again
  // for each leg, so a moved row is taken into account.
  panel->transform().SetPosition(RowPoint({0, 20 * kWorldUnit, 0}));
  SetScale(panel.get(), Uniform(1));
  panel->SetActive(true);
  StartSideTween(TweenyCodeIA::MoverGameObject(panel.get(), RowPoint({0, 2 * kWorldUnit, 0}), 0.2f));
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(0.7f), 0.2f);
  StartSideTween(TweenyCodeIA::MoverGameObject(panel.get(), RowPoint({0, 0, 0}), 0.15f));
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(1.6f), 0.15f);
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(1.5f), 0.05f);
}

eng::Routine CanvasOraclesEffects::HideBaseInstructions() {
  const eng::Ref<GameObject> panel = baseInstructions;
  if (!panel) co_return;
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(1.6f), 0.05f);
  StartSideTween(TweenyCodeIA::MoverGameObject(panel.get(), RowPoint({0, 2 * kWorldUnit, 0}), 0.15f));
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(0.5f), 0.15f);
  StartSideTween(TweenyCodeIA::MoverGameObject(panel.get(), RowPoint({0, 20 * kWorldUnit, 0}), 0.2f));
  co_await TweenyCodeIA::ScaleGameObject(panel.get(), Flat(0.1f), 0.2f);
  SetActive(panel, false);
}

eng::Routine CanvasOraclesEffects::ShowGetPrizesPanel() {
  const eng::Ref<GameObject> panel = baseGetPrizes;
  if (!panel) co_return;
  const eng::Ref<GameObject> box(panel->childCount() > 0 ? panel->GetChild(0) : nullptr);
  SetScale(box.get(), Uniform(0.2f));
  panel->SetActive(true);
  // The panel stops at 0.6 while its box goes on to full opacity. HideGetPrizesPanel fades out
  // from these same two values, so changing one here means changing it there.
  TweenyCodeIA::FadeInAllColors(panel.get(), 0.15f, 0, 0.6f);
  // A panel without a box is still shown, only without the pop.
  if (!box) co_return;
  TweenyCodeIA::FadeInAllColors(box.get(), 0.15f, 0.2f, 1);
  co_await TweenyCodeIA::ScaleGameObject(box.get(), Flat(1.1f), 0.15f);
  co_await TweenyCodeIA::ScaleGameObject(box.get(), Uniform(1), 0.05f);
}

eng::Routine CanvasOraclesEffects::HideGetPrizesPanel() {
  const eng::Ref<GameObject> panel = baseGetPrizes;
  if (!panel) co_return;
  const eng::Ref<GameObject> box(panel->childCount() > 0 ? panel->GetChild(0) : nullptr);
  if (box) {
    co_await TweenyCodeIA::ScaleGameObject(box.get(), Flat(1.1f), 0.05f);
    StartSideTween(TweenyCodeIA::ScaleGameObject(box.get(), Flat(0.2f), 0.15f));
    TweenyCodeIA::FadeOutAllColors(box.get(), 0.15f, 1, 0.2f);
  }
  if (panel) TweenyCodeIA::FadeOutAllColors(panel.get(), 0.15f, 0.6f, 0);
  // Neither the fades nor the box's shrink is awaited, so this wait gives them their 0.15 s before
  // the panel is switched off.
  co_await eng::WaitForSeconds{0.15f};
  SetActive(panel, false);
}

eng::Routine CanvasOraclesEffects::ShowBaseGameOver(int numContinuesUsed) {
  const eng::Ref<GameObject> panel = baseGameOver;
  if (!panel) co_return;
  // With 0 continues used the button carries the ad mark and no price, with 1 the price and no ad
  // mark, and with 2 or more it is hidden, leaving only the give-up button.
  SetActive(buttonContinue, numContinuesUsed < 2);
  SetActive(adIco, numContinuesUsed == 0);
  // The price shows where ad coins pay: the second continue.
  SetActive(continueButtonMoneyValue ? continueButtonMoneyValue->parent() : nullptr, numContinuesUsed == 1);
  // Both buttons are parked below their places before the panel appears; they slide up one after
  // the other once the gradient has faded in, give-up first.
  Place(buttonGiveUp.get(), At(-120, -300));
  Place(buttonContinue.get(), At(100, -300));
  panel->SetActive(true);
  for (int i : {1, 2})
    if (i < panel->childCount()) TweenyCodeIA::FadeInAllColors(panel->GetChild(i), 0.4f, 0, 1);
  if (gradientHole) co_await TweenyCodeIA::Fade(gradientHole.get(), 0.4f, 0, 0.8f);
  co_await TweenyCodeIA::MoverGameObjectRT(buttonGiveUp.get(), At(-120, 60), 0.2f);
  co_await TweenyCodeIA::MoverGameObjectRT(buttonContinue.get(), At(100, 52), 0.2f);
}

eng::Routine CanvasOraclesEffects::HideBaseGameOver() {
  const eng::Ref<GameObject> panel = baseGameOver;
  if (!panel) co_return;
  co_await TweenyCodeIA::MoverGameObjectRT(buttonGiveUp.get(), At(-120, -300), 0.2f);
  co_await TweenyCodeIA::MoverGameObjectRT(buttonContinue.get(), At(100, -300), 0.2f);
  // The panel may have been destroyed during the two slides, and the loop below reads its
  // children.
  if (!panel) co_return;
  for (int i : {1, 2})
    if (i < panel->childCount()) TweenyCodeIA::FadeOutAllColors(panel->GetChild(i), 0.4f, 1, 0);
  if (gradientHole) co_await TweenyCodeIA::Fade(gradientHole.get(), 0.4f, 0.8f, 0);
  SetActive(panel, false);
}

eng::Routine CanvasOraclesEffects::RefreshRoundCounter(int roundCounter) {
  if (roundCounter == 1) {
    SetText(prevRoundText, "");
    SetText(currentRoundText, "1");
    SetText(nextRoundText, "2");
    co_return;
  }
  const eng::WaitForSeconds step{0.1f};
  const auto fade = [this](const eng::Ref<eng::Text>& text, float from, float to) {
    if (text) StartSideTween(TweenyCodeIA::Fade(text.get(), 0.1f, from, to));
  };
  // Each number is replaced at the end of its fade-out, and the change runs from left to right in
  // steps of 0.1 s. For round 5 the texts become 4, 5 and 6. The last fade-in is only started
  // here, so it is still running when the routine returns.
  fade(prevRoundText, 1, 0);
  co_await step;
  SetText(prevRoundText, std::to_string(roundCounter - 1));
  fade(prevRoundText, 0, 1);
  fade(currentRoundText, 1, 0);
  co_await step;
  SetText(currentRoundText, std::to_string(roundCounter));
  fade(currentRoundText, 0, 1);
  fade(nextRoundText, 1, 0);
  co_await step;
  SetText(nextRoundText, std::to_string(roundCounter + 1));
  fade(nextRoundText, 0, 1);
}

eng::Routine CanvasOraclesEffects::AddPrizeEffect(GameObject* entry) {
  const eng::Ref<GameObject> target(entry);
  if (!target) co_return;
  co_await TweenyCodeIA::ScaleGameObject(target.get(), Uniform(1.4f), 0.08f);
  co_await TweenyCodeIA::ScaleGameObject(target.get(), Uniform(1), 0.08f);
}

// ---------------------------------------------------------------- the bonus-round track

GameObject* CanvasOraclesEffects::BonusElement(int k) const {
  if (!contentRoundElements || k < 0 || k >= contentRoundElements->childCount()) return nullptr;
  return contentRoundElements->GetChild(k);
}

eng::Routine CanvasOraclesEffects::StartBonusRoundEffectsCoroutine(int roundBonusCounter) {
  GameObject* element = BonusElement(roundBonusCounter);
  // The raw element pointer is used only before the first suspension; the highlight is held in a
  // reference and checked after every beat, because the track can be destroyed while the blink
  // waits.
  const eng::Ref<GameObject> highlight(element && element->childCount() > 0 ? element->GetChild(0) : nullptr);
  if (!highlight) co_return;
  const eng::WaitForSeconds beat{0.4f};
  for (;;) {
    highlight->SetActive(true);
    co_await beat;
    if (!highlight) co_return;
    highlight->SetActive(false);
    co_await beat;
    if (!highlight) co_return;
  }
}

void CanvasOraclesEffects::StartBonusRoundEffects(int roundBonusCounter) {
  if (coroutineBonusRound) StopCoroutine(coroutineBonusRound);
  // Cleared before the activity check, so that an inactive screen is not left with the handle of a
  // stopped blink.
  coroutineBonusRound = {};
  if (!gameObject()->activeInHierarchy()) return;
  coroutineBonusRound = StartCoroutine(StartBonusRoundEffectsCoroutine(roundBonusCounter));
}

void CanvasOraclesEffects::StopBonusRoundEffects(int roundBonusCounter) {
  if (coroutineBonusRound) StopCoroutine(coroutineBonusRound);
  coroutineBonusRound = {};
  GameObject* element = BonusElement(roundBonusCounter);
  if (!element || element->isBeingDestroyed()) return;
  // The blink may have been stopped in its hidden half, so the highlight is switched on again
  // before the element dims.
  if (element->childCount() > 0) element->GetChild(0)->SetActive(true);
  TweenyCodeIA::FadeOutAllColors(element, 0.2f, 1, 0.3f);
}

eng::Routine CanvasOraclesEffects::NoMoneyToContinue() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(failedBuySFX, 0.2f);
  const eng::Ref<GameObject> value = continueButtonMoneyValue, icon = continueButtonMoneyImage;
  if (value) StartSideTween(TweenyCodeIA::ScaleGameObject(value.get(), Uniform(1.5f), 0.2f));
  // The icon's tween is the awaited one, so it sets the pace for the price text, which grows and
  // shrinks beside it.
  if (icon) co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(1.5f), 0.2f);
  if (value) StartSideTween(TweenyCodeIA::ScaleGameObject(value.get(), Uniform(1), 0.2f));
  if (icon) co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(1), 0.2f);
}

// ---------------------------------------------------------------- the cards

GameObject* CanvasOraclesEffects::Card(int i) const {
  if (!baseCards || i < 0 || i >= baseCards->childCount()) return nullptr;
  return baseCards->GetChild(i);
}

GameObject* CanvasOraclesEffects::TurnOf(GameObject* card) { return card ? card->FindChild("Turn") : nullptr; }

GameObject* CanvasOraclesEffects::FaceOf(GameObject* card) {
  GameObject* turn = TurnOf(card);
  if (!turn) return nullptr;
  // Children already being destroyed are passed over, so a face that has just replaced another is
  // the one found. An inactive face counts too, since it is hidden until ShowCardPrize.
  for (GameObject* child : turn->children())
    if (child && !child->isBeingDestroyed()) return child;
  return nullptr;
}

float CanvasOraclesEffects::TurnedDegrees(GameObject* card) {
  GameObject* turn = TurnOf(card);
  return turn ? TurnFromScale(turn->transform().localScale().x) : 0;
}

void CanvasOraclesEffects::SetCardsPressable(GameObject* cards, bool on) {
  if (!cards) return;
  for (GameObject* card : cards->children())
    if (auto* button = card ? card->GetComponent<eng::Button>() : nullptr) button->interactable = on;
}

Vector3 CanvasOraclesEffects::RowPoint(Vector3 localOffset) const {
  // Without a card row the offset itself is returned as the world point.
  if (!baseCards) return localOffset;
  return baseCards->transform().TransformPoint(localOffset);
}

float CanvasOraclesEffects::WorldUnits(float units) const {
  // Scales a distance by the row's size on screen; the absolute value keeps it positive under a
  // mirrored parent. At scale 1, 0.06 units become 8.1.
  const float scale = baseCards ? std::abs(baseCards->transform().lossyScale().y) : 1;
  return units * kWorldUnit * scale;
}

eng::Routine CanvasOraclesEffects::ShowCurrentHand() {
  const eng::Ref<GameObject> cards = baseCards;
  if (!cards) co_return;
  for (int i = 0; i < cards->childCount(); ++i) {
    const eng::Ref<GameObject> card(cards->GetChild(i));
    // Four cards land at -165, -55, 55 and 165 grid steps, centred on the row.
    const float x = 110.f * float(i) - 165.f;
    StartSideTween(TweenyCodeIA::MoverGameObjectRT(card.get(), At(x, 40), 0.1f));
    co_await TweenyCodeIA::ScaleGameObject(card.get(), Uniform(1), 0.1f);
    // A card destroyed during the deal ends it here, so the floating does not start and the cards
    // are not made pressable.
    if (!card) co_return;
    // The card settles from 40 down to 13.5 while the next one is already being dealt.
    StartSideTween(TweenyCodeIA::MoverGameObjectRT(card.get(), At(x, 13.5f), 0.05f));
    if (!cards) co_return;
  }
  // Gives the last card's 0.05 s drop time to finish before the floating starts.
  co_await eng::WaitForSeconds{0.1f};
  InitRandomMovementsCards();
}

void CanvasOraclesEffects::InitRandomMovementsCards() {
  // Old loops are stopped first; overwriting their handles would leave them running with no way to
  // stop them.
  StopRandomMovementsCards();
  if (!gameObject()->activeInHierarchy()) return;
  for (int i = 0; i < kCards; ++i) {
    GameObject* card = Card(i);
    if (!card) continue;
    coroutinesFloatEffectCards[std::size_t(i)] = StartCoroutine(TweenyCodeIA::Floating(card, WorldUnits(0.06f)));
    coroutinesRotateEffectCards[std::size_t(i)] = StartCoroutine(TweenyCodeIA::Rotating(card, 6, 0.6f));
  }
  SetCardsPressable(baseCards.get(), true);
}

void CanvasOraclesEffects::StopRandomMovementsCards() {
  for (int i = 0; i < kCards; ++i) {
    eng::Coroutine& floating = coroutinesFloatEffectCards[std::size_t(i)];
    eng::Coroutine& rotating = coroutinesRotateEffectCards[std::size_t(i)];
    if (floating) StopCoroutine(floating);
    if (rotating) StopCoroutine(rotating);
    floating = rotating = {};
  }
}

void CanvasOraclesEffects::HideNotSelectedCards(int selectedCard) {
  // Presses are switched off before anything moves, so a second card cannot be picked while the
  // others drop.
  SetCardsPressable(baseCards.get(), false);
  const float drop = WorldUnits(2.5f);
  for (int i = 0; i < kCards; ++i) {
    GameObject* card = Card(i);
    if (!card || i == selectedCard) continue;
    // Only the height changes, so each card falls straight down from wherever its floating had
    // brought it.
    const Vector3 at = card->transform().position();
    StartSideTween(TweenyCodeIA::MoverGameObject(card, {at.x, at.y - drop, at.z}, 0.2f));
  }
}

void CanvasOraclesEffects::ShowNotSelectedCards(int selectedCard) {
  for (int i = 0; i < kCards; ++i) {
    GameObject* card = Card(i);
    // The cards are turned over where they are; nothing here moves them back into the row.
    if (card && i != selectedCard) StartSideTween(ShowHideCard(card, i, 0.2f));
  }
}

eng::Routine CanvasOraclesEffects::ShowSelectedCard(int selectedCard, bool isDeathCard) {
  const eng::Ref<GameObject> card(Card(selectedCard));
  if (!card) co_return;
  // The move, the turn and the scaling all take 0.2 s, so the awaited scaling marks the end of all
  // three. The target is 135 / 1.5 = 90 local units above the row's origin.
  StartSideTween(TweenyCodeIA::MoverGameObject(card.get(), RowPoint({0, kWorldUnit / 1.5f, 0}), 0.2f));
  StartSideTween(ShowHideCard(card.get(), selectedCard, 0.2f));
  co_await TweenyCodeIA::ScaleGameObject(card.get(), Flat(1.2f), 0.2f);
  if (!card) co_return;
  const std::size_t slot = std::size_t(selectedCard);
  // The loops from the deal are replaced only after the move, with a smaller float (0.05 against
  // 0.06). The new handles go in the same slots, so StopRandomMovementsCards ends these as well.
  if (coroutinesFloatEffectCards[slot]) StopCoroutine(coroutinesFloatEffectCards[slot]);
  if (coroutinesRotateEffectCards[slot]) StopCoroutine(coroutinesRotateEffectCards[slot]);
  coroutinesFloatEffectCards[slot] = StartCoroutine(TweenyCodeIA::Floating(card.get(), WorldUnits(0.05f)));
  coroutinesRotateEffectCards[slot] = StartCoroutine(TweenyCodeIA::Rotating(card.get(), 5, 0.4f));
  SetActive(baseParticles, !isDeathCard);
}

void CanvasOraclesEffects::HideCardsToNextRound() {
  // The endless loops are stopped first so that they do not act on the cards while these slide
  // away. Pressing stays as it was, and only the next InitRandomMovementsCards turns it on.
  StopRandomMovementsCards();
  SetActive(baseParticles, false);
  for (int i = 0; i < kCards; ++i) {
    GameObject* card = Card(i);
    if (!card) continue;
    StartSideTween(TweenyCodeIA::MoverGameObjectRT(card, At(0, -300), 0.2f));
    StartSideTween(TweenyCodeIA::ScaleGameObject(card, Flat(0.4f), 0.2f));
  }
}

eng::Routine CanvasOraclesEffects::ShowHideCard(GameObject* card, int, float duration) {
  co_await Rotate(card, {0, 180, 0}, duration);
}

eng::Routine CanvasOraclesEffects::Rotate(GameObject* objectToRotate, Vector3 angles, float duration) {
  const eng::Ref<GameObject> card(objectToRotate);
  // An object without a "Turn" child is turned itself, and ShowCardPrize then does nothing for it.
  const eng::Ref<GameObject> leaf(TurnOf(objectToRotate) ? TurnOf(objectToRotate) : objectToRotate);
  if (!card || !leaf) co_return;
  // The turn is relative to the current one, which is read back from the width. A face-down leaf
  // has scale 1, so it starts at 0 and ends at 180 with scale -1.
  const float fromY = TurnFromScale(leaf->transform().localScale().x), toY = fromY + angles.y;
  const float fromZ = card->transform().localEulerZ(), toZ = fromZ + angles.z;
  const auto pose = [&](float f) {
    const Vector3 s = leaf->transform().localScale();
    leaf->transform().SetLocalScale({std::cos(BlendTurn(fromY, toY, f) * kDegToRad), s.y, s.z});
    // The card's own z angle is written only when a z turn is asked for, leaving it to any other
    // motion running on the card.
    if (angles.z != 0) card->transform().SetLocalEulerZ(TweenyCodeIA::BlendAngleZ(fromZ, toZ, f));
  };
  bool faceShown = false;
  float t = 0;
  while (t < duration) {
    pose(eng::Clamp01(duration > 0 ? t / duration : 1));
    // For a half turn from face down the leaf is edge-on at half time, with a width of 0, so the
    // change from back to face is hardly seen.
    if (!faceShown && t > duration / 2) {
      ShowCardPrize(card.get());
      faceShown = true;
    }
    co_await eng::NextFrame{};
    if (!card || !leaf) co_return;
    t += eng::Time::deltaTime();
  }
  // A zero duration, or one long frame that jumps past the end, skips the change inside the loop;
  // it is made here, and the last pose is then exact.
  if (!faceShown) ShowCardPrize(card.get());
  pose(1);
}

void CanvasOraclesEffects::ShowCardPrize(GameObject* card) {
  GameObject* turn = TurnOf(card);
  if (!turn) return;
  // Only the back's image is disabled, not its object: the face is a child of "Turn" and would
  // vanish with it.
  if (auto* back = turn->GetComponent<eng::Image>()) back->SetEnabled(false);
  SetActive(FaceOf(card), true);
}
