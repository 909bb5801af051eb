/*
 * Holds the fixed book of challenges, draws which of them are active for the day and for the
 * season, and counts progress from game events. CheckActualChallenges compares the day and season
 * of the game clock with the stored ids; a change leads through the two reset methods to
 * ResetChallenges, which clears one group and picks its new active entries. EventListener adds to
 * the counter of a single kind, and the getters and ActiveAdviceIco read the result. Without a
 * game state and a clock reading nothing is drawn and no progress counts, although events are
 * still recorded.
 */
#include "Domain/Challenges.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include <eng/random.h>

#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Levels.h"

// Every challenge starts inactive, unclaimed and at 0; only a draw in ResetChallenges makes it
// active. The texts are taken by value and moved, so a caller passing temporaries pays for no
// second copy.
Challenge::Challenge(ChallengeTypes type, int targetAmount_, std::string descriptionEn, std::string descriptionEs,
                     bool daily, bool firstTime, int minWorld)
    : ChallengeType(type),
      CurrentAmount(0),
      targetAmount(targetAmount_),
      Obtained(false),
      DescriptionEn(std::move(descriptionEn)),
      DescriptionEs(std::move(descriptionEs)),
      Active(false),
      Daily(daily),
      FirstTime(firstTime),
      MinWorld(minWorld) {}

