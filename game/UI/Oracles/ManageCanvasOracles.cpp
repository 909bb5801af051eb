/*
 * Runs an Oracles game from the start panel to the hand-over of the prizes. StartRound deals a
 * hand and leaves it waiting; Button_DiscoverCard starts FinishRound, which either comes back to
 * StartRound or stops at the death card, where Continue leads to the next deal and EndGame leaves.
 * The flags cardPicked_, deathShown_, continueAsked_ and unloading_ decide which buttons act at a
 * given moment, so the steps that change them must keep their place among the waits. Ad replies
 * are queued in replies_ until Update runs them. Animations are left to CanvasOraclesEffects and
 * are skipped when it is absent.
 */
#include "UI/Oracles/ManageCanvasOracles.h"

#include <eng/templates.h>

#include <algorithm>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Domain/Challenges.h"
#include "Domain/Relic.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Services/Analytics.h"
#include "UI/CollectionScreens.h"
#include "UI/Oracles/CanvasOraclesEffects.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"

namespace {

using eng::GameObject;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

SoundManager* Sound() { return SoundManager::soundManager.get(); }

void Click() {
  if (SoundManager* sm = Sound()) sm->playButton(0.7f);
}

void PlaySfx(const ManageCanvasOracles::Clip& clip, float volume) {
  if (SoundManager* sm = Sound()) sm->playSfx(clip, volume);
}

// A null object is skipped, so a scene reference left unset costs only its own effect and the
// callers need no checks.
void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void SetActive(const eng::Ref<GameObject>& go, bool on) { SetActive(go.get(), on); }

void Post(eng::Component* sender, const char* name) {
  NotificationCenter::DefaultCenter()->PostNotification(sender, name);
}

// The first text and the n-th image (depth first, hidden ones included) under `go`.
eng::Text* FirstText(GameObject* go) {
  // Hidden children have to count here: RefreshCardPrize switches a face off before it writes the
  // amount into it.
  const auto texts = go ? go->GetComponentsInChildren<eng::Text>(true) : std::vector<eng::Text*>{};
  return texts.empty() ? nullptr : texts.front();
}
eng::Image* NthImage(GameObject* go, std::size_t n) {
  const auto images = go ? go->GetComponentsInChildren<eng::Image>(true) : std::vector<eng::Image*>{};
  return n < images.size() ? images[n] : nullptr;
}

std::string RelicSpriteOf(int relicType) {
  const EstadoJuego* state = State();
  // An index outside the list gives an empty string, which DressRelicFace takes as "keep the
  // picture the face already has". With three sprites, types 0 to 2 find one, while -1 and 3 do
  // not.
  if (!state || relicType < 0 || std::size_t(relicType) >= state->relicSprites.size()) return {};
  return state->relicSprites[std::size_t(relicType)];
}

// A relic face: "+" and the amount, the type's picture as its second image.
void DressRelicFace(GameObject* face, const Relic& relic, int relicType) {
  if (eng::Text* text = FirstText(face)) text->text = "+" + std::to_string(relic.amount);
  const std::string sprite = RelicSpriteOf(relicType);
  if (eng::Image* picture = NthImage(face, 1); picture && !sprite.empty()) picture->sprite = sprite;
}

// Two prizes that are the same won object (the same catalog entry or relic).
bool SamePrize(const PrizeUnit& a, const PrizeUnit& b) {
  // Relics are compared by the pointers they hold, not by type and amount. Coins and death cards
  // fall to the default and never match; the coins entry has its own test in
  // RefreshBaseRewardsCoins.
  if (a.type != b.type) return false;
  switch (a.type) {
    case PrizeTypes::UNIT_CARD: return a.UnitPrize() == b.UnitPrize();
    case PrizeTypes::SPELL_CARD: return a.CardPrize() == b.CardPrize();
    case PrizeTypes::RELICS: return a.RelicPrize() == b.RelicPrize();
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- rules

ManageCanvasOracles::ContinueStep ManageCanvasOracles::ContinueLadder(int numContinuesUsed) {
  // The argument counts continues already taken, so the first death card asks with 0 and gets the
  // video that grants 10 ad coins. The second asks with 1 and costs 40 ad coins; with 2 nothing is
  // offered. Callers must read the step before they raise numContinuesUsed, or they get the terms
  // of the next one.
  if (numContinuesUsed <= 0) return {true, true, 0, kAdContinueAdCoins};
  if (numContinuesUsed < kMaxContinues) return {true, false, ORACLES_PRICE, 0};
  return {false, false, 0, 0};
}

// Takes the count before the new game is added: 4 still allows the fifth game, 5 refuses a sixth.
bool ManageCanvasOracles::CanStartGame(int numDailyGamesOracles) { return numDailyGamesOracles < kDailyGames; }

PrizeUnit ManageCanvasOracles::DeathCard() const { return PrizeUnit(PrizeTypes::DEATH_CARD, {}, deathPrizeCard); }

// ---------------------------------------------------------------- lifecycle

ManageCanvasOracles::ManageCanvasOracles() : rnd(ManagePrizes::random().NextU32()) {}

// The effects component sits on the same object. Its reference is tested before each use, so the
// rules of the game run on without animations.
void ManageCanvasOracles::Awake() { oraclesEffects = GetComponent<CanvasOraclesEffects>(); }

void ManageCanvasOracles::OnEnable() {
  if (canvasComp)
    if (eng::Camera* camera = collection::MainMenuCamera()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  // The run is reset before OpenCanvas, because ShowDialog reads gameStarted to choose between
  // opening the start panel and returning to a run.
  gameStarted = false;
  roundCounter = roundBonusCounter = numContinuesUsed = 0;
  prizePool.clear();
  cardPicked_ = justWon_ = deathShown_ = unloading_ = false;
  ShowMainMenuUi(false);
  ClearBaseReward();
  OpenCanvas();
  if (SoundManager* sm = Sound()) sm->playPopupON(0.4f);
}

void ManageCanvasOracles::Start() {
  // The handler only queues the work; Update carries it out. A reply therefore never changes the
  // run from inside the sender's call.
  RegisterMessage(Msg::ContinueShowAdReward, [this] { replies_.Post([this] { ContinueShowAdReward(); }); });
  RegisterMessage(Msg::AdError, [this] { replies_.Post([this] { AdError(); }); });
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::ContinueShowAdReward);
  bus->AddObserver(this, Msg::AdError);
  // Tells OnDestroy that there are observers to remove, since the object can be destroyed before
  // Start has run.
  observing_ = true;
}

void ManageCanvasOracles::Update() { replies_.RunPending(); }

void ManageCanvasOracles::OnDestroy() {
  // The queued replies capture this object, so they are dropped before it goes away.
  replies_.Clear();
  // However the screen went, the menu comes back, unless the prize overlay
  // took over (it brings the menu back as it closes).
  if (!prizesHandedOver_) ShowMainMenuUi(true);
  if (!observing_) return;
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::ContinueShowAdReward);
    bus->RemoveObserver(this, Msg::AdError);
  }
  observing_ = false;
}

void ManageCanvasOracles::ShowMainMenuUi(bool shown) {
  EstadoJuego* state = State();
  if (!state) return;
  // During teardown the menu's own objects may be on their way out too, and those are left alone.
  for (GameObject* go : {state->canvasUI.get(), state->canvasCoins.get()})
    if (go && !go->isBeingDestroyed()) go->SetActive(shown);
}

// ---------------------------------------------------------------- the start panel

void ManageCanvasOracles::OpenCanvas() {
  EstadoJuego* state = State();
  if (state && state->isFirstTimeWarriors) {
    SetActive(tutorialPanel, true);
    // The flag is saved before the first page shows, so closing the game halfway through the
    // dialog doesn't bring it back. The start panel stays shut on this path until ShowDialog
    // passes the last page.
    state->isFirstTimeWarriors = false;
    state->Guardar();
    if (dialog_) StopCoroutine(dialog_);
    dialog_ = StartCoroutine(ShowDialog());
    return;
  }
  SetActive(particleSystemParent, true);
  SetActive(baseUpgradesPerRound, true);
  SetActive(startPanel, true);
  CheckDailyGames();
}

void ManageCanvasOracles::CheckDailyGames() {
  // The button is settled before ShowText, which looks at it to choose between a general saying
  // and the daily limit text.
  SetActive(startButton, true);
  const EstadoJuego* state = State();
  if (!state || !CanStartGame(state->numDailyGamesOracles)) {
    SetActive(startButton, false);
    Analytics::LogEvent("oracles_full_daily_games", {{"is_premium", "yes"}});
  }
  ShowText();
}

void ManageCanvasOracles::ShowText() {
  MultiLangTextController* label = nullptr;
  // activeInHierarchy also depends on the button's parents, which is why OpenCanvas and ShowDialog
  // switch startPanel on before they call CheckDailyGames.
  if (startButton && startButton->activeInHierarchy() && !genericTexts.empty())
    label = genericTexts[std::size_t(eng::Random::Cosmetic().Range(0, int(genericTexts.size())))].get();
  else
    label = dailyLimitText.get();
  // One saying at a time.
  for (const auto& saying : genericTexts)
    if (saying) SetActive(saying->gameObject()->parent(), false);
  if (dailyLimitText) SetActive(dailyLimitText->gameObject()->parent(), false);
  if (!label) return;
  // The text is brought to the current language before typing starts, as ShowTextByChar works on
  // the text component's content.
  label->UpdateMLTexts();
  SetActive(label->gameObject()->parent(), true);
  // An earlier typing routine is stopped first, so that two of them don't drive the same mouth.
  if (typing_) StopCoroutine(typing_);
  if (gameObject()->activeInHierarchy())
    typing_ = StartCoroutine(TweenyCodeIA::ShowTextByChar(label->GetComponent<eng::Text>(), oraclesMasterMouth.get()));
}

// ---------------------------------------------------------------- the dialog

eng::Routine ManageCanvasOracles::ShowDialog() {
  // Steps 0 to 3 type out a page and then show the next button; step 4 closes the dialog. Any
  // other step does nothing.
  const int s = tutorialStep;
  if (s >= 0 && s < kTutorialPages) {
    MultiLangTextController* label = tutorialTexts[std::size_t(s)].get();
    if (label) label->UpdateMLTexts();
    // Page 0 has no page before it to hide and doesn't switch its own holder on, so whoever starts
    // the dialog must have it showing, as OpenInstructionsPanel does.
    if (s > 0) {
      SetActive(tutorialTextParents[std::size_t(s - 1)], false);
      SetActive(tutorialTextParents[std::size_t(s)], true);
    }
    if (label) co_await TweenyCodeIA::ShowTextByChar(label->GetComponent<eng::Text>(), oraclesMasterTutorialMouth.get());
    SetActive(nextButton, true);
  } else if (s == kTutorialPages) {
    // Past the last page the same dialog ends in two ways. During a run Init closes the panel and
    // brings the round displays back, and the waiting cards return as they were; before a run the
    // start panel opens as OpenCanvas would have done.
    if (gameStarted) {
      StartCoroutine(Init());
      SetActive(baseCards, true);
    } else {
      SetActive(tutorialPanel, false);
      SetActive(particleSystemParent, true);
      SetActive(baseUpgradesPerRound, true);
      SetActive(startPanel, true);
      CheckDailyGames();
    }
  }
}

void ManageCanvasOracles::NextStep() {
  Click();
  // The button stays hidden until the new page is fully typed, when ShowDialog shows it again.
  SetActive(nextButton, false);
  ++tutorialStep;
  if (dialog_) StopCoroutine(dialog_);
  dialog_ = StartCoroutine(ShowDialog());
}

void ManageCanvasOracles::Button_OpenInstructionsPanel() {
  // Only while the cards wait face down for a pick.
  if (!gameStarted || cardPicked_ || instructionsOpen_) return;
  StartCoroutine(OpenInstructionsPanel());
}

eng::Routine ManageCanvasOracles::OpenInstructionsPanel() {
  // Set ahead of the waits below, so a second press while the displays slide out doesn't open the
  // panel twice. Init clears it on the way back.
  instructionsOpen_ = true;
  Click();
  if (SoundManager* sm = Sound()) sm->playPopupON(0.4f);
  // The cards are only hidden, not dealt again: the hand and cardPicked_ stay untouched, and
  // closing the panel shows the same round.
  SetActive(baseCards, false);
  CanvasOraclesEffects* fx = oraclesEffects.get();
  if (fx) {
    fx->StartCoroutine(fx->HideHelpButton());
    co_await fx->HideBaseBonus();
    co_await fx->HideBaseRewards();
    co_await fx->HideBaseRounds();
  }
  // The last reading may have stopped on any page, so all holders are switched off before the
  // first one is shown.
  for (const auto& holder : tutorialTextParents) SetActive(holder, false);
  SetActive(tutorialTextParents[0], true);
  SetActive(nextButton, false);
  SetActive(tutorialPanel, true);
  tutorialStep = 0;
  if (dialog_) StopCoroutine(dialog_);
  dialog_ = StartCoroutine(ShowDialog());
}

void ManageCanvasOracles::Button_CloseInstructionsPanel() {
  Click();
  if (dialog_) StopCoroutine(dialog_);
  dialog_ = {};
  // During a run this returns to the waiting cards. Before a run it is the first visit's dialog
  // that is being closed, and that leaves the screen altogether.
  if (gameStarted) {
    StartCoroutine(Init());
    SetActive(baseCards, true);
  } else {
    UnloadScene();
    ShowMainMenuUi(true);
  }
}

// ---------------------------------------------------------------- a run

void ManageCanvasOracles::Button_StartGame() {
  EstadoJuego* state = State();
  // gameStarted refuses a second press, which would otherwise count another daily game.
  if (!state || gameStarted || !CanStartGame(state->numDailyGamesOracles)) return;
  Click();
  if (SoundManager* sm = Sound()) sm->playMusicInOracles(0.2f);
  state->challenges.EventListener(ChallengeTypes::ORACLES_PLAY, 1);
  // The game is counted and saved before any card is dealt, so quitting in the middle of a run
  // doesn't give it back. From a count of 4 this makes 5, and CanStartGame then refuses the next
  // one.
  state->numDailyGamesOracles += 1;
  state->Guardar();
  Post(this, Msg::RefreshMainInfo);
  StartCoroutine(Init());
  gameStarted = true;
  StartRound();
  SetActive(startButton, false);
  Analytics::LogEvent("oracles_start_daily_game", {{"num_daily_game", state->numDailyGamesOracles}});
}

eng::Routine ManageCanvasOracles::Init() {
  // Shared by the start of a run and the return from the instructions. The flag and both panels
  // are dealt with before the effects check, so they change even when there is nothing to animate.
  instructionsOpen_ = false;
  SetActive(startPanel, false);
  SetActive(tutorialPanel, false);
  CanvasOraclesEffects* fx = oraclesEffects.get();
  if (!fx) co_return;
  co_await fx->ShowBaseRounds();
  co_await fx->ShowBaseRewards();
  fx->ShowHelpButton();
  co_await fx->ShowBaseBonus();
}

void ManageCanvasOracles::StartRound() {
  // The counter goes up first because the deal depends on it: SetCurrentHand passes it to the
  // prize generator and asks IsBonusRound about it. A continue comes through here as well, so a
  // death card in round 7 is followed by round 8, not by round 7 again.
  SetRoundCounter();
  if (CanvasOraclesEffects* fx = oraclesEffects.get(); fx && fx->gameObject()->activeInHierarchy())
    fx->StartCoroutine(fx->RefreshRoundCounter(roundCounter));
  SetCurrentHand();
  RefreshCurrentHand();
}

void ManageCanvasOracles::SetRoundCounter() {
  ++roundCounter;
  // roundBonusCounter is the index of the current bonus element. Round 5 uses 0, round 10 uses 1
  // and round 60 uses 11; from round 65 on the index is 12 and no effect starts. FinishRound stops
  // the same index before raising it.
  if (IsBonusRound() && roundBonusCounter < kMaxBonusCounter)
    if (CanvasOraclesEffects* fx = oraclesEffects.get()) fx->StartBonusRoundEffects(roundBonusCounter);
  ChallengeTypes reached;
  switch (roundCounter) {
    case 5: reached = ChallengeTypes::ORACLES_REACH_ROUND_5; break;
    case 10: reached = ChallengeTypes::ORACLES_REACH_ROUND_10; break;
    case 15: reached = ChallengeTypes::ORACLES_REACH_ROUND_15; break;
    // Other rounds have no challenge to report, so they leave here without a save or a refresh
    // message.
    default: return;
  }
  if (EstadoJuego* state = State()) {
    state->challenges.EventListener(reached, 1);
    state->Guardar();
  }
  Post(this, Msg::RefreshMainInfo);
}

void ManageCanvasOracles::SetCurrentHand() {
  // Four prizes are requested for every round, whatever its kind. Slots the generator leaves
  // unfilled become default prizes, so nothing remains of the previous hand.
  std::vector<PrizeUnit> prizes = ManagePrizes::GetHazardPrizes(
      int(currentHand.size()), coinsPrizeCard, relicPrizeCard, false, possibleRewardCoins, PrizeOriginTypes::ORACLES,
      roundCounter);
  for (std::size_t i = 0; i < currentHand.size(); ++i) currentHand[i] = i < prizes.size() ? prizes[i] : PrizeUnit();
  // In an ordinary round the fourth prize gives its slot to the death card. This comes before the
  // shuffle, which then hides where the card lies.
  if (!IsBonusRound()) currentHand[3] = DeathCard();
  // Each card gets a key; the hand is laid out by key, equal keys in order.
  std::array<std::pair<std::uint32_t, std::size_t>, 4> keys;
  // Keys 9, 2, 7, 2 give the order 1, 3, 2, 0: the two equal keys keep their order, and the death
  // card from slot 3 ends up second.
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = {rnd.NextU32() >> 1, i};
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Laying out needs a copy, since writing into currentHand while reading from it would lose cards
  // and double others.
  const std::array<PrizeUnit, 4> dealt = currentHand;
  for (std::size_t i = 0; i < keys.size(); ++i) currentHand[i] = dealt[keys[i].second];
}

void ManageCanvasOracles::RefreshCurrentHand() {
  // Opens the round for a pick, and for collecting too, since CanCollect requires that no card is
  // picked.
  cardPicked_ = false;
  if (!baseCards) return;
  for (int i = 0; i < baseCards->childCount() && i < int(currentHand.size()); ++i) {
    GameObject* card = baseCards->GetChild(i);
    // The reset removes the face of the last round, so it has to come before RefreshCardPrize adds
    // the new one.
    ResetCard(card);
    RefreshCardPrize(card, i);
  }
  baseCards->SetActive(true);
  if (CanvasOraclesEffects* fx = oraclesEffects.get(); fx && fx->gameObject()->activeInHierarchy())
    fx->StartCoroutine(fx->ShowCurrentHand());
}

void ManageCanvasOracles::ResetCard(GameObject* card) {
  if (!card) return;
  if (auto* button = card->GetComponent<eng::Button>()) button->interactable = false;
  GameObject* turn = CanvasOraclesEffects::TurnOf(card);
  if (eng::Image* back = turn ? turn->GetComponent<eng::Image>() : nullptr) {
    back->SetEnabled(true);
    // The back depends on the round, so roundCounter must already stand at the new round when the
    // cards are reset.
    back->sprite = IsBonusRound() ? cardBonusSprite : cardNormalSprite;
  }
  // Puts the card in the pose from which a deal starts: low, small and unturned, whatever the last
  // round's animations left behind.
  if (eng::RectTransform* rt = eng::RectTransform::Of(card)) rt->SetAnchoredPosition(CanvasOraclesEffects::At(0, -300).xy());
  card->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
  card->transform().SetLocalEulerZ(0);
  if (turn) turn->transform().SetLocalScale({1, 1, 1});
  if (GameObject* face = CanvasOraclesEffects::FaceOf(card)) eng::Destroy(face);
}

GameObject* ManageCanvasOracles::MakeFace(const PrizeUnit& prize, GameObject* parent) const {
  // A registered template wins. Otherwise a bare object is created under the template's name, or
  // "PrizeCard" when there is none, and buildCard fills it; with buildCard unset it stays empty.
  if (!prize.cardPrize.empty() && eng::Templates::Has(prize.cardPrize)) return eng::Instantiate(prize.cardPrize, parent);
  GameObject* face = eng::CreateUiObject(prize.cardPrize.empty() ? "PrizeCard" : prize.cardPrize, parent);
  if (buildCard) buildCard(*face, prize);
  return face;
}

void ManageCanvasOracles::RefreshCardPrize(GameObject* card, int i) {
  GameObject* turn = CanvasOraclesEffects::TurnOf(card);
  if (!turn) return;
  const PrizeUnit& prize = currentHand[std::size_t(i)];
  GameObject* face = MakeFace(prize, turn);
  if (!face) return;
  // The face stays hidden while the card lies back up, so the hand can't be read before the pick.
  face->SetActive(false);
  face->transform().SetLocalScale({-1, 1, 1});  // reads right once the card has turned over
  if (prize.type == PrizeTypes::COINS) {
    if (eng::Text* text = FirstText(face)) text->text = std::to_string(prize.Coins());
  } else if (prize.type == PrizeTypes::RELICS) {
    if (const std::shared_ptr<Relic> relic = prize.RelicPrize()) DressRelicFace(face, *relic, int(relic->relicType));
  }
}

void ManageCanvasOracles::Button_DiscoverCard(int card) {
  // cardPicked_ lets one card through per deal. It stays set until RefreshCurrentHand, so neither
  // a second pick nor collecting gets in while this one is revealed.
  if (!gameStarted || cardPicked_ || card < 0 || card >= int(currentHand.size())) return;
  cardPicked_ = true;
  PlaySfx(discoverSFX, 0.6f);
  selectedCard = card;
  StartCoroutine(FinishRound());
}

eng::Routine ManageCanvasOracles::FinishRound() {
  CanvasOraclesEffects* fx = oraclesEffects.get();
  // The index is copied because selectedCard is a member, while this routine goes on over many
  // frames.
  const int picked = selectedCard;
  const bool isDeathCard = currentHand[std::size_t(picked)].type == PrizeTypes::DEATH_CARD;
  justWon_ = !isDeathCard;
  // The prize is in the pool at once, but it can be collected only after the next deal, some 3.5
  // seconds later by the waits of 0.2, 3 and 0.3 seconds.
  if (!isDeathCard) prizePool.push_back(currentHand[std::size_t(picked)]);
  // This is what lets Button_Continue act and makes CanCollect refuse.
  deathShown_ = isDeathCard;
  if (fx) {
    fx->StopRandomMovementsCards();
    fx->HideNotSelectedCards(picked);
  }
  co_await eng::WaitForSeconds{0.2f};
  // The effects pointer is fetched and tested again after each wait instead of being carried over
  // from an earlier frame.
  fx = oraclesEffects.get();
  if (fx) {
    fx->ShowNotSelectedCards(picked);
    fx->StartCoroutine(fx->ShowSelectedCard(picked, isDeathCard));
  }
  if (isDeathCard) {
    PlaySfx(deathCardSFX, 0.3f);
    co_await eng::WaitForSeconds{0.2f};
    SetPlayerAdCoinsText();
    if ((fx = oraclesEffects.get())) fx->StartCoroutine(fx->ShowBaseGameOver(numContinuesUsed));
    // The routine ends here without a new deal; the run stands still until the player continues or
    // gives up.
    co_return;
  }
  PlaySfx(correctCardSFX, 0.4f);
  co_await eng::WaitForSeconds{3};
  if ((fx = oraclesEffects.get())) fx->HideCardsToNextRound();
  // The row is rebuilt while justWon_ is still set, as that flag picks the entry that gets the
  // winning effect. Clearing it earlier would lose the effect.
  RefreshBaseRewards();
  justWon_ = false;
  // StartRound raises roundCounter, so the bonus effects must be stopped and counted before it,
  // while IsBonusRound still speaks of the round just played.
  if (IsBonusRound() && roundBonusCounter < kMaxBonusCounter) {
    if (fx) fx->StopBonusRoundEffects(roundBonusCounter);
    ++roundBonusCounter;
  }
  co_await eng::WaitForSeconds{0.3f};
  StartRound();
}

// ---------------------------------------------------------------- the collected prizes

void ManageCanvasOracles::ClearBaseReward() {
  if (!contentRewardElements) return;
  for (GameObject* entry : contentRewardElements->children()) {
    if (!entry || entry->isBeingDestroyed()) continue;
    entry->SetActive(false);  // out of the row's layout at once
    eng::Destroy(entry);
  }
}

void ManageCanvasOracles::RefreshBaseRewards() {
  // The row is rebuilt from the pool each time instead of being extended, so its counts can't
  // drift from what will be granted.
  ClearBaseReward();
  RefreshBaseRewardsCoins();
  RefreshBaseRewardsRelics();
  RefreshBaseRewardsUnits();
  RefreshBaseRewardsSpells();
}

void ManageCanvasOracles::RefreshBaseRewardsCoins() {
  const int total = ManagePrizes::GetCoins(prizePool);
  // Coins share one entry with their total; without coins there is no entry.
  if (total <= 0 || !contentRewardElements || !eng::Templates::Has(prizeElementPrefab)) return;
  GameObject* entry = eng::Instantiate(prizeElementPrefab, contentRewardElements.get());
  if (GameObject* icon = entry->childCount() > 0 ? entry->GetChild(0) : nullptr)
    if (auto* image = icon->GetComponent<eng::Image>()) image->sprite = prizeElementCoinsSprite;
  if (GameObject* count = entry->FindChild("Count"))
    if (auto* text = count->GetComponent<eng::Text>()) text->text = "x " + std::to_string(total);
  // Only a coins card picked just now sets off the effect, not coins from earlier rounds.
  const bool coinsJustWon = justWon_ && !prizePool.empty() && prizePool.back().type == PrizeTypes::COINS;
  if (CanvasOraclesEffects* fx = oraclesEffects.get(); fx && coinsJustWon && fx->gameObject()->activeInHierarchy())
    fx->StartCoroutine(fx->AddPrizeEffect(entry));
}

void ManageCanvasOracles::RefreshBaseRewardsRelics() {
  for (const RewardsGroup& group : ManagePrizes::GetRelicsGroups(prizePool)) RefreshReward(group, true);
}
void ManageCanvasOracles::RefreshBaseRewardsUnits() {
  for (const RewardsGroup& group : ManagePrizes::GetUnitsGroups(prizePool)) RefreshReward(group, false);
}
void ManageCanvasOracles::RefreshBaseRewardsSpells() {
  for (const RewardsGroup& group : ManagePrizes::GetSpellsGroups(prizePool)) RefreshReward(group, false);
}

void ManageCanvasOracles::RefreshReward(const RewardsGroup& group, bool isRelic) {
  if (group.prizes.empty() || !contentRewardElements || !eng::Templates::Has(prizeElementPrefab)) return;
  GameObject* entry = eng::Instantiate(prizeElementPrefab, contentRewardElements.get());
  if (entry->childCount() > 0) eng::Destroy(entry->GetChild(0));  // the icon gives way to the prize's face
  // One face stands for the whole group, and the number beside it counts the prizes. For relics,
  // "+" on the face is the amount of the first relic alone.
  const PrizeUnit& first = group.prizes.front();
  if (GameObject* face = MakeFace(first, entry)) {
    eng::RectTransform* rt = eng::RectTransform::Of(face);
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The face keeps its full size of 260 by 364 and is scaled by 0.22 to about 57 by 80, centred
    // 56 units left of the entry's middle.
    rt->SetSizeDelta(kFaceSize);
    rt->SetAnchoredPosition(kEntryFaceAt);
    face->transform().SetLocalScale({kEntryFaceScale, kEntryFaceScale, 1});
    if (isRelic)
      if (const std::shared_ptr<Relic> relic = first.RelicPrize()) DressRelicFace(face, *relic, group.id);
  }
  if (GameObject* count = entry->FindChild("Count"))
    if (auto* text = count->GetComponent<eng::Text>()) text->text = "x " + std::to_string(group.prizes.size());
  // The newest prize is the last in the pool, so the group that holds its match is the entry to
  // animate.
  const bool holdsJustWon =
      justWon_ && !prizePool.empty() &&
      std::any_of(group.prizes.begin(), group.prizes.end(), [&](const PrizeUnit& p) { return SamePrize(p, prizePool.back()); });
  if (CanvasOraclesEffects* fx = oraclesEffects.get(); fx && holdsJustWon && fx->gameObject()->activeInHierarchy())
    fx->StartCoroutine(fx->AddPrizeEffect(entry));
}

// ---------------------------------------------------------------- game over and continues

void ManageCanvasOracles::SetPlayerAdCoinsText() {
  if (const EstadoJuego* state = State(); state && playerAdCoinsText)
    playerAdCoinsText->text = std::to_string(state->equipment.adsCoins);
}

void ManageCanvasOracles::Button_Continue() {
  Click();
  // Refuses a press without a death card on the table, or while an earlier continue is still
  // playing out.
  if (!deathShown_ || continueAsked_) return;
  const ContinueStep step = ContinueLadder(numContinuesUsed);
  if (!step.offered) return;
  if (step.byVideo)
    ContinueShowAd();
  else
    ContinueAdsCoins();
}

void ManageCanvasOracles::ContinueShowAd() {
  // Asks for the video and names the message to send back as the reward. The run doesn't change
  // here: the continue is counted when that reply is handled.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest,
                                                        std::string(Msg::ContinueShowAdReward));
}

