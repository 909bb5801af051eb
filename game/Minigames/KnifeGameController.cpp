/*
 * Runs the knife game as a chain of coroutines driven by what the knives report. PrepareGame sets
 * up a target and its first knife; each hit or failure then leads to SpawnKnife for another throw,
 * to NextRound, which ends in PrepareGame again, or to GameOver. Coins are added to currentCoins
 * at the moment of the hit, while the label follows later, when the coin burst flies to the icon.
 * A finished game goes through GotPrize, and the unloading of the prize overlay's scene then
 * triggers Exit. The thrown knife must be counted before its result is reported, since knifeCount
 * decides whether the round is over.
 */
#include "Minigames/KnifeGameController.h"

#include <eng/render.h>
#include <eng/templates.h>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Minigames/FerianteMessageManager.h"
#include "Minigames/KnifeTarget.h"
#include "Minigames/UiBurst.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/SceneRevealEffect.h"

namespace {

constexpr float kMusicVolume = 0.4f;
constexpr float kClickVolume = 0.7f;
constexpr float kJolt = 0.1f;  // how far the target jolts at a hit, in its holder's units

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

void PlaySfx(const KnifeGameController::Clip& clip, float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playSfx(clip, volume);
}

void Click() {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(kClickVolume);
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

eng::Vector3 Uniform(float s) { return {s, s, s}; }

// Empties the reference in the same call, so a check of currentTarget right afterwards already
// finds no target.
void DestroyObject(eng::Ref<eng::GameObject>& go) {
  if (go) eng::Destroy(go.get());
  go.reset();
}

// One second stands in when the scene has no reveal effect, so the waits built on it still have a
// length.
float RevealDuration(const eng::Ref<SceneRevealEffect>& reveal) { return reveal ? reveal->duration : 1.f; }

KnifeTarget* TargetOf(const eng::Ref<eng::GameObject>& go) { return go ? go->GetComponent<KnifeTarget>() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- lifecycle

void KnifeGameController::Awake() { Instance = eng::Ref<KnifeGameController>(this); }

void KnifeGameController::OnEnable() {
  if (canvasComp)
    if (eng::Camera* camera = eng::Camera::main()) canvasComp->worldCamera = eng::Ref<eng::Component>(camera);
  // The callback holds a reference and tests it, not a bare this, because it may be called after
  // the controller is gone.
  const eng::Ref<KnifeGameController> self(this);
  sceneUnloadedToken_ = eng::SceneManager::sceneUnloaded().Add([self](eng::Scene& scene) {
    if (self) self->OnSceneUnloaded(scene);
  });
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->PlaySelectedBGM(kMusicVolume, knifeStrikeBGMClip);
}

void KnifeGameController::OnDisable() {
  if (sceneUnloadedToken_) eng::SceneManager::sceneUnloaded().Remove(sceneUnloadedToken_);
  // Zero means not subscribed. Together with the removal it keeps a disable and enable cycle from
  // leaving two subscriptions behind.
  sceneUnloadedToken_ = 0;
}

void KnifeGameController::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::ContinueKnifeAdReward);
    bus->RemoveObserver(this, Msg::AdError);
  }
  // Cleared only while it still names this controller, so one that registered itself later in
  // Awake keeps its place.
  if (Instance.value().get() == this) Instance = nullptr;
}

void KnifeGameController::OnSceneUnloaded(eng::Scene& scene) {
  // Other scenes unloading are ignored; Exit itself checks that the payout has run.
  if (scene.name() == ManagePrizes::GOT_PRIZE_SCENE) StartCoroutine(Exit());
}

