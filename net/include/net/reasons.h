#pragma once
// The reason codes of the online service's errors, shared by the service and
// the game's client. 16001, 16006 and 16429 are the three the lobby code tells
// apart from every other failure; the rest say what went wrong in a log or a
// test. Codes 17xxx never come from the service: the client makes them for a
// failure of the transport itself.
#include <string_view>

namespace net {

enum class Reason : int {
  kBadRequest = 16000,        // malformed request, wrong types, values over the caps
  kLobbyNotFound = 16001,     // unknown, deleted or expired lobby (or join code)
  kForbidden = 16002,         // not the host, not that player, not a member
  kLobbyFull = 16003,
  kAlreadyMember = 16004,
  kNoOpenLobby = 16006,       // quick join found nothing to join
  kUnauthenticated = 16010,   // missing, forged or expired session token
  kProfileNameRefused = 16011,
  kAllocationNotFound = 16101,  // unknown or expired relay allocation or join code
  kAllocationFull = 16102,
  kNoRelay = 16103,             // no relay registered or reachable
  kRateLimited = 16429,
  kInternal = 16500,
  kUnreachable = 17001,   // no connection to the service
  kTimeout = 17002,       // no answer within the request timeout
  kBadReply = 17003,      // the answer was not a reply of the service
  kHandshake = 17004,     // the relay leg could not be set up
};

// A short English name of the reason ("lobby not found"), for messages and logs.
std::string_view ReasonText(Reason reason);

}  // namespace net
