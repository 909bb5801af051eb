/*
 * Turns one request, made of an operation name, a token and arguments, into a reply envelope.
 * Handle takes raw text, bounds its size and depth and parses it, while Call takes arguments
 * already parsed. Both go through Run, which finds the operation, checks the token and the rate
 * limit where sign-in is required, and calls the handler. Handlers fail by throwing; Run turns
 * that into an Outcome without a result, from which the error envelope and HTTP status are made.
 * The constructor fills the operation table before the first request.
 */
#include "online/service.h"

#include "online/args.h"

namespace online {

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;
constexpr int kMaxDepth = 16;  // the deepest request the protocol has is 5

// Whether the JSON text nests deeper than `limit` (counted outside strings),
// checked before parsing so no request can make the parser or the value's
// destructor go deep.
bool TooDeep(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // An escaped character never ends the string, so in "a\"[" the bracket still counts as text
      // and not as nesting.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // With a limit of 16, sixteen open brackets pass and the seventeenth stops the scan.
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      // Unmatched closers can take the depth below zero; the parser then rejects such text at the
      // first of them.
      --depth;
    }
  }
  return false;
}

Json ErrorEnvelope(net::Reason reason, std::string_view message) {
  return Json{{"ok", false}, {"error", {{"reason", static_cast<int>(reason)}, {"message", message}}}};
}

}  // namespace

// A reason without a case here, such as kNoRelay, answers 500, so a new reason that is the
// caller's doing needs its own case.
int HttpStatus(net::Reason reason) {
  using R = net::Reason;
  switch (reason) {
    case R::kBadRequest:
    case R::kProfileNameRefused: return 400;
    case R::kUnauthenticated: return 401;
    case R::kForbidden: return 403;
    case R::kLobbyNotFound:
    case R::kAllocationNotFound: return 404;
    case R::kLobbyFull:
    case R::kAlreadyMember:
    case R::kNoOpenLobby:
    case R::kAllocationFull: return 409;
    case R::kRateLimited: return 429;
    default: return 500;
  }
}

// Members are initialised in the order the class declares them, so config_ has to be declared
// before tokens_, which reads its key.
Service::Service(Store& store, const Clock& clock, ServiceConfig config)
    : store_(store), clock_(clock), config_(std::move(config)), tokens_(config_.key), listing_(MakeLobbyListing()) {
  config_.key.clear();  // kept by the signer only
  AddAuthOps(ops_);
  AddLobbyOps(ops_);
  AddRelayOps(ops_);
  // Each further area adds its ops here with one call.
}

// Ready-made text goes out unchanged. Otherwise invalid UTF-8 is replaced instead of throwing,
// which matters because Handle calls this outside Run's try block.
void OpResult::AppendTo(std::string& out) const {
  if (text_) out += *text_;
  else out += value_.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json OpResult::ToJson() const { return text_ ? Json::parse(*text_) : value_; }

Reply Service::Handle(std::string_view op, std::string_view token, std::string_view body) {
  Outcome outcome;
  // Size comes first, so the depth scan and the parser never see more than 65536 bytes.
  if (body.size() > kMaxBody) {
    outcome.reason = net::Reason::kBadRequest, outcome.message = "the request is over 64 KiB";
  } else if (TooDeep(body, kMaxDepth)) {
    outcome.reason = net::Reason::kBadRequest, outcome.message = "the request nests too deep";
  } else {
    // This runs outside Run's try block, so a syntax error must come back as a discarded value. An
    // empty body ends here too.
    Json args = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) {
      outcome.reason = net::Reason::kBadRequest, outcome.message = "the request is not JSON";
    } else {
      outcome = Run(op, token, args);
    }
  }
  Reply reply;
  if (outcome.result) {
    // {"ok":true,"result":...}: the envelope as the library writes it, keys sorted.
    reply.body = R"({"ok":true,"result":)";
    outcome.result->AppendTo(reply.body);
    reply.body += '}';
  } else {
    reply.status = HttpStatus(outcome.reason);
    reply.body = ErrorEnvelope(outcome.reason, outcome.message).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return reply;
}

// Skips the size and depth limits of Handle, as the arguments are already a value. The status
// pointer may be null.
Json Service::Call(std::string_view op, std::string_view token, const Json& args, int* status) {
  Outcome outcome = Run(op, token, args);
  if (status) *status = outcome.result ? 200 : HttpStatus(outcome.reason);
  if (!outcome.result) return ErrorEnvelope(outcome.reason, outcome.message);
  return Json{{"ok", true}, {"result", outcome.result->ToJson()}};
}

Service::Outcome Service::Run(std::string_view op, std::string_view token, const Json& args) {
  Outcome outcome;
  try {
    const OpSpec* spec = ops_.Find(op);
    if (!spec) Refuse(net::Reason::kBadRequest, "unknown operation '" + std::string(op) + "'");
    Context ctx{*this, store_, clock_, {}, op};
    // The token is verified before counting, so the count is kept per player and a bad token uses
    // up nobody's allowance. Counting precedes the argument check, so malformed calls count as
    // well. Without sign-in, playerId stays empty and nothing is counted.
    if (spec->signedIn) {
      std::optional<std::string> id = tokens_.Verify(token, clock_.NowSeconds());
      if (!id) Refuse(net::Reason::kUnauthenticated, "missing, forged or expired session token");
      ctx.playerId = std::move(*id);
      CountRequest(op, ctx.playerId, spec->ratePerWindow);
    }
    if (!args.is_object()) BadRequest("the arguments must be a JSON object");
    // The result is set only once the handler has returned; after a throw it stays empty, which is
    // how callers recognise failure.
    outcome.result.emplace(spec->handler(ctx, args));
  } catch (const OpError& e) {
    outcome.reason = e.reason, outcome.message = e.message;
  } catch (const StoreError& e) {
    outcome.reason = net::Reason::kInternal, outcome.message = std::string("store unavailable: ") + e.what();
  } catch (const std::exception&) {
    outcome.reason = net::Reason::kInternal, outcome.message = "internal error";
  }
  return outcome;
}

// Counts in fixed windows: with windowMs 10000, a clock of 25000 falls in window 2 and the next
// window starts a fresh counter at 30000. The counter is given a life of two windows, so it
// outlasts its own. A count equal to the limit passes. While limits are enabled windowMs must not
// be zero, because it divides the clock.
void Service::CountRequest(std::string_view op, std::string_view who, std::int64_t limit) {
  if (!config_.rateLimits.enabled) return;
  const std::int64_t window = clock_.NowMs() / config_.rateLimits.windowMs;
  const std::string counter = "rate/" + std::string(op) + "/" + std::string(who) + "/" + std::to_string(window);
  if (store_.Add(counter, 1, std::chrono::milliseconds(config_.rateLimits.windowMs * 2)) > limit) {
    Refuse(net::Reason::kRateLimited, "too many " + std::string(op) + " requests; try again in a few seconds");
  }
}

void Service::Sweep() {
  SweepLobbies(*this);
}

}  // namespace online