// Opening: the round title, the coins, the welcome and the first round.
void KnifeGameController::Start() {
  RegisterMessage(Msg::ContinueKnifeAdReward, [this] { ContinueKnifeAdReward(); });
  RegisterMessage(Msg::AdError, [this] { AdError(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::ContinueKnifeAdReward);
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::AdError);
  const eng::Ref<KnifeGameController> self(this);
  if (eng::Button* b = exitButton ? exitButton->GetComponent<eng::Button>() : nullptr)
    b->onClick.AddListener([self] {
      if (self) self->Exit_Button();
    });
  if (eng::Button* b = extraRoundButton ? extraRoundButton->GetComponent<eng::Button>() : nullptr)
    b->onClick.AddListener([self] {
      if (self) self->ExtraRoundRequest_Button();
    });
  if (coinsText) coinsText->text = std::to_string(currentCoins);
  SetRoundTitle();
  StartCoroutine(ShowWelcomeMessage());
  StartCoroutine(PrepareGame());
  EventListenersChallenges::EL_PlayKnives(1);
}

void KnifeGameController::SetRoundTitle() {
  if (roundMLText)
    roundMLText->UpdateMLTexts("Ronda " + std::to_string(currentRound), "Round " + std::to_string(currentRound));
}

void KnifeGameController::Say(FerianteMessageType type) {
  if (ferianteMessageManager) StartCoroutine(ferianteMessageManager->ShowText(false, type));
}

eng::Routine KnifeGameController::ShowWelcomeMessage() {
  // Holds the greeting until the scene is revealed: with the fallback of 1 s the host starts 1.2 s
  // after the call.
  co_await eng::WaitForSeconds{RevealDuration(sceneRevealEffect) + 0.2f};
  Say(FerianteMessageType::Welcome);
}

// ---------------------------------------------------------------- rounds

void KnifeGameController::CreateKnife() {
  if (!knifeSpawnPosition || !eng::Templates::Has(knifeObject)) return;
  eng::Instantiate(knifeObject, knifeSpawnPosition->transform().position(), kKnifeSpawnAngle, knifeSpawnPosition.get());
  if (currentTarget) currentTarget->SetAsLastSibling();
}

// Sets up the round named by currentRound and targetIndex without changing either number, apart
// from wrapping the index. That is why the extra round can call it directly and get the lost round
// again. In round 1 a hit is worth 50 * 1 + 100 = 150 coins, in round 3 it is 250.
eng::Routine KnifeGameController::PrepareGame() {
  coinsPerHit = CoinsPerHit(currentRound);
  if (!targetsCollection.empty() && targetSpawnPosition) {
    targetIndex = targetIndex % int(targetsCollection.size());
    const std::string& key = targetsCollection[std::size_t(targetIndex)];
    if (eng::Templates::Has(key))
      currentTarget = eng::Instantiate(key, targetSpawnPosition->transform().position(), 0, targetSpawnPosition.get());
  }
  if (KnifeTarget* target = TargetOf(currentTarget)) {
    targetParticle = target->targetParticle;
    targetHitSFX = target->targetHitSfx;
    targetFinalSFX = target->targetFinalSfx;
    // Both counts start equal; HideText recognises a round without a throw by this equality.
    originalKnivesCount = knifeCount = target->knivesCount;
  }
  SetInitialDisplayedKnifeCount(knifeCount);
  co_await eng::WaitForSecondsRealtime{0.32f};
  CreateKnife();
  // The first knife is already there by now; only the side confetti waits for this, in later
  // rounds as well as in the first.
  co_await eng::WaitForSeconds{RevealDuration(sceneRevealEffect) + 0.2f};
  if (conffetiParticlesLeft) conffetiParticlesLeft->Play();
  if (conffetiParticlesRight) conffetiParticlesRight->Play();
}

void KnifeGameController::SetInitialDisplayedKnifeCount(int count) {
  if (knivesCountText) knivesCountText->text = std::to_string(count);
}

// Acts only while no knife of the round has been counted: with 5 of 5 left the bubble goes, with 4
// of 5 nothing happens. A call made after DecrementDisplayedKnifeCount therefore has no effect.
void KnifeGameController::HideText() {
  if (knifeCount == originalKnivesCount && ferianteMessageManager)
    StartCoroutine(ferianteMessageManager->HideText());
}

void KnifeGameController::DecrementDisplayedKnifeCount() {
  knifeCount -= 1;
  // The number is passed along as a value, so each pulse shows its own count even if another knife
  // is counted meanwhile.
  StartCoroutine(DecrementDisplayedKnifeCountEffect(knifeCount));
}

// Gives null for an empty or unknown key and for a template without a UiBurst, so callers can
// leave an effect unset. The burst becomes a child of this object and is then moved to the wanted
// place.
UiBurst* KnifeGameController::SpawnBurst(const std::string& key, eng::Vector3 at) {
  if (key.empty() || !eng::Templates::Has(key)) return nullptr;
  eng::GameObject* go = eng::Instantiate(key, gameObject());
  if (!go) return nullptr;
  go->transform().SetPosition(at);
  return go->GetComponent<UiBurst>();
}

// Releases the waiting coins towards the counter. Only one of the two bursts of a throw asks for
// the sound, so it is not played twice over.
void KnifeGameController::DrawCoinsToIcon(eng::Ref<UiBurst>& particles, bool withSound) {
  if (!particles) return;
  particles->target = coinsIco;
  particles->magnetOn = true;
  if (withSound) PlaySfx(coinsSfx, 0.5f);
}

void KnifeGameController::OnSuccessfulKnifeHit(eng::Vector3 position) {
  currentCoins += coinsPerHit;
  // Read before the target can be destroyed below; without a target the coins appear where the
  // knife hit.
  const eng::Vector3 targetAt = currentTarget ? currentTarget->transform().position() : position;
  // The count already excludes this knife: on a target with 5 knives the first four hits see 4 to
  // 1 and go on, the fifth sees 0 and ends the round.
  if (knifeCount > 0) {
    PlaySfx(targetHitSFX, 0.5f);
    if (KnifeTarget* target = TargetOf(currentTarget)) SetActive(target->flashEffect, true);
    SpawnBurst(knifeHitParticle, position);
    tempCoinsParticles = SpawnBurst(coinsHitParticle, targetAt);
    StartCoroutine(SpawnKnife());
    return;
  }
  // The round's last knife: the target bursts.
  PlaySfx(targetHitSFX, 0.3f);
  PlaySfx(targetFinalSFX, 0.5f);
  if (targetSpawnPosition) SpawnBurst(targetParticle, targetSpawnPosition->transform().position());
  tempCoinsParticles = SpawnBurst(coinsExplodeParticle, targetAt);
  DestroyObject(currentTarget);
  StartCoroutine(PlayConfettiParticles());
  StartCoroutine(CenterTextEffect(NextRoundText.get()));
  // Tested before NextRound raises currentRound, so the host cheers for finished rounds 3, 6, 9
  // and so on.
  if (currentRound % 3 == 0) Say(FerianteMessageType::Spinning);
  StartCoroutine(NextRound());
}

// Pays on top of the hit itself: in round 1 a knife that passes one tomato and then sticks earns
// 150 + 150 = 300. The burst is kept in its own reference until SpawnKnife sends it to the icon.
void KnifeGameController::TomatoHit(eng::Vector3 position) {
  tempTomatoCoinsParticles = SpawnBurst(knifeTomatoCoins, position);
  currentCoins += coinsPerHit;
}

eng::Routine KnifeGameController::SpawnKnife() {
  if (currentTarget) {
    eng::Transform& t = currentTarget->transform();
    // The jolt is given in the holder's units but applied to a world position, hence the scale: at
    // a parent scale of 0.5 the target moves 0.05.
    const float jolt = kJolt * (t.parent() ? t.parent()->lossyScale().x : 1.f);
    eng::Vector3 p = t.position();
    t.SetPosition({p.x + jolt, p.y, p.z});
    co_await eng::WaitForSecondsRealtime{0.015f};
    if (currentTarget) {
      // The position is read again after the wait and shifted back by the same amount, so any
      // other movement in between is kept. The target may also have gone by then.
      p = currentTarget->transform().position();
      currentTarget->transform().SetPosition({p.x - jolt, p.y, p.z});
    }
  }
  if (KnifeTarget* target = TargetOf(currentTarget)) SetActive(target->flashEffect, false);
  CreateKnife();
  co_await eng::WaitForSeconds{0.3f};
  DrawCoinsToIcon(tempCoinsParticles, true);
  DrawCoinsToIcon(tempTomatoCoinsParticles, false);
  // Stuck knives replace tempCoinsParticles, but tomatoes are hit only now and then; without the
  // reset the next throw would handle this burst again.
  tempTomatoCoinsParticles.reset();
  if (coinsText) coinsText->text = std::to_string(currentCoins);
}

eng::Routine KnifeGameController::NextRound() {
  targetIndex += 1;
  // Starts the list over after the last target: with 4 targets index 3 is followed by 0.
  if (targetIndex >= int(targetsCollection.size())) targetIndex = 0;
  currentRound += 1;
  SetRoundTitle();
  eng::GameObject* title = roundMLText ? roundMLText->gameObject() : nullptr;
  if (title) co_await TweenyCodeIA::ScaleGameObject(title, Uniform(1.6f), 0.2f);
  co_await eng::WaitForSeconds{0.2f};
  if (title && roundMLText) co_await TweenyCodeIA::ScaleGameObject(title, Uniform(1), 0.2f);
  co_await eng::WaitForSeconds{0.1f};
  // With a title to scale, the coins leave about 0.2 + 0.2 + 0.2 + 0.1 = 0.7 s after the round
  // ended, and the label takes the new total at that moment.
  DrawCoinsToIcon(tempCoinsParticles, true);
  if (coinsText) coinsText->text = std::to_string(currentCoins);
  co_await eng::WaitForSecondsRealtime{0.6f};
  co_await PrepareGame();
}

// ---------------------------------------------------------------- failures and the end

void KnifeGameController::OnFailedKnifeHit() { StartCoroutine(FailedKnifeHitCoroutine()); }

// The life is taken first, because LoseLifeEffect and the choice below both read the lowered
// number. The icon's effect runs alongside the flash, whose 0.7 s hold back the choice. Lives are
// tested before knives, so losing the last life on the round's last knife ends the game and does
// not open another round.
eng::Routine KnifeGameController::FailedKnifeHitCoroutine() {
  numLifes -= 1;
  StartCoroutine(LoseLifeEffect());
  co_await FailedFlashEffect();
  if (numLifes <= 0) {
    co_await GameOver();
  } else if (knifeCount <= 0) {
    // The round's last knife failed: the round still counts as passed.
    DestroyObject(currentTarget);
    co_await eng::WaitForSeconds{0.6f};
    StartCoroutine(PlayConfettiParticles());
    StartCoroutine(CenterTextEffect(NextRoundText.get()));
    co_await NextRound();
  } else {
    co_await SpawnKnife();
  }
}

eng::Routine KnifeGameController::GameOver() {
  PlaySfx(gameOverSFX, 0.5f);
  DestroyObject(currentTarget);
  co_await eng::WaitForSeconds{0.8f};
  co_await CenterTextEffect(GameOverText.get());
  co_await eng::WaitForSecondsRealtime{0.8f};
  // An extra round already taken leads straight to the payout; otherwise the player chooses
  // between leaving and one more round.
  if (isExtraRound)
    GotPrize();
  else
    ShowGameOver();
}

void KnifeGameController::ShowGameOver() {
  SetActive(exitButton, true);
  // Must be active before ExtraRoundButtonEffect starts, since its loop runs only while the button
  // is.
  SetActive(extraRoundButton, true);
  StartCoroutine(ExtraRoundButtonEffect());
  Say(FerianteMessageType::ExtraRound);
}

// Does not close the scene itself: it pays and opens the overlay, and leaving follows when that
// overlay's scene unloads.
void KnifeGameController::Exit_Button() {
  Click();
  GotPrize();
}

void KnifeGameController::ExtraRoundRequest_Button() {
  Click();
  // Sends along the name of the message this controller observes for the reward, which
  // ContinueKnifeAdReward handles.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest,
                                                        std::string(Msg::ContinueKnifeAdReward));
}

