#pragma once
#include <optional>

#include "Domain/DateTime.h"

// The treasure chest that fills with coins over time.
struct Bank {
  int levelIncome = 0;
  int levelCapacity = 0;
  std::optional<DateTime> lastCollectionDate;
  std::optional<DateTime> partialCollectionDate;
  int partialAccumulated = 0;
};
