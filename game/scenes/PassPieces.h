#pragma once
// Pieces the battle pass and challenges screens are built from.
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "UI/UiKit.h"

class MultiLangTextController;

namespace scenes::pass {

// A progress bar from 0 to 1 on `go` (placed by the caller) that the player
// cannot drag: its back, and its fill in `fill`.
eng::Slider* ProgressBar(eng::GameObject* go, eng::Color fill);

// Opened on its own (tools, tests), nothing has read the game clock yet: reads
// it now as the menu does before it opens a screen (the day's and the
// season's roll-over included). Nothing once the clock is read.
void ReadClockIfUnread();

}  // namespace scenes::pass
