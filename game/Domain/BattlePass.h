#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Domain/PrizeBP.h"

// The battle pass of the current season and the rewards claimed in it.
struct BattlePass {
  std::optional<std::string> id;  // season number text of the last reset; none in a new pass
  int actualLevel = 0;
  int currentExp = 0;
  std::vector<PrizeBP> rewards;
};
