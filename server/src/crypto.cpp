/*
 * Wraps OpenSSL's HMAC-SHA256 and random source, and turns raw bytes into text. HmacKey hashes its
 * key's two padded blocks once, when made, and Sign continues from copies of those states, which
 * spares that work per signature. OpenSSL failures in signing and random generation are thrown as
 * std::runtime_error, so callers do not receive a partial result.
 */
#include "online/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace online {

std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length)) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return std::string(reinterpret_cast<const char*>(out), length);
}

// The digest states after the inner and the outer key block. Sign copies them and leaves them
// unchanged, so concurrent calls can share one HmacKey.
struct HmacKey::Pads {
  EVP_MD_CTX* inner = EVP_MD_CTX_new();
  EVP_MD_CTX* outer = EVP_MD_CTX_new();
  ~Pads() {
    EVP_MD_CTX_free(inner);
    EVP_MD_CTX_free(outer);
  }
};

HmacKey::HmacKey(std::string_view key) : pads_(new Pads) {
  constexpr std::size_t kBlock = 64;  // SHA-256's block
  unsigned char block[kBlock] = {};
  // HMAC's rule for long keys: over 64 bytes, the key's digest stands in for it. Shorter keys are
  // filled up with the zeros block starts with.
  if (key.size() > kBlock) {
    unsigned int length = 0;
    EVP_Digest(key.data(), key.size(), block, &length, EVP_sha256(), nullptr);
  } else {
    std::copy(key.begin(), key.end(), block);
  }
  unsigned char pad[kBlock];
  // A failed allocation makes ok false, and the && below then keeps the null context away from
  // OpenSSL.
  bool ok = pads_->inner && pads_->outer;
  for (auto [ctx, with] : {std::pair{pads_->inner, 0x36}, std::pair{pads_->outer, 0x5c}}) {
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = static_cast<unsigned char>(block[i] ^ with);
    ok = ok && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 && EVP_DigestUpdate(ctx, pad, kBlock) == 1;
  }
  // The block and pads reveal the key, so they are wiped before either way out, the throw
  // included.
  OPENSSL_cleanse(block, kBlock);
  OPENSSL_cleanse(pad, kBlock);
  if (!ok) {
    // A constructor that throws does not get its destructor run, so pads_ must be freed here.
    delete pads_;
    throw std::runtime_error("HMAC-SHA256 failed");
  }
}

HmacKey::~HmacKey() { delete pads_; }

std::string HmacKey::Sign(std::string_view data) const {
  unsigned char inner[EVP_MAX_MD_SIZE];
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int innerLength = 0;
  unsigned int length = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = ctx && EVP_MD_CTX_copy_ex(ctx, pads_->inner) == 1 &&
                  EVP_DigestUpdate(ctx, data.data(), data.size()) == 1 &&
                  EVP_DigestFinal_ex(ctx, inner, &innerLength) == 1 && EVP_MD_CTX_copy_ex(ctx, pads_->outer) == 1 &&
                  EVP_DigestUpdate(ctx, inner, innerLength) == 1 && EVP_DigestFinal_ex(ctx, out, &length) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("HMAC-SHA256 failed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

std::string RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("no secure random bytes");
  }
  return out;
}

// Writes no '=' padding: 15 bytes give 20 characters, 32 give 43. Old bits shifted out of acc's
// top were already written.
std::string Base64Url(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kUrlSafe[(acc >> bits) & 63]);
    }
  }
  // Fills the last 2 or 4 bits up with zeros: the single byte FF gives index 63, then 11 becomes
  // 110000, index 48.
  if (bits > 0) out.push_back(kUrlSafe[(acc << (6 - bits)) & 63]);
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// The alphabet must have 1..256 letters. With 62 the limit is 256 - 8 = 248, so bytes 248..255 are
// skipped; when too many are, the loop draws again.
std::string RandomText(std::string_view alphabet, std::size_t length) {
  // Rejection sampling: a byte is used only below the largest multiple of the
  // alphabet's size, so every letter is equally likely.
  const unsigned limit = 256 - 256 % alphabet.size();
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    for (unsigned char c : RandomBytes(length * 2)) {
      if (c >= limit) continue;
      out.push_back(alphabet[c % alphabet.size()]);
      if (out.size() == length) break;
    }
  }
  return out;
}

// CRYPTO_memcmp reads the same count from both sides, so the sizes must match first. Its time does
// not depend on where the bytes differ.
bool SameSecret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace online
