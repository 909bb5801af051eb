/*
 * Joins the menu's texts to the player's state: Start settles the text source and the draw, then
 * subscribes to the profile message. Both the first display and each later message go through
 * Refresh, so a renamed player sees the same greeting with the new name.
 */
#include "UI/MenuGreeting.h"

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Levels.h"
#include "content/Startup.h"

void MenuGreeting::Start() {
  if (!texts)
    if (const Content::GameContent* content = Content::Current(); content && content->Loaded(MenuTexts::FILE_NAME))
      texts = &content->menuTexts;
  // An empty greeting list leaves greetingDraw as it was, 0 by default.
  if (texts && !texts->greetings.empty())
    greetingDraw = eng::Random::Cosmetic().Range(0, int(texts->greetings.size()));
  RegisterMessage(Msg::RefreshUserProfile, [this] { Refresh(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::RefreshUserProfile);
  Refresh();
}

void MenuGreeting::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false))
    bus->RemoveObserver(this, Msg::RefreshUserProfile);
}

void MenuGreeting::Refresh() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // With no texts or no game state, both labels keep what they already show.
  if (!texts || !state) return;
  const std::string& name = state->equipment.playerName;
  if (const MenuTexts::Line* line = texts->Greeting(state->isFirstTime, greetingDraw); line && greetingText)
    greetingText->UpdateMLTexts(MenuTexts::WithName(line->textES, name), MenuTexts::WithName(line->textEN, name));
  if (const MenuTexts::Line* line = texts->Motivation(Levels::GetProgressWorld(true)); line && motivationText)
    motivationText->UpdateMLTexts(MenuTexts::WithName(line->textES, name), MenuTexts::WithName(line->textEN, name));
}