void ManageCanvasOracles::ContinueShowAdReward() {
  // Only the reply to this run's video continue counts, and only once.
  EstadoJuego* state = State();
  if (!state || !deathShown_ || continueAsked_ || !ContinueLadder(numContinuesUsed).byVideo) return;
  if (adCoinsReward) adCoinsReward->Play();
  // The grant is read before numContinuesUsed goes up. Afterwards the ladder would answer for the
  // paid step, which grants 0.
  state->equipment.adsCoins += ContinueLadder(numContinuesUsed).adCoinsGranted;
  SetPlayerAdCoinsText();
  state->Guardar();
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
  ++numContinuesUsed;
  StartCoroutine(Continue());
}

void ManageCanvasOracles::ContinueAdsCoins() {
  EstadoJuego* state = State();
  if (!state) return;
  const int price = ContinueLadder(numContinuesUsed).adCoinsPrice;
  // An exact 40 is enough and leaves 0; with 39 the player only sees the refusal, and neither the
  // coins nor the count of continues change.
  if (state->equipment.adsCoins < price) {
    if (CanvasOraclesEffects* fx = oraclesEffects.get()) fx->StartCoroutine(fx->NoMoneyToContinue());
    return;
  }
  Analytics::LogEvent("oracles_continue_paying_ad_coins");
  ++numContinuesUsed;
  state->equipment.adsCoins -= price;
  SetPlayerAdCoinsText();
  state->Guardar();
  Post(this, Msg::RefreshCoins);
  Post(this, Msg::RefreshMainInfo);
  StartCoroutine(Continue());
}

