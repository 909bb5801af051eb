// The service's address as the settings give it, and the install secret.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "net/lobby_client.h"

namespace net {

namespace {

// Returns a bool so that callers can write it before a comma and nullopt in one return statement;
// why may be null.
bool Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// Accepts the two fixed names or exactly four numbers of which the first is 127. "127.1" has two
// parts and is refused.
bool IsLoopback(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 in dotted decimal.
  int parts = 0;
  std::size_t i = 0;
  while (i <= host.size()) {
    std::size_t dot = host.find('.', i);
    std::string_view part = host.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
    int value = -1;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || ec != std::errc() || end != part.data() + part.size() || value > 255)
      return false;
    if (parts == 0 && value != 127) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    // After a trailing dot i equals the size; the loop runs once more, finds an empty part and
    // refuses the name.
    i = dot + 1;
  }
  return parts == 4;
}

// Checks characters and length, not whether the name resolves. Among IPv6 addresses only "[::1]"
// passes.
bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host == "[::1]") return true;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  return host.front() != '.' && host.front() != '-';
}

std::string Base64Url(const unsigned char* data, std::size_t n) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < n; ++i) {
    bits = (bits << 8) | data[i];
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += kAlphabet[(bits >> held) & 0x3F];
    }
  }
  // Leftover bits are filled with zeros on the right: the single byte 255 gives 63 and then 48,
  // which is "_w".
  if (held > 0) out += kAlphabet[(bits << (6 - held)) & 0x3F];
  return out;
}

constexpr std::size_t kSecretChars = 43;  // 32 bytes in base64url, unpadded

bool IsSecret(std::string_view s) {
  if (s.size() != kSecretChars) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

// Reads scheme, host and optional port. The scheme must be in lower case, and the first rule that
// is broken gives the reason in why.
std::optional<ServiceAddress> ServiceAddress::Parse(std::string_view text, std::string* why) {
  ServiceAddress a;
  std::size_t sep = text.find("://");
  if (sep == std::string_view::npos) return Refuse(why, "no scheme (http:// or https://)"), std::nullopt;
  a.scheme = std::string(text.substr(0, sep));
  if (a.scheme != "http" && a.scheme != "https")
    return Refuse(why, "scheme \"" + a.scheme + "\" is neither http nor https"), std::nullopt;
  std::string_view rest = text.substr(sep + 3);
  // One trailing slash is forgiven; a second one is caught by the next check.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.find_first_of("/?#@") != std::string_view::npos)
    return Refuse(why, "an address names a host and a port only"), std::nullopt;
  std::string_view host = rest;
  a.port = a.scheme == "https" ? 443 : kDefaultServicePort;
  std::size_t colon = rest.rfind(':');
  // A ']' after the last colon means that the colon belongs to the IPv6 address. "[::1]" thus
  // keeps the default port, while "[::1]:8080" gives 8080.
  if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
    host = rest.substr(0, colon);
    std::string_view port = rest.substr(colon + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text must be a number: "80x" stops early and fails, and so does 0.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return Refuse(why, "bad port \"" + std::string(port) + "\""), std::nullopt;
    a.port = value;
  }
  if (!IsHostName(host)) return Refuse(why, "bad host \"" + std::string(host) + "\""), std::nullopt;
  a.host = std::string(host);
  if (a.scheme == "http" && !IsLoopback(a.host))
    return Refuse(why, "plain http is allowed to this machine only; use https"), std::nullopt;
  return a;
}

// Writes the port even when it is the default. Parse accepts the result of an address it made.
std::string ServiceAddress::ToString() const { return scheme + "://" + host + ":" + std::to_string(port); }

// Returns the stored secret if the file holds a well-formed one; otherwise makes one, stores it
// and returns it only after the file is in place.
std::optional<std::string> LoadOrCreateInstallSecret(const std::filesystem::path& file, std::string* why) {
  if (file.empty()) return Refuse(why, "no file for the install secret"), std::nullopt;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (in.bad() && !in.eof()) return Refuse(why, "cannot read " + file.string()), std::nullopt;
    if (IsSecret(text)) return text;
    // Not a secret of ours (cut short, overwritten): a new one is all we can do.
  }
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
    return Refuse(why, "no random bytes for the install secret"), std::nullopt;
  std::string secret = Base64Url(bytes.data(), bytes.size());

  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written beside the target and then renamed over it, so a reader finds the old file or the
  // complete new one, never half a secret.
  std::filesystem::path temp = file;
  temp += ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL insists on a new file, so the open fails if another process made one since the unlink.
  // Mode 0600 lets only the owner read it.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Refuse(why, "cannot write " + temp.string() + ": " + std::strerror(errno)), std::nullopt;
  std::string text = secret + "\n";
  // fchmod sets the mode whatever the umask removed. A short write counts as failure, and fsync
  // puts the bytes on disk before the rename can make them visible.
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) &&
            ::fsync(fd) == 0;
  // close stands first so that it runs even after an earlier failure.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    // Saved before unlink, which may overwrite errno.
    std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return Refuse(why, "cannot write " + file.string() + ": " + reason), std::nullopt;
  }
  if (file.has_parent_path()) {
    // Syncing the directory makes the rename itself last through a crash. It is an extra: if the
    // directory does not open, the secret is still returned.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return secret;
}

}  // namespace net
