#include "online/redis_store.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>

namespace online {

// A Lua script with its SHA-1 digest, the name EVALSHA calls it by.
struct LuaScript {
  explicit LuaScript(std::string source) : text(std::move(source)) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
      sha.push_back(kHex[digest[i] >> 4]);
      sha.push_back(kHex[digest[i] & 15]);
    }
  }
  std::string text;
  std::string sha;
};

namespace {

// Versions are decimal text in Redis ("%.0f": a Lua number never prints as 1e+15).
// The sequence starts at the clock's milliseconds times 1000, so a Redis that
// lost everything (restarted, it keeps nothing on disk) never gives again a
// version an instance may still hold from before.
// KEYS: value, sequence. ARGV: value, expected version, first version.
// Returns the new version or nil.
const LuaScript kCompareAndSet(R"lua(
local current = redis.call('HGET', KEYS[1], 'n') or '0'
if current ~= ARGV[2] then return false end
redis.call('SET', KEYS[2], ARGV[3], 'NX')
local version = redis.call('INCR', KEYS[2])
redis.call('HSET', KEYS[1], 'v', ARGV[1], 'n', string.format('%.0f', version))
return version
)lua");

// KEYS: value. ARGV: expected version. Returns 1 when it deleted.
const LuaScript kDeleteIfVersion(R"lua(
if redis.call('HGET', KEYS[1], 'n') ~= ARGV[1] then return 0 end
return redis.call('DEL', KEYS[1])
)lua");

// KEYS: counter. ARGV: delta, now ms, window ms, how long Redis keeps it (ms).
// A counter whose window ended on the service's clock starts again from 0.
const LuaScript kAddToCounter(R"lua(
local ends = tonumber(redis.call('HGET', KEYS[1], 'e'))
local now = tonumber(ARGV[2])
if ends == nil or now >= ends then
  redis.call('HSET', KEYS[1], 'c', ARGV[1], 'e', string.format('%.0f', now + tonumber(ARGV[3])))
  redis.call('PEXPIRE', KEYS[1], ARGV[4])
  return tonumber(ARGV[1])
end
return redis.call('HINCRBY', KEYS[1], 'c', ARGV[1])
)lua");

// How long after its window Redis still keeps a counter: windows run on the
// service's clock, this only clears away the old ones.
constexpr std::int64_t kCounterKeepMs = 60'000;

[[noreturn]] void Unexpected(const char* what, const RedisReply& reply) {
  throw StoreError(std::string("redis: unexpected reply to ") + what +
                   (reply.IsError() ? ": " + reply.str : std::string()));
}

std::optional<Versioned> FromFields(const RedisReply& reply) {
  if (reply.type != RedisReply::Type::Array || reply.elements.size() != 2) Unexpected("HMGET", reply);
  const RedisReply& value = reply.elements[0];
  const RedisReply& version = reply.elements[1];
  if (version.IsNil()) return std::nullopt;
  Versioned out;
  const auto [end, ec] = std::from_chars(version.str.data(), version.str.data() + version.str.size(), out.version);
  if (ec != std::errc() || end != version.str.data() + version.str.size() || out.version == 0 ||
      value.type != RedisReply::Type::String)
    Unexpected("HMGET (a damaged record)", reply);
  out.value = value.str;
  return out;
}

std::int64_t Integer(const char* what, const RedisReply& reply) {
  if (reply.type != RedisReply::Type::Integer) Unexpected(what, reply);
  return reply.integer;
}

}  // namespace

