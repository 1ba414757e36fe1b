// TLS must be verified: a server whose certificate no trusted authority signed is refused,
// and so is a trusted certificate for another host name.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/net/WebClient.h"
#include "support/LoopbackServer.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A self-signed certificate for the address 127.0.0.1 only, written as PEM files.
struct SelfSigned {
    fs::path dir, cert, key;

    SelfSigned() {
        char name[] = "/tmp/orvanta-tls-XXXXXX";
        dir = ::mkdtemp(name);
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, the version that allows
        // extensions.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        // Starts an hour in the past, so a small clock difference does not make the certificate
        // not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
        X509_set_pubkey(x, pkey);
        X509_NAME* subject = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // it self-signed.
        X509_set_issuer_name(x, subject);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // The alternative name holds only the IP address, so "localhost" does not match it.
        // CA:TRUE lets the certificate stand as its own authority when a client is given it as a
        // CA bundle.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, so the extension made here still has to be freed.
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers all the fields and extensions above, so signing has to come last.
        X509_sign(x, pkey, EVP_sha256());
        FILE* f = std::fopen(cert.c_str(), "w");
        PEM_write_X509(f, x);
        std::fclose(f);
        f = std::fopen(key.c_str(), "w");
        PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        X509_free(x);
        EVP_PKEY_free(pkey);
    }
    ~SelfSigned() { fs::remove_all(dir); }
};

class TlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // certs_ is a member and has written its files before SetUp runs. TearDown stops the
        // server before the directory is removed.
        server_.emplace(certs_.cert.c_str(), certs_.key.c_str());
        ASSERT_TRUE(server_->server.is_valid());
        server_->server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        server_->Start();
    }
    void TearDown() override { server_.reset(); }

    // Runs one request to its end. The callback fills got while Poll is called, so the loop has to
    // keep polling. After 15 seconds it records a failure and returns a default response, so
    // callers can still read the fields.
    engine::WebResponse Fetch(engine::WebClientOptions options, const std::string& host) {
        engine::WebClient client(options);
        std::optional<engine::WebResponse> got;
        client.Get("https://" + host + ":" + std::to_string(server_->Port()) + "/text",
                   [&](const engine::WebResponse& r) { got = r; });
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (!got && std::chrono::steady_clock::now() < end) {
            client.Poll();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_TRUE(got.has_value());
        return got.value_or(engine::WebResponse{});
    }

    SelfSigned certs_;
    std::optional<BasicLoopbackServer<httplib::SSLServer>> server_;
};

TEST_F(TlsTest, UntrustedCertificateIsRefused) {
    auto r = Fetch({}, "127.0.0.1");
    EXPECT_FALSE(r.success);
    // No HTTP status exists, because the handshake fails before a request is answered.
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
}

TEST_F(TlsTest, TrustedCertificateIsAcceptedOnlyForItsOwnHost) {
    engine::WebClientOptions trusting;
    // The server's own certificate becomes the trusted authority, so only the host name can still
    // cause a refusal.
    trusting.caBundlePath = certs_.cert.string();
    auto ok = Fetch(trusting, "127.0.0.1");
    EXPECT_TRUE(ok.success) << ok.error;
    EXPECT_EQ(ok.body, "secret");

    auto otherName = Fetch(trusting, "localhost");  // same server, a name the certificate lacks
    EXPECT_FALSE(otherName.success);
    EXPECT_NE(otherName.error.find("certificate"), std::string::npos) << otherName.error;
    EXPECT_TRUE(otherName.body.empty());
}

}  // namespace
