// The emulator's CA and server certificate: made when missing, kept while they fit,
// the server certificate made anew for other addresses.
#include "certificates.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "temp_dir.h"

namespace vexakey::router_emulator {
namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

X509Ptr Load(const std::filesystem::path& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  X509* cert = file ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
  if (file) std::fclose(file);
  return X509Ptr(cert, X509_free);
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Verifies `server` against `ca` alone, for the IP address `address`, as a TLS client does.
bool Verifies(const std::filesystem::path& ca, const std::filesystem::path& server, const char* address) {
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
  const X509Ptr authority = Load(ca), leaf = Load(server);
  if (!authority || !leaf || X509_STORE_add_cert(store.get(), authority.get()) != 1) return false;
  if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), nullptr) != 1) return false;
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set1_ip_asc(param, address);
  X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
  return X509_verify_cert(context.get()) == 1;
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 0777;
}

class CertificatesTest : public ::testing::Test {
 protected:
  CertificateFiles Ensure(const std::vector<std::string>& addresses) {
    CertificateFiles files;
    std::string error;
    EXPECT_TRUE(EnsureCertificates(dir_.path() / "certs", addresses, files, error)) << error;
    return files;
  }
  test_support::TempDir dir_;
};

TEST_F(CertificatesTest, ServerCertificateIsIssuedForEveryListenAddress) {
  const CertificateFiles files = Ensure({"127.0.0.5", "127.0.0.6"});
  EXPECT_TRUE(Verifies(files.ca_cert, files.server_cert, "127.0.0.5"));
  EXPECT_TRUE(Verifies(files.ca_cert, files.server_cert, "127.0.0.6"));
  EXPECT_FALSE(Verifies(files.ca_cert, files.server_cert, "127.0.0.7"));
  EXPECT_FALSE(Verifies(files.server_cert, files.server_cert, "127.0.0.5"));  // only through the CA
}

TEST_F(CertificatesTest, PrivateKeysAreTheOwnersOnly) {
  const CertificateFiles files = Ensure({"127.0.0.5"});
  EXPECT_EQ(ModeOf(files.ca_key), 0600u);
  EXPECT_EQ(ModeOf(files.server_key), 0600u);
}

TEST_F(CertificatesTest, FittingCertificatesAreKept) {
  const CertificateFiles first = Ensure({"127.0.0.5"});
  const std::string ca = Read(first.ca_cert), server = Read(first.server_cert);
  const CertificateFiles second = Ensure({"127.0.0.5"});
  EXPECT_EQ(Read(second.ca_cert), ca);
  EXPECT_EQ(Read(second.server_cert), server);
}

TEST_F(CertificatesTest, AnotherAddressGetsANewServerCertificateFromTheSameCa) {
  const CertificateFiles first = Ensure({"127.0.0.5"});
  const std::string ca = Read(first.ca_cert), server = Read(first.server_cert);
  const CertificateFiles second = Ensure({"127.0.0.8"});
  EXPECT_EQ(Read(second.ca_cert), ca);
  EXPECT_NE(Read(second.server_cert), server);
  EXPECT_TRUE(Verifies(second.ca_cert, second.server_cert, "127.0.0.8"));
}

TEST_F(CertificatesTest, DamagedFilesAreMadeAnew) {
  const CertificateFiles first = Ensure({"127.0.0.5"});
  std::ofstream(first.ca_key) << "not a key";
  const std::string old_ca = Read(first.ca_cert);
  const CertificateFiles second = Ensure({"127.0.0.5"});
  EXPECT_NE(Read(second.ca_cert), old_ca);
  EXPECT_TRUE(Verifies(second.ca_cert, second.server_cert, "127.0.0.5"));
}

TEST_F(CertificatesTest, CertificateLineIsTheDerInBase64) {
  const CertificateFiles files = Ensure({"127.0.0.5"});
  const std::string line = CertificateLine(files.ca_cert);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.find_first_of("\r\n,&"), std::string::npos);
  EXPECT_LE(line.size(), 1499u);  // what the client keeps of it
  std::vector<unsigned char> der(line.size());
  const int length = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(line.data()),
                                     static_cast<int>(line.size()));
  ASSERT_GT(length, 0);
  const unsigned char* cursor = der.data();
  X509Ptr decoded(d2i_X509(nullptr, &cursor, length), X509_free);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(X509_cmp(decoded.get(), Load(files.ca_cert).get()), 0);
  EXPECT_EQ(CertificateLine(dir_.path() / "missing.pem"), "");
}

TEST_F(CertificatesTest, PublishedTrustFileIsTheCaCertificate) {
  const CertificateFiles files = Ensure({"127.0.0.5"});
  std::string error;
  const auto trust = dir_.path() / "getweb-trust.pem";
  std::ofstream(trust) << "old";
  ASSERT_TRUE(PublishFile(files.ca_cert, trust, error)) << error;
  EXPECT_EQ(Read(trust), Read(files.ca_cert));
  EXPECT_FALSE(PublishFile(files.ca_cert, dir_.path() / "no" / "such" / "dir.pem", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace vexakey::router_emulator