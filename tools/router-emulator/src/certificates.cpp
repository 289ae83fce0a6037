/*
 * Keeps a small certificate authority and a server certificate signed by it in one directory,
 * reusing what is there while it still fits. EnsureCertificates loads the authority or issues a
 * new one, then checks the server pair against it and the wanted addresses, and reissues that pair
 * if any check fails. Failure inside travels as an Issued with null pointers, so callers test its
 * cert. The remaining functions export a certificate as base64 text or copy a file to another
 * place.
 */
#include "certificates.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "vexakey/base/atomic_file.h"
#include "vexakey/base/base64.h"

namespace vexakey::router_emulator {

namespace {

constexpr long kDaySeconds = 24L * 60 * 60;
constexpr long kValidDays = 3650;

// One deleter for all the OpenSSL types held here; overload resolution picks the matching free
// function.
struct OpenSslFree {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using X509Ptr = std::unique_ptr<X509, OpenSslFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using BioPtr = std::unique_ptr<BIO, OpenSslFree>;

struct Issued {
  X509Ptr cert;
  KeyPtr key;
};

// Null when the file cannot be opened or holds no PEM certificate, so a missing file and a damaged
// one look alike to callers.
X509Ptr ReadCertificate(const std::filesystem::path& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

KeyPtr ReadKey(const std::filesystem::path& path) {
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// X509_cmp_current_time gives 0 on an unreadable time, which therefore counts as expired.
bool StillValid(const X509* cert) { return X509_cmp_current_time(X509_get0_notAfter(cert)) > 0; }

// The context lets values such as "hash" and "keyid" be computed from the subject and issuer
// certificates, so their keys must be set beforehand. X509_add_ext stores a copy, which is why the
// local extension is still freed here.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, OpenSslFree> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

bool SetSerialAndValidity(X509* cert) {
  std::unique_ptr<BIGNUM, OpenSslFree> serial(BN_new());
  // 127 random bits keep the serial positive and within 16 bytes. The start of validity lies one
  // day back, so a client whose clock runs somewhat behind still accepts a fresh certificate.
  return serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
         BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr &&
         X509_gmtime_adj(X509_getm_notBefore(cert), -kDaySeconds) != nullptr &&
         X509_gmtime_adj(X509_getm_notAfter(cert), kValidDays * kDaySeconds) != nullptr;
}

bool SetSubject(X509* cert, const char* common_name) {
  X509_NAME* name = X509_get_subject_name(cert);
  return X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>("VexaKey router emulator"), -1, -1,
                                    0) == 1 &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                                    -1, 0) == 1;
}

// A new key pair and a certificate for it, signed by `issuer` (itself when null).
Issued Issue(const char* common_name, const Issued* issuer,
             const std::vector<std::pair<int, std::string>>& extensions) {
  Issued made{X509Ptr(X509_new()), KeyPtr(EVP_EC_gen("P-256"))};
  X509* cert = made.cert.get();
  if (!cert || !made.key) return {};
  // Without an issuer the certificate stands in as its own, which makes it self-signed. The
  // subject must then be set before the issuer name is copied from it.
  X509* issuer_cert = issuer ? issuer->cert.get() : cert;
  EVP_PKEY* issuer_key = issuer ? issuer->key.get() : made.key.get();
  bool ok = X509_set_version(cert, X509_VERSION_3) == 1 && SetSerialAndValidity(cert) &&
            SetSubject(cert, common_name) && X509_set_issuer_name(cert, X509_get_subject_name(issuer_cert)) == 1 &&
            X509_set_pubkey(cert, made.key.get()) == 1;
  // Runs after X509_set_pubkey because the subject key identifier is a hash of that key. For a
  // self-signed certificate the issuer context is the same object.
  for (const auto& [nid, value] : extensions) ok = ok && AddExtension(cert, issuer_cert, nid, value.c_str());
  // Signing comes last, since the signature covers every field and extension set above.
  ok = ok && X509_sign(cert, issuer_key, EVP_sha256()) > 0;
  return ok ? std::move(made) : Issued{};
}

Issued IssueAuthority() {
  return Issue("VexaKey router emulator CA", nullptr,
               {{NID_basic_constraints, "critical,CA:TRUE"},
                {NID_key_usage, "critical,keyCertSign,cRLSign"},
                {NID_subject_key_identifier, "hash"}});
}

Issued IssueServer(const Issued& authority, const std::vector<std::string>& addresses) {
  std::string names;
  // Two addresses A and B give "IP:A,IP:B", the list form that the subject alternative name
  // extension parses.
  for (const std::string& address : addresses) names += (names.empty() ? "IP:" : ",IP:") + address;
  return Issue(addresses.empty() ? "router" : addresses.front().c_str(), &authority,
               {{NID_basic_constraints, "critical,CA:FALSE"},
                {NID_key_usage, "critical,digitalSignature"},
                {NID_ext_key_usage, "serverAuth"},
                {NID_subject_alt_name, names},
                {NID_subject_key_identifier, "hash"},
                {NID_authority_key_identifier, "keyid"}});
}

// The PEM text `write` puts in a memory buffer, written to `path` whole or not at all.
template <typename Writer>
bool SavePem(const std::filesystem::path& path, const base::AtomicWrite& how, Writer write) {
  const std::unique_ptr<BIO, OpenSslFree> buffer(BIO_new(BIO_s_mem()));
  if (!buffer || write(buffer.get()) != 1) return false;
  char* data = nullptr;
  // The pointer leads into the BIO's own memory, so it must be used and wiped before the buffer is
  // freed at return.
  const long length = BIO_get_mem_data(buffer.get(), &data);
  const bool saved =
      length > 0 && base::WriteFileAtomically(path, std::string_view(data, static_cast<std::size_t>(length)),
                                                       how) == 0;
  OPENSSL_cleanse(data, static_cast<std::size_t>(std::max(length, 0L)));
  return saved;
}

bool Save(const Issued& issued, const std::filesystem::path& cert_path, const std::filesystem::path& key_path) {
  // The key goes first, and the certificate is written only if that worked. Should the second
  // write fail, the new key no longer matches an older certificate, and the next
  // X509_check_private_key rejects the pair so that it is issued again.
  return SavePem(key_path, {.mode = 0600, .secret = true},
                 [&](BIO* out) {
                   // No cipher is given, so the key is stored unencrypted and relies on the 0600
                   // mode.
                   return PEM_write_bio_PrivateKey(out, issued.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                 }) &&
         SavePem(cert_path, {.mode = 0644}, [&](BIO* out) { return PEM_write_bio_X509(out, issued.cert.get()); });
}

// All or nothing: a missing file, a key that does not belong to the certificate or an expired
// certificate gives an empty Issued, which makes EnsureCertificates create a new authority.
Issued LoadAuthority(const CertificateFiles& files) {
  Issued authority{ReadCertificate(files.ca_cert), ReadKey(files.ca_key)};
  if (!authority.cert || !authority.key || X509_check_private_key(authority.cert.get(), authority.key.get()) != 1 ||
      !StillValid(authority.cert.get())) {
    return {};
  }
  return authority;
}

bool ServerUsable(const CertificateFiles& files, const Issued& authority, const std::vector<std::string>& addresses) {
  const X509Ptr cert = ReadCertificate(files.server_cert);
  const KeyPtr key = ReadKey(files.server_key);
  // X509_verify checks only the signature against the authority's key, hence the separate expiry
  // and key pair checks.
  if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1 || !StillValid(cert.get()) ||
      X509_verify(cert.get(), authority.key.get()) != 1) {
    return false;
  }
  for (const std::string& address : addresses) {
    // Each wanted address must be in the certificate; further ones it names do no harm, so a
    // shorter list does not force a reissue.
    if (X509_check_ip_asc(cert.get(), address.c_str(), 0) != 1) return false;
  }
  return true;
}

}  // namespace

bool EnsureCertificates(const std::filesystem::path& dir, const std::vector<std::string>& addresses,
                        CertificateFiles& files, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot make the certificate directory " + dir.string();
    return false;
  }
  // Filled in before anything is loaded, as the helpers below take their paths from it.
  files = {dir / "ca.pem", dir / "ca.key", dir / "server.pem", dir / "server.key"};
  Issued authority = LoadAuthority(files);
  const bool new_authority = !authority.cert;
  if (new_authority) {
    authority = IssueAuthority();
    if (!authority.cert || !Save(authority, files.ca_cert, files.ca_key)) {
      error = "cannot make the CA certificate in " + dir.string();
      return false;
    }
  }
  // A new authority has a new key, so a server certificate signed by the previous one could no
  // longer verify; it is replaced without being examined.
  if (new_authority || !ServerUsable(files, authority, addresses)) {
    const Issued server = IssueServer(authority, addresses);
    if (!server.cert || !Save(server, files.server_cert, files.server_key)) {
      error = "cannot make the server certificate in " + dir.string();
      return false;
    }
  }
  return true;
}

std::string CertificateLine(const std::filesystem::path& pem_file) {
  const X509Ptr cert = ReadCertificate(pem_file);
  if (!cert) return {};
  unsigned char* der = nullptr;
  // With a null pointer passed in, i2d_X509 allocates the DER buffer itself, and the caller has to
  // release it with OPENSSL_free.
  const int length = i2d_X509(cert.get(), &der);
  if (length <= 0) return {};
  std::string text = base::EncodeBase64({der, static_cast<std::size_t>(length)});
  OPENSSL_free(der);
  return text;
}

bool PublishFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  // An unreadable or empty source stops the chain before the write, leaving an existing target as
  // it was.
  const bool ok = in && !text.empty() && base::WriteFileAtomically(to, text, {.mode = 0644}) == 0;
  if (!ok) error = "cannot write " + to.string();
  return ok;
}

}  // namespace vexakey::router_emulator
