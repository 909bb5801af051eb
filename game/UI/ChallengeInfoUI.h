#pragma once
// One row of the challenges screen: a challenge's description, its progress
// bar with the percentage, the claim button and the claimed mark.
//
// The row is bound to a challenge of the game state's book by its kind (one
// challenge per kind), so a claim or a progress made while the screen is open
// lands in the book that is saved, and the row always draws the book's own
// record.
//
// By the challenge's state:
//   achieved, not claimed   mark hidden, bar hidden, button shown and enabled, pulsing
//   achieved and claimed    mark shown,  bar shown,  button hidden and disabled
//   not achieved            mark hidden, bar shown,  button hidden and disabled
// The percentage is the progress x 100 rounded down ("99 %" at 0.999).
#include <eng/core.h>
#include <eng/ui.h>

#include <optional>
#include <string>

#include "Domain/Challenges.h"

class MultiLangTextController;
class TweenyController;

class ChallengeInfoUI : public eng::Component {
 public:
  // ---- scene objects, in declaration order ----
  eng::Ref<eng::GameObject> imageCheck;
  eng::Ref<eng::GameObject> obtainButton;
  eng::Ref<TweenyController> tweenyButton;
  eng::Ref<eng::Slider> slider;
  eng::Ref<eng::Text> progressText;
  eng::Ref<MultiLangTextController> mlText;

  // The bound challenge in the game state's book, or null (none bound, or no book).
  Challenge* challenge() const;
  std::optional<ChallengeTypes> kind() const { return kind_; }

  // Binds the row to the challenge's kind, writes its description and draws it.
  void OnLoad(const Challenge& challenge);
  void UpdateStatus();

  // "45 %" for a progress of 0.45.
  static std::string ProgressText(float progress);

 private:
  std::optional<ChallengeTypes> kind_;
};
