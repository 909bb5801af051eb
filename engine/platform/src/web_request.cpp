/*
 * Sends HTTPS requests on detached threads and hands the answers back on the engine's frame loop.
 * Send notes the current run number and starts a thread; the thread checks the address, talks to
 * the server, sorts the result into a WebOutcome and posts it to one shared queue. EndOfFrame
 * empties that queue and calls the completions, and Reset discards it and raises the run number.
 * One mutex guards the queue and the run number, and another guards each client's count of
 * requests in flight.
 */
#include "eng/web_request.h"

#include <httplib.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "eng/engine.h"

namespace eng {

const char* ToString(WebOutcome outcome) {
  switch (outcome) {
    case WebOutcome::Success: return "success";
    case WebOutcome::Refused: return "refused";
    case WebOutcome::ServerError: return "server error";
    case WebOutcome::BadCertificate: return "bad certificate";
    case WebOutcome::Timeout: return "timeout";
    case WebOutcome::Unreachable: return "unreachable";
    case WebOutcome::BadReply: return "bad reply";
    case WebOutcome::NotSent: return "not sent";
  }
  return "unknown";
}

WebRequest WebRequest::Get(std::string address) {
  WebRequest r;
  r.method = Method::Get;
  r.address = std::move(address);
  return r;
}

WebRequest WebRequest::PostForm(std::string address, WebForm form) {
  WebRequest r;
  r.method = Method::PostForm;
  r.address = std::move(address);
  r.form = std::move(form);
  return r;
}

// Joins name=value pairs with '&' and percent-encodes each byte outside the unreserved set, so a
// space becomes %20 and not '+'. The pair "a b", "c&d" gives a%20b=c%26d.
std::string EncodeForm(const WebForm& form) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto encode = [](const std::string& text, std::string& out) {
    for (const char c : text) {
      // The unsigned value keeps the table index in range for bytes above 127: 0xC3 splits into 12
      // and 3 and gives %C3.
      const auto u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
        out += c;
      } else {
        out += '%';
        out += kHex[u >> 4];
        out += kHex[u & 15];
      }
    }
  };
  std::string out;
  for (const auto& [name, value] : form) {
    // Each pair adds at least its '=', so a non-empty out means that a pair came before, even one
    // with an empty name and value.
    if (!out.empty()) out += '&';
    encode(name, out);
    out += '=';
    encode(value, out);
  }
  return out;
}

// ---------------------------------------------------------------- delivery

namespace {

struct Queued {
  WebCompletion done;
  WebReply reply;
};

// Hands finished requests to the game at the end of a frame. A run's number
// goes up at every reset, so a request of an earlier run never answers.
class WebReplySystem : public System {
 public:
  SystemOrder order() const override { return SystemOrder::AssetLoads; }
  // The swap lets completions run without the lock; one that calls DeliverWebReply takes the same
  // mutex and would otherwise deadlock.
  void EndOfFrame() override {
    std::vector<Queued> batch;
    {
      std::lock_guard lock(mutex);
      batch.swap(queue);
    }
    // A completion may send again: its answer waits for a later frame.
    for (Queued& q : batch)
      if (q.done) q.done(q.reply);
  }
  // Emptying the queue and raising the run happen under one lock, so a reply posted at the same
  // moment is either dropped with the queue or refused by Post. The dropped completions are
  // destroyed after the lock is released, since what they own may run code of its own.
  void Reset() override {
    std::vector<Queued> dropped;
    {
      std::lock_guard lock(mutex);
      dropped.swap(queue);
      ++run;
    }
  }
  void Post(std::uint64_t fromRun, WebCompletion done, WebReply reply) {
    std::lock_guard lock(mutex);
    if (fromRun != run) return;
    queue.push_back({std::move(done), std::move(reply)});
  }
  // To be read when a request starts; reading it when the answer arrives would let a request from
  // before a reset through.
  std::uint64_t CurrentRun() {
    std::lock_guard lock(mutex);
    return run;
  }
  std::size_t Pending() {
    std::lock_guard lock(mutex);
    return queue.size();
  }

 private:
  std::mutex mutex;
  std::vector<Queued> queue;
  std::uint64_t run = 0;
};

// Made on the main thread by the first request (the engine keeps a pointer to it).
WebReplySystem& Replies() {
  static WebReplySystem* system = [] {
    auto* s = new WebReplySystem();
    Engine::AddSystem(s);
    return s;
  }();
  return *system;
}

}  // namespace

// Queues a ready-made reply under the current run. The completion is called from a later
// EndOfFrame, not from within this call.
void DeliverWebReply(WebCompletion done, WebReply reply) {
  WebReplySystem& replies = Replies();
  replies.Post(replies.CurrentRun(), std::move(done), std::move(reply));
}

