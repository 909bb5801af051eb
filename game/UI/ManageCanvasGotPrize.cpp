/*
 * Plays back a pool of prizes as a series of views and then leaves its scene; it grants nothing
 * itself. Opening copies the pool from the shared state, splits it into coins and card groups, and
 * takes one of three paths: the chest, steps driven by the player for ORACLES, or timed steps for
 * other origins. Both stepping paths use up the same coins and nextRewardsGroup, coins first. The
 * paths end in Close, which acts once per opening, drops the shared pool, unloads the scene and
 * brings the menu canvases back.
 */
#include "UI/ManageCanvasGotPrize.h"

#include <eng/animation.h>
#include <eng/render.h>

#include <algorithm>
#include <string>
#include <utility>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Domain/Relic.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Scriptables/Card.h"
#include "Scriptables/Unit.h"
#include "UI/UiKit.h"
#include "Utils/ManagePrizes.h"

namespace {

constexpr float kButtonFade = 0.2f;
constexpr float kButtonsHidden = 1.6f;
constexpr float kCloseFade = 0.4f;
// The closing fade starts from kBackdropTo, the value the opening fade ends on, so the two have to
// change together.
constexpr float kBackdropFrom = 0.4f;
constexpr float kBackdropTo = 0.75f;

EstadoJuego* State() {
  return EstadoJuego::estadoJuego.get();
}

void PlaySfx(const ManageCanvasGotPrize::Clip& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

void SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// The text a view shows its amount in: the one of its child named "Amount",
// else its first text.
eng::Text* AmountText(eng::GameObject* view) {
  if (!view) return nullptr;
  if (eng::GameObject* amount = view->FindChild("Amount"))
    if (auto* t = amount->GetComponent<eng::Text>()) return t;
  return view->GetComponentInChildren<eng::Text>(true);
}

eng::GameObject* Child(eng::GameObject* go, int index) {
  // Null passes through, so calls can be nested to walk down several levels and a gap anywhere
  // simply gives null.
  if (!go || index < 0 || index >= go->childCount()) return nullptr;
  return go->GetChild(index);
}

}  // namespace

// ---------------------------------------------------------------- opening

void ManageCanvasGotPrize::OnEnable() {
  if (canvasPrize) canvasPrize->worldCamera = eng::Ref<eng::Component>(eng::Camera::main());

  // The steps consume these fields, so each enable starts them afresh; a leftover index or closing
  // flag would skip groups or block the buttons.
  prizePool.clear();
  allRewardsGroups.clear();
  nextRewardsGroup = 0;
  coins = 0;
  closing_ = false;
  chestOpened_ = false;
  chestGroups_ = 0;
  SetActive(buttonSkip.get(), false);
  SetActive(buttonNext.get(), false);

  EstadoJuego* state = State();
  if (state) {
    SetActive(state->canvasUI.get(), false);
    SetActive(state->canvasCoins.get(), false);
  }
  HideAllViews();

  // No pool handed over (the scene opened on its own) shows as an empty one.
  if (state && state->prizePool) prizePool = *state->prizePool;
  // Without a state the origin falls back to ORACLES, which leads to Button_Next and, with nothing
  // to show, straight on to closing.
  prizeOrigin = state ? state->prizeOrigin : PrizeOriginTypes::ORACLES;
  coins = ManagePrizes::GetCoins(prizePool);
  relicsGroups = ManagePrizes::GetRelicsGroups(prizePool);
  unitsGroups = ManagePrizes::GetUnitsGroups(prizePool);
  spellsGroups = ManagePrizes::GetSpellsGroups(prizePool);
  // The relics must stay in front, because ShowNextGroup recognises them by index. With two relic
  // groups, one unit group and one spell group, indices 0 and 1 are relics, 2 is the units and 3
  // the spells.
  allRewardsGroups = relicsGroups;
  allRewardsGroups.insert(allRewardsGroups.end(), unitsGroups.begin(), unitsGroups.end());
  allRewardsGroups.insert(allRewardsGroups.end(), spellsGroups.begin(), spellsGroups.end());

  if (eng::Image* backdrop = Backdrop(); backdrop && backdrop->isActiveAndEnabled()) {
    StartCoroutine(TweenyCodeIA::Fade(backdrop, kCloseFade, kBackdropFrom, kBackdropTo));
    SetActive(baseParticles.get(), true);
  }

  // The chest flag is tested first, so it wins over the origin.
  if (state && state->isChest) {
    ShowChest();
  } else if (prizeOrigin == PrizeOriginTypes::ORACLES) {
    Button_Next();
  } else {
    // The handle is kept so that Close can stop the steps when the player leaves early.
    steps_ = StartCoroutine(AutomaticSteps());
  }
}

eng::Image* ManageCanvasGotPrize::Backdrop() const {
  eng::GameObject* child = Child(gameObject(), 0);
  return child ? child->GetComponent<eng::Image>() : nullptr;
}

void ManageCanvasGotPrize::HideAllViews() {
  for (eng::GameObject* view : {baseGotCoins.get(), baseGotCards.get(), baseGotChest.get(), baseGotCoinsChest.get(),
                                baseGotCards1Chest.get(), baseGotCards2Chest.get()})
    SetActive(view, false);
}

// ---------------------------------------------------------------- automatic stepping

eng::Routine ManageCanvasGotPrize::AutomaticSteps() {
  // ShowCoins sets coins to zero, so the next turn falls through to the groups. A pool with coins
  // and two groups takes three timed turns and closes on the fourth.
  for (;;) {
    HideAllViews();
    if (coins > 0) {
      ShowCoins();
      co_await eng::WaitForSeconds{kCoinsTime};
    } else if (nextRewardsGroup < int(allRewardsGroups.size())) {
      ShowNextGroup();
      co_await eng::WaitForSeconds{kGroupTime};
    } else {
      // Close stops whatever steps_ refers to, and that would be this very coroutine, so the
      // handle is cleared first.
      steps_ = {};
      Close();
      co_return;
    }
  }
}

// ---------------------------------------------------------------- manual stepping

void ManageCanvasGotPrize::Button_Next() {
  if (closing_) return;
  ui::ClickSound();
  HideAllViews();
  if (coins > 0) {
    cycle_ = StartCoroutine(ButtonCycle());
    ShowCoins();
  } else if (nextRewardsGroup >= int(allRewardsGroups.size())) {
    Button_Skip();
  } else {
    cycle_ = StartCoroutine(ButtonCycle());
    ShowNextGroup();
  }
}

void ManageCanvasGotPrize::Button_Skip() {
  if (closing_) return;
  ui::ClickSound();
  Close();
}

bool ManageCanvasGotPrize::OnBackPressed() {
  if (eng::Button* skip = buttonSkip ? buttonSkip->GetComponent<eng::Button>() : nullptr) skip->Press();
  return true;
}

void ManageCanvasGotPrize::SetButtonInput(eng::GameObject* button, bool on) {
  if (!button) return;
  if (auto* b = button->GetComponent<eng::Button>()) b->interactable = on;
}

eng::Routine ManageCanvasGotPrize::ButtonCycle() {
  for (eng::GameObject* button : {buttonSkip.get(), buttonNext.get()}) {
    // Input goes off at once, while the button is still fading, so a quick second tap cannot skip
    // a view.
    SetButtonInput(button, false);
    TweenyCodeIA::FadeOutAllColors(button, kButtonFade, 1, 0);
  }
  co_await eng::WaitForSeconds{kButtonFade};
  // Deactivated only after the fade has had its 0.2 s; any earlier and the fade would not be seen.
  SetActive(buttonSkip.get(), false);
  SetActive(buttonNext.get(), false);
  if (buttonNext) {
    if (eng::GameObject* label = buttonNext->FindChild("Text"))
      if (auto* caption = label->GetComponent<MultiLangTextController>()) {
        // Read after the fade wait, when ShowNextGroup has already moved the index past the group
        // on screen. While the last of three groups shows, the index is 3, which is not below 3,
        // so the caption says the list is done.
        if (nextRewardsGroup < int(allRewardsGroups.size()))
          caption->UpdateMLTexts("Siguiente", "Next");
        else
          caption->UpdateMLTexts("¡Listo!", "Done!");
      }
  }
  co_await eng::WaitForSeconds{kButtonsHidden};
  for (eng::GameObject* button : {buttonSkip.get(), buttonNext.get()}) {
    // The button has to be active before its fade can be seen. Input returns with it, 0.2 + 1.6 =
    // 1.8 s after the tap, while it is still fading in.
    SetActive(button, true);
    TweenyCodeIA::FadeInAllColors(button, kButtonFade, 0, 1);
    SetButtonInput(button, true);
  }
}

// ---------------------------------------------------------------- coins and groups

void ManageCanvasGotPrize::ShowCoins() {
  if (eng::Text* amount = AmountText(baseGotCoins.get())) amount->text = std::to_string(coins);
  SetActive(baseGotCoins.get(), true);
  StartCoroutine(RefreshCoinsLater());
  PlaySfx(prizeSFX, 0.3f);
  // Zero marks the coins as shown: both stepping paths test this field to decide whether to move
  // on to the groups. It must come after the amount has been written to the text.
  coins = 0;
}

eng::Routine ManageCanvasGotPrize::RefreshCoinsLater() {
  co_await eng::WaitForSeconds{1};
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshCoins);
}

