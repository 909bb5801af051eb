#pragma once
// The Oracles, a push-your-luck card game opened over the main menu
// ("CanvasOraclesScene"). Round after round four cards are dealt face down:
// three hide prizes and one the death card, except in every fifth round (a
// bonus round) where all four hide prizes. A prize joins the run's pool and
// the next round deals richer prizes; the death card ends the run unless the
// player continues: once for a rewarded video (which also grants 10 ad
// coins), once more for 40 ad coins. Between rounds the player may collect
// the pool; giving up after a death card loses it. 5 games a day.
//
// Guarantees:
// - an ordinary round holds exactly one death card and three prizes, a bonus
//   round four prizes, shuffled by the screen's own generator `rnd`;
// - rounds 5, 10 and 15 each report their challenge once, when dealt;
// - a game is started only while fewer than 5 were started today (a count
//   above 5 reads as 5): the start is counted and saved before the first deal;
// - a continue is taken at most twice a run, on the ladder ContinueLadder
//   gives; a refused one charges and changes nothing;
// - the pool is granted only by collecting, between rounds (never once a
//   death card is up), through the prize generator and the prize overlay;
//   leaving any other way drops it. The run itself is never saved;
// - the menu's bar and buttons hide while the screen is up and come back
//   however it closes (after the prize overlay, when it collected);
// - the first visit's dialog runs once in the player's lifetime: its flag is
//   cleared and saved as it begins;
// - every change of the player's data is saved and posts "RefreshMainInfo";
// - the video service's replies are handled on the main thread in a later
//   frame, a continue only by its reply, once per reply.
// Every animation belongs to CanvasOraclesEffects on the same object.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/random.h>
#include <eng/ui.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Domain/PrizeUnit.h"
#include "Utils/MainThreadReplies.h"

class CanvasOraclesEffects;
class MultiLangTextController;

