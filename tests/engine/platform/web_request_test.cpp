// The HTTPS client against a web service on this machine: every way a request
// can end has its own outcome, answers come back on the main thread at the end
// of a frame (never inside Send), and nothing goes out unverified.
#include <eng/core.h>
#include <eng/web_request.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/https_test_server.h"

namespace {

using eng::WebOutcome;
using eng::WebRequest;
using testsupport::HttpsTestServer;

class WebRequestTest : public ::testing::Test {
 protected:
  // Replies that are finished but not yet delivered live in the engine, not in the client, so a
  // reset on both sides of a test keeps one test's leftover callback from running in a frame of
  // the next.
  void SetUp() override { eng::Engine::Reset(); }
  void TearDown() override { eng::Engine::Reset(); }

  // Sends `request` and runs frames until it is answered; the answer never
  // comes inside Send, and comes exactly once.
  static eng::WebReply Await(eng::HttpsWebClient& client, WebRequest request) {
    int calls = 0;
    eng::WebReply got;
    // The callback writes to this function's locals by reference, so it has to run before Await
    // returns; the frames stepped below see to that.
    client.Send(std::move(request), [&](const eng::WebReply& r) {
      ++calls;
      got = r;
    });
    EXPECT_EQ(calls, 0) << "answered inside Send";
    // WaitIdle lets the client finish its work but delivers nothing, so the count must still be
    // zero after it. Only a frame may run the callback.
    client.WaitIdle();
    EXPECT_EQ(calls, 0) << "answered off the frame";
    // One frame is enough to deliver the answer; the second would show up a callback that ran
    // twice.
    eng::Engine::Step(1.0 / 60);
    eng::Engine::Step(1.0 / 60);
    EXPECT_EQ(calls, 1);
    return got;
  }
};

TEST_F(WebRequestTest, EachEndingHasItsOutcome) {
  HttpsTestServer server;
  server.Reply("/ok.json", 200, R"({"a": 1})");
  server.Reply("/no", 403, "bad key", "text/plain");
  server.Reply("/broken", 503, "down", "text/plain");
  // The Location names a page that does exist, so a client that followed it would get a 200 and
  // leave a second /ok.json among the received requests, which the count at the end would catch.
  server.Handle("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/ok.json");
  });
  // 5000 bytes against the limit of 4000 set in the loop. The outcome is BadReply with status 0
  // and no body: the 200 and the part that did arrive are not handed on.
  server.Reply("/huge", 200, std::string(5000, 'x'), "text/plain");
  server.HoldReplies("/slow");
  eng::HttpsWebClient client(server.caFile());

  struct Case {
    const char* what;
    std::string address;
    WebOutcome outcome;
    int status;
    std::string body;
  };
  // Where the service gave a usable answer, the status and body come through even on failure: 302,
  // 403 and 404 count as Refused, 503 as ServerError. Where there was none, or nothing was sent,
  // the status is 0 and the body empty.
  const Case cases[] = {
      {"success", server.Address("/ok.json"), WebOutcome::Success, 200, R"({"a": 1})"},
      {"the service refuses", server.Address("/no"), WebOutcome::Refused, 403, "bad key"},
      {"no such page", server.Address("/missing"), WebOutcome::Refused, 404, "no such page"},
      {"a server error", server.Address("/broken"), WebOutcome::ServerError, 503, "down"},
      {"a redirect is not followed", server.Address("/moved"), WebOutcome::Refused, 302, ""},
      {"an answer too large", server.Address("/huge"), WebOutcome::BadReply, 0, ""},
      {"plain http", "http://127.0.0.1:" + std::to_string(server.port()) + "/ok.json", WebOutcome::NotSent, 0, ""},
      {"no host", "https:///ok.json", WebOutcome::NotSent, 0, ""},
      {"a user in front of the host", "https://me@127.0.0.1/ok.json", WebOutcome::NotSent, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebRequest get = WebRequest::Get(c.address);
    get.maxReplyBytes = 4000;
    const eng::WebReply r = Await(client, get);
    EXPECT_EQ(r.outcome, c.outcome) << eng::ToString(r.outcome) << ": " << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    // Compares two truth values: an error text must be there on every failure and must be absent
    // on success.
    EXPECT_EQ(r.error.empty(), c.outcome == WebOutcome::Success);
  }
  // Neither the redirect's target nor the http: address was asked for.
  int okRequests = 0;
  // Each comparison adds 0 or 1. The server saw the whole table, so the one hit expected is the
  // "success" case.
  for (const auto& got : server.received()) okRequests += got.path == "/ok.json";
  EXPECT_EQ(okRequests, 1);
}