// Counts replies waiting for EndOfFrame; requests still on their threads are not included.
std::size_t PendingWebReplies() { return Replies().Pending(); }

// ---------------------------------------------------------------- HTTPS

namespace {

// The host is held without the brackets of a v6 address, and a parsed target starts with '/'.
struct Address {
  std::string host;
  int port = 443;
  std::string target = "/";  // path and query
};

// Splits an address into host, port and target. On false, error holds the reason and out may be
// partly filled. The scheme is matched in any letter case.
bool ParseHttps(const std::string& address, Address& out, std::string& error) {
  static const std::string kScheme = "https://";
  if (address.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), address.begin(),
                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    error = "only https: addresses are sent";
    return false;
  }
  // A blank or line break in the target would break up the HTTP request line it is written into.
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      error = "the address holds a blank or a control character";
      return false;
    }
  std::string rest = address.substr(kScheme.size());
  // The fragment is cut off and not sent to the server.
  rest = rest.substr(0, rest.find('#'));
  const size_t slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (!out.target.empty() && out.target[0] == '?') out.target = "/" + out.target;
  if (authority.find('@') != std::string::npos) {
    error = "the address names a user";
    return false;
  }
  std::string portText;
  // "[::1]:8443" gives the host "::1" and the port text "8443".
  if (!authority.empty() && authority[0] == '[') {  // [v6 address]:port
    const size_t close = authority.find(']');
    if (close == std::string::npos) {
      error = "the address's host cannot be read";
      return false;
    }
    out.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') {
        error = "the address's host cannot be read";
        return false;
      }
      portText = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.find(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) portText = authority.substr(colon + 1);
  }
  if (out.host.empty()) {
    error = "the address has no host";
    return false;
  }
  // An empty port text, as in "host:", keeps 443. The length and digit tests must come before
  // stoi, which throws on text that is no number or does not fit an int.
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit) ||
        std::stoi(portText) < 1 || std::stoi(portText) > 65535) {
      error = "the address's port cannot be read";
      return false;
    }
    out.port = std::stoi(portText);
  }
  return true;
}

