/*
 * Seals and opens the relay's datagrams with ChaCha20-Poly1305 from OpenSSL. A datagram is a
 * readable header, the encrypted payload and a tag that covers both. The free functions Seal and
 * Open keep no state; SealedChannel adds it, numbering what it sends and passing what it receives
 * through a ReplayWindow, so that each number is accepted once.
 */
#include "net/seal.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace net {
namespace {

constexpr std::uint8_t kMagic0 = 'V';
constexpr std::uint8_t kMagic1 = 'R';
constexpr std::uint8_t kVersion = 1;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

void PutU64(std::uint8_t* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t GetU64(const std::uint8_t* in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// 4 bytes of direction and 8 of counter, both lowest byte first. A nonce must not repeat under one
// key, and the direction keeps the two ends apart when their counters are equal.
std::array<std::uint8_t, 12> Nonce(Direction direction, std::uint64_t counter) {
  std::array<std::uint8_t, 12> n{};
  const auto d = static_cast<std::uint32_t>(direction);
  for (int i = 0; i < 4; ++i) n[i] = static_cast<std::uint8_t>(d >> (8 * i));
  PutU64(n.data() + 4, counter);
  return n;
}

// Fixed offsets that PeekHeader reads back: magic and version at 0 to 2, kind at 3, allocation id
// from 4, counter from 20 to 27.
void WriteHeader(std::uint8_t* out, const SealedHeader& h) {
  out[0] = kMagic0;
  out[1] = kMagic1;
  out[2] = kVersion;
  out[3] = static_cast<std::uint8_t>(h.kind);
  std::memcpy(out + 4, h.allocationId.data(), h.allocationId.size());
  PutU64(out + 20, h.counter);
}

// Must cover the values of DatagramKind; a kind outside this range is refused before any
// decryption.
bool KnownKind(std::uint8_t k) { return k >= 1 && k <= 4; }

}  // namespace

// Checks the form only. Nothing in the result is proven until Open has verified the tag.
std::optional<SealedHeader> PeekHeader(std::span<const std::uint8_t> d) {
  if (d.size() < kSealOverhead || d.size() > kSealOverhead + kMaxSealedPayload) return std::nullopt;
  if (d[0] != kMagic0 || d[1] != kMagic1 || d[2] != kVersion || !KnownKind(d[3])) return std::nullopt;
  SealedHeader h;
  h.kind = static_cast<DatagramKind>(d[3]);
  std::memcpy(h.allocationId.data(), d.data() + 4, h.allocationId.size());
  h.counter = GetU64(d.data() + 20);
  return h;
}

// Returns an empty vector on failure. A sealed datagram is never empty, as even one without
// payload has its header and tag.
std::vector<std::uint8_t> Seal(const SealKey& key, Direction direction, const SealedHeader& header,
                               std::span<const std::uint8_t> payload) {
  if (payload.size() > kMaxSealedPayload) return {};
  std::vector<std::uint8_t> out(kSealOverhead + payload.size());
  WriteHeader(out.data(), header);
  const auto nonce = Nonce(direction, header.counter);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order matters: the cipher first, then the nonce length, then key and nonce, and last the
  // header. With a null output the header is authenticated but not encrypted.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, out.data(), static_cast<int>(kSealHeaderSize)) != 1)
    return {};
  std::uint8_t* body = out.data() + kSealHeaderSize;
  if (!payload.empty() &&
      EVP_EncryptUpdate(ctx.get(), body, &len, payload.data(), static_cast<int>(payload.size())) != 1)
    return {};
  // The cipher does not pad, so the final step adds no bytes and the tag goes right behind the
  // payload.
  if (EVP_EncryptFinal_ex(ctx.get(), body + payload.size(), &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kSealTagSize),
                          body + payload.size()) != 1)
    return {};
  return out;
}

std::optional<OpenedDatagram> Open(const SealKey& key, Direction direction, std::span<const std::uint8_t> d) {
  auto header = PeekHeader(d);
  if (!header) return std::nullopt;
  // Cannot wrap below zero: PeekHeader has refused anything shorter than the overhead.
  const std::size_t n = d.size() - kSealOverhead;
  const auto nonce = Nonce(direction, header->counter);
  OpenedDatagram out{*header, std::vector<std::uint8_t>(n)};
  // The tag is read from a copy: OpenSSL takes a non-const pointer.
  std::array<std::uint8_t, kSealTagSize> tag;
  std::memcpy(tag.data(), d.data() + kSealHeaderSize + n, kSealTagSize);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, d.data(), static_cast<int>(kSealHeaderSize)) != 1)
    return std::nullopt;
  if (n > 0 && EVP_DecryptUpdate(ctx.get(), out.payload.data(), &len, d.data() + kSealHeaderSize,
                                 static_cast<int>(n)) != 1)
    return std::nullopt;
  // The final call compares the tag. Until it succeeds the decrypted bytes are unproven, so a
  // mismatch throws them away.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kSealTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.payload.data() + n, &len) != 1)
    return std::nullopt;
  return out;
}

// Zero is never valid, which is why a channel counts before it seals. A number kReplayWindow or
// more behind the highest is too old to judge and is refused.
bool ReplayWindow::Check(std::uint64_t counter) const {
  if (counter == 0) return false;
  if (counter > highest_) return true;
  if (highest_ - counter >= kReplayWindow) return false;
  // The counter modulo the window picks the word and the bit, so the window acts as a ring. With a
  // window larger than 70, counter 70 is bit 6 of word 1.
  return (seen_[(counter % kReplayWindow) / 64] >> (counter % 64) & 1u) == 0;
}

bool ReplayWindow::Take(std::uint64_t counter) {
  if (!Check(counter)) return false;
  if (counter > highest_) {
    // Slide: the counters that fall out of the window forget that they came.
    const std::uint64_t gap = counter - highest_;
    if (gap >= kReplayWindow) {
      std::fill(std::begin(seen_), std::end(seen_), 0);
    } else {
      // The new counters reuse the bits of those one window back. Going from 5 to 8 clears 6, 7
      // and 8; 8 is then marked, while 6 and 7 may still come late.
      for (std::uint64_t c = highest_ + 1; c <= counter; ++c) seen_[(c % kReplayWindow) / 64] &= ~(std::uint64_t{1} << (c % 64));
    }
    highest_ = counter;
  }
  seen_[(counter % kReplayWindow) / 64] |= std::uint64_t{1} << (counter % 64);
  return true;
}

SealedChannel::SealedChannel(const SealKey& key, const AllocationId& allocationId, Direction send, Direction receive)
    : key_(key), allocationId_(allocationId), send_(send), receive_(receive) {}

std::vector<std::uint8_t> SealedChannel::Seal(DatagramKind kind, std::span<const std::uint8_t> payload) {
  // Refused here already, so an oversized payload uses up no number.
  if (payload.size() > kMaxSealedPayload) return {};
  return net::Seal(key_, send_, SealedHeader{kind, allocationId_, ++counter_}, payload);
}

// The window is asked before the costly decryption but changed only after it. If an unproven
// counter could raise the highest, the genuine datagrams after it would look too old.
std::optional<OpenedDatagram> SealedChannel::Open(std::span<const std::uint8_t> datagram) {
  auto h = PeekHeader(datagram);
  if (!h || h->allocationId != allocationId_ || !window_.Check(h->counter)) return std::nullopt;
  auto opened = net::Open(key_, receive_, datagram);
  if (!opened) return std::nullopt;
  window_.Take(opened->header.counter);
  return opened;
}

}  // namespace net
