#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Domain/AdShop.h"
#include "Domain/Bank.h"
#include "Domain/BattlePass.h"
#include "Domain/CardAttributes.h"
#include "Domain/Challenges.h"
#include "Domain/DailyRewards.h"
#include "Domain/Equipment.h"
#include "Domain/FortressAttributes.h"
#include "Domain/LevelsProgress.h"
#include "Domain/Relic.h"
#include "Domain/TrainingRoom.h"
#include "Domain/UnitAttributes.h"

class EstadoJuego;

// The root record of the save file: every saved field of the game state, in the
// order the file stores them. The game state calls the flag it stores as
// `bonusCompleted` `bonusShowing`.
struct DatosAGuardar {
  bool notificationsEnabled = true;
  int nextLoadingTip = 0;
  std::vector<UnitAttributes> unitAttributes;
  std::vector<FortressAttributes> fortressAttributes;
  std::vector<CardAttributes> cardAttributes;
  std::vector<TrainingRoom> trainingRooms;
  std::vector<std::shared_ptr<Relic>> relics;
  Equipment equipment{Equipment::Unnamed{}};  // named by FirstRun, From or a load
  BattlePass battlePass;
  Challenges challenges;
  LevelsProgress levelsProgress;
  int speedIndex = 0;
  int waitTime = 0;
  DailyRewards dailyRewards;
  int numTotalSuccessGames = 0;
  Bank bank;
  AdShop adShop;
  bool isFirstTime = false;
  bool isFirstTimeWarriors = false;
  bool isFirstTimeTraining = false;
  bool isFirstTimeTreasure = false;
  bool isFirstTimeSurvival = false;
  int survivalCheckpoint = 0;
  int numDailyUsesEndTrainingNow = 0;
  int numDailyGamesOracles = 0;
  int numDailyGamesSurvival = 0;
  std::vector<std::string> promoCodesUsed;
  float musicMultiplier = 0;
  float sfxMultiplier = 0;
  int lastWorldShared = 0;
  bool subscribed = false;
  int lastWorldRated = 0;
  bool rated = false;
  bool motivation = false;
  bool bonusCompleted = false;
  int numOnlineGames = 0;
  int numOnlineWins = 0;

  // The state of a new player: 67 unit records (unit 0 unlocked), 15 fortress and
  // 25 card records, rooms built by TrainingRoom(n), a new Equipment (random name),
  // the full challenge book, speed 1, wait 3, volumes 1, the first-visit flags set.
  static DatosAGuardar FirstRun();

  // A copy of the saved fields of the game state (bonusShowing as bonusCompleted);
  // the relics stay shared with the state.
  static DatosAGuardar From(const EstadoJuego& state);
  // Moves every member into the game state (bonusCompleted into bonusShowing).
  void MoveInto(EstadoJuego& state) &&;
};