namespace {

// One row of the book in plain constants. The Challenges constructor turns each row into a
// Challenge, which adds the changing part: progress, claimed and active.
struct BookEntry {
  // Kinds must stay unique within the book. GetChallengeByType returns the first match, so a
  // second row of the same kind could be drawn but would never receive progress.
  ChallengeTypes type;
  // Counted in the units that events report, not always the number named in the text. Reaching
  // round 15 of the oracles has target 1, because arriving there is one event, while spending 100
  // coins has target 100.
  int target;
  // Both texts are string literals, which live as long as the program, so the table can hold bare
  // pointers. The numbers in them are written by hand, so a changed target needs both texts
  // changed too.
  const char* en;
  const char* es;
  // Splits the book into two groups that are drawn, cleared and listed apart: true for the daily
  // group, false for the one that changes with the season.
  bool daily;
  // Looked at only in the very first draw of a group, where it replaces the world test. In later
  // draws these rows compete like the others.
  bool firstTime;
  // Lowest progress world at which a later draw may pick the row. With 0 it is open from the
  // start, as long as the progress world is not negative.
  int minWorld;
};

// The book in its order: kind, target, English and Spanish text, daily, first draw, lowest world.
// clang-format off
const BookEntry kBook[] = {
      {ChallengeTypes::ADS_SPEND_100_COINS, 100, "Spend 100 green coins", "Gasta 100 monedas verdes", true, false, 0},
      {ChallengeTypes::ADS_WATCH_VIDEO, 1, "Watch 1 video in the special shop", "Visualiza 1 video en la tienda especial", true, true, 0},
      {ChallengeTypes::COLLECT_50000_COINS, 50000, "Earn a total of 50000 gold coins", "Gana un total de 50000 monedas de oro", true, false, 0},
      {ChallengeTypes::COLLECT_CARDS_ON_BATTLE, 10, "Collect 10 cards during the battle", "Recoge 10 cartas durante la batalla", true, false, 0},
      {ChallengeTypes::COLLECT_COINS_ON_BATTLE, 20, "Collect 20 times coins during the battle", "Recoge 20 veces monedas durante la batalla", true, false, 0},
      {ChallengeTypes::COLLECT_MONEY_BANK, 2, "Collect money from your treasure chest 2 times", "Recoge el oro del cofre del tesoro 2 veces", true, false, 0},
      {ChallengeTypes::INVOKE_100_UNITS, 100, "Invoke a total of 100 units", "Invoca un total de 100 unidades", true, false, 0},
      {ChallengeTypes::INVOKE_20_SPELLS, 20, "Use 20 spells", "Utiliza 20 hechizos", true, false, 0},
      {ChallengeTypes::INVOKE_50_EPIC_UNITS, 50, "Invoke a total of 50 'Epic' type units", "Invoca un total de 50 unidades de tipo 'epica'", true, false, 10},
      {ChallengeTypes::INVOKE_50_INFANTRY_UNITS, 50, "Invoke a total of 50 'Infantry' type units", "Invoca un total de 50 unidades de tipo 'infantería'", true, false, 0},
      {ChallengeTypes::INVOKE_50_RANGED_UNITS, 50, "Invoke a total of 50 'Ranged' type units", "Invoca un total de 50 unidades de tipo 'a distancia'", true, false, 0},
      {ChallengeTypes::KILL_100_UNITS, 100, "Kill 100 enemy units", "Elimina 100 unidades enemigas", true, true, 0},
      {ChallengeTypes::KILL_10_EPIC_UNITS, 10, "Kill 10 'Epic' type units", "Elimina 10 unidades de tipo 'épica'", true, false, 10},
      {ChallengeTypes::KILL_20_INFANTRY_UNITS, 20, "Kill 20 'infantry' type units", "Elimina 20 unidades de tipo 'infantería'", true, false, 0},
      {ChallengeTypes::KILL_20_RANGED_UNITS, 20, "Kill 20 'Ranged' type units", "Elimina 20 unidades de tipo 'a distancia'", true, false, 0},
      {ChallengeTypes::KILL_25_UNITS, 25, "Kill 25 enemy units", "Elimina 25 unidades enemigas", true, false, 0},
      {ChallengeTypes::KILL_20_EPIC_UNITS, 20, "Kill 20 'Epic' type units", "Elimina 20 unidades de tipo 'épica'", true, false, 10},
      {ChallengeTypes::KILL_50_INFANTRY_UNITS, 50, "Kill 50 'infantry' type units", "Elimina 50 unidades de tipo 'infantería'", true, false, 0},
      {ChallengeTypes::KILL_50_RANGED_UNITS, 50, "Kill 50 'Ranged' type units", "Elimina 50 unidades de tipo 'a distancia'", true, false, 0},
      {ChallengeTypes::KILL_50_UNITS, 50, "Kill 50 enemy units", "Elimina 50 unidades enemigas", true, false, 0},
      {ChallengeTypes::LEVEL_UP_BATTLE_PASS, 2, "Level up 2 levels of the battle pass", "Sube 2 niveles del pase de batalla", true, false, 0},
      {ChallengeTypes::OPEN_3_CHESTS, 3, "Open 3 chests", "Abre 3 cofres", true, false, 0},
      {ChallengeTypes::ORACLES_PLAY, 1, "Play a game of Oracles", "Juega una partida a los Oráculos", true, true, 0},
      {ChallengeTypes::ORACLES_REACH_ROUND_15, 1, "Reach round 15 of the oracles", "Llega a la ronda 15 de los oráculos", false, false, 0},
      {ChallengeTypes::UPGRADE_CAPACITY_BANK, 1, "Increases the capacity of the treasure chest", "Mejora la capacidad del cofre del tesoro", true, true, 0},
      {ChallengeTypes::UPGRADE_FORTRESS, 3, "Upgrade your fortress 3 times", "Mejora tu fortaleza 3 veces", true, false, 0},
      {ChallengeTypes::UPGRADE_MANA, 20, "Upgrade your mana meter 20 times in total", "Mejora tu medidor de maná 20 veces en total", true, false, 0},
      {ChallengeTypes::UPGRADE_SPELL, 1, "Upgrade one of your spells", "Mejora uno de tus hechizos", true, false, 0},
      {ChallengeTypes::UPGRADE_TRAINING, 1, "Upgrade one of your units using training", "Mejora una de tus unidades utilizando el entrenamiento", true, false, 0},
      {ChallengeTypes::UPGRADE_UNIT, 5, "Make 5 upgrades to your units", "Haz 5 mejoras en tus unidades", true, false, 0},
      {ChallengeTypes::WIN_3_BATTLES_ON_TIME, 3, "Win 3 battles with less than 30 seconds remaining", "Gana 3 batallas con menos de 30 segundos restantes", true, false, 0},
      {ChallengeTypes::WIN_3_BATTLES_WITHOUTH_DAMAGE, 3, "Win 3 battles without taking damage in your fortress", "Gana 3 batallas sin recibir daños en tu fortaleza", true, false, 0},
      {ChallengeTypes::WIN_3_BATTLES_WITHOUT_SPELLS, 3, "Win 3 battles without using spells", "Gana 3 batallas sin utilizar hechizos", true, false, 0},
      {ChallengeTypes::WIN_20_BATTLES, 20, "Win 20 battles", "Gana 20 batallas", true, false, 0},
      {ChallengeTypes::KILL_400_UNITS, 400, "Kill 400 enemy units", "Elimina 400 unidades enemigas", false, false, 0},
      {ChallengeTypes::KILL_500_UNITS, 500, "Kill 500 enemy units", "Elimina 500 unidades enemigas", false, false, 0},
      {ChallengeTypes::KILL_600_UNITS, 600, "Kill 600 enemy units", "Elimina 600 unidades enemigas", false, false, 0},
      {ChallengeTypes::KILL_200_INFANTRY_UNITS, 200, "Kill 200 'infantry' type units", "Elimina 200 unidades de tipo 'infantería'", false, false, 0},
      {ChallengeTypes::KILL_200_RANGED_UNITS, 200, "Kill 200 'Ranged' type units", "Elimina 200 unidades de tipo 'a distancia'", false, false, 0},
      {ChallengeTypes::KILL_100_EPIC_UNITS, 100, "Kill 100 'Epic' type units", "Elimina 100 unidades de tipo 'épica'", false, false, 14},
      {ChallengeTypes::KILL_300_INFANTRY_UNITS, 300, "Kill 300 'infantry' type units", "Elimina 300 unidades de tipo 'infantería'", false, false, 0},
      {ChallengeTypes::KILL_300_RANGED_UNITS, 300, "Kill 300 'Ranged' type units", "Elimina 300 unidades de tipo 'a distancia'", false, false, 0},
      {ChallengeTypes::KILL_200_EPIC_UNITS, 200, "Kill 200 'Epic' type units", "Elimina 200 unidades de tipo 'épica'", false, false, 14},
      {ChallengeTypes::INVOKE_500_UNITS, 500, "Invoke a total of 500 units", "Invoca un total de 500 unidades", false, false, 0},
      {ChallengeTypes::INVOKE_300_INFANTRY_UNITS, 300, "Invoke a total of 300 'Infantry' type units", "Invoca un total de 300 unidades de tipo 'infantería'", false, false, 0},
      {ChallengeTypes::INVOKE_300_RANGED_UNITS, 300, "Invoke a total of 300 'Ranged' type units", "Invoca un total de 300 unidades de tipo 'a distancia'", false, false, 0},
      {ChallengeTypes::INVOKE_200_EPIC_UNITS, 200, "Invoke a total of 200 'Epic' type units", "Invoca un total de 200 unidades de tipo 'epica'", false, false, 14},
      {ChallengeTypes::INVOKE_50_SPELLS, 50, "Use 50 spells", "Utiliza 50 hechizos", true, false, 0},
      {ChallengeTypes::INVOKE_200_SPELLS, 200, "Use 200 spells", "Utiliza 200 hechizos", false, false, 0},
      {ChallengeTypes::INVOKE_300_SPELLS, 300, "Use 300 spells", "Utiliza 300 hechizos", false, false, 4},
      {ChallengeTypes::UPGRADE_UNIT_1, 1, "Make 1 upgrade to your units", "Haz 1 mejora en tus unidades", true, false, 0},
      {ChallengeTypes::UPGRADE_UNIT_3, 3, "Make 3 upgrades to your units", "Haz 3 mejoras en tus unidades", true, true, 0},
      {ChallengeTypes::UPGRADE_UNIT_10, 10, "Make 10 upgrades to your units", "Haz 10 mejoras en tus unidades", false, false, 0},
      {ChallengeTypes::UPGRADE_UNIT_20, 20, "Make 20 upgrades to your units", "Haz 20 mejoras en tus unidades", false, false, 0},
      {ChallengeTypes::UPGRADE_TRAINING_2, 2, "Upgrade your units 2 times using training.", "Mejora 2 veces tus unidades usando el entrenamiento", true, true, 0},
      {ChallengeTypes::UPGRADE_TRAINING_3, 3, "Upgrade your units 3 times using training.", "Mejora 3 veces tus unidades usando el entrenamiento", true, false, 0},
      {ChallengeTypes::UPGRADE_TRAINING_10, 10, "Upgrade your units 10 times using training.", "Mejora 10 veces tus unidades usando el entrenamiento", false, false, 0},
      {ChallengeTypes::UPGRADE_TRAINING_15, 15, "Upgrade your units 15 times using training.", "Mejora 15 veces tus unidades usando el entrenamiento", false, false, 0},
      {ChallengeTypes::UPGRADE_FORTRESS_2, 2, "Upgrade your fortress 2 times", "Mejora tu fortaleza 2 veces", true, true, 0},
      {ChallengeTypes::UPGRADE_FORTRESS_6, 6, "Upgrade your fortress 6 times", "Mejora tu fortaleza 6 veces", false, false, 0},
      {ChallengeTypes::UPGRADE_FORTRESS_10, 10, "Upgrade your fortress 10 times", "Mejora tu fortaleza 10 veces", false, false, 0},
      {ChallengeTypes::UPGRADE_SPELL_2, 2, "Upgrade your spells 2 times", "Mejora tus hechizos 2 veces", false, false, 0},
      {ChallengeTypes::UPGRADE_SPELL_6, 6, "Upgrade your spells 6 times", "Mejora tus hechizos 6 veces", false, false, 0},
      {ChallengeTypes::UPGRADE_MANA_50, 50, "Upgrade your mana meter 50 times in total", "Mejora tu medidor de maná 50 veces en total", true, false, 0},
      {ChallengeTypes::UPGRADE_MANA_300, 300, "Upgrade your mana meter 300 times in total", "Mejora tu medidor de maná 300 veces en total", false, false, 0},
      {ChallengeTypes::UPGRADE_INCOME_BANK, 1, "Increases the income of the treasure chest", "Mejora los ingresos del cofre del tesoro", true, false, 0},
      {ChallengeTypes::COLLECT_MONEY_BANK_3, 3, "Collect money from your treasure chest 3 times", "Recoge el oro del cofre del tesoro 3 veces", true, false, 0},
      {ChallengeTypes::COLLECT_MONEY_BANK_20, 20, "Collect money from your treasure chest 20 times", "Recoge el oro del cofre del tesoro 20 veces", false, false, 0},
      {ChallengeTypes::COLLECT_DOUBLE_MONEY_BANK_2, 2, "Collect double money from your treasure chest 2 times", "Recoge el doble de oro del cofre del tesoro 2 veces", true, false, 0},
      {ChallengeTypes::COLLECT_DOUBLE_MONEY_BANK_10, 10, "Collect double money from your treasure chest 10 times", "Recoge el doble de oro del cofre del tesoro 10 veces", false, false, 0},
      {ChallengeTypes::COLLECT_COINS_ON_BATTLE_50, 50, "Collect 50 times coins during the battle", "Recoge 50 veces monedas durante la batalla", true, false, 0},
      {ChallengeTypes::COLLECT_COINS_ON_BATTLE_250, 250, "Collect 250 times coins during the battle", "Recoge 250 veces monedas durante la batalla", false, true, 0},
      {ChallengeTypes::COLLECT_CARDS_ON_BATTLE_20, 20, "Collect 20 cards during the battle", "Recoge 20 cartas durante la batalla", true, false, 0},
      {ChallengeTypes::COLLECT_CARDS_ON_BATTLE_50, 50, "Collect 50 cards during the battle", "Recoge 50 cartas durante la batalla", false, false, 0},
      {ChallengeTypes::COLLECT_CARDS_ON_BATTLE_100, 100, "Collect 100 cards during the battle", "Recoge 100 cartas durante la batalla", false, false, 0},
      {ChallengeTypes::COLLECT_60000_COINS, 60000, "Earn a total of 60000 gold coins", "Gana un total de 60000 monedas de oro", true, false, 0},
      {ChallengeTypes::COLLECT_70000_COINS, 70000, "Earn a total of 70000 gold coins", "Gana un total de 70000 monedas de oro", true, false, 0},
      {ChallengeTypes::COLLECT_80000_COINS, 80000, "Earn a total of 80000 gold coins", "Gana un total de 80000 monedas de oro", true, false, 0},
      {ChallengeTypes::COLLECT_250000_COINS, 250000, "Earn a total of 250000 gold coins", "Gana un total de 250000 monedas de oro", false, false, 0},
      {ChallengeTypes::COLLECT_400000_COINS, 400000, "Earn a total of 400000 gold coins", "Gana un total de 400000 monedas de oro", false, false, 0},
      {ChallengeTypes::WIN_100_BATTLES, 100, "Win 100 battles", "Gana 100 batallas", false, true, 0},
      {ChallengeTypes::WIN_10_BATTLES_WITHOUT_SPELLS, 10, "Win 10 battles without using spells", "Gana 10 batallas sin utilizar hechizos", true, false, 0},
      {ChallengeTypes::WIN_50_BATTLES_WITHOUT_SPELLS, 50, "Win 50 battles without using spells", "Gana 50 batallas sin utilizar hechizos", false, false, 0},
      {ChallengeTypes::WIN_10_BATTLES_ON_TIME, 10, "Win 10 battles with less than 30 seconds remaining", "Gana 10 batallas con menos de 30 segundos restantes", true, false, 0},
      {ChallengeTypes::WIN_50_BATTLES_ON_TIME, 50, "Win 50 battles with less than 30 seconds remaining", "Gana 50 batallas con menos de 30 segundos restantes", false, false, 0},
      {ChallengeTypes::WIN_10_BATTLES_WITHOUTH_DAMAGE, 10, "Win 10 battles without taking damage in your fortress", "Gana 10 batallas sin recibir daños en tu fortaleza", true, false, 0},
      {ChallengeTypes::WIN_50_BATTLES_WITHOUTH_DAMAGE, 50, "Win 50 battles without taking damage in your fortress", "Gana 50 batallas sin recibir daños en tu fortaleza", false, false, 0},
      {ChallengeTypes::ORACLES_REACH_ROUND_5, 1, "Reach round 5 of the oracles", "Llega a la ronda 5 de los oráculos", true, false, 0},
      {ChallengeTypes::ORACLES_REACH_ROUND_10, 1, "Reach round 10 of the oracles", "Llega a la ronda 10 de los oráculos", false, true, 0},
      {ChallengeTypes::ADS_WATCH_VIDEO_10, 10, "Watch 10 videos in the special shop", "Visualiza 10 videos en la tienda especial", false, false, 0},
      {ChallengeTypes::ADS_SPEND_500_COINS, 500, "Spend 500 green coins", "Gasta 500 monedas verdes", false, false, 0},
      {ChallengeTypes::LEVEL_UP_BATTLE_PASS_5, 5, "Level up 5 levels of the battle pass", "Sube 5 niveles del pase de batalla", true, false, 0},
      {ChallengeTypes::LEVEL_UP_BATTLE_PASS_20, 20, "Level up 20 levels of the battle pass", "Sube 20 niveles del pase de batalla", false, false, 0},
      {ChallengeTypes::LEVEL_UP_BATTLE_PASS_50, 50, "Level up 50 levels of the battle pass", "Sube 50 niveles del pase de batalla", false, true, 0},
      {ChallengeTypes::OPEN_10_CHESTS, 10, "Open 10 chests", "Abre 10 cofres", false, false, 0},
      {ChallengeTypes::OPEN_20_CHESTS, 20, "Open 20 chests", "Abre 20 cofres", false, false, 0},
      {ChallengeTypes::SPIN_THE_WHEEL_6, 6, "Spin the wheel 6 times", "Gira la ruleta 6 veces", true, false, 0},
      {ChallengeTypes::SPIN_THE_WHEEL_30, 30, "Spin the wheel 30 times", "Gira la ruleta 30 veces", false, true, 0},
      {ChallengeTypes::PLAY_KNIVES_3, 3, "Play the knife toss 3 times", "Juega 3 veces al lanzamiento de cuchillos", true, false, 0},
      {ChallengeTypes::PLAY_KNIVES_15, 15, "Play the knife toss 15 times", "Juega 15 veces al lanzamiento de cuchillos", false, false, 0},
      {ChallengeTypes::PLAY_ONLINE_5, 5, "Play 5 online battles", "Juega 5 batallas Online", true, false, 0},
      {ChallengeTypes::PLAY_ONLINE_10, 10, "Play 10 online battles", "Juega 10 batallas Online", true, false, 0},
      {ChallengeTypes::PLAY_ONLINE_50, 50, "Play 50 online battles", "Juega 50 batallas Online", false, false, 0},
      {ChallengeTypes::PLAY_ONLINE_100, 100, "Play 100 online battles", "Juega 100 batallas Online", false, false, 0},
      {ChallengeTypes::BUY_AVATAR, 1, "Get yourself a new avatar", "Cómprate un nuevo avatar", false, true, 0},
      {ChallengeTypes::USE_TIME_ELIXIR, 1, "Use the time elixir", "Usa el elixir de tiempo", true, false, 0},
      {ChallengeTypes::USE_TIME_ELIXIR_5, 5, "Use the time elixir 5 times", "Usa el elixir de tiempo 5 veces", false, false, 0},
      {ChallengeTypes::USE_HEALTH_ELIXIR, 1, "Use the health elixir", "Usa el elixir de vida", true, false, 0},
      {ChallengeTypes::USE_HEALTH_ELIXIR_5, 5, "Use the health elixir 5 times", "Usa el elixir de vida 5 veces", false, false, 0},
      {ChallengeTypes::PLAY_ABYSS, 1, "Play 1 round in the Abyss", "Juega 1 partida al Abismo", true, false, 1},
      {ChallengeTypes::PLAY_ABYSS_10, 10, "Play 10 rounds in the Abyss", "Juega 10 partidas al Abismo", false, false, 1},
      {ChallengeTypes::DEFEAT_WAVE, 1, "Survive 1 wave in the Abyss", "Supera 1 oleada en el abismo", true, false, 1},
      {ChallengeTypes::DEFEAT_WAVE_2, 2, "Survive 2 waves in the Abyss", "Supera 2 oleadas en el abismo", true, false, 1},
      {ChallengeTypes::DEFEAT_WAVE_5, 5, "Survive 5 waves in the Abyss", "Supera 5 oleadas en el abismo", false, false, 1},
      {ChallengeTypes::DEFEAT_WAVE_10, 10, "Survive 10 waves in the Abyss", "Supera 10 oleadas en el abismo", false, false, 1},
      {ChallengeTypes::DEFEAT_BONUS_LEVEL, 1, "Beat a bonus level with giants", "Supera un nivel bonus de gigantes", false, false, 1},
      {ChallengeTypes::USE_GOOD_LUCK_MESSAGE, 1, "Use the 'Good Luck' message in online mode", "Usa el mensaje 'Buena Suerte' en el modo online", true, true, 0},
      {ChallengeTypes::USE_REVENGE_MESSAGE, 1, "Use the 'Rematch' message in online mode", "Usa el mensaje 'Revancha' en el modo online", true, false, 0},
      {ChallengeTypes::USE_WELL_PLAYED_MESSAGE, 1, "Use the 'Well Played' message in online mode", "Usa el mensaje 'Bien Jugado' en el modo online", true, false, 0},
      {ChallengeTypes::SHARE_ONLINE_CODE, 1, "Share your battle code with a friend in online mode", "Comparte tu código de batalla con un amigo en el modo online", false, false, 0},
      {ChallengeTypes::DEFEAT_BOSS, 1, "Defeat a final hero in an epic battle", "Derrota a un héroe final en una batalla épica", false, true, 0},
      {ChallengeTypes::DAILY_REWARD_5, 1, "Claim your fifth daily reward", "Consigue la quinta recompensa diaria", false, true, 0},
};
// clang-format on

}  // namespace