// A connection of the pool, given back when the call ends (thrown or not).
class RedisStore::Lease {
 public:
  explicit Lease(RedisStore& store) : store_(store), connection_(store.Acquire()) {}
  ~Lease() { store_.Release(std::move(connection_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  RedisConnection& operator*() { return *connection_; }
  RedisConnection* operator->() { return connection_.get(); }

 private:
  RedisStore& store_;
  std::unique_ptr<RedisConnection> connection_;
};

RedisStore::RedisStore(RedisAddress address, const Clock& clock, std::string prefix, RedisOptions options)
    : address_(std::move(address)), options_(options), clock_(clock), prefix_(std::move(prefix)) {
  Lease c(*this);
  const RedisReply pong = c->Command({"PING"});
  if (pong.type != RedisReply::Type::Status || pong.str != "PONG") Unexpected("PING", pong);
}

RedisStore::~RedisStore() = default;

std::unique_ptr<RedisConnection> RedisStore::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
  }
  return std::make_unique<RedisConnection>(address_, options_);
}

void RedisStore::Release(std::unique_ptr<RedisConnection> connection) {
  // Enough idle connections for the service's worker threads; more are closed.
  constexpr std::size_t kMaxIdle = 64;
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

RedisReply RedisStore::Script(RedisConnection& c, const LuaScript& script, std::vector<std::string> keys,
                              std::vector<std::string> args) {
  std::vector<std::string> argv;
  argv.reserve(3 + keys.size() + args.size());
  argv.push_back("EVALSHA");
  argv.push_back(script.sha);
  argv.push_back(std::to_string(keys.size()));
  for (auto& k : keys) argv.push_back(std::move(k));
  for (auto& a : args) argv.push_back(std::move(a));
  RedisReply reply = c.Command(argv);
  if (reply.IsError() && reply.str.rfind("NOSCRIPT", 0) == 0) {
    argv[0] = "EVAL";
    argv[1] = script.text;
    reply = c.Command(argv);
  }
  if (reply.IsError()) Unexpected("a script", reply);
  return reply;
}

std::string RedisStore::ValueKey(std::string_view key) const { return prefix_ + "v:" + std::string(key); }
std::string RedisStore::SetKey(std::string_view set) const { return prefix_ + "s:" + std::string(set); }
std::string RedisStore::CounterKey(std::string_view counter) const {
  return prefix_ + "c:" + std::string(counter);
}

std::optional<Versioned> RedisStore::Get(std::string_view key) {
  Lease c(*this);
  return FromFields(c->Command({"HMGET", ValueKey(key), "v", "n"}));
}

std::vector<std::optional<Versioned>> RedisStore::GetMany(const std::vector<std::string>& keys) {
  if (keys.empty()) return {};
  std::vector<std::vector<std::string>> commands;
  commands.reserve(keys.size());
  for (const std::string& key : keys) commands.push_back({"HMGET", ValueKey(key), "v", "n"});
  Lease c(*this);
  const std::vector<RedisReply> replies = c->Pipeline(commands);
  std::vector<std::optional<Versioned>> out;
  out.reserve(replies.size());
  for (const RedisReply& r : replies) out.push_back(FromFields(r));
  return out;
}

std::optional<std::uint64_t> RedisStore::CompareAndSet(std::string_view key, std::string_view value,
                                                       std::uint64_t expected) {
  Lease c(*this);
  const RedisReply reply = Script(*c, kCompareAndSet, {ValueKey(key), prefix_ + "version"},
                                  {std::string(value), std::to_string(expected),
                                   std::to_string(std::max<std::int64_t>(clock_.NowMs(), 0) * 1000)});
  if (reply.IsNil()) return std::nullopt;
  const std::int64_t version = Integer("compare-and-set", reply);
  if (version <= 0) Unexpected("compare-and-set", reply);
  return static_cast<std::uint64_t>(version);
}

bool RedisStore::Delete(std::string_view key, std::uint64_t expected) {
  Lease c(*this);
  if (expected == kAnyVersion) return Integer("DEL", c->Command({"DEL", ValueKey(key)})) == 1;
  return Integer("delete", Script(*c, kDeleteIfVersion, {ValueKey(key)}, {std::to_string(expected)})) == 1;
}

bool RedisStore::SetAdd(std::string_view set, std::string_view member) {
  Lease c(*this);
  return Integer("SADD", c->Command({"SADD", SetKey(set), member})) == 1;
}

bool RedisStore::SetRemove(std::string_view set, std::string_view member) {
  Lease c(*this);
  return Integer("SREM", c->Command({"SREM", SetKey(set), member})) == 1;
}

std::vector<std::string> RedisStore::SetMembers(std::string_view set) {
  Lease c(*this);
  const RedisReply reply = c->Command({"SMEMBERS", SetKey(set)});
  if (reply.type != RedisReply::Type::Array) Unexpected("SMEMBERS", reply);
  std::vector<std::string> out;
  out.reserve(reply.elements.size());
  for (const RedisReply& m : reply.elements) out.push_back(m.str);
  return out;
}

std::int64_t RedisStore::Add(std::string_view counter, std::int64_t delta, std::chrono::milliseconds ttl) {
  const std::int64_t window = std::max<std::int64_t>(ttl.count(), 1);
  Lease c(*this);
  return Integer("counter", Script(*c, kAddToCounter, {CounterKey(counter)},
                                   {std::to_string(delta), std::to_string(clock_.NowMs()),
                                    std::to_string(window), std::to_string(window + kCounterKeepMs)}));
}

}  // namespace online
