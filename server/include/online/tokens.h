#pragma once
// Player ids and session tokens, both signed with the service's key.
//
//   player id = the first 15 bytes of HMAC(key, "player:" + install secret),
//               in base64url: 20 characters, the same for the same secret
//               under the same key, unguessable without the secret.
//   token     = "<player id>.<expiry, Unix s>.<base64url HMAC(key, "<player id>.<expiry>")>"
//
// Verify accepts a token only when it has exactly that form, its signature
// matches under this key (compared in constant time) and its expiry is still
// ahead. The player id a request acts as comes from here and nowhere else.
// The key never leaves this object: nothing here logs or prints it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "online/crypto.h"

namespace online {

class TokenSigner {
 public:
  // `key`: the service key (raw bytes; at least 16).
  explicit TokenSigner(std::string key);

  std::string PlayerIdFor(std::string_view installSecret) const;
  std::string Issue(std::string_view playerId, std::int64_t expiresAtS) const;
  // The token's player id, or nullopt when the token is malformed, forged,
  // signed under another key, or expired at `nowS`.
  std::optional<std::string> Verify(std::string_view token, std::int64_t nowS) const;

 private:
  HmacKey mac_;
};

}  // namespace online
