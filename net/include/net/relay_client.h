#pragma once
// The relay control of net/PROTOCOL.md over the lobby client's generic Call:
// allocate a host allocation, get its join code, join one by code. The tasks
// behave like every lobby call (completions inside Pump, one error type); a
// reply that is not an allocation fails with 17003.
//
//   net::CreateRelayAllocationAsync(client, 1).Then([](const net::RelayAllocation& a) { ... }, onError);
#include <string>

#include "net/lobby_client.h"
#include "net/relay_allocation.h"

namespace net {

// relay.allocate {"maxConnections"}: an allocation that admits that many joining legs.
Task<RelayAllocation> CreateRelayAllocationAsync(LobbyClient& client, int maxConnections);
// relay.joinCode {"allocationId"}: the code another player joins with (owner only).
Task<std::string> GetRelayJoinCodeAsync(LobbyClient& client, std::string allocationId);
// relay.join {"joinCode"}: the joining leg's own allocation, paired with the host's.
Task<RelayAllocation> JoinRelayAllocationAsync(LobbyClient& client, std::string joinCode);

}  // namespace net
