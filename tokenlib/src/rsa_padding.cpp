// OpenSSL 3 keeps these block-level padding functions only as deprecated API, but they
// are the constant-time implementations a host needs when the private-key operation
// happens on a token; there is no non-deprecated equivalent that works without the key.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "rsa_padding.h"

#include <openssl/err.h>
#include <openssl/rsa.h>

#include <cstring>

namespace vexakey::tokenlib {

namespace {
constexpr int kBlock = static_cast<int>(kRsaBlock);
constexpr std::size_t kPkcs1Overhead = 11;
constexpr std::size_t kOaepOverhead = 2 * 20 + 2;  // two SHA-1 digests and two bytes
}  // namespace

std::size_t MaxPaddedInput(Padding padding) {
  switch (padding) {
    case Padding::kEncryption:
    case Padding::kSignature:
      return kRsaBlock - kPkcs1Overhead;
    case Padding::kOaep:
      return kRsaBlock - kOaepOverhead;
    case Padding::kNone:
      return kRsaBlock;
  }
  return 0;
}

bool AddPadding(Padding padding, std::span<const std::uint8_t> input, RsaBlock& block) {
  if (input.size() > MaxPaddedInput(padding)) return false;
  const int length = static_cast<int>(input.size());
  block.resize(kRsaBlock);
  int ok = 0;
  switch (padding) {
    case Padding::kEncryption:
      ok = RSA_padding_add_PKCS1_type_2(block.data(), kBlock, input.data(), length);
      break;
    case Padding::kSignature:
      ok = RSA_padding_add_PKCS1_type_1(block.data(), kBlock, input.data(), length);
      break;
    case Padding::kOaep:
      ok = RSA_padding_add_PKCS1_OAEP(block.data(), kBlock, input.data(), length, nullptr, 0);
      break;
    case Padding::kNone:
      ok = length == kBlock ? RSA_padding_add_none(block.data(), kBlock, input.data(), length) : 0;
      break;
  }
  ERR_clear_error();
  return ok == 1;
}

bool RemovePadding(Padding padding, std::span<const std::uint8_t> block, RsaBlock& data) {
  if (padding == Padding::kNone) {
    if (block.size() > kRsaBlock) return false;
    std::memcpy(data.data(), block.data(), block.size());
    data.resize(block.size());
    return true;
  }
  // The whole block is checked, its leading zero byte included.
  if (block.size() != kRsaBlock) return false;
  const unsigned char* from = block.data();
  const int from_length = kBlock;
  int length = -1;
  switch (padding) {
    case Padding::kEncryption:
      length = RSA_padding_check_PKCS1_type_2(data.data(), kBlock, from, from_length, kBlock);
      break;
    case Padding::kSignature:
      length = RSA_padding_check_PKCS1_type_1(data.data(), kBlock, from, from_length, kBlock);
      break;
    case Padding::kOaep:
      length = RSA_padding_check_PKCS1_OAEP(data.data(), kBlock, from, from_length, kBlock, nullptr, 0);
      break;
    case Padding::kNone:
      break;
  }
  // The error queue would tell which check failed; nobody gets to read it.
  ERR_clear_error();
  if (length < 0) return false;
  data.resize(static_cast<std::size_t>(length));
  return true;
}

}  // namespace vexakey::tokenlib