// Builds the whole book with nothing active. Ids passed in as empty mark a group that has never
// been drawn, so the next CheckActualChallenges with a clock reading makes a first draw for it.
Challenges::Challenges(std::string idDays_, std::string idSeason_)
    : idDays(std::move(idDays_)), idSeason(std::move(idSeason_)) {
  // Sized once for all rows, so filling the vector does not move challenges that are already
  // built.
  challenges.reserve(std::size(kBook));
  // Keeps the table's order, which ResetChallenges relies on for its indices and for settling
  // equal keys.
  for (const BookEntry& e : kBook)
    challenges.emplace_back(e.type, e.target, e.en, e.es, e.daily, e.firstTime, e.minWorld);
}

float Challenge::GetProgress() const {
  // A target below 1 counts as complete, which also keeps the division away from zero.
  if (targetAmount < 1) return 1.0f;
  // 15 of 20 gives 0.75, and 25 of 20 is held at 1. The amount itself may run past the target;
  // only the fraction is capped.
  return std::min(float(CurrentAmount) / float(targetAmount), 1.0f);
}

// Day, month and year run together with leading zeros: day 7 of month 3 in 2024 becomes
// "07032024". The text is good for telling days apart, not for ordering them, since the day comes
// first.
std::string Challenges::DayId(const DateTime& date) {
  // Three int values take at most 11 characters each, 34 with the closing zero, so 40 is enough
  // for any value they can hold.
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d%04d", date.Day(), date.Month(), date.Year());
  return text;
}

