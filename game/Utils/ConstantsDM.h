#pragma once
// The game-wide constants live in Managers/ConstantsDM.h.
#include "Managers/ConstantsDM.h"