std::string ManageCanvasGotPrize::CountText(std::size_t n) {
  return "x " + std::to_string(n);
}

void ManageCanvasGotPrize::SetGroupTitle(bool relics, PrizeTypes type) {
  MultiLangTextController* title = baseGotCardsTitle.get();
  if (!title) return;
  if (relics)
    title->UpdateMLTexts("¡Reliquias!", "Relics!");
  else if (type == PrizeTypes::UNIT_CARD)
    title->UpdateMLTexts("¡Cartas de guerrero!", "Warrior cards!");
  else
    title->UpdateMLTexts("¡Cartas de hechizo!", "Spell cards!");
}

void ManageCanvasGotPrize::ShowNextGroup() {
  if (nextRewardsGroup < 0 || nextRewardsGroup >= int(allRewardsGroups.size())) return;
  currentRewardsGroup = allRewardsGroups[std::size_t(nextRewardsGroup)];
  // Groups are listed relics first, so the index tells a relic group.
  const bool relicGroup = std::size_t(nextRewardsGroup) < relicsGroups.size();
  // An empty group gets no card or title, but the index below still advances, so stepping cannot
  // stall on it.
  if (!currentRewardsGroup.prizes.empty()) {
    const PrizeUnit& first = currentRewardsGroup.prizes.front();
    eng::GameObject* holder = Child(Child(baseGotCards.get(), 0), 1);
    eng::GameObject* card = PlaceCard(holder, first);
    CheckReadyBadge(first, currentRewardsGroup.prizes.size(), card);
    if (relicGroup && card) {
      const std::shared_ptr<Relic> relic = first.RelicPrize();
      if (auto* text = card->GetComponentInChildren<eng::Text>(true); text && relic)
        text->text = "+" + std::to_string(relic->amount);
      const std::vector<eng::Image*> images = card->GetComponentsInChildren<eng::Image>(true);
      const EstadoJuego* state = State();
      const int id = currentRewardsGroup.id;
      // The group's id indexes relicSprites, so it is checked at both ends. An id out of range or
      // an empty entry leaves the card's own picture in place.
      if (images.size() > 1 && state && id >= 0 && std::size_t(id) < state->relicSprites.size() &&
          !state->relicSprites[std::size_t(id)].empty())
        images[1]->sprite = state->relicSprites[std::size_t(id)];
    }
    SetGroupTitle(relicGroup, first.type);
  }
  if (baseGotCardsText) baseGotCardsText->text = CountText(currentRewardsGroup.prizes.size());
  SetActive(baseGotCards.get(), true);
  ++nextRewardsGroup;
  PlaySfx(prizeSFX, 0.3f);
}

