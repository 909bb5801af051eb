/*
 * Maps Reason codes to short lower-case texts. The views point at string literals and stay valid
 * for the whole run.
 */
#include "net/reasons.h"

namespace net {

std::string_view ReasonText(Reason reason) {
  // Without a default label, compilers that check switches can warn when a new Reason has no text.
  switch (reason) {
    case Reason::kBadRequest: return "bad request";
    case Reason::kLobbyNotFound: return "lobby not found";
    case Reason::kForbidden: return "forbidden";
    case Reason::kLobbyFull: return "lobby full";
    case Reason::kAlreadyMember: return "already a member";
    case Reason::kNoOpenLobby: return "no open lobby";
    case Reason::kUnauthenticated: return "not signed in";
    case Reason::kProfileNameRefused: return "profile name refused";
    case Reason::kAllocationNotFound: return "allocation not found";
    case Reason::kAllocationFull: return "allocation full";
    case Reason::kNoRelay: return "no relay available";
    case Reason::kRateLimited: return "too many requests";
    case Reason::kInternal: return "internal error";
    case Reason::kUnreachable: return "service unreachable";
    case Reason::kTimeout: return "request timed out";
    case Reason::kBadReply: return "bad reply";
    case Reason::kHandshake: return "relay handshake failed";
  }
  // Reached by a value that matches no case, such as a number cast to Reason.
  return "unknown error";
}

}  // namespace net
