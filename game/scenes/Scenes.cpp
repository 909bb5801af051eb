#include "scenes/Scenes.h"

#include <eng/core.h>

#include "Managers/EstadoJuego.h"
#include "Managers/FrameRateManager.h"
#include "Managers/SoundManager.h"
#include "Services/GPGService.h"
#include "Services/NotifcationsService.h"
#include "Services/RewardedVideo.h"
#include "Utils/Utils.h"
#include "scenes/BattlePassScene.h"
#include "scenes/AdShopScene.h"
#include "scenes/AvatarShopScene.h"
#include "scenes/BattleScene.h"
#include "scenes/CardsScene.h"
#include "scenes/ChallengesScene.h"
#include "scenes/FortressScene.h"
#include "scenes/KnifeStrikeScene.h"
#include "scenes/LeaderboardScene.h"
#include "scenes/LoadingScenes.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MakerScenes.h"
#include "scenes/OraclesScene.h"
#include "scenes/Placeholders.h"
#include "scenes/PrizeOverlayScenes.h"
#include "scenes/RewardsScene.h"
#include "scenes/SpinWheelScene.h"
#include "scenes/StageSelectScene.h"
#include "scenes/SurvivalScene.h"
#include "scenes/TrainingScene.h"
#include "scenes/TreasureScene.h"
#include "scenes/WarriorsScene.h"
#include "scenes/WidgetGallery.h"

namespace scenes {

void CreateLongLivedServices() {
  // Each keeps itself alive across scene loads; a later copy removes itself.
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  if (!SoundManager::soundManager) SoundManager::Create();
  if (!FrameRateManager::frameRateManager)
    eng::GameObject::Create("FrameRateManager")->AddComponent<FrameRateManager>();
  if (!RewardedVideo::rewardedVideoInstance) RewardedVideo::Create();
  if (!NotifcationsService::notificationsService) NotifcationsService::Create();
  if (!GPGService::gpgService) GPGService::Create();
  // The key of the game's encryption routine is a setting.
  if (Utils::Key.empty())
    Utils::LoadEncryptionSettings(std::filesystem::path(EstadoJuego::DataFolder()) / "settings.json");
}

void RegisterAll() {
  // The start-up scene makes the game state and the long-lived services, then loads the next scene.
  RegisterLoadingScenes();
  RegisterBattleScene();
  RegisterSurvivalScene();
  RegisterMainMenuScenes();
  RegisterWidgetGallery();
  RegisterPrizeOverlayScenes();
  RegisterStageSelectScene();
  RegisterCardsScene();
  RegisterFortressScene();
  RegisterWarriorsScene();
  RegisterTrainingScene();
  RegisterTreasureScene();
  RegisterRewardsScene();
  RegisterBattlePassScene();
  RegisterChallengesScene();
  RegisterAdShopScene();
  RegisterAvatarShopScene();
  RegisterSpinWheelScene();
  RegisterOraclesScene();
  RegisterKnifeStrikeScene();
  RegisterMakerScenes();
  RegisterLeaderboardScene();
  // Last: every screen still without a builder gets a placeholder.
  RegisterPlaceholders();
}

}  // namespace scenes
