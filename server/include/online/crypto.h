#pragma once
// The few cryptographic pieces the service uses, over OpenSSL: HMAC-SHA256,
// random bytes, base64url without padding, and a constant-time compare.
#include <cstdint>
#include <string>
#include <string_view>

namespace online {

// HMAC-SHA256 of `data` under `key`: 32 raw bytes.
std::string HmacSha256(std::string_view key, std::string_view data);

// HMAC-SHA256 under one key kept for many messages: the key's two padded
// blocks are hashed once, so each Sign is two short hashes; the same bytes as
// HmacSha256(key, data). Sign may be called from any thread at once.
class HmacKey {
 public:
  explicit HmacKey(std::string_view key);
  ~HmacKey();
  HmacKey(const HmacKey&) = delete;
  HmacKey& operator=(const HmacKey&) = delete;

  std::string Sign(std::string_view data) const;

 private:
  struct Pads;
  Pads* pads_;  // the hash states after the inner and the outer padded key
};
// `n` bytes from the system's secure random source (throws when it fails).
std::string RandomBytes(std::size_t n);
// Base64url without padding ("-" and "_", no "="): 32 bytes give 43 characters.
std::string Base64Url(std::string_view bytes);
// Lower-case hex of the bytes.
std::string Hex(std::string_view bytes);
// `length` characters drawn uniformly from `alphabet` (at most 256 letters).
std::string RandomText(std::string_view alphabet, std::size_t length);
// Whether the two are equal, in time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

// The 64 characters of base64url, the alphabet of ids and tokens.
inline constexpr std::string_view kUrlSafe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace online
