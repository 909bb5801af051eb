/*
 * Builds the save record and carries it to and from the live game state. One macro pairs each
 * state field with its record member; From and MoveInto expand it in opposite directions, so a
 * pair added to the list travels both ways. FirstRun does not use the list: it assigns the values
 * by hand. A new player's state is made by FirstRun followed by MoveInto, while From takes the
 * copy of a running state.
 */
#include "Managers/DatosAGuardar.h"

#include <utility>

#include "Managers/EstadoJuego.h"
#include "Utils/ConstantsDM.h"

// Every saved member once, for copying in both directions: X(state field, record member).
#define VELLMORA_SAVED_MEMBERS(X)                           \
  X(notificationsEnabled, notificationsEnabled)             \
  X(nextLoadingTip, nextLoadingTip)                         \
  X(unitAttributes, unitAttributes)                         \
  X(fortressAttributes, fortressAttributes)                 \
  X(cardAttributes, cardAttributes)                         \
  X(trainingRooms, trainingRooms)                           \
  X(relics, relics)                                         \
  X(equipment, equipment)                                   \
  X(battlePass, battlePass)                                 \
  X(challenges, challenges)                                 \
  X(levelsProgress, levelsProgress)                         \
  X(speedIndex, speedIndex)                                 \
  X(waitTime, waitTime)                                     \
  X(dailyRewards, dailyRewards)                             \
  X(numTotalSuccessGames, numTotalSuccessGames)             \
  X(bank, bank)                                             \
  X(adShop, adShop)                                         \
  X(isFirstTime, isFirstTime)                               \
  X(isFirstTimeWarriors, isFirstTimeWarriors)               \
  X(isFirstTimeTraining, isFirstTimeTraining)               \
  X(isFirstTimeTreasure, isFirstTimeTreasure)               \
  X(isFirstTimeSurvival, isFirstTimeSurvival)               \
  X(survivalCheckpoint, survivalCheckpoint)                 \
  X(numDailyUsesEndTrainingNow, numDailyUsesEndTrainingNow) \
  X(numDailyGamesOracles, numDailyGamesOracles)             \
  X(numDailyGamesSurvival, numDailyGamesSurvival)           \
  X(promoCodesUsed, promoCodesUsed)                         \
  X(musicMultiplier, musicMultiplier)                       \
  X(sfxMultiplier, sfxMultiplier)                           \
  X(lastWorldShared, lastWorldShared)                       \
  X(subscribed, subscribed)                                 \
  X(lastWorldRated, lastWorldRated)                         \
  X(rated, rated)                                           \
  X(motivation, motivation)                                 \
  X(bonusShowing, bonusCompleted)                           \
  X(numOnlineGames, numOnlineGames)                         \
  X(numOnlineWins, numOnlineWins)

// The record's own member defaults are not the new player's values: speedIndex, waitTime and both
// volumes default to 0 and the first-visit flags to false. A member left out here would therefore
// start a new game with the header's default, for example with the music volume at 0.
DatosAGuardar DatosAGuardar::FirstRun() {
  DatosAGuardar d;
  d.notificationsEnabled = true;
  d.nextLoadingTip = 0;
  d.unitAttributes.assign(ConstantsDM::NUM_UNITS, UnitAttributes{});
  // Valid only after the assign above has sized the list; unit ids run from 0 to 66.
  d.unitAttributes[0].unlocked = true;
  d.fortressAttributes.assign(ConstantsDM::NUM_FORTRESSES, FortressAttributes{});
  d.cardAttributes.assign(ConstantsDM::NUM_CARDS, CardAttributes{});
  d.trainingRooms.clear();
  // Each room is built from its own number, 0 to 7, so the list can't be filled with copies of one
  // value like those above.
  for (int n = 0; n < ConstantsDM::NUM_TRAINING_ROOMS; ++n) d.trainingRooms.emplace_back(n);
  d.relics.clear();
  d.equipment = Equipment();
  d.battlePass = BattlePass();
  d.challenges = Challenges("", "");
  d.levelsProgress = LevelsProgress();
  d.speedIndex = 1;
  d.waitTime = 3;
  d.dailyRewards = DailyRewards();
  d.numTotalSuccessGames = 0;
  d.bank = Bank();
  d.adShop = AdShop();
  d.isFirstTime = true;
  d.isFirstTimeWarriors = true;
  d.isFirstTimeTraining = true;
  d.isFirstTimeTreasure = true;
  d.isFirstTimeSurvival = true;
  d.survivalCheckpoint = 0;
  d.numDailyUsesEndTrainingNow = 0;
  d.numDailyGamesOracles = 0;
  d.numDailyGamesSurvival = 0;
  d.promoCodesUsed.clear();
  d.musicMultiplier = 1;
  d.sfxMultiplier = 1;
  d.lastWorldShared = 0;
  d.subscribed = false;
  d.lastWorldRated = 0;
  d.rated = false;
  d.motivation = true;
  d.bonusCompleted = false;
  d.numOnlineGames = 0;
  d.numOnlineWins = 0;
  return d;
}

DatosAGuardar DatosAGuardar::From(const EstadoJuego& state) {
  DatosAGuardar d;
// The last renamed pair becomes d.bonusCompleted = state.bonusShowing.
#define VELLMORA_COPY_OUT(field, member) d.member = state.field;
  VELLMORA_SAVED_MEMBERS(VELLMORA_COPY_OUT)
#undef VELLMORA_COPY_OUT
  return d;
}

// Callable only on a temporary or through std::move, because the record's strings and lists are
// left unspecified afterwards. State fields outside the list, such as serverTime and nextScene,
// keep their values.
void DatosAGuardar::MoveInto(EstadoJuego& state) && {
#define VELLMORA_MOVE_IN(field, member) state.field = std::move(member);
  VELLMORA_SAVED_MEMBERS(VELLMORA_MOVE_IN)
#undef VELLMORA_MOVE_IN
}
