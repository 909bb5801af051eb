#pragma once
// The service over HTTP/1.1 (cpp-httplib): POST /v1/<op> with a JSON body and
// "Authorization: Bearer <token>" goes to Service::Handle; GET /v1/health
// answers the instance id. Everything else, and every failure of the
// transport layer (an unknown path, a body over 64 KiB), still gets the
// protocol's error envelope. Tokens and bodies are never logged.
//
// Without a certificate it listens on loopback only: Start refuses any other
// address unless tlsCert and tlsKey are given.
#include <memory>
#include <string>
#include <thread>

#include "online/service.h"

namespace httplib {
class Server;
}

namespace online {

// The port vellmora-online listens on when --listen names none (net/PROTOCOL.md).
inline constexpr int kDefaultPort = 47810;

// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopback(std::string_view host);

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;  // 0: any free port (see HttpFront::port)
  std::string tlsCert;      // PEM files; both or neither
  std::string tlsKey;
  int threads = 32;         // worker threads serving connections
};

class HttpFront {
 public:
  HttpFront(Service& service, HttpOptions options);
  ~HttpFront();  // stops
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds and starts serving on a thread of its own. False, with the reason
  // in `error`, when the address is refused or cannot be bound.
  bool Start(std::string* error);
  // The bound port (the chosen one when options.port was 0); 0 before Start.
  int port() const { return port_; }
  // Stops listening and waits for the serving thread; twice is once.
  void Stop();

 private:
  Service& service_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace online
