#include "des_answer.h"
#include "vexakey/base/des_ecb.h"
#include "vexakey/base/hex.h"

#include <openssl/crypto.h>

#include <vector>

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kAccessCodeField = 30;
constexpr std::size_t kDesKeyLength = 16;

}  // namespace

SecretBytes DesKeyFromAccessCode(std::string_view access_code) {
  std::vector<std::uint8_t> field(kAccessCodeField, 0);
  for (std::size_t i = 0; i < access_code.size() && i < kAccessCodeField; ++i) {
    field[i] = static_cast<std::uint8_t>(access_code[i]);
  }
  SecretBytes key(std::vector<std::uint8_t>(field.begin(), field.begin() + kDesKeyLength));
  OPENSSL_cleanse(field.data(), field.size());
  return key;
}

std::optional<std::string> ExpectedResponse(const SecretBytes& des_key, std::string_view challenge) {
  if (challenge.empty() || challenge.size() % 8 != 0) return std::nullopt;
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(challenge.data()), challenge.size());
  std::vector<std::uint8_t> out(in.size());
  if (!base::DesEcb(des_key.bytes(), true, in, out)) return std::nullopt;
  return base::Hex(out, base::HexCase::kLower);
}

}  // namespace vexakey::router_emulator