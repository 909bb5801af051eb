#pragma once
// The main menu's controller: the player's profile (name, title, avatar), the
// battle-pass level with its experience bar, the advice markers on the menu
// entries, and the buttons that open the menu screens over the menu, one
// screen at a time, or leave for the campaign map or the online lobby.
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <string>
#include <vector>

#include "Managers/SoundManager.h"
#include <eng/per_run.h>

class OnlineAssets;

class ManageMainScene : public eng::Component {
 public:
  // True while a screen opened by the menu is loaded over it.
  bool sceneLoadedActive = false;
  eng::Ref<eng::GameObject> mainCamera;
  eng::Ref<eng::GameObject> canvasUI;
  eng::Ref<eng::GameObject> canvasCoins;
  // Text child "Level", slider child "Slider".
  eng::Ref<eng::GameObject> battlePassUI;
  eng::Ref<eng::GameObject> shareButton;
  eng::Ref<eng::GameObject> canvasTesting;
  // "Quit the game?" with Yes and No, hidden until asked.
  eng::Ref<eng::GameObject> quitConfirm;
  eng::Ref<eng::GameObject> firstTimeTutorial;
  eng::Ref<eng::Image> storeBadgeImg;
  std::vector<std::string> storeBadgeImages;  // 0 Spanish, 1 English
  eng::Ref<eng::Text> playerName, playerSubname;
  eng::Ref<eng::Image> playerAvatarImage;
  const OnlineAssets* onlineAssets = nullptr;  // the game state's catalog when unset
  eng::Ref<eng::GameObject> adviceIcoEquipmentZone, adviceIcoTreasureZone, adviceIcoShopZone;
  eng::Ref<eng::GameObject> adviceIcoBattlePass, adviceIcoSpells, adviceIcoDailyRewards, adviceIcoUnits,
      adviceIcoTraining, adviceIcoTreasure, adviceIcoChallenges, adviceIcoOracles, adviceIcoAdShop;

  // The screen the menu opened and waits for; "" when none.
  const std::string& openedScene() const { return openedScene_; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void RefreshMainInfo();
  void RefreshUserProfile();
  void OpenCanvasTesting();
  void InternetConnectionReturn() {}

  // Button actions (each plays the click at 0.7 first).
  void Button_OpenCanvasWithConnection(const std::string& sceneName);
  void Button_OpenSceneWithConnection(const std::string& sceneName);
  void LoadSceneAdditive(const std::string& sceneName);
  void LoadStageSelectScene();
  void GetFullLeaderboardData();
  void PlayUISound(const SoundManager::Clip& clip);
  void QuitGame();
  // Shows the quit confirmation (its No is the back button while it shows).
  void AskToQuit();
  // Escape on the menu itself: with no screen opened over it and the first-run
  // tour away, asks before quitting; otherwise taken and nothing happens.
  bool OnBackPressed() override;

  // The experience bar's easing towards battlePass.currentExp / the level's
  // experience, one step per physics step.
  eng::Routine AnimateExperienceBar(float target);

  // Whether the screen of scene `name` is built (not a stand-in): an entry
  // marker shows only over an entry that opens a real screen. The game's
  // registry of stand-ins while unset.
  static inline eng::PerRun<std::function<bool(const std::string& name)>> screenAvailable;
  // The scene each entry marker's button opens.
  static constexpr const char* kUnitsScene = "CanvasWarriorsScene";
  static constexpr const char* kSpellsScene = "CanvasCardsScene";
  static constexpr const char* kDailyRewardsScene = "CanvasRewardsScene";
  static constexpr const char* kTrainingScene = "CanvasTrainingScene";
  static constexpr const char* kChallengesScene = "CanvasChallengesScene";
  static constexpr const char* kTreasureScene = "CanvasTreasureScene";
  static constexpr const char* kBattlePassScene = "CanvasBattlePassScene";
  static constexpr const char* kAdShopScene = "CanvasAdCoinsShopScene";
  static constexpr const char* kOraclesScene = "CanvasOraclesScene";

  // The games service's leaderboard screen; nothing happens while unset.
  static inline eng::PerRun<std::function<void()>> onShowLeaderboard;

 private:
  // Asks the game clock, then calls `then` (the clock always answers).
  void WithServerTime(std::function<void()> then);
  // Opens `sceneName` additively unless a screen is open; true when it opened.
  bool OpenOverMenu(const std::string& sceneName);
  void OnSceneUnloaded(eng::Scene& scene);
  void SetClockMarkers();
  void SetZoneMarkers();
  // Shows `marker` when `reason` holds and its entry's screen `scene` is built.
  static void ShowMarker(const eng::Ref<eng::GameObject>& marker, const char* scene, bool reason);
  const OnlineAssets* Assets() const;

  std::string openedScene_;
  eng::Event<eng::Scene&>::Token unloadedToken_ = 0;
  eng::Coroutine barAnimation_;
};