eng::GameObject* ManageCanvasGotPrize::ShownCard(eng::GameObject* holder) {
  if (!holder) return nullptr;
  // Replaced cards remain children until the frame ends, so those being destroyed are passed over
  // and the search runs from the newest end.
  for (int i = holder->childCount() - 1; i >= 0; --i) {
    eng::GameObject* child = holder->GetChild(i);
    if (child && !child->isBeingDestroyed()) return child;
  }
  return nullptr;
}

eng::GameObject* ManageCanvasGotPrize::PlaceCard(eng::GameObject* holder, const PrizeUnit& prize) {
  if (!holder) return nullptr;
  for (eng::GameObject* old : holder->children())
    if (old && !old->isBeingDestroyed()) eng::Destroy(old);
  // A registered template comes first and the buildCard hook second; with neither there is no
  // card, and callers must accept null.
  if (!prize.cardPrize.empty() && eng::Templates::Has(prize.cardPrize))
    return eng::Instantiate(prize.cardPrize, holder);
  if (!buildCard) return nullptr;
  eng::GameObject* card = eng::CreateUiObject(prize.cardPrize.empty() ? "PrizeCard" : prize.cardPrize, holder);
  buildCard(*card, prize);
  return card;
}

// ---------------------------------------------------------------- ready badges

