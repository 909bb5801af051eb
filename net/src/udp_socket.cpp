#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace net {
namespace {

sockaddr_in ToSockaddr(const UdpAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl(a.ip);
  s.sin_port = htons(a.port);
  return s;
}

}  // namespace

std::string UdpAddress::ToString() const {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." + std::to_string((ip >> 8) & 255) +
         "." + std::to_string(ip & 255) + ":" + std::to_string(port);
}

std::optional<UdpAddress> ResolveUdp(const std::string& host, std::uint16_t port) {
  in_addr literal{};
  if (inet_pton(AF_INET, host.c_str(), &literal) == 1) return UdpAddress{ntohl(literal.s_addr), port};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  const auto* sin = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  UdpAddress a{ntohl(sin->sin_addr.s_addr), port};
  freeaddrinfo(found);
  return a;
}

UdpSocket::~UdpSocket() { Close(); }

UdpSocket::UdpSocket(UdpSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)), buffer_(std::move(o.buffer_)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = std::exchange(o.fd_, -1);
    buffer_ = std::move(o.buffer_);
  }
  return *this;
}

bool UdpSocket::Bind(const UdpAddress& at, std::string* error) {
  Close();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // Room for bursts: a relay forwards many legs through one socket.
  const int size = 4 << 20;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  const sockaddr_in s = ToSockaddr(at);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&s), sizeof s) != 0) {
    if (error) *error = "bind " + at.ToString() + ": " + std::strerror(errno);
    Close();
    return false;
  }
  buffer_.resize(65536);
  return true;
}

UdpAddress UdpSocket::LocalAddress() const {
  sockaddr_in s{};
  socklen_t len = sizeof s;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&s), &len) != 0) return {};
  return {ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)};
}

bool UdpSocket::SendTo(std::span<const std::uint8_t> bytes, const UdpAddress& to) {
  if (fd_ < 0) return false;
  const sockaddr_in s = ToSockaddr(to);
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&s), sizeof s) ==
         static_cast<ssize_t>(bytes.size());
}

std::optional<UdpDatagram> UdpSocket::Receive() {
  if (fd_ < 0) return std::nullopt;
  // A few tries: an error left by an earlier send that bounced is reported once.
  for (int tries = 0; tries < 16; ++tries) {
    sockaddr_in s{};
    socklen_t len = sizeof s;
    const ssize_t n = ::recvfrom(fd_, buffer_.data(), buffer_.size(), 0, reinterpret_cast<sockaddr*>(&s), &len);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN: nothing waits. ECONNREFUSED and the like: an earlier send bounced; try the next.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
      continue;
    }
    return UdpDatagram{{ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)},
                       std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + n)};
  }
  return std::nullopt;
}

bool UdpSocket::Wait(int timeoutMs) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

void UdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace net
