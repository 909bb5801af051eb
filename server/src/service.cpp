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
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

Json ErrorEnvelope(net::Reason reason, std::string_view message) {
  return Json{{"ok", false}, {"error", {{"reason", static_cast<int>(reason)}, {"message", message}}}};
}

}  // namespace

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

Service::Service(Store& store, const Clock& clock, ServiceConfig config)
    : store_(store), clock_(clock), config_(std::move(config)), tokens_(config_.key), listing_(MakeLobbyListing()) {
  config_.key.clear();  // kept by the signer only
  AddAuthOps(ops_);
  AddLobbyOps(ops_);
  // Each further area adds its ops here with one call.
}

Reply Service::Handle(std::string_view op, std::string_view token, std::string_view body) {
  Reply reply;
  Json envelope;
  if (body.size() > kMaxBody) {
    envelope = ErrorEnvelope(net::Reason::kBadRequest, "the request is over 64 KiB");
  } else if (TooDeep(body, kMaxDepth)) {
    envelope = ErrorEnvelope(net::Reason::kBadRequest, "the request nests too deep");
  } else {
    Json args = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) {
      envelope = ErrorEnvelope(net::Reason::kBadRequest, "the request is not JSON");
    } else {
      envelope = Call(op, token, args, &reply.status);
    }
  }
  if (envelope.contains("error")) reply.status = HttpStatus(envelope["error"]["reason"].get<net::Reason>());
  reply.body = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
  return reply;
}

Json Service::Call(std::string_view op, std::string_view token, const Json& args, int* status) {
  Json envelope;
  try {
    const OpSpec* spec = ops_.Find(op);
    if (!spec) Refuse(net::Reason::kBadRequest, "unknown operation '" + std::string(op) + "'");
    Context ctx{*this, store_, clock_, {}, op};
    if (spec->signedIn) {
      std::optional<std::string> id = tokens_.Verify(token, clock_.NowSeconds());
      if (!id) Refuse(net::Reason::kUnauthenticated, "missing, forged or expired session token");
      ctx.playerId = std::move(*id);
      CountRequest(op, ctx.playerId, spec->ratePerWindow);
    }
    if (!args.is_object()) BadRequest("the arguments must be a JSON object");
    envelope = Json{{"ok", true}, {"result", spec->handler(ctx, args)}};
  } catch (const OpError& e) {
    envelope = ErrorEnvelope(e.reason, e.message);
  } catch (const StoreError& e) {
    envelope = ErrorEnvelope(net::Reason::kInternal, std::string("store unavailable: ") + e.what());
  } catch (const std::exception&) {
    envelope = ErrorEnvelope(net::Reason::kInternal, "internal error");
  }
  if (status) {
    *status = envelope["ok"].get<bool>() ? 200 : HttpStatus(envelope["error"]["reason"].get<net::Reason>());
  }
  return envelope;
}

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
