// Protects bytes for the current user: only a process of the same user on this machine
// can turn them back, and any change to the protected bytes is detected.
//
// Protected bytes are: version (1) | nonce (12) | AES-256-GCM ciphertext | tag (16).
// The key is 32 random bytes in "user.key" of the user's key directory:
// $VEXAKEY_DATA_PROTECTION_DIR, else $XDG_DATA_HOME/vexakey, else ~/.local/share/vexakey.
// It is made on first use (file 0600, directory 0700) and refused when it is not a
// regular file of this user that nobody else may read or write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace vexakey::platform {

enum class ProtectStatus {
  kOk,
  kKeyUnavailable,  // the user's key file cannot be read, made, or is not private
  kDamaged,         // not bytes this user protected, or changed since
  kFailed,          // the cipher library failed
};

const char* ProtectStatusName(ProtectStatus status);

// Bytes that are wiped when they go away: the plaintext of Unprotect.
class SecretBytes {
 public:
  SecretBytes() = default;
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::span<const std::uint8_t> view() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  // Wipes the contents and makes room for `size` zero bytes.
  std::span<std::uint8_t> Reset(std::size_t size);
  void Wipe();

 private:
  std::vector<std::uint8_t> bytes_;
};

ProtectStatus ProtectForUser(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>* sealed);
ProtectStatus UnprotectForUser(std::span<const std::uint8_t> sealed, SecretBytes* plain);

// Where the key file is (or would be made).
std::filesystem::path UserKeyPath();

}  // namespace vexakey::platform