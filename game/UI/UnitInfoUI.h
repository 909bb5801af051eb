#pragma once
// One unit card button of a unit list (the army screen's lists and, with
// isTraining set, the training screen's). It draws itself from the unit's saved
// progress each time its object is enabled, and when asked after an unlock.
//
// Children, by position:
//   0  the unit's picture: white when the unit is owned, black (a silhouette) when not
//   1  the marker of a usable card (the mana cost's drop)
//   2  the marker of a card still short of cards (the card count's card)
//   3  the ready-to-unlock sparkle, optional
// and, anywhere among them, the text that shows the mana cost or the card count
// (countText; the first text of the card when unset).
#include <eng/core.h>
#include <eng/ui.h>

class Unit;

class UnitInfoUI : public eng::Component {
 public:
  // The unit shown, by catalog id (-1 = none); read through the catalog each
  // time, so the card never keeps a catalog record across frames.
  int unitId = -1;
  // True on the training screen's cards: only owned units that are in no
  // training room can be chosen there.
  bool isTraining = false;
  // The mana cost / card count text (may be unset: the first text of the card).
  eng::Ref<eng::Text> countText;

  void OnEnable() override;

  // The unit of unitId in the game state's catalog, or null.
  Unit* unit() const;

  // Redraws the card:
  // - enough cards collected (and, on a training card, the unit owned): the
  //   button is interactable, except on a training card while the unit sits in
  //   a training room; the picture is white when owned and black when not; the
  //   sparkle shows exactly while the unit is not owned; marker 1 shows, marker
  //   2 hides; the text shows the mana cost;
  // - otherwise: not interactable; marker 1 hides, marker 2 shows; the text
  //   shows collected "/" needed; the picture black; the sparkle hidden.
  // Nothing without a unit.
  void CheckLockedUnit();

  // Whether some training room holds the unit.
  static bool UnitOnTraining(int unitId);
};