// Brings both groups up to date with the clock and may be called repeatedly: while day and season
// stay the same it changes nothing. When both have changed, the daily group is drawn first and the
// seasonal one after it, each with its own seed.
void Challenges::CheckActualChallenges() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->serverTime) return;  // never rolled over without a clock reading
  const std::string dayId = DayId(*state->serverTime);
  // Any difference counts, also a clock that went back to an earlier day. The stored id is
  // replaced during the reset, so the next call on the same day finds them equal.
  if (dayId != idDays) {
    // The daily allowances kept in the game state start over together with the daily challenges.
    // They hang on the day id alone, so a new season within the same day leaves them as they are.
    state->numDailyUsesEndTrainingNow = 0;
    state->numDailyGamesOracles = 0;
    state->numDailyGamesSurvival = 0;
    ResetDailyChallenges(dayId);
  }
  // The seasonal group follows the season text of the game state and not a count of days, so it
  // lasts exactly as long as that text stays the same.
  const std::string seasonId = state->NumSeason();
  if (seasonId != idSeason) ResetWeeklyChallenges(seasonId);
}

void Challenges::ResetDailyChallenges(const std::string& newIdDays) {
  // Has to be read before the id is overwritten on the next line; afterwards the id would no
  // longer show that this group had never been drawn.
  const bool firstDraw = idDays.empty();
  idDays = newIdDays;
  ResetChallenges(true, firstDraw);
}

