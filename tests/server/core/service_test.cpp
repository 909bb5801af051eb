// The service's request path: the envelope and statuses of every reply, sign-in
// and its tokens, and the HTTP front answering over loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include "online/http_front.h"
#include "online/memory_store.h"
#include "online/service.h"
#include "online/tokens.h"

namespace {

using online::Json;

// Forty-three characters is a length sign-in accepts; the four-letter secret in the refused cases
// below gets 16000.
const std::string kSecretA(43, 'A');

// The key is the same text that TokenTest gives its first signer. The instance id comes back in
// the health reply, which is how the HTTP test tells that its own service answered.
online::ServiceConfig Config(std::string instance = "local") {
  online::ServiceConfig config;
  config.key = "the test key, sixteen bytes or more";
  config.instanceId = std::move(instance);
  return config;
}

// Port 0 lets the system pick a free port, so parallel runs do not collide. The real number is
// known only after Start, from front.port().
online::HttpOptions Listen(std::string host) {
  online::HttpOptions options;
  options.host = std::move(host);
  options.port = 0;
  return options;
}
const std::string kSecretB(43, 'B');

// Members are built in declaration order: store takes clock, and service takes both, so clock must
// stay first and service last.
struct ServiceFixture : ::testing::Test {
  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, Config()};

  // Goes through Handle with JSON text, the way a request body arrives, and leaves the status
  // unchecked. Callers must look at "ok" themselves before they read "result".
  Json SignIn(const std::string& secret, const std::string& name = "Ann") {
    const online::Reply r = service.Handle(
        "auth.signIn", "", Json{{"installSecret", secret}, {"profileName", name}}.dump());
    return Json::parse(r.body);
  }
};

TEST_F(ServiceFixture, SignInGivesAStableIdAndATokenOfThatId) {
  const Json a = SignIn(kSecretA);
  ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
  const std::string id = a["result"]["playerId"];
  EXPECT_EQ(id.size(), 20u);
  EXPECT_EQ(a["result"]["expiresIn"], 3600);
  EXPECT_EQ(SignIn(kSecretA, "Other name")["result"]["playerId"], id) << "the id depends on the secret only";
  EXPECT_NE(SignIn(kSecretB)["result"]["playerId"], id);
  // Verify gets the current time from the same fake clock the service issued the token on, so the
  // token still has its full 3600 seconds.
  EXPECT_EQ(service.tokens().Verify(a["result"]["token"].get<std::string>(), clock.NowSeconds()), id);
}

// The body is raw text rather than Json, so a case can hold input that does not parse at all. The
// label becomes part of the test's name and must be unique, with letters, digits and underscores
// only.
struct RefusedCase {
  const char* label;
  const char* body;
  int status;
  int reason;
};

class RefusedRequestTest : public ServiceFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequestTest, GetsTheErrorEnvelope) {
  const RefusedCase& c = GetParam();
  const online::Reply r = service.Handle("auth.signIn", "", c.body);
  EXPECT_EQ(r.status, c.status);
  const Json j = Json::parse(r.body);
  EXPECT_FALSE(j["ok"].get<bool>());
  EXPECT_EQ(j["error"]["reason"], c.reason) << j.dump();
  // The message only has to be non-empty: clients decide by the reason number, and the wording may
  // change freely.
  EXPECT_FALSE(j["error"]["message"].get<std::string>().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequestTest,
    ::testing::Values(
        RefusedCase{"not_json", "{nope", 400, 16000}, RefusedCase{"not_an_object", "[1,2]", 400, 16000},
        RefusedCase{"empty", "", 400, 16000},
        RefusedCase{"deep", "{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}", 400, 16000},
        RefusedCase{"secret_missing", R"({"profileName":"Ann"})", 400, 16000},
        RefusedCase{"secret_short", R"({"installSecret":"AAAA","profileName":"Ann"})", 400, 16000},
        RefusedCase{"secret_not_text", R"({"installSecret":5,"profileName":"Ann"})", 400, 16000},
        RefusedCase{"unknown_field",
                    R"({"installSecret":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","profileName":"Ann","x":1})", 400,
                    16000},
        RefusedCase{"name_empty", R"({"installSecret":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","profileName":""})",
                    400, 16011},
        RefusedCase{"name_control",
                    R"({"installSecret":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","profileName":"A\u0007"})", 400,
                    16011},
        RefusedCase{"name_c1",
                    R"({"installSecret":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","profileName":"A\u0085"})", 400,
                    16011},
        RefusedCase{"name_33",
                    R"({"installSecret":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","profileName":"abcdefghijabcdefghijabcdefghijabc"})",
                    400, 16011}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServiceFixture, ProfileNamesCountCharactersNotBytes) {
  // 32 two-byte letters: 64 bytes, 32 characters.
  std::string name;
  for (int i = 0; i < 32; ++i) name += "\xC3\xA9";
  // Together with name_33 this fixes the limit at exactly 32 characters; a count of bytes would
  // see 64 here and refuse.
  EXPECT_TRUE(SignIn(kSecretA, name)["ok"].get<bool>());
}

