#pragma once
#include <array>
#include <string>

// A generated online opponent kept in EstadoJuego::botPlayers while the
// application runs (never saved). Only the record for now: the generator that
// draws a bot around the player's progress comes with the online lobby.
struct BotPlayer {
  enum class DifficultyLevel : int { Easy = 0, Normal = 1, Hard = 2 };

  std::string id;  // the GUID's 36-character text
  DifficultyLevel difficulty = DifficultyLevel::Normal;
  int minsOnSession = 0;
  std::string playerName;
  int playerSubname = 0;
  int playerAvatar = 0;
  int fortressIndex = 0;
  int fortressLevel = 0;
  std::array<int, 4> armyIds{-1, -1, -1, -1};
  std::array<int, 4> armyLevels{};
  std::array<int, 4> cardsIds{-1, -1, -1, -1};
  std::array<int, 4> cardsLevels{};
  std::array<float, 4> cardsProbs{};
};
