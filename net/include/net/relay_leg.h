#pragma once
// One peer's leg to the relay: a shim between ENet and the relay. ENet sends
// to and receives from a loopback socket of the leg as if it were the other
// peer; the leg carries each of those datagrams to the relay sealed under the
// allocation's key, and hands what the relay sends back, opened, to ENet.
//
//   net::RelayLeg leg;
//   if (!leg.Open(relayServerData, &error)) fail(error);
//   leg.SetEnetAddress(enetSocketAddress);     // where opened payloads go
//   enet_host_connect(host, leg.LocalAddress() ...);
//   every frame: leg.Pump(now);  (before and after ENet's own service)
//
// Guarantees:
//  - Binds at once and again every kBindRetrySeconds until the relay answers
//    with a bind of its own (bound()); then keeps the leg alive with a
//    keep-alive whenever kKeepAliveSeconds pass without a datagram sent.
//  - Only datagrams from the relay's address that open under the leg's key,
//    in order within the replay window, reach ENet; only datagrams from ENet's
//    own address are sealed and sent.
//  - Close tells the relay the leg is done (a close datagram) and closes both sockets.
#include <cstdint>
#include <string>

#include "net/network_manager.h"
#include "net/seal.h"
#include "net/udp_socket.h"

namespace net {

class RelayLeg {
 public:
  static constexpr double kBindRetrySeconds = 0.25;
  static constexpr double kKeepAliveSeconds = 1.0;

  RelayLeg() = default;
  ~RelayLeg();

  bool Open(const RelayServerData& data, std::string* error);
  // The loopback address ENet talks to.
  UdpAddress LocalAddress() const { return local_.LocalAddress(); }
  void SetEnetAddress(const UdpAddress& enet) { enet_ = enet; }
  // Moves what waits on both sockets; sends binds and keep-alives when due.
  // `now` in seconds of a steady clock.
  void Pump(double now);
  bool bound() const { return bound_; }
  double openedAt() const { return openedAt_; }
  void Close();

  // Counts, for tests and logs.
  std::uint64_t dropped() const { return dropped_; }

 private:
  void SendSealed(DatagramKind kind, std::span<const std::uint8_t> payload, double now);

  UdpSocket local_;  // ENet's side, loopback
  UdpSocket relaySocket_;
  UdpAddress relay_{};
  UdpAddress enet_{};
  std::optional<SealedChannel> channel_;
  bool bound_ = false;
  double openedAt_ = -1;
  double lastBind_ = -1e9;
  double lastSent_ = -1e9;
  std::uint64_t dropped_ = 0;
};

}  // namespace net