TEST_F(WebRequestTest, AFormIsPostedUrlEncoded) {
  HttpsTestServer server;
  server.Reply("/form.php", 200, "");
  eng::HttpsWebClient client(server.caFile());
  // The note holds the form's own separators. Unescaped, "a&b=c ñ" would arrive as note=a and a
  // separate field b.
  const eng::WebReply r = Await(client, WebRequest::PostForm(server.Address("/form.php"),
                                                             {{"email", "ana+dm@example.org"},
                                                              {"origin", "com.Dunmarrow.Vellmora"},
                                                              {"note", "a&b=c ñ"}}));
  ASSERT_EQ(r.outcome, WebOutcome::Success) << r.error;
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].contentType, "application/x-www-form-urlencoded");
  // A multimap sorts by key, so this compares names and values but not the order in which the
  // fields were sent.
  const std::multimap<std::string, std::string> expected = {
      {"email", "ana+dm@example.org"}, {"origin", "com.Dunmarrow.Vellmora"}, {"note", "a&b=c ñ"}};
  EXPECT_EQ(got[0].form, expected);
  // A space becomes %20 rather than a plus sign, and ñ is escaped as its two UTF-8 bytes, C3 and
  // B1.
  EXPECT_EQ(eng::EncodeForm({{"a b", "x@y"}, {"k", "ñ"}}), "a%20b=x%40y&k=%C3%B1");
}

TEST_F(WebRequestTest, CertificatesAreChecked) {
  struct Case {
    const char* what;
    HttpsTestServer::Trust trust;
  };
  const Case cases[] = {
      {"an authority the client does not trust", HttpsTestServer::Trust::Untrusted},
      {"a trusted certificate for another host", HttpsTestServer::Trust::WrongHost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The certificate is chosen when the server is constructed, so each case needs a server of its
    // own, and a client made from that server's authority file.
    HttpsTestServer server(c.trust);
    server.Reply("/form.php", 200, "");
    eng::HttpsWebClient client(server.caFile());
    const eng::WebReply r =
        Await(client, WebRequest::PostForm(server.Address("/form.php"), {{"email", "ana@example.org"}}));
    EXPECT_EQ(r.outcome, WebOutcome::BadCertificate) << eng::ToString(r.outcome) << ": " << r.error;
    EXPECT_TRUE(server.received().empty());  // the form never reached the server
  }
  // The system's store does not know the test's authority either.
  HttpsTestServer server;
  server.Reply("/ok", 200, "");
  // No authority file is given here. The server is the same kind that the other tests reach
  // successfully, so the client's trust is the only thing that differs.
  eng::HttpsWebClient systemTrust;
  EXPECT_EQ(Await(systemTrust, WebRequest::Get(server.Address("/ok"))).outcome, WebOutcome::BadCertificate);
}

TEST_F(WebRequestTest, TimeoutAndUnreachable) {
  HttpsTestServer server;
  server.HoldReplies("/slow");
  eng::HttpsWebClient client(server.caFile());
  WebRequest slow = WebRequest::Get(server.Address("/slow"));
  // Seconds: the connection and its handshake are done long before, even on a
  // loaded machine; the held answer is what runs out the time.
  slow.timeoutSeconds = 2;
  const eng::WebReply late = Await(client, slow);
  EXPECT_EQ(late.outcome, WebOutcome::Timeout) << eng::ToString(late.outcome) << ": " << late.error;
  EXPECT_EQ(server.received().size(), 1u);  // it was sent, and held

  // The string outlives the inner block while the server does not: it is destroyed at the closing
  // brace, so the request below goes to a port where it no longer listens.
  std::string closedAddress;
  {
    HttpsTestServer gone;
    closedAddress = gone.Address("/ok");
  }
  const eng::WebReply none = Await(client, WebRequest::Get(closedAddress));
  EXPECT_EQ(none.outcome, WebOutcome::Unreachable) << eng::ToString(none.outcome) << ": " << none.error;
}

TEST_F(WebRequestTest, ErrorTextsHoldNoFormValueAndNoPath) {
  HttpsTestServer server;
  server.Reply("/no", 403, "");
  server.Reply("/broken", 500, "");
  eng::HttpsWebClient client(server.caFile());
  // The last path carries the secret in its query as well as in the form, and the server has no
  // such page, so a text that quoted the address would give it away.
  const char* paths[] = {"/no", "/broken", "/missing?apikey=SECRETKEY1"};
  for (const char* path : paths) {
    const eng::WebReply r = Await(client, WebRequest::PostForm(server.Address(path), {{"apikey", "SECRETKEY1"},
                                                                                     {"email", "ana@example.org"}}));
    SCOPED_TRACE(path);
    // An empty text would pass each of the "does not contain" checks below, so it has to be ruled
    // out first.
    ASSERT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(r.error.find("SECRETKEY1"), std::string::npos);
    EXPECT_EQ(r.error.find("ana@"), std::string::npos);
    EXPECT_EQ(r.error.find(path), std::string::npos);
  }
}

TEST_F(WebRequestTest, AResetForgetsTheRequestsInFlight) {
  HttpsTestServer server;
  server.Reply("/ok", 200, "");
  eng::HttpsWebClient client(server.caFile());
  int calls = 0;
  client.Send(WebRequest::Get(server.Address("/ok")), [&](const eng::WebReply&) { ++calls; });
  // Queues a reply directly, without any client or network, so the reset is tried on both ways
  // into the same queue.
  eng::DeliverWebReply([&](const eng::WebReply&) { ++calls; }, {});
  client.WaitIdle();
  EXPECT_EQ(eng::PendingWebReplies(), 2u);  // both answers wait for a frame
  eng::Engine::Reset();
  EXPECT_EQ(eng::PendingWebReplies(), 0u);
  // Had the reset kept either callback, these frames would have run it and raised the count.
  eng::Engine::RunFrames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(server.received().size(), 1u);  // the request did go out
}

}  // namespace
