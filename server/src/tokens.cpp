/*
 * Derives player ids and issues and checks session tokens, all with one keyed MAC. A token is
 * id.expiry.signature, where the signature covers the text before the last dot. Nothing is stored,
 * so a token stays valid until its expiry while the key is unchanged.
 */
#include "online/tokens.h"

#include <charconv>
#include <stdexcept>

#include "online/crypto.h"

namespace online {

namespace {
// PlayerIdFor keeps 15 bytes, 120 bits, which make exactly 20 base64url characters.
constexpr std::size_t kPlayerIdLength = 20;
constexpr std::size_t kSignatureLength = 43;  // 32 bytes in base64url

bool UrlSafe(std::string_view s) {
  return s.find_first_not_of(kUrlSafe) == std::string_view::npos;
}
}  // namespace

namespace {
const std::string& CheckedKey(const std::string& key) {
  if (key.size() < 16) throw std::invalid_argument("the service key needs at least 16 bytes");
  return key;
}
}  // namespace

TokenSigner::TokenSigner(std::string key) : mac_(CheckedKey(key)) {}

std::string TokenSigner::PlayerIdFor(std::string_view installSecret) const {
  // The prefix keeps this MAC input apart from the token bodies signed with the same key.
  const std::string mac = mac_.Sign("player:" + std::string(installSecret));
  return Base64Url(std::string_view(mac).substr(0, 15));
}

std::string TokenSigner::Issue(std::string_view playerId, std::int64_t expiresAtS) const {
  std::string body = std::string(playerId) + "." + std::to_string(expiresAtS);
  return body + "." + Base64Url(mac_.Sign(body));
}

std::optional<std::string> TokenSigner::Verify(std::string_view token, std::int64_t nowS) const {
  const std::size_t first = token.find('.');
  const std::size_t last = token.rfind('.');
  // A token without a dot gives npos and fails the first test; one with a single dot fails the
  // second.
  if (first != kPlayerIdLength || last == first) return std::nullopt;
  const std::string_view id = token.substr(0, first);
  const std::string_view expiry = token.substr(first + 1, last - first - 1);
  const std::string_view signature = token.substr(last + 1);
  // At most 12 digits fit an int64, so the conversion below cannot overflow.
  if (!UrlSafe(id) || signature.size() != kSignatureLength || expiry.empty() || expiry.size() > 12 ||
      expiry.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string expected = Base64Url(mac_.Sign(token.substr(0, last)));
  if (!SameSecret(expected, signature)) return std::nullopt;
  std::int64_t expiresAt = 0;
  std::from_chars(expiry.data(), expiry.data() + expiry.size(), expiresAt);
  // A token expiring at this very second is already refused.
  if (expiresAt <= nowS) return std::nullopt;
  return std::string(id);
}

}  // namespace online
