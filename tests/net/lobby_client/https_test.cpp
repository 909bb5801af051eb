// https: the client verifies the service's certificate. A service whose
// certificate nobody vouches for is unreachable; trusted, it answers.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "client_fixture.h"

namespace nettest {
namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  // The version field counts from zero, so 2 means X.509 v3, the version that may carry the
  // extensions added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // A client that connects to an IP address matches it against the IP entries of subjectAltName,
  // and CA:TRUE lets the certificate stand as its own issuer when it is given as the trusted CA
  // file.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    ASSERT_NE(ext, nullptr);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  FILE* f = std::fopen(certFile.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(keyFile.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}

class HttpsTest : public ::testing::Test {
 protected:
  // The order matters: the PEM files must exist before SSLServer loads them in its constructor,
  // and the port is bound before the thread starts, so `port` is set when the test body builds its
  // address.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("vellmora-nethttps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    WriteCertificate(dir / "cert.pem", dir / "key.pem");
    server = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    ASSERT_TRUE(server->is_valid());
    server->Post("/v1/auth.signIn", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Ok({{"playerId", "P1"}, {"token", "t"}, {"expiresIn", 3600}}).dump(), "application/json");
    });
    port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
  }
  // stop() makes listen_after_bind() return, which lets join() finish; the thread uses `server`,
  // so it has to end before the fixture's members go.
  void TearDown() override {
    server->stop();
    thread.join();
    std::filesystem::remove_all(dir);
  }

  // Signs in through https with `caCertFile` trusted; the error, if any.
  std::optional<net::LobbyServiceError> SignIn(const std::string& caCertFile) {
    auto address = net::ServiceAddress::Parse("https://127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(address);
    net::LobbyClient client(net::MakeHttpBackend(*address, {8, 1, caCertFile}), {dir / "online_install", 8.0, {}});
    std::optional<net::LobbyServiceError> error;
    bool ok = false;
    client.Initialize("Ann");
    client.SignInAnonymouslyAsync().Then([&] { ok = true; }, [&](const net::LobbyServiceError& e) { error = e; });
    // 2000 rounds of 5 ms make at least 10 seconds of waiting, more than the 8.0 timeout given to
    // the client, so a silent service ends as an error before the loop runs out.
    for (int i = 0; i < 2000 && !ok && !error; ++i) {  // a bounded wait for the real socket
      client.Pump();
      if (!ok && !error) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Without this check a wait that ran out would return an empty optional, which the caller
    // reads as a successful sign-in.
    EXPECT_TRUE(ok || error);
    return error;
  }

  std::filesystem::path dir;
  std::unique_ptr<httplib::SSLServer> server;
  int port = 0;
  std::thread thread;
};

TEST_F(HttpsTest, AnUntrustedCertificateIsRefusedAndATrustedOneAnswers) {
  auto refused = SignIn("");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::Reason::kUnreachable);
  auto trusted = SignIn((dir / "cert.pem").string());
  // The message is read only when the expectation fails, which is when the optional holds an
  // error.
  EXPECT_FALSE(trusted) << trusted->message;
}

}  // namespace
}  // namespace nettest
