#include "test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Certificate = std::unique_ptr<X509, X509Free>;

constexpr long kValiditySeconds = 24L * 60 * 60;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what + " failed");
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key generation");
  return key;
}

void SetRandomSerial(X509* cert) {
  unsigned char bytes[16];
  Check(RAND_bytes(bytes, sizeof bytes) == 1, "RAND_bytes");
  bytes[0] &= 0x7f;  // a positive serial
  BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
  Check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr, "serial");
  BN_free(number);
}

void SetSubject(X509* cert, const char* common_name) {
  X509_NAME* name = X509_get_subject_name(cert);
  Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("VexaKey tests"), -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0) == 1,
        "subject name");
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Check(extension != nullptr && X509_add_ext(cert, extension, -1) == 1, "certificate extension");
  X509_EXTENSION_free(extension);
}

// A certificate for `key` with its subject, validity and serial; not yet signed.
Certificate NewCertificate(EVP_PKEY* key, const char* common_name) {
  Certificate cert(X509_new());
  Check(cert != nullptr && X509_set_version(cert.get(), X509_VERSION_3) == 1, "X509_new");
  SetRandomSerial(cert.get());
  Check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kValiditySeconds) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) != nullptr,
        "validity");
  SetSubject(cert.get(), common_name);
  Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  return cert;
}

Certificate NewAuthority(EVP_PKEY* key) {
  Certificate cert = NewCertificate(key, "VexaKey Test CA");
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1, "issuer name");
  AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(cert.get(), key, EVP_sha256()) > 0, "signing the authority");
  return cert;
}

std::string SubjectAltNames(const CertificateNames& names) {
  std::string text;
  for (const auto& ip : names.ip_addresses) text += (text.empty() ? "IP:" : ",IP:") + ip;
  for (const auto& dns : names.dns_names) text += (text.empty() ? "DNS:" : ",DNS:") + dns;
  return text;
}

Certificate NewServerCertificate(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, const CertificateNames& names) {
  Certificate cert = NewCertificate(key, "VexaKey Test Server");
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) == 1, "issuer name");
  AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
  AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
  AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
  const std::string alt_names = SubjectAltNames(names);
  if (!alt_names.empty()) AddExtension(cert.get(), issuer, NID_subject_alt_name, alt_names);
  Check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "signing the server certificate");
  return cert;
}

std::unique_ptr<std::FILE, FileClose> OpenForWriting(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "w"));
  Check(file != nullptr, "opening a certificate file");
  return file;
}

void WriteCertificate(const std::filesystem::path& path, X509* cert) {
  Check(PEM_write_X509(OpenForWriting(path).get(), cert) == 1, "writing a certificate");
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
  Check(PEM_write_PrivateKey(OpenForWriting(path).get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "writing a key");
}

}  // namespace

TestCertificates::TestCertificates(const CertificateNames& names) {
  const Key ca_key = NewKey();
  const Certificate ca = NewAuthority(ca_key.get());
  const Key server_key = NewKey();
  const Certificate server = NewServerCertificate(server_key.get(), ca.get(), ca_key.get(), names);
  WriteCertificate(ca_file(), ca.get());
  WriteCertificate(certificate_file(), server.get());
  WriteKey(key_file(), server_key.get());
}

}  // namespace test_support
