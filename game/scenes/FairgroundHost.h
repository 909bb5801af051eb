#pragma once
// The fairground host, built under a mini-game's canvas:
//
//   FairgroundHost
//     FerianteFeliz   the cheerful picture (hidden at first)
//     FerianteIdle    the idle picture
//     Bubble          the speech bubble (hidden at first)
//       Text          the line, in the player's language
//
// The host's lines come from the loaded feriante.json (none when it did not load).
#include <eng/core.h>

class FerianteMessageManager;

namespace scenes {

struct FairgroundHostLayout {
  eng::Vector2 at{};           // the host's centre, from the parent's centre
  float height = 640;          // the host's height on screen
  eng::Vector2 bubbleAt{330, 300};  // the bubble's centre, from the host's centre
};

FerianteMessageManager* BuildFairgroundHost(eng::GameObject* parent, const FairgroundHostLayout& layout = {});

}  // namespace scenes
