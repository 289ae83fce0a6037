#include "chip_harness.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <cctype>
#include <memory>
#include <stdexcept>

#include "vectors.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim::testing {

namespace {

std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

// Single DES needs the legacy provider; a context of the test's own keeps it local.
OSSL_LIB_CTX* TestLibrary() {
  struct Providers {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(ctx, "legacy");
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(ctx, "default");
  };
  static const Providers providers;
  return providers.ctx;
}

using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

PkeyContext ContextFor(EVP_PKEY* key) {
  return PkeyContext(EVP_PKEY_CTX_new_from_pkey(TestLibrary(), key, nullptr), EVP_PKEY_CTX_free);
}

Bytes BnParam(EVP_PKEY* key, const char* name, std::size_t length) {
  BIGNUM* bn = nullptr;
  Bytes out(length);
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1 ||
      BN_bn2binpad(bn, out.data(), static_cast<int>(length)) != static_cast<int>(length)) {
    BN_free(bn);
    throw std::runtime_error("RSA key parameter unavailable");
  }
  BN_free(bn);
  return out;
}

constexpr std::size_t kRsaBlock = 128;

}  // namespace

Bytes Hex(std::string_view hex) {
  Bytes out;
  std::string digits;
  for (char c : hex) {
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  }
  if (digits.size() % 2 != 0) throw std::invalid_argument("odd number of hex digits");
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Apdu(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2, const Bytes& data,
           std::optional<std::size_t> le) {
  Bytes apdu = {cla, ins, p1, p2};
  if (!data.empty()) {
    apdu.push_back(static_cast<std::uint8_t>(data.size()));
    apdu.insert(apdu.end(), data.begin(), data.end());
  }
  if (le) apdu.push_back(static_cast<std::uint8_t>(*le == 256 ? 0 : *le));
  return apdu;
}

Bytes SelectMf() { return Hex("00 A4 00 00 02 3F 00"); }
Bytes SelectDf(std::uint16_t id) { return Apdu(0x00, 0xA4, 0x00, 0x00, {High(id), Low(id)}); }
Bytes SelectEf(std::uint16_t id) { return Apdu(0x00, 0xA4, 0x02, 0x00, {High(id), Low(id)}); }

Bytes CreateMf(std::uint8_t c1, std::uint8_t c2, const Bytes& name) {
  const Bytes signed_part = Hex("3F 00 38 00") + Bytes{c1, c2} + name;
  return CreateMfSigned(signed_part, ReferenceMac(signed_part, kFactoryMacKey));
}

Bytes CreateMfSigned(const Bytes& signed_part, const Bytes& mac) {
  return Apdu(0x80, 0xE0, 0x00, 0x00, signed_part + mac);
}

Bytes CreateDf(std::uint16_t id, std::uint8_t c1, std::uint8_t c2, const Bytes& challenge) {
  return Apdu(0x80, 0xE0, 0x00, 0x00, Bytes{High(id), Low(id), 0x38, 0x00, c1, c2, High(id), Low(id)} + challenge);
}

Bytes CreateEf(std::uint16_t id, std::uint8_t type, std::uint8_t rc, std::uint8_t wc, std::uint16_t size,
               std::uint8_t short_id) {
  return Apdu(0x80, 0xE0, 0x00, 0x00, {High(id), Low(id), type, short_id, rc, wc, High(size), Low(size)});
}

Bytes DeleteFile(std::uint16_t id) { return Apdu(0x00, 0xE4, 0x00, 0x00, {High(id), Low(id)}); }
Bytes Erase() { return Hex("00 E4 00 00 00"); }
Bytes ReadBinary(std::uint16_t offset, std::size_t le) { return Apdu(0x00, 0xB0, High(offset), Low(offset), {}, le); }
Bytes UpdateBinary(std::uint16_t offset, const Bytes& data) {
  return Apdu(0x00, 0xD6, High(offset), Low(offset), data);
}
Bytes Verify(std::uint8_t key_id, const Bytes& code) { return Apdu(0x00, 0x20, 0x00, key_id, code); }

Bytes ChangePin(int model, std::uint8_t key_id, const Bytes& old_code, const Bytes& new_code) {
  if (model == 1) return Apdu(0x80, 0x24, 0x00, key_id, old_code + new_code);
  return Apdu(0x80, 0x5E, 0x01, key_id, old_code + Bytes{0xFF} + new_code);
}

Bytes WriteKey(std::uint8_t id, std::uint8_t type, std::array<std::uint8_t, 4> attributes, const Bytes& value) {
  return Apdu(0x80, 0xD4, 0x00, 0x00, Bytes{id, type} + Bytes(attributes.begin(), attributes.end()) + value);
}

Bytes Activate() { return Hex("00 44 00 00 00"); }
Bytes ClearSecurityState() { return Hex("00 EA 00 00 00"); }
Bytes GetData(std::uint8_t tag, std::size_t le) { return Apdu(0x80, 0xCA, 0x00, tag, {}, le); }
Bytes GetChallenge(std::size_t le) { return Apdu(0x00, 0x84, 0x00, 0x00, {}, le); }

Bytes HidCommand(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2, const Bytes& data,
                 std::size_t zeros) {
  Bytes command = {cla, ins, p1, p2};
  command.insert(command.end(), zeros, 0x00);
  command.push_back(static_cast<std::uint8_t>(data.size() >> 8));
  command.push_back(static_cast<std::uint8_t>(data.size()));
  return command + data;
}

Bytes ReferenceEcb(const char* cipher, const Bytes& key, const Bytes& data, bool encrypt) {
  const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> ecb(EVP_CIPHER_fetch(TestLibrary(), cipher, nullptr),
                                                                    EVP_CIPHER_free);
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
  Bytes out(data.size());
  int written = 0;
  if (!ecb || !ctx || EVP_CipherInit_ex2(ctx.get(), ecb.get(), key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
      static_cast<std::size_t>(written) != data.size()) {
    throw std::runtime_error(std::string(cipher) + " failed");
  }
  return out;
}

Bytes ReferenceMac(const Bytes& data, const std::array<std::uint8_t, 8>& key) {
  Bytes padded = data;
  padded.push_back(0x80);
  while (padded.size() % 8 != 0) padded.push_back(0x00);
  Bytes chain(8, 0x00);
  const Bytes des_key(key.begin(), key.end());
  for (std::size_t block = 0; block < padded.size(); block += 8) {
    for (std::size_t i = 0; i < 8; ++i) chain[i] ^= padded[block + i];
    chain = ReferenceEcb("DES-ECB", des_key, chain, true);
  }
  return Bytes(chain.begin(), chain.begin() + 4);
}

HostRsaKey::HostRsaKey() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(TestLibrary(), nullptr, "RSA", static_cast<size_t>(1024));
  if (key == nullptr) throw std::runtime_error("RSA key generation failed");
  key_.reset(key, EVP_PKEY_free);
}

HostRsaKey HostRsaKey::FromPublicFile(const Bytes& image) {
  if (image.size() != 146) throw std::invalid_argument("public-key file image is not 146 bytes");
  BIGNUM* n = BN_bin2bn(image.data() + 11, 128, nullptr);
  BIGNUM* e = BN_bin2bn(image.data() + 142, 4, nullptr);
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
  OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
  const PkeyContext ctx(EVP_PKEY_CTX_new_from_name(TestLibrary(), "RSA", nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  const bool made = params && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
                    EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  BN_free(n);
  BN_free(e);
  if (!made) throw std::runtime_error("public-key file image holds no RSA key");
  return HostRsaKey(std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free));
}

Bytes HostRsaKey::ExponentAndModulus() const {
  return BnParam(key_.get(), OSSL_PKEY_PARAM_RSA_E, 4) + BnParam(key_.get(), OSSL_PKEY_PARAM_RSA_N, kRsaBlock);
}

Bytes HostRsaKey::PublicFileImage() const {
  return Hex("C1 06 C0 08 13 00 00 02 C1 81 00") + BnParam(key_.get(), OSSL_PKEY_PARAM_RSA_N, kRsaBlock) +
         Hex("C1 05 00") + BnParam(key_.get(), OSSL_PKEY_PARAM_RSA_E, 4);
}

Bytes HostRsaKey::Wrap(const Bytes& session_key) const {
  const PkeyContext ctx = ContextFor(key_.get());
  Bytes out(kRsaBlock);
  std::size_t length = out.size();
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_encrypt(ctx.get(), out.data(), &length, session_key.data(), session_key.size()) != 1) {
    throw std::runtime_error("RSA wrap failed");
  }
  return out;
}

Bytes HostRsaKey::Unwrap(const Bytes& blob) const {
  const PkeyContext ctx = ContextFor(key_.get());
  Bytes out(kRsaBlock);
  std::size_t length = out.size();
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_decrypt(ctx.get(), out.data(), &length, blob.data(), blob.size()) != 1) {
    return {};  // not a block this key opens
  }
  out.resize(length);
  return out;
}