// Blocks until the exchange ends, so Send runs it on a thread of its own. Each failure is returned
// as an outcome with a text.
WebReply Perform(const WebRequest& request, const std::string& caFile) {
  WebReply reply;
  Address where;
  if (!ParseHttps(request.address, where, reply.error)) {
    reply.outcome = WebOutcome::NotSent;
    return reply;
  }
  // Clears status and body too, because the late checks call it after both have been filled in.
  const auto fail = [&](WebOutcome outcome, const std::string& reason) {
    reply.outcome = outcome;
    reply.status = 0;
    reply.body.clear();
    reply.error = where.host + ": " + reason;
    return reply;
  };

  using Clock = std::chrono::steady_clock;
  const double seconds = std::clamp(request.timeoutSeconds, 0.001, 3600.0);
  const auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto started = Clock::now();
  // The client's own timeouts bound single waits, so a server that trickles bytes could outlast
  // them; the two callbacks below check this deadline for the whole exchange.
  const auto deadline = started + timeout;
  // Splits the timeout for httplib: 2.5 seconds becomes 2 and 500000 microseconds.
  const auto sec = static_cast<time_t>(seconds);
  const auto usec = static_cast<time_t>((seconds - double(sec)) * 1e6);

  httplib::SSLClient client(where.host, where.port);
  client.enable_server_certificate_verification(true);
  if (!caFile.empty()) client.set_ca_cert_path(caFile.c_str());
  // A redirect is not followed; its 3xx status ends up as Refused below.
  client.set_follow_location(false);
  client.set_keep_alive(false);
  client.set_connection_timeout(sec, usec);
  client.set_read_timeout(sec, usec);
  client.set_write_timeout(sec, usec);

  httplib::Request req;
  req.method = request.method == WebRequest::Method::PostForm ? "POST" : "GET";
  req.path = where.target;
  if (request.method == WebRequest::Method::PostForm) {
    req.body = EncodeForm(request.form);
    req.set_header("Content-Type", "application/x-www-form-urlencoded");
  }
  std::string body;
  bool tooLarge = false;
  bool late = false;
  req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    // Tested before appending, so body never exceeds the limit: with 90 bytes held and a limit of
    // 100, a chunk of 20 cancels the transfer.
    if (body.size() + length > request.maxReplyBytes) {
      tooLarge = true;
      return false;
    }
    if (Clock::now() > deadline) {
      late = true;
      return false;
    }
    body.append(data, length);
    return true;
  };
  req.progress = [&](uint64_t, uint64_t) {
    if (Clock::now() > deadline) late = true;
    return !late;
  };

  httplib::Response res;
  httplib::Error error = httplib::Error::Success;
  const bool sent = client.send(req, res, error);
  // httplib can report an expired wait as a plain read or write error, so a failure after nine
  // tenths of the time counts as a timeout: from 9 seconds on for a limit of 10.
  const bool timedOut = late || Clock::now() - started >= timeout * 9 / 10;
  if (!sent || error != httplib::Error::Success) {
    switch (error) {
      case httplib::Error::SSLServerVerification:
        return fail(WebOutcome::BadCertificate, "the server's certificate is not trusted");
      case httplib::Error::SSLLoadingCerts:
        return fail(WebOutcome::BadCertificate, "the trusted authorities cannot be loaded");
      case httplib::Error::SSLConnection:
        // The same error covers a failed handshake and a rejected certificate; the verify result
        // tells them apart.
        if (client.get_openssl_verify_result() != X509_V_OK)
          return fail(WebOutcome::BadCertificate, "the server's certificate is not trusted");
        return timedOut ? fail(WebOutcome::Timeout, "no answer in time")
                        : fail(WebOutcome::Unreachable, "the secure connection failed");
      case httplib::Error::ConnectionTimeout: return fail(WebOutcome::Timeout, "no connection in time");
      case httplib::Error::Canceled:
        // Both callbacks cancel with the same error, so the flag tells an oversized answer from a
        // late one.
        if (tooLarge) return fail(WebOutcome::BadReply, "the answer is too large");
        return fail(WebOutcome::Timeout, "no answer in time");
      case httplib::Error::Read:
      case httplib::Error::Write:
        return timedOut ? fail(WebOutcome::Timeout, "no answer in time")
                        : fail(WebOutcome::Unreachable, "the connection broke off");
      default:
        return timedOut ? fail(WebOutcome::Timeout, "no connection in time")
                        : fail(WebOutcome::Unreachable, "cannot connect (" + httplib::to_string(error) + ")");
    }
  }
  reply.status = res.status;
  reply.body = body.empty() ? std::move(res.body) : std::move(body);
  // A body taken from res.body has not passed the receiver's size test.
  if (reply.body.size() > request.maxReplyBytes) return fail(WebOutcome::BadReply, "the answer is too large");
  // Refused and ServerError keep status and body for the caller: 404 is Refused, 503 is
  // ServerError. A status outside 100 to 599 becomes BadReply with both cleared.
  if (res.status >= 200 && res.status < 300) {
    reply.outcome = WebOutcome::Success;
    reply.error.clear();
  } else if (res.status >= 500 && res.status < 600) {
    reply.outcome = WebOutcome::ServerError;
    reply.error = where.host + ": the service failed (HTTP " + std::to_string(res.status) + ")";
  } else if (res.status >= 100 && res.status < 500) {
    reply.outcome = WebOutcome::Refused;
    reply.error = where.host + ": the service refused (HTTP " + std::to_string(res.status) + ")";
  } else {
    return fail(WebOutcome::BadReply, "the answer is not HTTP");
  }
  return reply;
}

}  // namespace

// Owned jointly by the client and its running threads, so the count outlives whichever ends first.
// The mutex guards inFlight.
struct HttpsWebClient::Shared {
  std::mutex mutex;
  std::condition_variable idle;
  int inFlight = 0;
};

HttpsWebClient::HttpsWebClient(std::string caFile) : shared_(std::make_shared<Shared>()), caFile_(std::move(caFile)) {}

HttpsWebClient::~HttpsWebClient() = default;

// The run is read before the thread starts, so a reset while the request is under way makes Post
// refuse the answer. The count also rises first, so a WaitIdle right after Send cannot miss the
// request.
void HttpsWebClient::Send(WebRequest request, WebCompletion done) {
  WebReplySystem& replies = Replies();
  const std::uint64_t run = replies.CurrentRun();
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->inFlight;
  }
  // The thread owns what it uses; the client may go before it ends.
  std::thread([shared = shared_, caFile = caFile_, request = std::move(request), done = std::move(done), run,
               &replies]() mutable {
    WebReply reply = Perform(request, caFile);
    // Posting comes before the count drops, so once WaitIdle returns the replies have already
    // reached the queue or been refused.
    replies.Post(run, std::move(done), std::move(reply));
    std::lock_guard lock(shared->mutex);
    --shared->inFlight;
    shared->idle.notify_all();
  }).detach();
}

// Waits for the threads, not for the completions, which still need an EndOfFrame.
void HttpsWebClient::WaitIdle() {
  std::unique_lock lock(shared_->mutex);
  shared_->idle.wait(lock, [this] { return shared_->inFlight == 0; });
}

}  // namespace eng