void ManageCanvasGotPrize::CheckReadyBadge(const PrizeUnit& prize, std::size_t groupSize, eng::GameObject* card) {
  if (!card) return;
  // Signed, so that taking the group size off a smaller count goes below zero instead of wrapping
  // around.
  const long long n = static_cast<long long>(groupSize);
  if (prize.type == PrizeTypes::UNIT_CARD) {
    const Unit* unit = prize.UnitPrize();
    // The collection already includes these cards, so subtracting the group gives the count before
    // them, and the badge appears only when this group crossed the threshold. If 10 cards are
    // needed, 12 are held and 3 are new, then 9 < 10 shows it; with 14 held, 11 does not.
    if (unit && unit->ReadyToUnlock() && unit->GetCollectedCards() - n < unit->necessaryCards)
      StartCoroutine(Badge(eng::Ref<eng::GameObject>(card), unitBadgePrefab));
  } else if (prize.type == PrizeTypes::SPELL_CARD) {
    const Card* spell = prize.CardPrize();
    // The same crossing test against one level's worth of cards. If a level took 10, holding 11
    // with 2 new gives 9 <= 9, and the badge shows.
    if (spell && spell->ReadyToUnlockOrUpgrade() && spell->GetCollectedCards() - n <= Card::CARDS_PER_LEVEL - 1)
      StartCoroutine(Badge(eng::Ref<eng::GameObject>(card), spellBadgePrefab));
  }
}

// The badge goes on the card just placed: a card replaced in the same frame
// is only gone at the frame's end, so the card is held directly.
eng::Routine ManageCanvasGotPrize::Badge(eng::Ref<eng::GameObject> card, std::string badgeKey) {
  co_await eng::WaitForEndOfFrame{};
  if (!card || card->isBeingDestroyed() || badgeKey.empty()) co_return;
  const eng::Ref<eng::GameObject> badge(eng::Instantiate(badgeKey, card.get()));
  if (!badge) co_return;
  badge->SetActive(false);
  co_await _waitTime_08;
  // The card and its badge can disappear during a wait, so the Ref is tested again before each
  // further use.
  if (!badge) co_return;
  // Scaled to nothing before it is activated, so it never flashes at full size. It then grows to
  // 1.1 and settles at 1, in 0.16 + 0.04 = 0.2 s.
  badge->transform().SetLocalScale({0, 0, 1});
  badge->SetActive(true);
  co_await TweenyCodeIA::ScaleGameObject(badge.get(), {1.1f, 1.1f, 1}, 0.16f);
  if (!badge) co_return;
  co_await TweenyCodeIA::ScaleGameObject(badge.get(), {1, 1, 1}, 0.04f);
}

// ---------------------------------------------------------------- chest

