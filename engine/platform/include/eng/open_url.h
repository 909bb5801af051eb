#pragma once
// Opening a page in the player's browser. Guarantees:
// - only two kinds of address are handed over: "https://<host>..." (a page)
//   and "mailto:..." (a mail draft); anything else (http:, file:, a path, an
//   option, an empty text, an address holding a blank or a control character)
//   is refused with a warning and nothing is opened;
// - while `urlOpener` is set it receives the address in place of the desktop,
//   so a test records what would open and never starts a browser;
// - otherwise the desktop opens it (SDL_OpenURL); nothing waits for the browser.
#include <functional>
#include <string>

#include "eng/per_run.h"

namespace eng {

// True when `address` is one of the two kinds above. The scheme is matched
// without regard to case; an https: address needs a host.
bool IsOpenableUrl(const std::string& address);

// Opens `address` (see above). True when it was handed over (to the hook or the
// desktop); false when refused or when the desktop could not open it.
bool OpenUrl(const std::string& address);

// Receives every address OpenUrl hands over, in place of the desktop (tests).
inline PerRun<std::function<void(const std::string& address)>> urlOpener;

}  // namespace eng
