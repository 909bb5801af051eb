#pragma once
// A web service on this machine for the tests of the game's HTTPS requests:
// a cpp-httplib SSLServer on a loopback port of its own (port 0: the system
// picks a free one), answering each path as the test scripts it.
//
// Guarantees:
// - its certificate is made for this server alone by a throw-away authority
//   (in memory; only the authority's PEM is written, to the test's own temp
//   folder, for the client to trust); nothing of the machine's trust store is
//   touched;
// - Trust::Untrusted serves a certificate signed by a second authority that
//   the client is never told of (the bad-certificate case); Trust::WrongHost
//   one of the trusted authority made for another host name;
// - every request is recorded (method, path, content type, parsed form
//   fields, body) before its handler runs;
// - a path nobody scripted answers 404;
// - a handler that holds (HoldReplies) waits until Release() or the server's
//   end, so a time-out test never sleeps on the wall clock itself;
// - the destructor releases held handlers, stops the server and joins it.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

namespace https_detail {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("cannot make a certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `commonName`, signed by `issuer` (itself when none).
inline Cert MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                            bool authority, const std::string& altNames, long serial) {
  Cert cert(X509_new());
  X509* x = cert.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509* signer = issuer ? issuer : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  AddExtension(x, signer, NID_subject_key_identifier, "hash");
  if (authority) {
    AddExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(x, signer, NID_basic_constraints, "CA:FALSE");
    AddExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(x, signer, NID_ext_key_usage, "serverAuth");
    AddExtension(x, signer, NID_subject_alt_name, altNames.c_str());
  }
  if (X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign");
  return cert;
}

inline std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, size_t(n));
  BIO_free(bio);
  return pem;
}

// A certificate authority and a server certificate it signed.
struct Chain {
  Key authorityKey{EVP_EC_gen("P-256")};
  Cert authority;
  Key serverKey{EVP_EC_gen("P-256")};
  Cert server;

  Chain(const std::string& name, const std::string& serverAltNames) {
    authority = MakeCertificate(authorityKey.get(), name, nullptr, nullptr, true, "", 1);
    server = MakeCertificate(serverKey.get(), "localhost", authority.get(), authorityKey.get(), false,
                             serverAltNames, 2);
  }
};

}  // namespace https_detail

class HttpsTestServer {
 public:
  enum class Trust { Trusted, Untrusted, WrongHost };

  struct Received {
    std::string method;
    std::string path;
    std::string contentType;
    std::multimap<std::string, std::string> form;
    std::string body;
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpsTestServer(Trust trust = Trust::Trusted)
      : trusted_("Vellmora test authority", "IP:127.0.0.1,DNS:localhost"),
        stranger_("Stranger authority", "IP:127.0.0.1,DNS:localhost"),
        otherHost_("Vellmora test authority", "DNS:other.example") {
    // The one the client trusts signs the wrong-host certificate too.
    otherHost_.server = https_detail::MakeCertificate(otherHost_.serverKey.get(), "other.example",
                                                      trusted_.authority.get(), trusted_.authorityKey.get(), false,
                                                      "DNS:other.example", 3);
    const https_detail::Chain& served =
        trust == Trust::Trusted ? trusted_ : trust == Trust::Untrusted ? stranger_ : otherHost_;
    server_ = std::make_unique<httplib::SSLServer>(served.server.get(), served.serverKey.get());
    if (!server_->is_valid()) throw std::runtime_error("the test server cannot start");

    folder_ = OwnTempDir("https-test-server");
    std::filesystem::create_directories(folder_);
    caFile_ = (folder_ / "authority.pem").string();
    std::ofstream(caFile_) << https_detail::Pem(trusted_.authority.get());

    const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        Received r{req.method, req.path, req.get_header_value("Content-Type"), {}, req.body};
        for (const auto& [k, v] : req.params) r.form.emplace(k, v);
        received_.push_back(std::move(r));
        auto it = handlers_.find(req.path);
        if (it != handlers_.end()) handler = it->second;
      }
      if (!handler) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
        return;
      }
      handler(req, res);
    };
    server_->Get(".*", dispatch);
    server_->Post(".*", dispatch);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server cannot bind a port");
    // Bound and listening already: a request sent from here on waits for the accept.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost (and the join would wait for ever).
    while (!server_->is_running()) std::this_thread::yield();
  }

  ~HttpsTestServer() {
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:<port>"; with `path`, the page's address.
  std::string Origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string Address(const std::string& path) const { return Origin() + path; }
  // The PEM file of the authority to trust (the one that signs Trusted and WrongHost).
  const std::string& caFile() const { return caFile_; }

  // `path` answers with `status`, `body` and `contentType`.
  void Reply(const std::string& path, int status, std::string body, std::string contentType = "application/json") {
    Handle(path, [status, body = std::move(body), contentType](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, contentType.c_str());
    });
  }
  void Handle(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }
  // `path` holds its answer until Release() (or the server's end), then answers 200.
  void HoldReplies(const std::string& path) {
    Handle(path, [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      released_cv_.wait(lock, [this] { return released_; });
      res.status = 200;
      res.set_content("{}", "application/json");
    });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }

  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  https_detail::Chain trusted_;
  https_detail::Chain stranger_;
  https_detail::Chain otherHost_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::filesystem::path folder_;
  std::string caFile_;
  int port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::map<std::string, Handler> handlers_;
  std::vector<Received> received_;
};

}  // namespace testsupport
