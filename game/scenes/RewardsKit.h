#pragma once
// Pieces shared by the treasure chest, the daily rewards and the training
// rooms screens: the drawings' keys, the "+N ad coins" popup and the chest
// picture that shows whether the chest is full.
#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "UI/UiKit.h"

class MultiLangTextController;

namespace scenes::rewards {

inline constexpr const char* kChestFilling = "rewards/chest_filling";
inline constexpr const char* kChestFull = "rewards/chest_full";

// Fills `popup` with a gem and `amount`, shown while its animation plays.
eng::Animation* AdCoinsPopup(eng::GameObject* popup, const std::string& amount);

// The treasure chest's picture: full or filling, as the bank stands now on
// the game clock.
class ChestPicture : public eng::Component {
 public:
  eng::Ref<eng::Image> image;
  void Update() override;
};

}  // namespace scenes::rewards
