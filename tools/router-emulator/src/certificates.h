// The emulator's own certificates: a CA, and a server certificate it issues for the
// addresses the emulator listens on. Made when missing; the CA certificate is what
// clients are given to trust.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexakey::router_emulator {

struct CertificateFiles {
  std::filesystem::path ca_cert, ca_key, server_cert, server_key;
};

// The certificate files in `dir` (ca.pem, ca.key, server.pem, server.key). A CA that
// is missing, unreadable or expired is made anew, and so is a server certificate that
// does not name every one of `addresses` (IPv4 texts) or was not issued by the CA.
// Private keys are written readable by their owner only. False with an error text.
bool EnsureCertificates(const std::filesystem::path& dir, const std::vector<std::string>& addresses,
                        CertificateFiles& files, std::string& error);

// The certificate of a PEM file as one line of base64 (its DER form); empty when the
// file holds none.
std::string CertificateLine(const std::filesystem::path& pem_file);

// Replaces `to` by a copy of `from` in one step (a temporary file renamed over it).
bool PublishFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

}  // namespace vexakey::router_emulator