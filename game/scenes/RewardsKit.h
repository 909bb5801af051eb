#pragma once
// Pieces shared by the treasure chest and the daily rewards screens: the
// drawings' keys, a label that shrinks to its box, a message panel over a
// veil, the "+N ad coins" popup and the chest picture that shows whether the
// chest is full.
#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "UI/UiKit.h"

class MultiLangTextController;

namespace scenes::rewards {

inline constexpr const char* kChestFilling = "rewards/chest_filling";
inline constexpr const char* kChestFull = "rewards/chest_full";

// A two-language label that shrinks to fit its box (to half its size).
MultiLangTextController* FittedLabel(eng::GameObject* go, const std::string& es, const std::string& en, int fontSize,
                                     eng::Color color = ui::kInk,
                                     eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter);

// Light letters on a button face: a dark rim keeps them off the face's colour.
eng::Text* Rimmed(eng::Text* text);

// A title and a body on a panel over a veil, with a "ButtonClose" that hides
// it (and answers Escape); the root, hidden.
eng::GameObject* MessagePanel(const std::string& name, eng::GameObject* parent, const std::string& titleES,
                              const std::string& titleEN, const std::string& bodyES, const std::string& bodyEN);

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
