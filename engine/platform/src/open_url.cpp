#include "eng/open_url.h"

#include <SDL_misc.h>
#include <SDL_error.h>

#include <algorithm>
#include <cctype>

#include "eng/log.h"

namespace eng {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsOpenableUrl(const std::string& address) {
  // A blank or a control character would let the address be read as two, or
  // hide part of it from the player; a browser never needs one unescaped.
  const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!clean) return false;
  if (StartsWithNoCase(address, "https://")) {
    const std::string rest = address.substr(8);
    const size_t end = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, end);
    // A host is needed; "user@" in front of it only disguises the real host.
    return !authority.empty() && authority.find('@') == std::string::npos && authority[0] != ':';
  }
  return StartsWithNoCase(address, "mailto:");
}

bool OpenUrl(const std::string& address) {
  if (!IsOpenableUrl(address)) {
    Debug::LogWarning("not an https: or mailto: address, not opened: " + address);
    return false;
  }
  if (urlOpener) {
    urlOpener(address);
    return true;
  }
  if (SDL_OpenURL(address.c_str()) != 0) {
    Debug::LogWarning("the desktop cannot open " + address + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace eng
