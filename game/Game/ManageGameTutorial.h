#pragma once
#include <eng/core.h>

// The first-run battle's guided steps. Minimal until the tutorial exists: the
// result screen hands over to it after the first-run victory.
class ManageGameTutorial : public eng::Component {
 public:
  int currentStep = 0;
  // Moves the tutorial to its next step.
  void NextStep() { ++currentStep; }
};
