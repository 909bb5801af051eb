// The HTTP front over TLS: with a certificate it serves beyond loopback, a
// client that trusts the certificate signs in, one that does not is refused;
// a certificate file that cannot be read stops Start with a reason.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "online/http_front.h"
#include "online/memory_store.h"
#include "online/service.h"

namespace {

using online::Json;

// A self-signed certificate for 127.0.0.1, written as PEM files in a scratch folder.
struct SelfSigned {
  // The process id keeps test processes running side by side out of each other's folder. dir must
  // be declared before cert and key, whose initializers use it.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vellmora-tls-" + std::to_string(getpid()));
  std::string cert = (dir / "cert.pem").string();
  std::string key = (dir / "key.pem").string();

  SelfSigned() {
    std::filesystem::create_directories(dir);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions
    // such as the one added below.
    X509_set_version(x509.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1);
    // Validity starts a minute in the past, so the certificate is already valid when the handshake
    // checks it, and it ends an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), 3600);
    X509_set_pubkey(x509.get(), pkey.get());
    X509_NAME* name = X509_get_subject_name(x509.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the key pair signs its own certificate, so a
    // client can use this one file as its trust root.
    X509_set_issuer_name(x509.get(), name);
    // The client connects by IP address, so the address goes into the certificate as an IP entry
    // for it to be matched against.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(x509.get(), san, -1);
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers the fields set above; a later change would
    // break it.
    X509_sign(x509.get(), pkey.get(), EVP_sha256());
    FILE* f = std::fopen(cert.c_str(), "w");
    PEM_write_X509(f, x509.get());
    std::fclose(f);
    f = std::fopen(key.c_str(), "w");
    // No cipher and no passphrase: the key is written in plain PEM, so the server can load it
    // without a prompt.
    PEM_write_PrivateKey(f, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
  }
  ~SelfSigned() { std::filesystem::remove_all(dir); }
};

online::ServiceConfig Config() {
  online::ServiceConfig config;
  config.key = "the test key, sixteen bytes or more";
  return config;
}

TEST(TlsFrontTest, ServesBeyondLoopbackWithACertificateAndClientsVerifyIt) {
  SelfSigned files;
  online::RealClock clock;
  online::MemoryStore store(clock);
  online::Service service(store, clock, Config());
  online::HttpOptions options;
  // Without a certificate Start refuses this address, as the plain HTTP test shows.
  options.host = "0.0.0.0";
  options.port = 0;
  options.tlsCert = files.cert;
  options.tlsKey = files.key;
  online::HttpFront front(service, options);
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;

  httplib::SSLClient trusting("127.0.0.1", front.port());
  trusting.set_ca_cert_path(files.cert.c_str());
  trusting.enable_server_certificate_verification(true);
  auto signIn = trusting.Post("/v1/auth.signIn", Json{{"installSecret", std::string(43, 't')}, {"profileName", "Tia"}}.dump(),
                              "application/json");
  ASSERT_TRUE(signIn) << httplib::to_string(signIn.error());
  EXPECT_EQ(signIn->status, 200);
  EXPECT_TRUE(Json::parse(signIn->body)["ok"].get<bool>());

  httplib::SSLClient doubting("127.0.0.1", front.port());
  doubting.enable_server_certificate_verification(true);
  doubting.set_ca_cert_path("/nonexistent");
  // An empty result means no HTTP response arrived at all, not an error status from the server.
  EXPECT_FALSE(doubting.Get("/v1/health")) << "an unknown certificate is refused";
  front.Stop();
}

TEST(TlsFrontTest, AnUnreadableCertificateOrAHalfPairIsRefused) {
  online::RealClock clock;
  online::MemoryStore store(clock);
  online::Service service(store, clock, Config());
  online::HttpOptions options;
  options.port = 0;
  options.tlsCert = "/nonexistent/cert.pem";
  options.tlsKey = "/nonexistent/key.pem";
  std::string error;
  EXPECT_FALSE(online::HttpFront(service, options).Start(&error));
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
  // The certificate path still does not exist, but the message must now name the missing option:
  // the pair is checked for completeness before the unreadable file is reported.
  options.tlsKey.clear();
  EXPECT_FALSE(online::HttpFront(service, options).Start(&error));
  EXPECT_NE(error.find("--tls-key"), std::string::npos) << error;
}

}  // namespace
