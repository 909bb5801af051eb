#pragma once
// Requests to a web service over HTTPS: a form post or a GET, answered later.
//
//   eng::WebRequest post = eng::WebRequest::PostForm("https://host/form.php", {{"code", "abc"}});
//   post.timeoutSeconds = 10;
//   client.Send(std::move(post), [](const eng::WebReply& reply) {
//     if (reply.outcome == eng::WebOutcome::Success) Use(reply.body);
//   });
//
// Guarantees, for every WebClient:
// - the completion runs on the main thread in a later frame (the end of the
//   frame in which the answer came in), never inside Send, exactly once;
// - Engine::Reset forgets every request in flight: no completion of an
//   earlier run is ever called;
// - only https: addresses are sent, with the server's certificate checked
//   against the trusted authorities and the host name; no request ever goes
//   out over plain http or without that check (an http: address is answered
//   NotSent, nothing leaves the machine);
// - redirects are not followed (a form never travels to another address);
// - the answer is read up to `maxReplyBytes`; a longer one is not kept
//   (BadReply);
// - the whole request ends within its time-out (Timeout);
// - `error` never holds a form value or any part of the address after its
//   host (a key, an e-mail): it is safe to log.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// How a request ended.
enum class WebOutcome {
  Success,         // the service answered with a 2xx status
  Refused,         // the service answered, refusing (any other status below 500)
  ServerError,     // the service answered with a 5xx status
  BadCertificate,  // the server's certificate is not trusted or not for this host
  Timeout,         // no complete answer within the time-out
  Unreachable,     // no connection (no such host, nothing listening, no network)
  BadReply,        // an answer larger than allowed, or not HTTP
  NotSent,         // the address is not https: or cannot be read
};
const char* ToString(WebOutcome outcome);

using WebForm = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
  enum class Method { Get, PostForm };
  Method method = Method::Get;
  std::string address;  // "https://host[:port]/path[?query]"
  WebForm form;         // PostForm: sent as application/x-www-form-urlencoded
  double timeoutSeconds = 30;
  std::size_t maxReplyBytes = 1u << 20;

  static WebRequest Get(std::string address);
  static WebRequest PostForm(std::string address, WebForm form);
};

struct WebReply {
  WebOutcome outcome = WebOutcome::NotSent;
  int status = 0;     // the HTTP status when the service answered, else 0
  std::string body;   // the answer's body (Success, Refused, ServerError)
  std::string error;  // "" on Success; else what went wrong, safe to log
};

using WebCompletion = std::function<void(const WebReply& reply)>;

// Where requests go. The game holds one (the HTTPS client, or a fake in tests).
class WebClient {
 public:
  virtual ~WebClient() = default;
  virtual void Send(WebRequest request, WebCompletion done) = 0;
};

// Queues `done(reply)` for the main thread (see the guarantees above); safe
// to call from any thread. Every WebClient hands its answers back through it.
void DeliverWebReply(WebCompletion done, WebReply reply);
// Completions queued and not yet delivered.
std::size_t PendingWebReplies();

// The real client: HTTPS through cpp-httplib and OpenSSL, each request on a
// thread of its own.
class HttpsWebClient : public WebClient {
 public:
  // `caFile`: a PEM file of the authorities to trust; empty trusts the
  // system's store.
  explicit HttpsWebClient(std::string caFile = "");
  ~HttpsWebClient() override;

  void Send(WebRequest request, WebCompletion done) override;

  // Blocks until every request sent so far has its answer queued (tests: the
  // answer then arrives at the next frame). Waits on the requests, not on a clock.
  void WaitIdle();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::string caFile_;
};

// "a=1&b=x%40y": the form's fields percent-encoded (RFC 3986 unreserved kept,
// everything else as %XX), in their order.
std::string EncodeForm(const WebForm& form);

}  // namespace eng
