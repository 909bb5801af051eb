#pragma once
// The main menu's greeting under the player's profile and the motivation line
// beside the play button, from the menu's texts (data/menu_texts.json): the
// welcome on the first run, else a greeting drawn at random once per visit;
// the motivation line follows the world reached. Both follow a new name on
// "RefreshUserProfile".
#include <eng/core.h>

#include "DMComponents/MultiLangTextController.h"
#include "Scriptables/MenuTexts.h"

class MenuGreeting : public eng::Component {
 public:
  eng::Ref<MultiLangTextController> greetingText;
  eng::Ref<MultiLangTextController> motivationText;
  // The greeting drawn for this visit (from the cosmetic random stream at start).
  int greetingDraw = 0;
  // The texts used; the loaded content's when unset.
  const MenuTexts* texts = nullptr;

  void Start() override;
  void OnDestroy() override;
  void Refresh();
};
