#pragma once
// Pieces the battle pass and challenges screens are built from.
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "UI/UiKit.h"

class MultiLangTextController;

namespace scenes::pass {

// A two-language label that shrinks to fit its box (down to half its size).
MultiLangTextController* FittedLabel(eng::GameObject* go, const std::string& es, const std::string& en, int fontSize,
                                     eng::Color color = ui::kInk,
                                     eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter);
// A dark rim around the letters of the text on `go`, so light letters read on any picture.
eng::Outline* DarkRim(eng::GameObject* go);
// A progress bar from 0 to 1 on `go` (placed by the caller) that the player
// cannot drag: its back, and its fill in `fill`.
eng::Slider* ProgressBar(eng::GameObject* go, eng::Color fill);

// Opened on its own (tools, tests), nothing has read the game clock yet: reads
// it now as the menu does before it opens a screen (the day's and the
// season's roll-over included). Nothing once the clock is read.
void ReadClockIfUnread();

}  // namespace scenes::pass
