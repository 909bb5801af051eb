/*
 * Talks to Redis through one blocking hiredis context, opened by the first command and kept for
 * later ones. A command is queued by Append and answered by Read; Pipeline queues its whole batch
 * before reading. Replies are copied into RedisReply values, so hiredis memory is freed at once. A
 * failure of the connection goes through Broken, which drops the context and throws, and the next
 * command connects again. An error that Redis itself reports comes back as an ordinary reply for
 * the caller to check.
 */
#include "online/redis_connection.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <charconv>

namespace online {

namespace {

// Splits into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
timeval ToTimeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

// Calls itself for array elements, so nested arrays are copied whole. Reply types without a case
// here become Nil.
RedisReply Copy(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_STRING: out.type = RedisReply::Type::String; break;
    case REDIS_REPLY_STATUS: out.type = RedisReply::Type::Status; break;
    case REDIS_REPLY_ERROR: out.type = RedisReply::Type::Error; break;
    case REDIS_REPLY_INTEGER: out.type = RedisReply::Type::Integer; break;
    case REDIS_REPLY_ARRAY: out.type = RedisReply::Type::Array; break;
    default: out.type = RedisReply::Type::Nil; break;
  }
  if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS || r->type == REDIS_REPLY_ERROR)
    out.str.assign(r->str, r->len);
  if (r->type == REDIS_REPLY_INTEGER) out.integer = r->integer;
  if (r->type == REDIS_REPLY_ARRAY) {
    out.elements.reserve(r->elements);
    for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(Copy(r->element[i]));
  }
  return out;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUrl(std::string_view url) {
  constexpr std::string_view kScheme = "redis://";
  if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  if (rest.empty() || rest.find_first_of("/@?#") != std::string_view::npos) return std::nullopt;
  RedisAddress address;
  const size_t colon = rest.rfind(':');
  std::string_view host = rest;
  if (colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character that is no digit, so the end must be checked too, or
    // "63x" would pass as 63.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return std::nullopt;
    address.port = value;
  }
  if (host.empty() || host.find(':') != std::string_view::npos) return std::nullopt;
  address.host = std::string(host);
  return address;
}

RedisConnection::RedisConnection(RedisAddress address, RedisOptions options)
    : address_(std::move(address)), options_(options) {}

RedisConnection::~RedisConnection() {
  if (ctx_) redisFree(ctx_);
}

void RedisConnection::Broken(const std::string& what) {
  std::string message = "redis " + address_.host + ":" + std::to_string(address_.port) + ": " + what;
  if (ctx_) {
    // errstr lies inside the context, so it is copied into the message before redisFree.
    if (ctx_->err) message += std::string(": ") + ctx_->errstr;
    redisFree(ctx_);
    ctx_ = nullptr;
  }
  throw RedisError(message);
}

void RedisConnection::EnsureConnected() {
  if (ctx_) return;
  ctx_ = redisConnectWithTimeout(address_.host.c_str(), address_.port, ToTimeval(options_.connectTimeout));
  if (!ctx_) throw RedisError("redis: out of memory");
  if (ctx_->err) Broken("cannot connect");
  if (redisSetTimeout(ctx_, ToTimeval(options_.commandTimeout)) != REDIS_OK) Broken("cannot set the timeout");
}

// Needs an open context. Lengths go along with the pointers, so arguments may hold spaces or zero
// bytes.
void RedisConnection::Append(std::span<const std::string_view> argv) {
  std::vector<const char*> ptrs;
  std::vector<size_t> lens;
  ptrs.reserve(argv.size());
  lens.reserve(argv.size());
  for (std::string_view a : argv) {
    ptrs.push_back(a.data());
    lens.push_back(a.size());
  }
  if (redisAppendCommandArgv(ctx_, static_cast<int>(ptrs.size()), ptrs.data(), lens.data()) != REDIS_OK)
    Broken("cannot queue a command");
}

RedisReply RedisConnection::Read() {
  void* raw = nullptr;
  if (redisGetReply(ctx_, &raw) != REDIS_OK || raw == nullptr) Broken("no reply");
  RedisReply reply = Copy(static_cast<redisReply*>(raw));
  freeReplyObject(raw);
  return reply;
}

RedisReply RedisConnection::Command(std::initializer_list<std::string_view> argv) {
  EnsureConnected();
  Append(std::span<const std::string_view>(argv.begin(), argv.size()));
  return Read();
}

RedisReply RedisConnection::Command(std::span<const std::string> argv) {
  std::vector<std::string_view> views(argv.begin(), argv.end());
  EnsureConnected();
  Append(views);
  return Read();
}

// Redis answers in order, so reply i belongs to command i. If a read fails midway, Broken discards
// the context together with the unread replies, which therefore cannot be taken for answers to
// later commands.
std::vector<RedisReply> RedisConnection::Pipeline(std::span<const std::vector<std::string>> commands) {
  EnsureConnected();
  for (const auto& command : commands) {
    std::vector<std::string_view> views(command.begin(), command.end());
    Append(views);
  }
  std::vector<RedisReply> replies;
  replies.reserve(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) replies.push_back(Read());
  return replies;
}

}  // namespace online
