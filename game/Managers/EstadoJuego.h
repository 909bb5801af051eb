#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <eng/core.h>

#include "Domain/AdShop.h"
#include "Domain/Bank.h"
#include "Domain/BattlePass.h"
#include "Online/CustomLobby/BotPlayer.h"
#include "Domain/CardAttributes.h"
#include "Domain/Challenges.h"
#include "Domain/DailyRewards.h"
#include "Domain/DateTime.h"
#include "Domain/Equipment.h"
#include "Domain/FortressAttributes.h"
#include "Domain/LevelsProgress.h"
#include "Domain/PrizeTypes.h"
#include "Domain/PrizeUnit.h"
#include "Domain/Relic.h"
#include "Domain/TrainingRoom.h"
#include "Domain/UnitAttributes.h"
#include "Utils/ConstantsDM.h"
#include <eng/per_run.h>

class Units;
class Cards;
class Fortresses;
class Levels;
class OnlineAssets;

// The one game-state object: the player's saved data, the hand-over values
// between scenes and the catalogs. It lives on an object of the first scene,
// is kept across scene loads and is reached through EstadoJuego::estadoJuego;
// a later copy destroys its own object when it is created.
class EstadoJuego : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<EstadoJuego>> estadoJuego;

  EstadoJuego();

  // ---- identity ----
  std::string rutaArchivo;  // the save file: persistent data folder + "/datos.dat"
  DateTime SEASONS_START_DATE = DateTime::Utc(2023, 9, 18);
  int languageDetected = 1;  // 0 = Spanish, 1 = English

  // ---- saved player data, in the order of the save file ----
  bool notificationsEnabled = true;
  int nextLoadingTip = 0;
  std::vector<UnitAttributes> unitAttributes;          // index = unit id
  std::vector<FortressAttributes> fortressAttributes;  // index = fortress id
  std::vector<CardAttributes> cardAttributes;          // index = card id
  std::vector<TrainingRoom> trainingRooms;             // index = room number
  std::vector<std::shared_ptr<Relic>> relics;
  Equipment equipment;
  BattlePass battlePass;
  Challenges challenges;
  LevelsProgress levelsProgress;
  int speedIndex = 1;
  int waitTime = 3;
  DailyRewards dailyRewards;
  int numTotalSuccessGames = 0;
  Bank bank;
  AdShop adShop;
  bool isFirstTime = true;
  bool isFirstTimeWarriors = true;
  bool isFirstTimeTraining = true;
  bool isFirstTimeTreasure = true;
  bool isFirstTimeSurvival = true;
  int survivalCheckpoint = 0;
  int numDailyUsesEndTrainingNow = 0;
  int numDailyGamesOracles = 0;
  int numDailyGamesSurvival = 0;
  std::vector<std::string> promoCodesUsed;
  float musicMultiplier = 1;
  float sfxMultiplier = 1;
  int lastWorldShared = 0;
  bool subscribed = false;
  int lastWorldRated = 0;
  bool rated = false;
  bool motivation = true;
  bool bonusShowing = false;  // stored in the save file as bonusCompleted
  int numOnlineGames = 0;
  int numOnlineWins = 0;

  // ---- hand-over values between scenes (never saved) ----
  std::string nextScene = "MainScene";
  bool survivalMode = false;
  bool bonusLevel = false;
  int survivalCurrentWave = 0;
  int tmpMinigameIndex = 0;
  std::optional<std::vector<PrizeUnit>> prizePool;
  PrizeOriginTypes prizeOrigin = PrizeOriginTypes::ORACLES;
  bool isChest = false;
  std::vector<std::shared_ptr<BotPlayer>> botPlayers;  // the bot pool (CustomFakeLobbyManager)
  std::optional<DateTime> serverTime;  // the game clock's first reading of this run
  int realtimeSinceGetDate = 0;
  eng::Ref<eng::GameObject> cameraMainScene;  // the main menu's camera object
  eng::Ref<eng::GameObject> canvasUI;
  eng::Ref<eng::GameObject> canvasCoins;

  // ---- references set on the scene object ----
  Units* units = nullptr;
  Cards* cards = nullptr;
  Fortresses* fortresses = nullptr;
  Levels* levels = nullptr;
  OnlineAssets* onlineAssets = nullptr;
  std::array<std::string, ConstantsDM::NUM_RELICS> relicSprites{};  // sprite keys, by Relic::RelicType

  // ---- battle assets preloaded by the loading scene ----
  std::vector<std::string> unitsPrefabsRef;
  std::vector<std::string> icoPrefabsRef;
  std::vector<std::string> frozenSpritesRef;
  std::map<std::string, std::string> loadedFrozenSprites;  // frozen image asset key -> sprite key

  // ---- lifecycle ----
  void Awake() override;
  void OnApplicationQuit() override;

  // ---- save and load ----
  // Saves the whole state now: counts the request and calls onSave (the save file
  // at rutaArchivo, Managers/SaveFile.h).
  void Guardar();
  // Loads the save through onLoad; without one, or when it finds no save, builds
  // the first-run state. Then the load's repairs, in this order: an empty player
  // name gets a new random one; a challenge book with exactly 4 active challenges
  // (the shape of older saves) is replaced by a new book. (A missing or short
  // knivesPlayed is already 90 flags: the save's reading mends it.)
  void Cargar();
  // Deletes the save file (and its backup), if there is one, and loads again (now
  // the first-run state). Without a file nothing changes in memory.
  void Reset();
  // The state of a new player (DatosAGuardar::FirstRun).
  void SetFirstRunValues();

  int saveRequests = 0;
  // Where saves go and where the load reads: the save file at rutaArchivo by
  // default (SaveToFile writes the state Guardar was called on, LoadFromFile reads
  // it and is false when there is no sound save). Tests and the simulator set
  // both to nullptr to keep everything in memory (saves are then only counted);
  // Engine::Reset brings the save file back.
  static void SaveToFile();
  static bool LoadFromFile(EstadoJuego& state);
  static inline eng::PerRun<std::function<void()>> onSave = &EstadoJuego::SaveToFile;
  static inline eng::PerRun<std::function<bool(EstadoJuego&)>> onLoad = &EstadoJuego::LoadFromFile;

  // Saves through the registered game state; nothing when there is none.
  static void RequestSave();

  // ---- game clock ----
  // The clock is fixed once per run from the device's UTC time, at its first
  // reading, and then advances with the engine's real-time counter, so moving
  // the device clock during a run does not move it.
  //
  // A routine the caller starts. On its first step, when the clock is unset:
  // serverTime = the device's UTC time now, realtimeSinceGetDate = the real-time
  // counter to the nearest second (ties to even), then the progression rolls
  // over in this order: battle pass, challenges, seven-day rewards, bank, and
  // the state is saved once. In every case callback(true) follows (the clock is
  // always available); the routine then waits one frame and ends.
  eng::Routine GetServerTime(std::function<void(bool)> callback);
  // None until the clock's first reading; then that reading plus the whole
  // seconds of real time since (the counter rounded half to even).
  std::optional<DateTime> GetCurrentTime() const;
  // The season of the clock's first reading as decimal text: the days since
  // SEASONS_START_DATE / 7 (single precision) rounded up, so the start instant is
  // "0" and each Monday 00:00 UTC still belongs to the season ending there.
  // "" (logged) while the clock is unset.
  std::string NumSeason() const;
  // The start of the next season by the running clock; none while the clock is unset.
  std::optional<DateTime> GetFirstDayOfNextSeason() const;
  // The season number of instant `t` counted from `start` (see NumSeason).
  static int SeasonNumber(DateTime start, DateTime t);
  // Seconds rounded to the nearest whole number, halves to the even one.
  static int RoundHalfToEven(double seconds);

  // The device's UTC clock, read once per run by GetServerTime; tests put a fixed clock here.
  static inline eng::PerRun<std::function<DateTime()>> deviceUtcNow = [] { return DateTime::UtcNow(); };

  // ---- frame pacing ----
  // Vertical sync off and a frame-rate target of 30 frames per second. No
  // flow of the game calls it: the frame pacing is FrameRateManager's.
  static void SetFPS();

  // ---- language ----
  // languageDetected from the system locale (or languageOverride).
  void SetLanguage();
  // 0 for a Spanish, Catalan or Basque locale name ("es", "ca_ES.UTF-8", "eu-ES"), else 1.
  static int LanguageFromLocale(std::string_view locale);
  // Set by --lang: used instead of the system locale when not empty. Process
  // configuration, like persistentDataPath: Engine::Reset keeps both.
  static inline std::string languageOverride;

  // ---- save folder ----
  // The persistent data folder; empty means DefaultPersistentDataPath() (--data-dir sets it).
  static inline std::string persistentDataPath;
  // $XDG_DATA_HOME/vellmora, else ~/.local/share/vellmora.
  static std::string DefaultPersistentDataPath();
  // The folder in use: persistentDataPath, or the default when it is empty.
  static std::string DataFolder() { return persistentDataPath.empty() ? DefaultPersistentDataPath() : persistentDataPath; }

  // ---- platform hooks ----
  // Keeps the screen from dimming; called for every copy that is created.
  static inline eng::PerRun<std::function<void()>> onKeepScreenAwake;
  // Set while the local-notification service exists: at quit it schedules the
  // reminders and clears the service's own instance.
  static inline eng::PerRun<std::function<void()>> onQuitNotifications;

 private:
  static inline eng::PerRun<EstadoJuego*> savingNow_ = nullptr;  // the state Guardar is saving
};