eng::Routine ManageCanvasOracles::Continue() {
  // Refuses further continues during the 1.1 seconds of waits below, while deathShown_ is still
  // set.
  continueAsked_ = true;
  co_await eng::WaitForSeconds{0.5f};
  if (CanvasOraclesEffects* fx = oraclesEffects.get()) fx->StartCoroutine(fx->HideBaseGameOver());
  co_await eng::WaitForSeconds{0.3f};
  if (CanvasOraclesEffects* fx = oraclesEffects.get()) fx->HideCardsToNextRound();
  co_await eng::WaitForSeconds{0.3f};
  // Both flags fall together, right before the new deal. Until then deathShown_ keeps the pool
  // from being collected.
  deathShown_ = continueAsked_ = false;
  StartRound();
}

// The death card stays up and no continue is used, so the player can still ask again or give up.
void ManageCanvasOracles::AdError() { SetActive(noAdsAvailablePanel, true); }

void ManageCanvasOracles::Button_GiveUp() {
  Click();
  EndGame();
  Analytics::LogEvent("oracles_give_up");
}

void ManageCanvasOracles::EndGame() {
  // Nothing here grants the pool, so what was won in the run is lost on this way out.
  UnloadScene();
  ShowMainMenuUi(true);
  SetActive(startButton, true);
  if (SoundManager* sm = Sound()) sm->playMusicInMenu(0.1f);
}