class ManageCanvasOracles : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasOraclesScene";
  static constexpr int ORACLES_PRICE = 40;        // ad coins for the paid continue
  static constexpr int kDailyGames = 5;           // games a player may start a day
  static constexpr int kAdContinueAdCoins = 10;   // granted by the video continue
  static constexpr int kMaxContinues = 2;
  static constexpr int kTutorialPages = 4;
  static constexpr int kBonusEvery = 5;
  static constexpr int kMaxBonusCounter = 12;     // bonus elements on the track

  // One step of the continue ladder: how the continue after the n-th death
  // card of a run is paid, if at all.
  struct ContinueStep {
    bool offered;       // the continue button shows
    bool byVideo;       // paid by a rewarded video
    int adCoinsPrice;   // ad coins charged
    int adCoinsGranted; // ad coins the payment grants
  };
  static ContinueStep ContinueLadder(int numContinuesUsed);
  // Whether a game may start with this many started today.
  static bool CanStartGame(int numDailyGamesOracles);

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::GameObject> startPanel;
  eng::Ref<eng::GameObject> tutorialPanel;
  eng::Ref<eng::GameObject> nextButton;
  std::array<eng::Ref<eng::GameObject>, kTutorialPages> tutorialTextParents;
  std::array<eng::Ref<MultiLangTextController>, kTutorialPages> tutorialTexts;
  eng::Ref<eng::GameObject> oraclesMasterTutorialMouth;
  eng::Ref<eng::GameObject> oraclesMasterMouth;
  std::vector<eng::Ref<MultiLangTextController>> genericTexts;
  eng::Ref<MultiLangTextController> dailyLimitText;
  eng::Ref<eng::GameObject> startButton;
  eng::Ref<eng::GameObject> oracleCanvas;
  eng::Ref<eng::GameObject> baseCards;  // child i is card i
  Clip discoverSFX, correctCardSFX, deathCardSFX;
  std::string cardNormalSprite, cardBonusSprite;
  std::string deathPrizeCard, coinsPrizeCard, relicPrizeCard;  // face templates
  eng::Ref<eng::GameObject> contentRewardElements;
  std::string prizeElementPrefab;  // template: an icon child first, a text "x n"
  std::string prizeElementCoinsSprite;
  eng::Ref<eng::GameObject> baseUpgradesPerRound;
  eng::Ref<eng::GameObject> particleSystemParent;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward;
  eng::Ref<eng::Text> playerAdCoinsText;
  eng::Ref<CanvasOraclesEffects> oraclesEffects;
  // Builds the face of a prize whose template is not registered (the scene
  // sets it: unit and spell cards show their catalog picture).
  std::function<void(eng::GameObject& root, const PrizeUnit& prize)> buildCard;

  // A face's size on a card, and its place and scale in a collected-prize entry.
  static constexpr eng::Vector2 kFaceSize{260, 364};
  static constexpr eng::Vector2 kEntryFaceAt{-56, 0};
  static constexpr float kEntryFaceScale = 0.22f;

  // ---- the run (never saved) ----
  bool gameStarted = false;
  int selectedCard = 0;
  int roundCounter = 0;
  int roundBonusCounter = 0;
  int numContinuesUsed = 0;
  std::array<PrizeUnit, 4> currentHand;
  std::vector<PrizeUnit> prizePool;
  eng::RandomStream rnd;
  std::vector<int> possibleRewardCoins{100, 150, 150, 200, 200, 200, 250, 250,
                                       250, 300, 300, 300, 350, 350, 400, 500};
  int tutorialStep = 0;

  ManageCanvasOracles();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- button operations ----
  void Button_StartGame();
  void Button_DiscoverCard(int card);
  void Button_Continue();
  void Button_GiveUp();
  void Button_OpenGetPrizesPanel();
  void Button_CloseGetPrizesPanel();
  void Button_GetPrizes();
  void Button_OpenInstructionsPanel();
  void Button_CloseInstructionsPanel();
  void NextStep();
  // The start panel's close control: back to the menu.
  void Button_Close();

  // ---- message handlers (run from the main loop) ----
  void ContinueShowAdReward();
  void AdError();

  bool IsBonusRound() const { return IsBonusRound(roundCounter); }
  static bool IsBonusRound(int round) { return round > 0 && round % kBonusEvery == 0; }

  // ---- steps of a round ----
  void StartRound();
  void SetRoundCounter();
  void SetCurrentHand();
  void RefreshCurrentHand();
  void RefreshBaseRewards();
  void CheckDailyGames();
  // Starts unloading the screen (once).
  void UnloadScene();

  // The death card: no prize, the death face.
  PrizeUnit DeathCard() const;
  // The pool may be collected: a run is on, its cards wait face down.
  bool CanCollect() const;

 private:
  void OpenCanvas();
  void ShowText();
  eng::Routine ShowDialog();
  void ResetCard(eng::GameObject* card);
  void RefreshCardPrize(eng::GameObject* card, int i);
  eng::Routine FinishRound();
  void ClearBaseReward();
  void RefreshBaseRewardsCoins();
  void RefreshBaseRewardsRelics();
  void RefreshBaseRewardsUnits();
  void RefreshBaseRewardsSpells();
  void RefreshReward(const RewardsGroup& group, bool isRelic);
  eng::Routine OpenInstructionsPanel();
  eng::Routine Init();
  void ContinueAdsCoins();
  void ContinueShowAd();
  eng::Routine Continue();
  void EndGame();
  void ShowMainMenuUi(bool shown);
  void SetPlayerAdCoinsText();
  // Instantiates a face under `parent`: its template, or the prize's picture.
  eng::GameObject* MakeFace(const PrizeUnit& prize, eng::GameObject* parent) const;

  MainThreadReplies replies_;
  bool observing_ = false;
  eng::Coroutine dialog_, typing_;
  bool cardPicked_ = false;  // a card of this deal was picked
  bool deathShown_ = false;  // the death card ended the run: continue or give up
  bool continueAsked_ = false;  // a continue is under way
  bool instructionsOpen_ = false;
  bool unloading_ = false;
  bool prizesHandedOver_ = false;  // the prize overlay brings the menu back
  bool justWon_ = false;     // the pool's last prize is the card just picked
};