void KnifeGameController::ContinueKnifeAdReward() {
  // One extra round a game, and none once the payout ran.
  if (isExtraRound || prizePaid_) return;
  // Set before the round restarts, so the next GameOver pays instead of offering again. Coins,
  // round and target index stay as they were; only the lives are refilled.
  isExtraRound = true;
  numLifes = kLives;
  StartCoroutine(RestartLifesEffect());
  SetActive(exitButton, false);
  SetActive(extraRoundButton, false);
  if (adCoinsReward) {
    adCoinsReward->gameObject()->SetActive(true);
    adCoinsReward->Play();
  }
  if (EstadoJuego* state = State()) {
    state->equipment.adsCoins += kExtraRoundAdCoins;
    state->Guardar();
  }
  StartCoroutine(PrepareGame());
  Analytics::LogEvent("knifestrike_play_extraround");
}

void KnifeGameController::AdError() { SetActive(noAdsAvailablePanel, true); }

void KnifeGameController::GotPrize() {
  // Once a game: a second tap, or one before the overlay covers the screen,
  // pays nothing more and opens no second overlay.
  if (prizePaid_) return;
  // Set ahead of all the payout steps, so a repeated call stops at the check above; Exit also
  // relies on it.
  prizePaid_ = true;
  SetActive(exitButton, false);
  SetActive(extraRoundButton, false);
  EstadoJuego* state = State();
  if (state && state->levels) state->levels->PlayKnives(state->tmpMinigameIndex);
  const std::vector<PrizeUnit> pool = {ManagePrizes::GetHazardPrizeOfType(
      PrizeTypes::COINS, "", "", {currentCoins}, PrizeOriginTypes::DAILY_REWARDS, 0)};
  EventListenersChallenges::EL_CollectCoins(currentCoins);
  ManagePrizes::SavePrizes(pool);
  ManagePrizes::LoadGotPrize(pool, PrizeOriginTypes::DAILY_REWARDS, false);
}

