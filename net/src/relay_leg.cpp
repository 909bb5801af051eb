/*
 * Carries datagrams between ENet's loopback socket and the relay, sealing them on the way out and
 * opening them on the way in. After Open the owner sets ENet's address and then calls Pump
 * regularly, since nothing moves between calls. Until that address is set, data is dropped both
 * ways.
 */
#include "net/relay_leg.h"

namespace net {

RelayLeg::~RelayLeg() { Close(); }

bool RelayLeg::Open(const RelayServerData& data, std::string* error) {
  Close();
  auto relay = ResolveUdp(data.host, data.port);
  if (!relay) {
    if (error) *error = "relay address does not resolve: " + data.host;
    return false;
  }
  relay_ = *relay;
  const UdpAddress loopback{0x7f000001u, 0};
  if (!local_.Bind(loopback, error)) return false;
  // The relay socket faces the relay: loopback for a relay on this machine, any interface otherwise.
  const bool relayOnLoopback = (relay_.ip >> 24) == 127;
  if (!relaySocket_.Bind(relayOnLoopback ? loopback : UdpAddress{0, 0}, error)) {
    local_.Close();
    return false;
  }
  // The first direction is for sending, the second for receiving; the relay has to use them the
  // other way round.
  channel_.emplace(data.key, data.allocationId, Direction::kPeerToRelay, Direction::kRelayToPeer);
  bound_ = false;
  openedAt_ = -1;
  // Far in the past, so the first Pump sends a bind at once.
  lastBind_ = lastSent_ = -1e9;
  return true;
}

void RelayLeg::SendSealed(DatagramKind kind, std::span<const std::uint8_t> payload, double now) {
  auto sealed = channel_->Seal(kind, payload);
  // Empty means a payload over the limit or a cipher failure. lastSent_ stays as it was, so a
  // failed seal does not put off a keep-alive.
  if (sealed.empty()) {
    ++dropped_;
    return;
  }
  relaySocket_.SendTo(sealed, relay_);
  lastSent_ = now;
}

void RelayLeg::Pump(double now) {
  if (!channel_) return;
  if (openedAt_ < 0) openedAt_ = now;
  while (auto d = relaySocket_.Receive()) {
    if (!(d->from == relay_)) {
      ++dropped_;
      continue;
    }
    auto opened = channel_->Open(d->bytes);
    if (!opened) {
      ++dropped_;
      continue;
    }
    switch (opened->header.kind) {
      // The relay's own bind is its answer to ours.
      case DatagramKind::kBind: bound_ = true; break;
      case DatagramKind::kData:
        if (enet_.port != 0) local_.SendTo(opened->payload, enet_);
        break;
      case DatagramKind::kKeepAlive: break;
      // Back to unbound, so the bind retries below start again.
      case DatagramKind::kClose: bound_ = false; break;
    }
  }
  while (auto d = local_.Receive()) {
    // ENet's own socket is the only sender we carry.
    if (enet_.port == 0 || !(d->from == enet_)) {
      ++dropped_;
      continue;
    }
    SendSealed(DatagramKind::kData, d->bytes, now);
  }
  if (!bound_ && now - lastBind_ >= kBindRetrySeconds) {
    SendSealed(DatagramKind::kBind, {}, now);
    lastBind_ = now;
  } else if (bound_ && now - lastSent_ >= kKeepAliveSeconds) {
    SendSealed(DatagramKind::kKeepAlive, {}, now);
  }
}

// May be called repeatedly: without a channel no goodbye is sent. The goodbye is sealed before the
// reset because it needs the channel's key and counter.
void RelayLeg::Close() {
  if (channel_ && relaySocket_.IsOpen()) {
    auto sealed = channel_->Seal(DatagramKind::kClose, {});
    if (!sealed.empty()) relaySocket_.SendTo(sealed, relay_);
  }
  channel_.reset();
  local_.Close();
  relaySocket_.Close();
  bound_ = false;
}

}  // namespace net
