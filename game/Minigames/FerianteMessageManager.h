#pragma once
// The fairground host who runs the spin wheel and the knife game: a
// character beside the game with a speech bubble, commenting at the game's
// moments (welcome, cheers, a prize, the extra round, goodbye).
//
// Guarantees:
// - ShowText shows the cheerful picture (the idle one when asked), empties
//   the line, fades the bubble in over 0.5 s (when it was showing, first out
//   over 0.2 s and a 0.2 s pause: 0.9 s in all) and then types a line of the
//   kind one character per frame: the first character shows 0.5 s (or 0.9 s)
//   after the call;
// - the Spanish and the English line are drawn independently (the cosmetic
//   random stream, so the host never changes a prize draw); only the one of
//   the player's language is shown; "playerName" shows the player's name as
//   typed, never as markup;
// - HideText shows the idle picture at once, then fades the bubble out over
//   0.2 s and hides it;
// - a newer message does not cancel an older one still fading or typing:
//   both run and write the same line (callers space their messages).
// Both routines step on game time and are run by the caller on any
// component of the scene (the host's own, usually).
#include <eng/core.h>

#include <optional>
#include <string>

#include "Minigames/FerianteMessageList.h"

class MultiLangTextController;

class FerianteMessageManager : public eng::Component {
 public:
  static constexpr float kFadeOutTime = 0.2f;
  static constexpr float kPauseTime = 0.2f;
  static constexpr float kFadeInTime = 0.5f;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::GameObject> baseText;  // the speech bubble; its own image fades
  eng::Ref<MultiLangTextController> ferianteText;
  eng::Ref<eng::GameObject> ferianteFeliz;
  eng::Ref<eng::GameObject> ferianteIdle;
  FerianteMessageList welcomeMessages, spinningMessages, rewardMessages, extraRoundMessages, goodbyeMessages;

  // Fills the five lists from the authored lines.
  void SetLines(const FerianteLines& lines);

  // The list of that kind; null for any other value.
  const FerianteMessageList* GetMessageList(FerianteMessageType type) const;
  // One line of the kind, drawn uniformly; none when the kind is unknown or
  // its list in that language is empty.
  std::optional<std::string> GetRandomSpanish(FerianteMessageType type) const;
  std::optional<std::string> GetRandomEnglish(FerianteMessageType type) const;

  eng::Routine ShowText(bool isIdleSprite, FerianteMessageType type);
  eng::Routine HideText();

 private:
  FerianteMessageList* List(FerianteMessageType type);
};
