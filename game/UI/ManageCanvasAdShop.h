#pragma once
// The ad shop, opened over the main menu. Rewarded videos pay ad coins
// (AdShop: at most 5, one back every whole hour of the batch, 40 each); ad
// coins buy elixirs, a unit or spell card, a chest and the two 10-minute
// boosts.
//
// Guarantees:
// - a purchase the player cannot pay is refused with the click and refused
//   sounds: nothing is spent, saved or logged;
// - a paid purchase is saved before the currency bar and the menu are told
//   ("RefreshCoins", then "RefreshMainInfo");
// - a boost cannot be bought while it runs: its button stays disabled and
//   counts its time down (mm:ss, one pass per second of real time);
// - the unit-card offer shows only while some unit can still be won, and
//   hides at once after the purchase that completed the last one;
// - the video service's replies ("ShowAdReward", "AdError") are handled on
//   the main thread in a later frame, wherever and whenever they were posted;
//   a video is only paid by its reply, once per reply.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <vector>

#include "Domain/PrizeUnit.h"
#include "Utils/MainThreadReplies.h"

class MultiLangTextController;

class ManageCanvasAdShop : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasAdCoinsShopScene";
  static constexpr int ELIXIR_PRICE = 60;
  static constexpr int CARD_PRICE = 40;
  static constexpr int CHEST_PRICE = 200;
  static constexpr int DOUBLE_PRICE = 80;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::Text> numAvailableAdsText;
  eng::Ref<eng::Text> timeToOtherAdText;
  eng::Ref<eng::GameObject> timeToOtherAdParent;  // hidden while all 5 videos wait
  eng::Ref<eng::GameObject> unitCardButton;
  eng::Ref<eng::Button> doubleCoinsButton;
  eng::Ref<eng::Text> doubleCoinsText;
  eng::Ref<MultiLangTextController> doubleCoinsMLText;
  eng::Ref<eng::Button> doubleExpButton;
  eng::Ref<eng::Text> doubleExpText;
  eng::Ref<MultiLangTextController> doubleExpMLText;
  Clip successBuySFX, failedBuySFX;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward;
  std::vector<PrizeUnit> prizePool;  // the card prize being granted

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // ---- button operations ----
  void Button_ShowAd();
  void BuyTimeElixir();
  void BuyHealthElixir();
  void BuyUnitCard();
  void BuySpellCard();
  void BuyChest();
  void BuyDoubleCoins();
  void BuyDoubleExp();
  void UnloadScene();

  // ---- message handlers (run from the main loop) ----
  void ShowAdReward();
  void AdError();

  void RefreshCanvasInfo();
  void CheckAvailableUnitCards();

 private:
  eng::Routine RunAdShop();
  eng::Routine RunDoubleCoins();
  eng::Routine RunDoubleExp();
  eng::Routine RunBoost(bool coins);
  // The price taken, or false (with the refused sounds) when it cannot be paid.
  bool Pay(int price);
  void FailedBuy();
  void SuccessBuy(int price);
  void BuyCard(PrizeTypes type);
  static void Logged(const char* product);

  MainThreadReplies replies_;
  bool observing_ = false;
};