// The signers have no clock. Expiry and current time are both passed in as seconds, so the edge
// can be hit exactly: expiry 1000 is good at 999 and refused at 1000.
TEST(TokenTest, ForgedExpiredAndOtherKeyTokensAreRefused) {
  const online::TokenSigner mine("the test key, sixteen bytes or more");
  const online::TokenSigner other("another instance's key, also long");
  const std::string id = mine.PlayerIdFor(kSecretA);
  const std::string token = mine.Issue(id, 1000);
  EXPECT_EQ(mine.Verify(token, 999), id);
  EXPECT_FALSE(mine.Verify(token, 1000)) << "expired at its expiry";
  EXPECT_FALSE(other.Verify(token, 999)) << "signed under another key";
  EXPECT_FALSE(mine.Verify(other.Issue(id, 1000), 999));
  std::string longer = token;
  // A token reads id, dot, expiry, dot, signature. Skipping the id and its dot lands on the four
  // digits of "1000", and "9999" has the same length, so the rest stays in place.
  longer.replace(id.size() + 1, 4, "9999");  // expiry pushed out, signature kept
  EXPECT_FALSE(mine.Verify(longer, 999));
  std::string otherId = token;
  // The replacement depends on the present letter, so the id is sure to differ from the signed
  // one.
  otherId[0] = otherId[0] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(mine.Verify(otherId, 999));
  // Time 0 is before the 1000 in the fifth token, so that one must fail for its empty signature
  // and not for its age.
  for (const char* bad : {"", ".", "..", "x.1.y", "AAAAAAAAAAAAAAAAAAAA.1000.", "AAAAAAAAAAAAAAAAAAAA.-1.x"}) {
    EXPECT_FALSE(mine.Verify(bad, 0)) << bad;
  }
}

TEST(HttpFrontTest, ServesHealthAndOpsOnLoopbackAndRefusesOtherAddressesWithoutTls) {
  online::RealClock clock;
  online::MemoryStore store(clock);
  online::Service service(store, clock, Config("one"));
  {
    online::HttpFront open(service, Listen("0.0.0.0"));
    std::string error;
    EXPECT_FALSE(open.Start(&error));
    EXPECT_NE(error.find("tls"), std::string::npos) << error;
  }
  online::HttpFront front(service, Listen("127.0.0.1"));
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  ASSERT_GT(front.port(), 0);
  httplib::Client client("127.0.0.1", front.port());
  auto health = client.Get("/v1/health");
  // The result is empty when no response came back, so it must be checked before -> is used on it.
  ASSERT_TRUE(health);
  EXPECT_EQ(Json::parse(health->body)["result"]["instance"], "one");
  auto signIn = client.Post("/v1/auth.signIn", Json{{"installSecret", kSecretA}, {"profileName", "Ann"}}.dump(),
                            "application/json");
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->status, 200);
  EXPECT_TRUE(Json::parse(signIn->body)["ok"].get<bool>());
  // 71,680 spaces. Even for an oversized body the client must get the service's JSON envelope, so
  // that it can read a reason from it.
  auto big = client.Post("/v1/auth.signIn", std::string(70 * 1024, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 400);
  EXPECT_EQ(Json::parse(big->body)["error"]["reason"], 16000);
  front.Stop();
}

}  // namespace