eng::Routine KnifeGameController::Exit() {
  if (!prizePaid_ || leaving_) co_return;
  // Set before the first wait, so another unload notice during the goodbye does not start a second
  // exit.
  leaving_ = true;
  SetActive(exitButton, false);
  SetActive(extraRoundButton, false);
  Say(FerianteMessageType::Goodbye);
  // The goodbye runs alongside this wait, so its fades count towards the 3 s: a bubble that was
  // hidden leaves about 2.5 s for typing and reading, one that was showing about 2.1 s.
  co_await eng::WaitForSeconds{kGoodbyeTime};
  if (sceneRevealEffect)
    sceneRevealEffect->HideAndUnload(kSceneName);
  else
    eng::SceneManager::UnloadSceneAsync(kSceneName);
}

// ---------------------------------------------------------------- effects

eng::Routine KnifeGameController::DecrementDisplayedKnifeCountEffect(int count) {
  if (panelKnives) co_await TweenyCodeIA::ScaleGameObject(panelKnives.get(), Uniform(1.2f), 0.1f);
  // The number changes at the peak of the pulse, between growing and shrinking.
  SetInitialDisplayedKnifeCount(count);
  if (panelKnives) co_await TweenyCodeIA::ScaleGameObject(panelKnives.get(), Uniform(1), 0.1f);
}

