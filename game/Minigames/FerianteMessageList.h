#pragma once
// What the fairground host can say: the five kinds of lines and the lines of
// one kind in both languages, authored in data/feriante.json.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

enum class FerianteMessageType { Welcome = 0, Spinning = 1, Reward = 2, ExtraRound = 3, Goodbye = 4 };

// The lines of one kind, each language its own list (they need not pair up).
struct FerianteMessageList {
  std::vector<std::string> spanish;
  std::vector<std::string> english;
};

// The five kinds, in the order of their values, each with its key in the data
// file. The loader, the checks and the host all walk this one table.
struct FerianteKind {
  FerianteMessageType type;
  const char* key;
};
inline constexpr std::array<FerianteKind, 5> kFerianteKinds = {{
    {FerianteMessageType::Welcome, "Welcome"},
    {FerianteMessageType::Spinning, "Spinning"},
    {FerianteMessageType::Reward, "Reward"},
    {FerianteMessageType::ExtraRound, "ExtraRound"},
    {FerianteMessageType::Goodbye, "Goodbye"},
}};

// Every line of the host, one list per kind in the order of kFerianteKinds.
struct FerianteLines {
  static constexpr const char* FILE_NAME = "feriante.json";
  // Each kind has at least this many lines in each language.
  static constexpr std::size_t MIN_LINES = 4;

  std::array<FerianteMessageList, kFerianteKinds.size()> lists;
};
