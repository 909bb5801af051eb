// vellmora-online: sign-in, lobbies and relay allocations for online duels.
//
//   vellmora-online [--listen 127.0.0.1:47810] [--store memory|redis://HOST:PORT] [--store-prefix NAME]
//                   [--tls-cert FILE --tls-key FILE] [--relay-port PORT]
//                   [--key-file FILE] [--rate-limits on|off] [--instance NAME]
//
// Prints "listening on HOST:PORT" once it serves (the chosen port when PORT is
// 0), then runs until SIGINT or SIGTERM, sweeping expired lobbies every few
// seconds.
#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "online/crypto.h"
#include "online/http_front.h"
#include "online/memory_store.h"
#include "online/redis_store.h"
#include "online/service.h"

namespace {

constexpr const char* kHelp = R"(usage: vellmora-online [options]

  --listen HOST:PORT      address to serve (default 127.0.0.1:47810; PORT 0 picks a free one).
                          Beyond loopback only with --tls-cert and --tls-key.
  --store memory|redis://HOST:PORT
                          where lobbies, join codes and rate counters live (default memory:
                          this process only). Instances sharing one Redis share lobbies.
  --store-prefix NAME     what every key of this deployment starts with in Redis (default
                          "vellmora:"), so that several deployments can share one Redis.
  --tls-cert FILE --tls-key FILE
                          serve HTTPS with this PEM certificate and key.
  --relay-port PORT       UDP port of the relay's data plane.
  --key-file FILE         the key that signs session tokens and derives player ids (at least
                          16 bytes). Else the environment's VELLMORA_ONLINE_KEY; else a random
                          key for this process only. Instances sharing one Redis need the same
                          key, or their players' ids and tokens differ.
  --rate-limits on|off    per-player request limits (default: off on loopback, on beyond it).
  --instance NAME         the name GET /v1/health answers (default: random).
  --threads N             worker threads; each open connection holds one (default 32).
  --list-refresh-ms MS    how stale an answer to a lobby query may be (default 500; 0: every
                          query reads the store). Joins always check the lobby itself.
  --help                  this text.
)";

// What the command line asked for, with defaults for what it left out. rateLimits stays empty
// unless --rate-limits is given, because its default depends on the host, which may come later on
// the line; main settles it after parsing.
struct Options {
  online::HttpOptions http;
  std::string store = "memory";
  std::string storePrefix = "vellmora:";
  std::string keyFile;
  std::optional<bool> rateLimits;
  std::string instance;
  int relayPort = 0;  // 0: the relay's default
  int listRefreshMs = 500;
};

// Returns 2 for main to exit with: 2 means unusable arguments or key, 1 a store or front that
// failed to start.
int Usage(const std::string& message) {
  std::cerr << "vellmora-online: " << message << "\n(see --help)\n";
  return 2;
}

// Takes the text only if the whole of it is a decimal number 0..65535: "80x" stops at the x, and
// "+80" does not parse. *port is untouched on failure. --list-refresh-ms is read with this too, so
// a new range here changes what that option takes.
bool ParsePort(std::string_view text, int* port) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
  *port = value;
  return true;
}

// HOST:PORT, with [v6]:PORT for IPv6 literals.
bool ParseListen(std::string_view text, online::HttpOptions* http) {
  // The last colon splits host from port, since an IPv6 literal has colons of its own: [::1]:8080
  // gives host ::1 and port 8080.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  http->host = std::string(host);
  return ParsePort(text.substr(colon + 1), &http->port);
}

// Uses the first source that is set: the key file, then a non-empty environment variable, then
// random bytes. A named file that cannot be opened is an error, not a step to the next source, so
// a wrong path does not quietly change the players' ids.
std::optional<std::string> ReadKey(const Options& options, std::string* error) {
  std::string key;
  if (!options.keyFile.empty()) {
    std::ifstream in(options.keyFile, std::ios::binary);
    if (!in) {
      *error = "cannot read the key file " + options.keyFile;
      return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Line ends at the end of the file are cut off next, so a key saved with or without a final
    // newline signs alike. A binary key ending in byte 0A or 0D loses that byte too; the
    // environment's value is not cut.
    key = bytes.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
  } else if (const char* env = std::getenv("VELLMORA_ONLINE_KEY"); env && *env) {
    key = env;
  } else {
    return online::RandomBytes(32);
  }
  // Measured after the cut: 15 bytes and a newline are refused though the file holds 16.
  if (key.size() < 16) {
    *error = "the token key needs at least 16 bytes";
    return std::nullopt;
  }
  return key;
}

}  // namespace

