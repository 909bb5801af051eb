#pragma once
// One connection to a Redis server over hiredis, for the Redis store.
//
//   online::RedisConnection redis({"127.0.0.1", 6379});
//   online::RedisReply r = redis.Command({"HSET", key, "v", value});   // throws RedisError
//   std::vector<online::RedisReply> rs = redis.Pipeline({{"GET", a}, {"GET", b}});
//
// Guarantees:
//  - Arguments travel as a binary-safe argv (hiredis' length-counted form):
//    no argument is ever formatted into a command text, so a key or value may
//    hold spaces, CR/LF, NUL or any byte.
//  - Connecting and every command are bounded by the timeouts of
//    RedisOptions; a Redis that is gone or mute gives a RedisError, never a hang.
//  - A failed connection is not retried inside the failing command (it may have
//    run: an INCR is never counted twice); the next command reconnects first.
//  - An error *reply* (WRONGTYPE, a script's error) is not a failure of the
//    connection: it comes back as a reply of Type::Error.
//  - Not thread-safe: one connection serves one thread at a time (the store
//    keeps a pool).
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "online/store.h"

struct redisContext;

namespace online {

// Where a Redis listens: "redis://HOST:PORT" (the form --store takes).
struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
};

// "redis://HOST:PORT" or "redis://HOST" (port 6379); nothing for anything else
// (another scheme, a port outside 1..65535, a user, a path or a database).
std::optional<RedisAddress> ParseRedisUrl(std::string_view url);

struct RedisOptions {
  std::chrono::milliseconds connectTimeout{1000};
  std::chrono::milliseconds commandTimeout{2000};
};

// The connection failed: unreachable, closed, timed out, or a protocol error.
// A StoreError, so that it leaves the store as the store's own error.
class RedisError : public StoreError {
 public:
  using StoreError::StoreError;
};

// One reply, copied out of hiredis into plain values.
struct RedisReply {
  enum class Type { Nil, String, Integer, Array, Status, Error };
  Type type = Type::Nil;
  std::string str;  // String, Status and Error
  long long integer = 0;
  std::vector<RedisReply> elements;  // Array

  bool IsNil() const { return type == Type::Nil; }
  bool IsError() const { return type == Type::Error; }
};

class RedisConnection {
 public:
  explicit RedisConnection(RedisAddress address, RedisOptions options = {});
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // One command; throws RedisError when the connection fails.
  RedisReply Command(std::initializer_list<std::string_view> argv);
  RedisReply Command(std::span<const std::string> argv);
  // Several commands sent at once, their replies in the same order (one round
  // trip). Throws RedisError when the connection fails on any of them.
  std::vector<RedisReply> Pipeline(std::span<const std::vector<std::string>> commands);

  // Whether the last command left the connection usable (it reconnects anyway).
  bool connected() const { return ctx_ != nullptr; }
  const RedisAddress& address() const { return address_; }

 private:
  void EnsureConnected();
  void Append(std::span<const std::string_view> argv);
  RedisReply Read();
  [[noreturn]] void Broken(const std::string& what);

  RedisAddress address_;
  RedisOptions options_;
  redisContext* ctx_ = nullptr;
};

}  // namespace online