// ---------------------------------------------------------------- collecting

bool ManageCanvasOracles::CanCollect() const { return gameStarted && !cardPicked_ && !deathShown_; }

void ManageCanvasOracles::Button_OpenGetPrizesPanel() {
  Click();
  // The press is refused during a reveal and after a death card; Button_GetPrizes asks again,
  // because the round can move on while the panel is open.
  if (!CanCollect()) return;
  if (CanvasOraclesEffects* fx = oraclesEffects.get()) fx->StartCoroutine(fx->ShowGetPrizesPanel());
}

void ManageCanvasOracles::Button_CloseGetPrizesPanel() {
  Click();
  if (CanvasOraclesEffects* fx = oraclesEffects.get()) fx->StartCoroutine(fx->HideGetPrizesPanel());
}

void ManageCanvasOracles::Button_GetPrizes() {
  Click();
  // A pool is collected between rounds only: never after a death card.
  if (!CanCollect() || unloading_) return;
  EventListenersChallenges::EL_CollectCoins(ManagePrizes::GetCoins(prizePool));
  // The prizes are granted before the unloading starts. UnloadScene then sets unloading_, which
  // stops a second press from granting the same pool again.
  ManagePrizes::SavePrizes(prizePool);
  UnloadScene();
  // With nothing won there is no overlay to show, so the menu returns by the ordinary way out; its
  // call to UnloadScene has no further effect.
  if (prizePool.empty()) {
    EndGame();
    return;
  }
  // Tells OnDestroy to leave the menu hidden, as the prize overlay brings it back.
  prizesHandedOver_ = true;
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::ORACLES, false);
  SetActive(startButton, true);
  if (SoundManager* sm = Sound()) sm->playMusicInMenu(0.1f);
  Post(this, Msg::RefreshMainInfo);
}

void ManageCanvasOracles::UnloadScene() {
  // Unloading is asynchronous, so this object lives on for a while and other ways out can still
  // reach this point. The flag keeps the request to one.
  if (unloading_) return;
  unloading_ = true;
  eng::SceneManager::UnloadSceneAsync(kSceneName);
}

void ManageCanvasOracles::Button_Close() {
  Click();
  EndGame();
}
