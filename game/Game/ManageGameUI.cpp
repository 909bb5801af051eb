#include "Game/ManageGameUI.h"

#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"

void ManageGameUI::Awake() {
  gameFinished = false;
  RegisterMessage(Msg::GameOver, [this] { GameOver(); });
  RegisterMessage(Msg::GameSuccess, [this] { GameSuccess(); });
}

void ManageGameUI::Start() {
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::GameOver);
  bus->AddObserver(this, Msg::GameSuccess);
}

void ManageGameUI::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::GameOver);
    bus->RemoveObserver(this, Msg::GameSuccess);
  }
}

void ManageGameUI::GameOver() {
  if (gameFinished) return;
  eng::Time::SetTimeScale(1);
  gameFinished = true;
}

void ManageGameUI::GameSuccess() {
  if (gameFinished) return;
  eng::Time::SetTimeScale(1);
  gameFinished = true;
}
