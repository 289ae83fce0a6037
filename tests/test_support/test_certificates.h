// A throw-away certificate authority and a server certificate it signed, for tests
// that run a TLS server on loopback: ca.pem, server.pem and server.key in a
// temporary directory of their own. Keys are P-256, made fresh for every object, so
// two objects are two unrelated authorities.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace test_support {

struct CertificateNames {
  std::vector<std::string> ip_addresses = {"127.0.0.1"};  // subjectAltName IP entries
  std::vector<std::string> dns_names = {"localhost"};     // subjectAltName DNS entries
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

}  // namespace test_support
