// A throw-away certificate authority and a server certificate it signed, for tests
// that run a TLS server on loopback: ca.pem, server.pem and server.key in a
// temporary directory of their own. Keys are P-256, made fresh for every object, so
// two objects are two unrelated authorities.
//
// Certificate texts as a router hands them out and a key's profile carries them: the
// DER form in base64 on one line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace test_support {

struct CertificateNames {
  std::vector<std::string> ip_addresses = {"127.0.0.1"};  // subjectAltName IP entries
  std::vector<std::string> dns_names = {"localhost"};     // subjectAltName DNS entries
  std::string common_name = "VexaKey Test Server";        // of the server certificate's subject
};

class TestCertificates {
 public:
  // Throws std::runtime_error when OpenSSL fails.
  explicit TestCertificates(const CertificateNames& names = {});

  const std::filesystem::path& directory() const { return dir_.path(); }
  std::filesystem::path ca_file() const { return dir_.path() / "ca.pem"; }
  std::filesystem::path certificate_file() const { return dir_.path() / "server.pem"; }
  std::filesystem::path key_file() const { return dir_.path() / "server.key"; }

 private:
  TempDir dir_;
};

// The certificate of a PEM file as a certificate text; throws when the file holds none.
std::string CertificateLine(const std::filesystem::path& pem_file);

// A new self-signed certificate as a certificate text, for replies that must be
// accepted. Each call makes another one.
std::string SampleCertificateLine(const CertificateNames& names = {});

// A new server certificate for `names`, issued by the authority whose certificate and
// key are in these PEM files (the router emulator's ca.pem and ca.key, say), as a
// certificate text.
std::string IssuedCertificateLine(const std::filesystem::path& ca_file, const std::filesystem::path& ca_key_file,
                                  const CertificateNames& names = {});

// The certificate a TLS server on `address`:`port` presents, as a certificate text
// (unverified: the test compares it); "" when no handshake came about.
std::string PresentedCertificateLine(const std::string& address, int port);

}  // namespace test_support
