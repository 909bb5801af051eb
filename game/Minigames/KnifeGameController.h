#pragma once
// The knife-throwing game "CanvasKnifeStrikeMinigame", opened over the
// campaign map from a knife stop (EstadoJuego::tmpMinigameIndex holds the
// stop's map position). A target turns in the middle; the player throws the
// round's knives at it one at a time. This controller keeps the rounds,
// lives, knife counts and coins, offers the extra round, pays out and leaves;
// the knives and targets (KnifeObject, KnifeTarget) report to it through
// Instance.
//
// Economics. Round n (from 1) pays coinsPerHit = 100 + 50 n for every stuck
// knife and every tomato a knife passes through; a failed knife pays nothing.
// Round n throws at targetsCollection[(n - 1) mod size] (the extra round
// repeats the lost round's target), with that target's knife count.
//
// Guarantees:
// - three lives; a failed knife costs one. With lives left the game goes on:
//   to the next knife, or, when it was the round's last, to the next round
//   (the target leaves without its burst, sound or coins). The last life lost
//   ends the game: the first time the extra round is offered (a rewarded ad:
//   three lives again, the same round on a fresh copy of its target, 10 ad
//   coins saved at once), after the extra round the payout follows at once;
// - the payout runs once per game, however often and however early Exit is
//   tapped: it marks the stop played (Levels::PlayKnives), reports the coins
//   (EL_CollectCoins), pays them through the prize generator and saves the
//   whole state, then opens the prize overlay; when that overlay's scene
//   unloads the host says goodbye and, 3 s later, the scene hides and unloads
//   itself (once);
// - the game's own state is never saved; EL_PlayKnives(1) is reported as the
//   game opens.
// Waits marked "real" in the steps below run on unscaled time.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>
#include <vector>

#include "Minigames/FerianteMessageList.h"

class FerianteMessageManager;
class MultiLangTextController;
class SceneRevealEffect;
class UiBurst;

class KnifeGameController : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasKnifeStrikeMinigame";
  static constexpr int kLives = 3;
  static constexpr int kBaseCoinsPerHit = 100;
  static constexpr int kCoinsPerRound = 50;
  static constexpr int kExtraRoundAdCoins = 10;
  static constexpr float kKnifeSpawnAngle = -90;
  static constexpr float kGoodbyeTime = 3;

  // The controller of the open scene.
  static inline eng::PerRun<eng::Ref<KnifeGameController>> Instance;

  static int CoinsPerHit(int round) { return kCoinsPerRound * round + kBaseCoinsPerHit; }

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::GameObject> panelKnives;
  eng::Ref<eng::Text> knivesCountText;
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<FerianteMessageManager> ferianteMessageManager;
  eng::Ref<eng::GameObject> flashEffect;
  eng::Ref<MultiLangTextController> roundMLText;
  eng::Ref<eng::Text> coinsText;
  eng::Ref<eng::GameObject> coinsIco;
  Clip gameOverSFX;
  eng::Ref<eng::GameObject> exitButton, extraRoundButton;
  eng::Ref<UiBurst> conffetiParticlesLeft, conffetiParticlesRight, conffetiParticlesCenter;
  Clip knifeStrikeBGMClip;
  std::vector<eng::Ref<eng::GameObject>> lifes;
  eng::Ref<eng::GameObject> MissedText, GameOverText, NextRoundText;
  eng::Ref<eng::GameObject> knifeSpawnPosition;
  std::string knifeObject;  // template keys from here
  std::string knifeHitParticle;
  std::string knifeTomatoCoins;
  std::string coinsHitParticle;
  std::string coinsExplodeParticle;
  eng::Ref<eng::GameObject> targetSpawnPosition;
  Clip coinsSfx;
  std::vector<std::string> targetsCollection;
  eng::Ref<eng::Canvas> canvasGame;
  eng::Ref<SceneRevealEffect> sceneRevealEffect;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward;
  // ---- code-owned ----
  eng::Ref<eng::GameObject> currentTarget;
  int originalKnivesCount = 0;
  int knifeCount = 0;
  int targetIndex = 0;
  int currentCoins = 0;
  int currentRound = 1;
  int coinsPerHit = kBaseCoinsPerHit;
  std::string targetParticle;
  eng::Ref<UiBurst> tempCoinsParticles, tempTomatoCoinsParticles;
  Clip targetHitSFX, targetFinalSFX;
  bool isExtraRound = false;
  int numLifes = kLives;

  // Whether the payout ran (it runs once per game).
  bool prizePaid() const { return prizePaid_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  // ---- reports of the knives ----
  void DecrementDisplayedKnifeCount();
  void HideText();
  void OnSuccessfulKnifeHit(eng::Vector3 position);
  void OnFailedKnifeHit();
  void TomatoHit(eng::Vector3 position);

  // ---- buttons and messages ----
  void Exit_Button();
  void ExtraRoundRequest_Button();
  void ContinueKnifeAdReward();
  void AdError();

  // ---- steps ----
  eng::Routine ShowWelcomeMessage();
  eng::Routine PrepareGame();
  eng::Routine SpawnKnife();
  eng::Routine NextRound();
  eng::Routine FailedKnifeHitCoroutine();
  eng::Routine GameOver();
  eng::Routine Exit();
  void SetInitialDisplayedKnifeCount(int count);
  void ShowGameOver();
  void GotPrize();

  // ---- effects ----
  eng::Routine DecrementDisplayedKnifeCountEffect(int count);
  eng::Routine FailedFlashEffect();
  eng::Routine LoseLifeEffect();
  eng::Routine RestartLifesEffect();
  eng::Routine CenterTextEffect(eng::GameObject* text);
  eng::Routine PlayConfettiParticles();
  eng::Routine ExtraRoundButtonEffect();

 private:
  void OnSceneUnloaded(eng::Scene& scene);
  void CreateKnife();
  void SetRoundTitle();
  void Say(FerianteMessageType type);
  UiBurst* SpawnBurst(const std::string& key, eng::Vector3 at);
  void DrawCoinsToIcon(eng::Ref<UiBurst>& particles, bool withSound);

  eng::Event<eng::Scene&>::Token sceneUnloadedToken_ = 0;
  bool prizePaid_ = false;
  bool leaving_ = false;
};