Bytes HostRsaKey::RawPublic(const Bytes& block) const {
  const PkeyContext ctx = ContextFor(key_.get());
  Bytes out(kRsaBlock);
  std::size_t length = out.size();
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
      EVP_PKEY_encrypt(ctx.get(), out.data(), &length, block.data(), block.size()) != 1) {
    throw std::runtime_error("raw RSA failed");
  }
  return out;
}

const std::vector<PinVector>& PinVectors() {
  static const std::vector<PinVector> vectors = [] {
    std::vector<PinVector> out;
    for (const auto& v : test_support::LoadPinVectors()) {
      out.push_back({v.pin, test_support::FromHex(v.code6), test_support::FromHex(v.code8)});
    }
    if (out.empty()) throw std::runtime_error("no PIN vectors");
    return out;
  }();
  return vectors;
}

Bytes CodeFor(int model, std::string_view pin) {
  for (const PinVector& v : PinVectors()) {
    if (v.pin == pin) return model == 1 ? v.code8 : v.code6;
  }
  throw std::invalid_argument("PIN not in the vectors: " + std::string(pin));
}

std::uint8_t PinType(int model) { return model == 1 ? 0x9A : 0x8A; }

TestChip::TestChip(int model, bool answer61xx)
    : image(MakeBlankToken(model, Serial{1, 2, 3, 4, 5, 6, 7, 8}, answer61xx)) {}

