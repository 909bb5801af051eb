#include "online/service.h"

namespace online {

void AddLobbyOps(OpTable&) {}
void SweepLobbies(Service&) {}

}  // namespace online