void ManageCanvasGotPrize::ShowChest() {
  PlaySfx(prizeSFX, 0.3f);
  // Unlike ShowCoins, this leaves coins untouched, because the end of the method still tests it to
  // decide on the refresh.
  if (eng::Text* amount = AmountText(baseGotCoinsChest.get())) amount->text = std::to_string(coins);
  // The chest's pool holds two card groups; a slot without a group stays empty.
  chestGroups_ = int(std::min<std::size_t>(allRewardsGroups.size(), 2));
  const std::pair<eng::GameObject*, eng::Text*> slots[] = {
      {baseGotCards1Chest.get(), baseGotCards1ChestText.get()},
      {baseGotCards2Chest.get(), baseGotCards2ChestText.get()},
  };
  // The slots are filled while their views are still hidden; RevealChestCards later only switches
  // them on, using chestGroups_ to leave out a slot that has no group.
  for (int i = 0; i < chestGroups_; ++i) {
    const RewardsGroup& group = allRewardsGroups[std::size_t(i)];
    if (group.prizes.empty()) continue;
    eng::GameObject* card = PlaceCard(Child(slots[i].first, 1), group.prizes.front());
    CheckReadyBadge(group.prizes.front(), group.prizes.size(), card);
    if (slots[i].second) slots[i].second->text = CountText(group.prizes.size());
  }
  eng::GameObject* chest = Child(baseGotChest.get(), 0);
  SetActive(Child(chest, 0), true);
  SetActive(Child(chest, 1), true);
  SetActive(baseGotChest.get(), true);
  if (chest)
    if (auto* animator = chest->GetComponent<eng::Animator>()) animator->Play("GotCoinsAnim");
  // The currency bar shows the chest's coins once they are on screen.
  if (coins > 0) StartCoroutine(RefreshCoinsLater());
}

void ManageCanvasGotPrize::RevealChestCoins() {
  // A reveal that arrives during the closing fade is ignored, so no view pops up on a screen that
  // is leaving.
  if (!closing_) SetActive(baseGotCoinsChest.get(), true);
}

void ManageCanvasGotPrize::RevealChestCards() {
  if (closing_) return;
  if (chestGroups_ > 0) SetActive(baseGotCards1Chest.get(), true);
  if (chestGroups_ > 1) SetActive(baseGotCards2Chest.get(), true);
}

void ManageCanvasGotPrize::OpenChest() {
  // Repeated calls would start several endings; the flag allows one until the next enable resets
  // it.
  if (chestOpened_ || closing_) return;
  chestOpened_ = true;
  StartCoroutine(ChestEnding());
}

eng::Routine ManageCanvasGotPrize::ChestEnding() {
  // The sounds come one second after the chest is opened and the screen starts to close four
  // seconds later, 5 s in all.
  co_await eng::WaitForSeconds{1};
  PlaySfx(prizeSFX, 0.3f);
  PlaySfx(chestSFX, 0.7f);
  co_await eng::WaitForSeconds{4};
  Close();
}

// ---------------------------------------------------------------- closing

std::string ManageCanvasGotPrize::OwnSceneName() const {
  const std::string byOrigin =
      prizeOrigin == PrizeOriginTypes::ON_GAME ? ManagePrizes::GOT_PRIZE_GAME_SCENE : ManagePrizes::GOT_PRIZE_SCENE;
  // Opened under the other name (not through the usual opener): still leave.
  if (!eng::SceneManager::IsSceneLoaded(byOrigin))
    if (eng::Scene* own = gameObject()->scene()) return own->name();
  return byOrigin;
}

void ManageCanvasGotPrize::Close() {
  if (closing_) return;
  // Set before the fade begins, so that Next, Skip and the chest calls are ignored while it runs.
  closing_ = true;
  // A button cycle left running would switch the buttons back on in the middle of the closing
  // fade.
  if (cycle_) StopCoroutine(cycle_);
  if (steps_) StopCoroutine(steps_);
  StartCoroutine(Closing());
}

eng::Routine ManageCanvasGotPrize::Closing() {
  SetActive(baseParticles.get(), false);
  for (eng::GameObject* button : {buttonSkip.get(), buttonNext.get()}) {
    // A button already hidden by its cycle needs no fade.
    if (!button || !button->activeInHierarchy()) continue;
    SetButtonInput(button, false);
    TweenyCodeIA::FadeOutAllColors(button, kCloseFade, 1, 0);
  }
  if (eng::Image* backdrop = Backdrop(); backdrop && backdrop->isActiveAndEnabled())
    co_await TweenyCodeIA::Fade(backdrop, kCloseFade, kBackdropTo, 0);
  EstadoJuego* state = State();
  // The screen works on its own copy, so the shared pool can be dropped here; left in place, it
  // would be shown again if the overlay opened without a new one.
  if (state) state->prizePool.reset();
  eng::SceneManager::UnloadSceneAsync(OwnSceneName());
  // The canvases come back in the same step as the unload request, with no wait between, because
  // this coroutine belongs to the scene that is going away.
  if (state) {
    SetActive(state->canvasUI.get(), true);
    SetActive(state->canvasCoins.get(), true);
  }
}