void Challenges::ResetWeeklyChallenges(const std::string& newIdSeason) {
  // Taken before the new id is stored, as for the daily group. The two ids are independent, so one
  // group can have its first draw while the other is long past it.
  const bool firstDraw = idSeason.empty();
  idSeason = newIdSeason;
  ResetChallenges(false, firstDraw);
}

// Draws one group in three steps: collect the eligible rows, rank them by random keys, then clear
// the group and activate the lowest-ranked ones. The other group is left untouched throughout. The
// caller stores the new id beforehand and passes on whether the old one was empty.
void Challenges::ResetChallenges(bool daily, bool firstDraw) {
  const int world = Levels::GetProgressWorld(true);
  // Holds positions in `challenges` instead of pointers or copies, so the last step can mark the
  // originals. The positions stay valid because nothing is added or removed during the draw.
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < challenges.size(); ++i) {
    const Challenge& c = challenges[i];
    if (c.Daily != daily) continue;
    // The condition picks one of two tests. A first draw takes only the rows marked for it and
    // ignores the world; any later draw takes rows whose lowest world has been reached. At world 4
    // the 300 spells row, with lowest world 4, is in, and the rows that need 10 or 14 stay out.
    if (firstDraw ? c.FirstTime : c.MinWorld <= world) candidates.push_back(i);
  }

  // A new generator per draw: each candidate gets a random 31-bit key and the
  // lowest keys win (a stable sort keeps book order between equal keys).
  std::uint32_t seed = 0;
  // A seed source that is set replaces the system's random device, which makes a draw repeatable:
  // the same seed, book and eligible rows give the same active challenges.
  if (drawSeed) {
    seed = drawSeed();
  } else {
    std::random_device device;
    seed = device();
  }
  eng::RandomStream generator(seed);
  std::vector<std::pair<std::uint32_t, std::size_t>> keyed;
  keyed.reserve(candidates.size());
  // Uses up one number per candidate in book order, so a row that becomes eligible also shifts the
  // keys of the rows after it.
  for (std::size_t index : candidates) keyed.emplace_back(generator.NextU32() >> 1, index);
  // Compares keys only, leaving ties to the stable sort. Keys 9, 4, 9 and 2 for rows 0 to 3 rank
  // them as 3, 1, 0, 2; with three places to fill, rows 3, 1 and 0 become active.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // Clears the whole group, not just the rows that were active, so progress gathered by inactive
  // rows is dropped too. Achieved challenges that were not claimed are lost here as well. This
  // must come before the activation below, which it would otherwise undo.
  for (Challenge& c : challenges) {
    if (c.Daily != daily) continue;
    c.CurrentAmount = 0;
    c.Obtained = false;
    c.Active = false;
  }
  const std::size_t count = std::size_t(daily ? NUM_ACTIVE_DAILY : NUM_ACTIVE_WEEKLY);
  // Stops at whichever ends first, the candidates or the places. With fewer eligible rows than
  // places, all of them become active and the rest of the places stay unfilled.
  for (std::size_t k = 0; k < keyed.size() && k < count; ++k) challenges[keyed[k].second].Active = true;
}

