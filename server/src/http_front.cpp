/*
 * Serves the operations over HTTP or HTTPS with httplib. Start checks the options, sets up routes
 * and handlers, binds the port and runs the accept loop on thread_; httplib's workers then pass
 * each operation's name, bearer token and body to the Service and send back its reply. Errors
 * raised by httplib itself are given the same JSON envelope. Stop ends the loop and joins the
 * thread before the server is destroyed.
 */
#include "online/http_front.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace online {

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;

std::string ErrorBody(net::Reason reason, std::string_view message) {
  return Json{{"ok", false}, {"error", {{"reason", static_cast<int>(reason)}, {"message", message}}}}.dump();
}

// The view points into the request's header and lasts no longer than the request. A missing header
// or another scheme gives an empty token; the scheme's name matches in either case, so "bearer x"
// gives "x".
std::string_view BearerToken(const httplib::Request& req) {
  auto it = req.headers.find("Authorization");
  if (it == req.headers.end()) return {};
  std::string_view value = it->second;
  constexpr std::string_view kBearer = "Bearer ";
  if (value.size() < kBearer.size() || !std::equal(kBearer.begin(), kBearer.end(), value.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      })) {
    return {};
  }
  return value.substr(kBearer.size());
}

}  // namespace

// Compares the text and resolves no names. Start uses it to demand TLS, and main.cpp to choose the
// default for rate limits.
bool IsLoopback(std::string_view host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

HttpFront::HttpFront(Service& service, HttpOptions options) : service_(service), options_(std::move(options)) {}

HttpFront::~HttpFront() { Stop(); }

// On failure returns false with the reason in *error, if error is given. Binding happens here,
// before the thread starts, so a port in use is reported to the caller.
bool HttpFront::Start(std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  const bool tls = !options_.tlsCert.empty() || !options_.tlsKey.empty();
  // One file without the other is refused, so a forgotten option does not end in plain HTTP.
  if (tls && (options_.tlsCert.empty() || options_.tlsKey.empty())) {
    return fail("--tls-cert and --tls-key go together");
  }
  if (!tls && !IsLoopback(options_.host)) {
    return fail("listening on " + options_.host + " needs --tls-cert and --tls-key (without TLS only loopback)");
  }
  if (tls) {
    auto ssl = std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
    if (!ssl->is_valid()) return fail("cannot load the TLS certificate or key");
    server_ = std::move(ssl);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  httplib::Server& http = *server_;
  // At least one worker, even if the options say 0 or less.
  const int threads = std::max(1, options_.threads);
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http.set_payload_max_length(kMaxBody);
  http.set_tcp_nodelay(true);  // an answer is one small write: never held back waiting for an ACK
  // A connection holds its worker while it is open: many requests per
  // connection (a proxy's, a load test's) without reconnecting every five, and
  // an idle one gives its worker back within a second.
  http.set_keep_alive_max_count(10000);
  http.set_keep_alive_timeout(1);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);

  http.Post(R"(/v1/([A-Za-z0-9.]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
    // The route's pattern lets through names of 1..64 letters, digits and dots; another path ends
    // as a 404 in the error handler below.
    Reply reply = service_.Handle(req.matches[1].str(), BearerToken(req), req.body);
    res.status = reply.status;
    res.body = std::move(reply.body);  // set_content would copy it
    res.set_header("Content-Type", "application/json");
  });
  http.Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(Json{{"ok", true}, {"result", {{"instance", service_.config().instanceId}}}}.dump(),
                    "application/json");
  });
  // Whatever httplib refuses itself (unknown path, body too large) still
  // answers with the envelope.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // httplib also calls this for error replies that the service made. Those carry a body, and the
    // checks for an empty body leave it as it is.
    if (res.status == 413) {
      res.status = 400;
      res.set_content(ErrorBody(net::Reason::kBadRequest, "the request is over 64 KiB"), "application/json");
    } else if (res.status == 404 && res.body.empty()) {  // no route; a handler's own 404 (lobby not found) stands
      res.status = 400;
      res.set_content(ErrorBody(net::Reason::kBadRequest, "no such path; operations are POST /v1/<op>"),
                      "application/json");
    } else if (res.body.empty()) {
      res.set_content(ErrorBody(res.status == 500 ? net::Reason::kInternal : net::Reason::kBadRequest,
                                "the request was refused"),
                      "application/json");
    }
    return httplib::Server::HandlerResponse::Handled;
  }));
  // The client gets a fixed text; the exception's own message is not sent.
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(ErrorBody(net::Reason::kInternal, "internal error"), "application/json");
  });

  // bind_to_any_port returns the port it picked, or a negative number on failure; the fixed-port
  // branch is mapped to the same form.
  const int port = options_.port == 0 ? http.bind_to_any_port(options_.host)
                                      : (http.bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port <= 0) {
    server_.reset();
    return fail("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  }
  port_ = port;
  // http refers to *server_, which has to outlive this thread; Stop therefore joins before it
  // resets server_.
  thread_ = std::thread([&http] { http.listen_after_bind(); });
  // Stop must not come before the loop runs (it would miss it): wait, bounded.
  for (int i = 0; i < 2000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Can be called again, as the destructor does after main's own call: by then server_ is null and
// the thread is no longer joinable.
void HttpFront::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace online
