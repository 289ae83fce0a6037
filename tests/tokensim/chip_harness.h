// Drives the simulated chip in tests: command builders written from the chip's command
// table, a chip with its session, the format sequence, and reference values computed
// here independently of the chip's code.
#pragma once

#include <openssl/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/tokensim/chip.h"

namespace vexakey::tokensim::testing {

Bytes Hex(std::string_view hex);  // "80 E0 00 00" -> bytes; spaces ignored
Bytes operator+(Bytes a, const Bytes& b);

// Command builders.
Bytes Apdu(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2, const Bytes& data = {},
           std::optional<std::size_t> le = std::nullopt);
Bytes SelectMf();
Bytes SelectDf(std::uint16_t id);
Bytes SelectEf(std::uint16_t id);
Bytes CreateMf(std::uint8_t c1, std::uint8_t c2, const Bytes& name);  // with the right MAC
Bytes CreateMfSigned(const Bytes& signed_part, const Bytes& mac);
Bytes CreateDf(std::uint16_t id, std::uint8_t c1, std::uint8_t c2, const Bytes& challenge);
Bytes CreateEf(std::uint16_t id, std::uint8_t type, std::uint8_t rc, std::uint8_t wc, std::uint16_t size,
               std::uint8_t short_id = 0);
Bytes DeleteFile(std::uint16_t id);
Bytes Erase();
Bytes ReadBinary(std::uint16_t offset, std::size_t le);
Bytes UpdateBinary(std::uint16_t offset, const Bytes& data);
Bytes Verify(std::uint8_t key_id, const Bytes& code);
Bytes ChangePin(int model, std::uint8_t key_id, const Bytes& old_code, const Bytes& new_code);
Bytes WriteKey(std::uint8_t id, std::uint8_t type, std::array<std::uint8_t, 4> attributes, const Bytes& value);
Bytes Activate();
Bytes ClearSecurityState();
Bytes GetData(std::uint8_t tag, std::size_t le = 2);
Bytes GetChallenge(std::size_t le = 8);
// An extended command of the HID channel: header, `zeros` zero bytes, 2-byte length, data.
Bytes HidCommand(std::uint8_t cla, std::uint8_t ins, std::uint8_t p1, std::uint8_t p2, const Bytes& data,
                 std::size_t zeros = 1);

// ISO/IEC 9797-1 MAC algorithm 1, padding 2, single DES, computed with OpenSSL's DES-ECB
// block by block (the chip uses its own code path).
Bytes ReferenceMac(const Bytes& data, const std::array<std::uint8_t, 8>& key);

// OpenSSL's cipher of that name in ECB mode without padding ("DES-ECB", "DES-EDE-ECB",
// "AES-128-ECB", ...), from a library context of the test's own.
Bytes ReferenceEcb(const char* cipher, const Bytes& key, const Bytes& data, bool encrypt);

// A 1024-bit RSA key held by the test (OpenSSL), to talk to the chip as a host does and
// to check the chip's answers.
class HostRsaKey {
 public:
  HostRsaKey();  // a new key pair, exponent 65537
  // The public key in a 146-byte public-key file image.
  static HostRsaKey FromPublicFile(const Bytes& image);

  Bytes ExponentAndModulus() const;  // as hosts send it: exponent (4 bytes), modulus (128)
  Bytes PublicFileImage() const;     // laid out here from the file's description
  Bytes Wrap(const Bytes& session_key) const;  // PKCS#1 v1.5 block type 2
  Bytes Unwrap(const Bytes& blob) const;       // needs the private key
  Bytes RawPublic(const Bytes& block) const;   // block^e mod n

 private:
  explicit HostRsaKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
  std::shared_ptr<EVP_PKEY> key_;
};

// PIN codes from the reference vectors.
struct PinVector {
  std::string pin;
  Bytes code6, code8;
};
const std::vector<PinVector>& PinVectors();
Bytes CodeFor(int model, std::string_view pin);  // the pin must be in the vectors

std::uint8_t PinType(int model);  // 0x9A on model 1, 0x8A otherwise

class TestChip {
 public:
  explicit TestChip(int model, bool answer61xx = false);

  // One command as sent; flags a test failure when the chip changes the image without
  // saying so (the transport would then not save it).
  Response SendRaw(const Bytes& apdu);
  // Like a terminal: a 61xx answer is followed by GET RESPONSE.
  Response Send(const Bytes& apdu);
  std::uint16_t Sw(const Bytes& apdu) { return Send(apdu).sw; }
  // One command on the HID channel, as sent (a 61xx answer is left to the test).
  Response SendHid(const Bytes& command);
  void PowerCycle() { session = ChipSession{}; }

  TokenImage image;
  ChipSession session;
  bool last_changed = false;
};

struct FormatSettings {
  std::string officer = "5937";
  std::string user = "1234";
  std::uint8_t officer_tries = 15, user_tries = 15;
  std::string label = "HyddYxmn";
};

// The format sequence a host sends to a blank chip, byte for byte.
std::vector<Bytes> FormatCommands(int model, const FormatSettings& settings = {});
// Sends it; every step must answer 9000.
void Format(TestChip& chip, const FormatSettings& settings = {});

}  // namespace tokensim::testing