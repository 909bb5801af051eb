// HMAC-SHA256 under a key kept for many messages gives the same bytes as the
// one-shot HMAC, for keys shorter than, as long as and longer than SHA-256's
// 64-byte block (a longer key is hashed first), and from many threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "online/crypto.h"

namespace {

struct HmacCase {
  const char* label;
  std::string key;
  std::string data;
  const char* hex;  // the expected MAC, where a published one exists; else compared with HmacSha256
};

class HmacKeyTest : public ::testing::TestWithParam<HmacCase> {};

TEST_P(HmacKeyTest, SignsAsTheOneShotHmac) {
  const HmacCase& c = GetParam();
  const online::HmacKey key(c.key);
  EXPECT_EQ(key.Sign(c.data), online::HmacSha256(c.key, c.data));
  if (c.hex) {
    EXPECT_EQ(online::Hex(key.Sign(c.data)), c.hex);
  }
  EXPECT_EQ(key.Sign(c.data), key.Sign(c.data)) << "signing leaves the key's state as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HmacKeyTest,
    ::testing::Values(
        // RFC 4231, test cases 2 and 6.
        HmacCase{"short_key", "Jefe", "what do ya want for nothing?",
                 "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        HmacCase{"key_longer_than_a_block", std::string(131, '\xaa'),
                 "Test Using Larger Than Block-Size Key - Hash Key First",
                 "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        HmacCase{"key_of_one_block", std::string(64, 'k'), "player:secret", nullptr},
        HmacCase{"empty_message", "the service key, sixteen+", "", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HmacKeyThreadsTest, SignsFromManyThreadsAtOnce) {
  const online::HmacKey key("the service key, sixteen+");
  const std::string expected = online::HmacSha256("the service key, sixteen+", "token body");
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) wrong[t] += key.Sign("token body") != expected;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