Response TestChip::SendRaw(const Bytes& apdu) {
  const TokenImage before = image;
  ChipResult result = ProcessCommand(image, session, apdu);
  last_changed = result.image_changed;
  if (!result.image_changed && !(image == before)) ADD_FAILURE() << "image changed without image_changed";
  return result.response;
}

Response TestChip::SendHid(const Bytes& command) {
  const TokenImage before = image;
  ChipResult result = ProcessHidCommand(image, session, command);
  last_changed = result.image_changed;
  if (!result.image_changed && !(image == before)) ADD_FAILURE() << "image changed without image_changed";
  return result.response;
}

Response TestChip::Send(const Bytes& apdu) {
  Response response = SendRaw(apdu);
  if ((response.sw & 0xFF00) == kSwResponsePending) {
    const std::size_t waiting = (response.sw & 0xFF) == 0 ? 256 : response.sw & 0xFF;
    response = SendRaw(Apdu(0x00, 0xC0, 0x00, 0x00, {}, waiting));
  }
  return response;
}

std::vector<Bytes> FormatCommands(int model, const FormatSettings& s) {
  const auto counter = [](std::uint8_t tries) { return static_cast<std::uint8_t>(tries * 16 + tries); };
  const std::uint8_t pin = PinType(model);
  const auto label_length = static_cast<std::uint16_t>(s.label.size());
  std::vector<Bytes> commands = {
      CreateMf(0x0F, 0x13, Hex("11 22 33 44 55")),
      Hex("80 E0 00 00 08 FF 01 09 00 0F 0F 23 00"),
      WriteKey(0xF1, pin, {0x13, counter(s.officer_tries), 0x0F, 0x1F}, CodeFor(model, s.officer)),
      WriteKey(0xF2, pin, {0x11, counter(s.user_tries), 0x0F, 0x13}, CodeFor(model, s.user)),
      WriteKey(0xF3, pin, {0x1F, 0xFF, 0x0F, 0xF0}, CodeFor(model, "902817")),
      Hex("80 E0 00 00 08 FF 02 00 00 0F 11 00 FF"),
      UpdateBinary(0, {High(label_length), Low(label_length)}),
  };
  if (!s.label.empty()) commands.push_back(UpdateBinary(2, Bytes(s.label.begin(), s.label.end())));
  if (model == 1) {
    // 200 bytes in the pieces a host sizes by the reported command length (128 - 5).
    commands.push_back(Hex("80 E0 00 00 08 FF 03 00 00 0F 0F 00 C8"));
    commands.push_back(UpdateBinary(0, Bytes(123, 0xFF)));
    commands.push_back(UpdateBinary(123, Bytes(77, 0xFF)));
  }
  commands.push_back(Activate());
  return commands;
}

void Format(TestChip& chip, const FormatSettings& settings) {
  const std::vector<Bytes> commands = FormatCommands(chip.image.model, settings);
  for (std::size_t step = 0; step < commands.size(); ++step) {
    // Name the step by its header only: the data of WRITE KEY is a PIN code.
    const Bytes header(commands[step].begin(), commands[step].begin() + 4);
    ASSERT_EQ(chip.Sw(commands[step]), kSwOk) << "format step " << step << ", " << ::testing::PrintToString(header);
  }
}

}  // namespace tokensim::testing