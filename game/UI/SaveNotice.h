#pragma once
// The banner that tells the player their progress is not being saved, and why in a few
// words ("Your progress is not being saved: another copy of the game is open").
//
// Guarantees:
// - One per run, on a canvas of its own (kSortingOrder, above every scene's canvases),
//   kept across scene loads; made by the game state's load or save the first time
//   progress is not saved.
// - Shown exactly while SaveFile::ProgressNotSaved() holds a reason, in the player's
//   language; hidden again the frame after a save goes through.
// - A strip in the top right quarter, just under the menu's currency bar (on a screen
//   whose layout fills that spot, a spot of its own): it covers no button or counter,
//   and taps go through it.
#include <eng/core.h>
#include <eng/per_run.h>

#include <string>

#include "Managers/SaveFile.h"

class MultiLangTextController;

class SaveNotice : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<SaveNotice>> saveNotice;
  static constexpr int kSortingOrder = 900;

  // The notice of this run, made on its first call.
  static SaveNotice* Create();

  // The player's words for a reason.
  struct Words {
    std::string spanish;
    std::string english;
  };
  static Words WordsFor(SaveFile::NotSavedWhy why);

  eng::Ref<eng::GameObject> banner;  // shown while progress is not saved
  eng::Ref<MultiLangTextController> text;

  void Awake() override;
  void Update() override;

 private:
  // What the banner shows now: the reason and the language it was written in.
  int shownWhy_ = -1;
  bool shownInEnglish_ = false;
};