eng::Routine KnifeGameController::FailedFlashEffect() {
  SetActive(flashEffect, true);
  co_await eng::WaitForSecondsRealtime{0.1f};
  SetActive(flashEffect, false);
  co_await eng::WaitForSecondsRealtime{0.6f};
}

eng::Routine KnifeGameController::LoseLifeEffect() {
  // The lowered life count is also the index of the icon just lost: going from 3 lives to 2
  // removes icon 2, the last of three. The check skips counts outside the list.
  if (numLifes < 0 || std::size_t(numLifes) >= lifes.size()) co_return;
  const eng::Ref<eng::GameObject> icon = lifes[std::size_t(numLifes)];
  StartCoroutine(CenterTextEffect(MissedText.get()));
  if (!icon) co_return;
  co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(1.5f), 0.2f);
  if (icon) co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(1), 0.2f);
  if (icon) co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(3), 0.2f);
  if (!icon) co_return;
  if (auto* image = icon->GetComponent<eng::Image>()) StartCoroutine(TweenyCodeIA::Fade(image, 0.5f, 1, 0));
  co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(0), 0.5f);
}

// Undoes LoseLifeEffect, which left the icons transparent and at scale 0. Only the growth is
// awaited, so the icons appear one after another while the previous one is still shrinking to
// normal: three take about 0.8 s.
eng::Routine KnifeGameController::RestartLifesEffect() {
  for (const eng::Ref<eng::GameObject>& icon : lifes) {
    if (!icon) continue;
    if (auto* image = icon->GetComponent<eng::Image>()) StartCoroutine(TweenyCodeIA::Fade(image, 0.2f, 0, 1));
    co_await TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(2), 0.2f);
    if (icon) StartCoroutine(TweenyCodeIA::ScaleGameObject(icon.get(), Uniform(1), 0.2f));
  }
}

eng::Routine KnifeGameController::CenterTextEffect(eng::GameObject* text) {
  // Callers pass a plain pointer, so a reference is held to notice if the object goes away during
  // the scaling.
  const eng::Ref<eng::GameObject> held(text);
  if (!held) co_return;
  held->SetActive(true);
  // Each showing starts from nothing, because the previous one ended at scale 1.5 with the object
  // still active.
  held->transform().SetLocalScale(Uniform(0));
  TweenyCodeIA::FadeInAllColors(held.get(), 0, 1, 1);
  co_await TweenyCodeIA::ScaleGameObject(held.get(), Uniform(1), 0.6f);
  if (!held) co_return;
  TweenyCodeIA::FadeOutAllColors(held.get(), 0.5f, 1, 0);
  co_await TweenyCodeIA::ScaleGameObject(held.get(), Uniform(1.5f), 0.6f);
}

eng::Routine KnifeGameController::PlayConfettiParticles() {
  if (conffetiParticlesCenter) conffetiParticlesCenter->Play();
  co_await eng::WaitForSeconds{0.2f};
}

eng::Routine KnifeGameController::ExtraRoundButtonEffect() {
  eng::GameObject* label = nullptr;
  if (extraRoundButton && extraRoundButton->childCount() > 0) label = extraRoundButton->GetChild(0);
  const eng::Ref<eng::GameObject> held(label);
  // Checked once per pulse of about 1 s, so a button hidden halfway through still gets its label
  // back to scale 1 before the loop ends.
  while (extraRoundButton && extraRoundButton->activeSelf() && held) {
    co_await TweenyCodeIA::ScaleGameObject(held.get(), Uniform(1.1f), 0.5f);
    if (!held) break;
    co_await TweenyCodeIA::ScaleGameObject(held.get(), Uniform(1), 0.5f);
  }
}
