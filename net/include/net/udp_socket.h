#pragma once
// A non-blocking IPv4 UDP socket: the relay's and the relay leg's one piece of
// plumbing. Nothing here blocks but Wait.
//
//   net::UdpSocket s;
//   if (!s.Bind({"127.0.0.1", 0}, &error)) fail(error);
//   s.SendTo(bytes, relay);
//   while (auto d = s.Receive()) handle(d->from, d->bytes);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

struct UdpAddress {
  std::uint32_t ip = 0;  // host byte order
  std::uint16_t port = 0;
  bool operator==(const UdpAddress&) const = default;
  std::string ToString() const;
};

// The IPv4 address of `host` ("127.0.0.1", "localhost", a name) and `port`;
// nullopt when it does not resolve.
std::optional<UdpAddress> ResolveUdp(const std::string& host, std::uint16_t port);

struct UdpDatagram {
  UdpAddress from;
  std::vector<std::uint8_t> bytes;
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(UdpSocket&& o) noexcept;
  UdpSocket& operator=(UdpSocket&& o) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds (port 0: any free port). False with the reason in `error`.
  bool Bind(const UdpAddress& at, std::string* error = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  // The bound address (the chosen port when bound to 0).
  UdpAddress LocalAddress() const;
  // False when the datagram could not be handed to the system (a full buffer: dropped).
  bool SendTo(std::span<const std::uint8_t> bytes, const UdpAddress& to);
  // The next waiting datagram, or nullopt when none waits.
  std::optional<UdpDatagram> Receive();
  // Waits at most `timeoutMs` for a datagram to wait; true when one does.
  bool Wait(int timeoutMs);
  void Close();

 private:
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace net