// Returns copies in book order, daily and seasonal mixed. Changing a copy does not reach the book;
// progress and claims have to go through the pointer from GetChallengeByType.
std::vector<Challenge> Challenges::GetAllActiveChallenges() const {
  std::vector<Challenge> out;
  for (const Challenge& c : challenges)
    if (c.Active) out.push_back(c);
  return out;
}

// Ordered by the book and not by the draw, so the list does not show which challenge had the
// lowest key. It is empty until the first daily draw.
std::vector<Challenge> Challenges::GetDailyActiveChallenges() const {
  std::vector<Challenge> out;
  for (const Challenge& c : challenges)
    if (c.Active && c.Daily) out.push_back(c);
  return out;
}

// Takes every active challenge that is not daily, so together with the daily list it covers
// exactly what GetAllActiveChallenges returns.
std::vector<Challenge> Challenges::GetWeeklyActiveChallenges() const {
  std::vector<Challenge> out;
  for (const Challenge& c : challenges)
    if (c.Active && !c.Daily) out.push_back(c);
  return out;
}

// Finds the entry whether or not it is active, and returns null for a kind that is not in the
// book. The pointer leads into `challenges`: writes through it change the stored progress, and it
// must not be kept once that vector is replaced.
Challenge* Challenges::GetChallengeByType(ChallengeTypes challengeType) {
  for (Challenge& c : challenges)
    if (c.ChallengeType == challengeType) return &c;
  return nullptr;
}

