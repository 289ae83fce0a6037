/*
 * Builds short-lived X.509 certificates with OpenSSL and hands them out as PEM files or as
 * one-line base64 texts. NewCertificate fills in what all of them share; its callers then add the
 * issuer and extensions and sign last, because the signature covers everything set before it.
 * Check turns an OpenSSL or file failure into an exception, and Line does the encoding for every
 * function that returns a text.
 */
#include "test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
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

// One day, applied both ways from now: a certificate is valid from 24 hours before its making
// until 24 hours after.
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
  // The bytes are read as big-endian, so bytes[0] is the top one: with its high bit cleared, 0x9A
  // becomes 0x1A and the serial has at most 127 bits.
  BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
  Check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr, "serial");
  BN_free(number);
}

void SetSubject(X509* cert, const char* common_name) {
  // This points into the certificate, so the entries are added in place and nothing is freed here.
  // In the calls below, the first -1 means a NUL-terminated text, the second appends, and 0 starts
  // a new name component.
  X509_NAME* name = X509_get_subject_name(cert);
  Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("VexaKey tests"), -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0) == 1,
        "subject name");
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  // The context lets a value refer to the certificates: "hash" is computed from the public key of
  // `cert`, and "keyid" is read from `issuer`. Both must therefore be filled in before this call.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Check(extension != nullptr && X509_add_ext(cert, extension, -1) == 1, "certificate extension");
  // X509_add_ext stored a copy, so this one is still ours to free.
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
  // Server certificates take their authority key identifier from this one, so it has to be present
  // before the authority issues any.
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
  Certificate cert = NewCertificate(key, names.common_name.c_str());
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) == 1, "issuer name");
  AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
  AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
  // With "always" the extension fails, and Check throws, if the issuer has no subject key
  // identifier to copy.
  AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
  const std::string alt_names = SubjectAltNames(names);
  // Without names the extension is left out, not added empty.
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
  // The temporary file handle lives until the end of the full expression, so the file is closed
  // only after the PEM text is written.
  Check(PEM_write_X509(OpenForWriting(path).get(), cert) == 1, "writing a certificate");
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
  // No cipher and no passphrase: the key is stored unencrypted, so a server can load it without a
  // prompt.
  Check(PEM_write_PrivateKey(OpenForWriting(path).get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "writing a key");
}

std::unique_ptr<std::FILE, FileClose> OpenForReading(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "r"));
  Check(file != nullptr, "opening a certificate file");
  return file;
}

// The DER form in base64 on one line.
std::string Line(X509* cert) {
  // A null pointer makes i2d_X509 allocate the buffer itself, which is why it is released with
  // OPENSSL_free.
  unsigned char* der = nullptr;
  const int length = i2d_X509(cert, &der);
  Check(length > 0, "encoding a certificate");
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a NUL:
  // 500 bytes need 4 * 167 + 1 = 669. The resize below drops the NUL again.
  std::string text(static_cast<std::size_t>(4 * ((length + 2) / 3)) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), der, length);
  OPENSSL_free(der);
  Check(written > 0, "base64");
  text.resize(static_cast<std::size_t>(written));
  return text;
}

}  // namespace

std::string CertificateLine(const std::filesystem::path& pem_file) {
  const Certificate cert(PEM_read_X509(OpenForReading(pem_file).get(), nullptr, nullptr, nullptr));
  Check(cert != nullptr, "reading a certificate");
  return Line(cert.get());
}

std::string SampleCertificateLine(const CertificateNames& names) {
  const Key key = NewKey();
  const Certificate cert = NewCertificate(key.get(), "VexaKey Test Router");
  // Issuer and subject are the same name and the certificate's own key signs it, which makes it
  // self-signed. Unlike NewAuthority, this adds no basic constraints or key usage.
  Check(X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1, "issuer name");
  const std::string alt_names = SubjectAltNames(names);
  if (!alt_names.empty()) AddExtension(cert.get(), cert.get(), NID_subject_alt_name, alt_names);
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing a sample certificate");
  return Line(cert.get());
}

std::string IssuedCertificateLine(const std::filesystem::path& ca_file, const std::filesystem::path& ca_key_file,
                                  const CertificateNames& names) {
  const Certificate ca(PEM_read_X509(OpenForReading(ca_file).get(), nullptr, nullptr, nullptr));
  const Key ca_key(PEM_read_PrivateKey(OpenForReading(ca_key_file).get(), nullptr, nullptr, nullptr));
  Check(ca != nullptr && ca_key != nullptr, "reading the authority");
  const Key key = NewKey();
  // The new private key is dropped on return; only the certificate text leaves, so it serves for
  // comparing and parsing, not for running a server.
  return Line(NewServerCertificate(key.get(), ca.get(), ca_key.get(), names).get());
}

std::string PresentedCertificateLine(const std::string& address, int port) {
  const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
  Check(context != nullptr, "SSL_CTX_new");
  const std::unique_ptr<BIO, decltype(&BIO_free_all)> connection(BIO_new_ssl_connect(context.get()), &BIO_free_all);
  Check(connection != nullptr, "BIO_new_ssl_connect");
  const std::string target = address + ":" + std::to_string(port);
  BIO_set_conn_hostname(connection.get(), target.c_str());
  // This both connects and does the TLS handshake. A client context does not verify the peer by
  // default, so an unknown authority does not stop it; a refused connection gives "", while the
  // setup failures above throw.
  if (BIO_do_connect(connection.get()) <= 0) return {};
  SSL* ssl = nullptr;
  BIO_get_ssl(connection.get(), &ssl);
  // The SSL object belongs to the connection, but get1 returns a reference of our own, which
  // Certificate releases.
  const Certificate peer(ssl ? SSL_get1_peer_certificate(ssl) : nullptr);
  return peer ? Line(peer.get()) : std::string();
}

TestCertificates::TestCertificates(const CertificateNames& names) {
  const Key ca_key = NewKey();
  const Certificate ca = NewAuthority(ca_key.get());
  const Key server_key = NewKey();
  const Certificate server = NewServerCertificate(server_key.get(), ca.get(), ca_key.get(), names);
  // The authority's private key is not written, so nothing more can be issued from this directory
  // once the constructor returns.
  WriteCertificate(ca_file(), ca.get());
  WriteCertificate(certificate_file(), server.get());
  WriteKey(key_file(), server_key.get());
}

}  // namespace test_support
