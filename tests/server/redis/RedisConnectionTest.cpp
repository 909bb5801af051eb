// The hiredis connection under the Redis store: the redis:// address form,
// binary-safe arguments, error replies versus broken connections, reconnecting
// after Redis comes back, and bounded waits on a Redis that is gone or mute.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "online/redis_connection.h"
#include "support/redis_server.h"

namespace {

using online::RedisConnection;
using online::RedisError;
using online::RedisReply;

// Checks the Redis address parser against a table, then RedisConnection against a real server, a
// listening socket that never answers and a port nobody listens on. The fixture starts a new
// server for each of its tests, which reach it through Address(), usable only after that start.
// Command and Pipeline hand back what the server said, error replies included, while a lost,
// refused or timed-out connection comes as a RedisError.
struct UrlCase {
  const char* url;
  bool valid;
  const char* host;
  int port;
};

TEST(RedisUrlTest, ParsesHostAndPort) {
  // A missing port means 6379, and a given one must be a whole number from 1 to 65535, so "12a"
  // and an empty port are refused. So are user names, database paths and other schemes.
  const UrlCase cases[] = {
      {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
      {"redis://cache.internal", true, "cache.internal", 6379},
      {"redis://localhost:1", true, "localhost", 1},
      {"redis://localhost:65535", true, "localhost", 65535},
      {"redis://localhost:0", false, "", 0},
      {"redis://localhost:65536", false, "", 0},
      {"redis://localhost:", false, "", 0},
      {"redis://localhost:12a", false, "", 0},
      {"redis://:6379", false, "", 0},
      {"redis://", false, "", 0},
      {"redis://user@host:6379", false, "", 0},
      {"redis://host:6379/2", false, "", 0},
      {"rediss://host:6379", false, "", 0},
      {"memory", false, "", 0},
      {"127.0.0.1:6379", false, "", 0},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    const auto address = online::ParseRedisUrl(c.url);
    ASSERT_EQ(address.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

class RedisConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(redis.Start()) << redis.error(); }
  online::RedisAddress Address() const { return {"127.0.0.1", redis.port()}; }
  testsupport::RedisServer redis;
};

TEST_F(RedisConnectionTest, ArgumentsAreBinarySafe) {
  RedisConnection c(Address());
  ASSERT_EQ(c.Command({"SET", "sentinel", "kept"}).str, "OK");
  // Texts that would break or extend a formatted command line.
  const std::string values[] = {
      "with space",
      "line\r\nbreak",
      std::string("nul\0inside", 10),
      "x\r\nFLUSHALL\r\n",
      "*1\r\n$8\r\nFLUSHALL\r\n",
      "%s %d %b",
      "",
  };
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    // The text goes into the key as well as the value, so both positions are tried.
    const std::string key = "k:" + v;
    ASSERT_EQ(c.Command({"SET", key, v}).type, RedisReply::Type::Status);
    const RedisReply got = c.Command({"GET", key});
    ASSERT_EQ(got.type, RedisReply::Type::String);
    EXPECT_EQ(got.str, v);
  }
  EXPECT_EQ(c.Command({"GET", "sentinel"}).str, "kept");  // nothing smuggled in ran
  // One key for the sentinel and one for each of the seven values makes 8; a FLUSHALL that got
  // through would lower the count.
  EXPECT_EQ(c.Command({"DBSIZE"}).integer, 1 + static_cast<long long>(std::size(values)));
}

TEST_F(RedisConnectionTest, RepliesOfEveryKindAndErrorRepliesKeepTheConnection) {
  RedisConnection c(Address());
  EXPECT_TRUE(c.Command({"GET", "missing"}).IsNil());
  // A missing key counts from 0, so the first INCRBY gives 41.
  EXPECT_EQ(c.Command({"INCRBY", "n", "41"}).integer, 41);
  const RedisReply wrong = c.Command({"HSET", "n", "f", "v"});  // n holds a string
  EXPECT_TRUE(wrong.IsError());
  EXPECT_NE(wrong.str.find("WRONGTYPE"), std::string::npos);
  // The server did answer, if with an error, so the connection is still in step and stays open.
  EXPECT_TRUE(c.connected());
  c.Command({"RPUSH", "l", "a", "b"});
  const RedisReply list = c.Command({"LRANGE", "l", "0", "-1"});
  ASSERT_EQ(list.type, RedisReply::Type::Array);
  ASSERT_EQ(list.elements.size(), 2u);
  EXPECT_EQ(list.elements[1].str, "b");
}

TEST_F(RedisConnectionTest, PipelineAnswersInOrder) {
  RedisConnection c(Address());
  const std::vector<std::vector<std::string>> commands = {
      {"SET", "a", "1"}, {"INCR", "a"}, {"INCR", "a"}, {"GET", "a"}, {"GET", "none"}};
  // Each command gets one reply at its own index, a nil included: 1 becomes 2, then 3, and the GET
  // sees the 3.
  const auto replies = c.Pipeline(commands);
  ASSERT_EQ(replies.size(), 5u);
  EXPECT_EQ(replies[1].integer, 2);
  EXPECT_EQ(replies[2].integer, 3);
  EXPECT_EQ(replies[3].str, "3");
  EXPECT_TRUE(replies[4].IsNil());
}

TEST_F(RedisConnectionTest, AGoneRedisFailsTheCommandAndTheNextOneReconnects) {
  RedisConnection c(Address());
  c.Command({"SET", "a", "1"});
  // Kept because c holds a fixed address: the server has to come back on this same port for the
  // reconnect to find it.
  const int port = redis.port();
  redis.Stop();
  EXPECT_THROW(c.Command({"INCR", "a"}), RedisError);
  EXPECT_FALSE(c.connected());
  EXPECT_THROW(c.Command({"PING"}), RedisError);  // still gone: refused, bounded
  ASSERT_TRUE(redis.Start(port)) << redis.error();
  EXPECT_EQ(c.Command({"PING"}).str, "PONG");
  EXPECT_TRUE(c.connected());
}

TEST(RedisConnectionTimeoutTest, AMuteServerTimesOut) {
  // A socket that listens but never answers: the kernel completes the
  // connection, nobody reads.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  // The zeroed address asked bind for any free port; this reads back which one it got.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  online::RedisOptions options;
  options.commandTimeout = std::chrono::milliseconds(100);
  RedisConnection c({"127.0.0.1", ntohs(addr.sin_port)}, options);
  EXPECT_THROW(c.Command({"PING"}), RedisError);
  // After a timeout the connection is dropped; a late reply could otherwise be taken for the
  // answer to the next command.
  EXPECT_FALSE(c.connected());
  ::close(fd);
}

TEST(RedisConnectionRefusedTest, NobodyListeningIsAnError) {
  RedisConnection c({"127.0.0.1", testsupport::FreeLoopbackPort()});
  // A try block instead of EXPECT_THROW, since the message is checked too. The constructor stands
  // outside it: an unreachable server must show only at the first command.
  try {
    c.Command({"PING"});
    ADD_FAILURE() << "no error";
  } catch (const RedisError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
  }
}

}  // namespace