// Builds from the bottom up: key, clock, store, service, signal mask, front. Locals are destroyed
// in reverse order, so the front goes first, while the service and store behind it still exist;
// keep that order when adding parts.
int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Steps i onto the option's value, so the loop does not read it as an option next; nullptr
    // when the line ends first. A value may look like an option: --instance --help names the
    // instance "--help".
    auto value = [&](std::string_view) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (arg == "--listen") {
      if (!(v = value(arg)) || !ParseListen(v, &options.http)) return Usage("--listen takes HOST:PORT");
    } else if (arg == "--store") {
      if (!(v = value(arg))) return Usage("--store takes memory or redis://HOST:PORT");
      options.store = v;
    } else if (arg == "--store-prefix") {
      if (!(v = value(arg)) || !*v) return Usage("--store-prefix takes a name");
      options.storePrefix = v;
    } else if (arg == "--tls-cert") {
      if (!(v = value(arg))) return Usage("--tls-cert takes a file");
      options.http.tlsCert = v;
    } else if (arg == "--tls-key") {
      if (!(v = value(arg))) return Usage("--tls-key takes a file");
      options.http.tlsKey = v;
    } else if (arg == "--relay-port") {
      if (!(v = value(arg)) || !ParsePort(v, &options.relayPort)) return Usage("--relay-port takes a port");
    } else if (arg == "--key-file") {
      if (!(v = value(arg))) return Usage("--key-file takes a file");
      options.keyFile = v;
    } else if (arg == "--rate-limits") {
      if (!(v = value(arg)) || (std::string_view(v) != "on" && std::string_view(v) != "off")) {
        return Usage("--rate-limits takes on or off");
      }
      options.rateLimits = std::string_view(v) == "on";
    } else if (arg == "--list-refresh-ms") {
      if (!(v = value(arg)) || !ParsePort(v, &options.listRefreshMs)) return Usage("--list-refresh-ms takes 0..65535");
    } else if (arg == "--threads") {
      int threads = 0;
      if (!(v = value(arg)) || !ParsePort(v, &threads) || threads < 1 || threads > 1024) {
        return Usage("--threads takes 1..1024");
      }
      options.http.threads = threads;
    } else if (arg == "--instance") {
      if (!(v = value(arg))) return Usage("--instance takes a name");
      options.instance = v;
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }

  std::string error;
  std::optional<std::string> key = ReadKey(options, &error);
  if (!key) return Usage(error);

  online::RealClock clock;
  std::unique_ptr<online::Store> store;
  if (options.store == "memory") {
    store = std::make_unique<online::MemoryStore>(clock);
  } else if (const std::optional<online::RedisAddress> redis = online::ParseRedisUrl(options.store)) {
    // Making the RedisStore can throw StoreError; caught here, it becomes a message and exit
    // status 1.
    try {
      store = std::make_unique<online::RedisStore>(*redis, clock, options.storePrefix);
    } catch (const online::StoreError& e) {
      std::cerr << "vellmora-online: " << e.what() << std::endl;
      return 1;
    }
  } else {
    return Usage("--store takes memory or redis://HOST:PORT");
  }

  online::ServiceConfig config;
  config.key = std::move(*key);
  // Four random bytes in hex give a name of 8 characters.
  config.instanceId = options.instance.empty() ? online::Hex(online::RandomBytes(4)) : options.instance;
  config.rateLimits.enabled = options.rateLimits.value_or(!online::IsLoopback(options.http.host));
  config.listingRefreshMs = options.listRefreshMs;
  online::Service service(*store, clock, std::move(config));

  // Signals are taken by this thread only (sigtimedwait below), so block them
  // before the serving threads start.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads started from here on inherit the mask. A signal that arrives while the front is
  // starting stays pending until sigtimedwait takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The relay's UDP data plane (options.relayPort) starts here, before the front.
  online::HttpFront front(service, options.http);
  if (!front.Start(&error)) {
    std::cerr << "vellmora-online: " << error << "\n";
    return 1;
  }
  // front.port() is the port really bound, which differs from options.http.port when that is 0.
  // std::endl flushes, so a program reading this through a pipe sees it at once.
  std::cout << "listening on " << options.http.host << ":" << front.port() << std::endl;

  const timespec sweepEvery{5, 0};
  while (true) {
    // Waits up to 5 s. A timeout returns -1, as does an interrupted wait, and both go on to the
    // sweep. The sweep runs on this thread, so a stop signal during it is taken at the next wait.
    const int signal = sigtimedwait(&stopSignals, nullptr, &sweepEvery);
    if (signal == SIGINT || signal == SIGTERM) break;
    service.Sweep();
  }
  front.Stop();
  return 0;
}
