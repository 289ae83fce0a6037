#include "vexakey/platform/data_protection.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

#include "user_key.h"

namespace vexakey::platform {

namespace {

constexpr std::uint8_t kFormatVersion = 1;
// The library's default nonce length for GCM, which is why no call sets it; another value would
// need one.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// 29 bytes, so an 8-byte plaintext seals to 37.
constexpr std::size_t kOverheadBytes = 1 + kNonceBytes + kTagBytes;
// Far above a PIN or a password; keeps every length inside the cipher library's int.
constexpr std::size_t kMaxPlainBytes = 1 << 20;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

int IntLength(std::size_t length) { return static_cast<int>(length); }

}  // namespace

const char* ProtectStatusName(ProtectStatus status) {
  switch (status) {
    case ProtectStatus::kOk: return "ok";
    case ProtectStatus::kKeyUnavailable: return "key unavailable";
    case ProtectStatus::kDamaged: return "damaged";
    case ProtectStatus::kFailed: return "failed";
  }
  return "unknown";
}

SecretBytes::~SecretBytes() { Wipe(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // Must come before the move, which releases the old buffer without clearing it.
    Wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

std::span<std::uint8_t> SecretBytes::Reset(std::size_t size) {
  Wipe();
  // May reallocate, but the buffer given up has already been zeroed.
  bytes_.assign(size, 0);
  return bytes_;
}

void SecretBytes::Wipe() {
  // Wipe what the vector owns, including spare capacity, before handing it back.
  bytes_.resize(bytes_.capacity());
  // Unlike a plain memset, this is not dropped as a dead store before the clear.
  OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

ProtectStatus ProtectForUser(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>* sealed) {
  // The input must not be a view of this vector, since it is emptied before the input is read.
  sealed->clear();
  if (plain.size() > kMaxPlainBytes) return ProtectStatus::kFailed;
  UserKey key;
  if (const ProtectStatus status = LoadUserKey(&key); status != ProtectStatus::kOk) return status;

  std::vector<std::uint8_t> out(kOverheadBytes + plain.size());
  out[0] = kFormatVersion;
  std::uint8_t* nonce = out.data() + 1;
  std::uint8_t* body = nonce + kNonceBytes;
  std::uint8_t* tag = body + plain.size();
  // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one key.
  if (RAND_bytes(nonce, IntLength(kNonceBytes)) != 1) return ProtectStatus::kFailed;

  const CipherContext ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int final_written = 0;
  // The version byte is authenticated, so it cannot be changed to reinterpret the rest.
  const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), nullptr, &written, out.data(), 1) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), body, &written, plain.data(), IntLength(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), body + written, &final_written) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, IntLength(kTagBytes), tag) == 1;
  if (!ok) return ProtectStatus::kFailed;
  *sealed = std::move(out);
  return ProtectStatus::kOk;
}

ProtectStatus UnprotectForUser(std::span<const std::uint8_t> sealed, SecretBytes* plain) {
  plain->Wipe();
  // The length test comes first: it keeps the subtraction from wrapping and sealed[0] from being
  // read in an empty input.
  if (sealed.size() < kOverheadBytes || sealed.size() - kOverheadBytes > kMaxPlainBytes ||
      sealed[0] != kFormatVersion) {
    return ProtectStatus::kDamaged;
  }
  UserKey key;
  if (const ProtectStatus status = LoadUserKey(&key); status != ProtectStatus::kOk) return status;

  const std::uint8_t* nonce = sealed.data() + 1;
  const std::uint8_t* body = nonce + kNonceBytes;
  const std::size_t body_size = sealed.size() - kOverheadBytes;
  // The cipher library wants a writable tag buffer.
  std::uint8_t tag[kTagBytes];
  std::copy_n(body + body_size, kTagBytes, tag);

  // Decryption writes straight into the caller's buffer, so both failure paths below have to wipe
  // it.
  const std::span<std::uint8_t> out = plain->Reset(body_size);
  const CipherContext ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int final_written = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, sealed.data(), 1) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out.data(), &written, body, IntLength(body_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, IntLength(kTagBytes), tag) != 1) {
    plain->Wipe();
    return ProtectStatus::kFailed;
  }
  // The tag is checked only here. Until this succeeds the output is unverified plaintext, and a
  // mismatch means changed bytes or another key, hence kDamaged rather than kFailed.
  if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &final_written) != 1) {
    plain->Wipe();
    return ProtectStatus::kDamaged;
  }
  return ProtectStatus::kOk;
}

}  // namespace vexakey::platform