const Challenge* Challenges::GetChallengeByType(ChallengeTypes challengeType) const {
  for (const Challenge& c : challenges)
    if (c.ChallengeType == challengeType) return &c;
  return nullptr;
}

// Asks for all three conditions at once. An inactive challenge may have reached its target through
// events, yet it must not raise the advice, and a claimed one no longer does.
bool Challenges::ActiveAdviceIco() const {
  for (const Challenge& c : challenges)
    if (c.Active && c.IsAchieved() && !c.Obtained) return true;
  return false;
}

// Adds to exactly one kind. Killing a unit is therefore not spread over the 25, 50 and 100 unit
// challenges by itself: the sender has to report each kind that should advance.
void Challenges::EventListener(ChallengeTypes eventType, int amount) {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const bool clockKnown = state && state->serverTime.has_value();
  // Without a clock reading the day of the progress is unknown, so the event counts for nothing.
  // The lookup does not ask for an active challenge; inactive ones gather progress too, which the
  // next draw of their group clears.
  Challenge* challenge = clockKnown ? GetChallengeByType(eventType) : nullptr;
  if (challenge) CoinMath::AddTo(challenge->CurrentAmount, amount);
  // Dropping the older half at once keeps the list bounded without shifting every element on each
  // new event. If the cap were 100, the 101st event would remove the oldest 50 and leave 51 with
  // itself.
  if (recordedEvents.size() >= MAX_RECORDED_EVENTS)
    recordedEvents.erase(recordedEvents.begin(), recordedEvents.begin() + std::ptrdiff_t(MAX_RECORDED_EVENTS / 2));
  // Events that moved no challenge are recorded as well, and the last field tells the two cases
  // apart: false for a missing clock or state and for a kind outside the book.
  recordedEvents.push_back({eventType, amount, challenge != nullptr});
}
