// The two national 128-bit block ciphers the token offers: their keys (generated,
// imported, exported wrapped under RSA, installed) and bulk encryption. The exports of
// both families share this code; a family is a row of command bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "hid_channel.h"
#include "UTAPI.h"

namespace vexakey::tokenlib {

struct CipherFamily {
  std::uint8_t capability_bit;  // in GET DATA tag 0x0E
  std::uint8_t key_ins;         // 90 xx: key generation, export, clearing, installing
  std::uint8_t bulk_ins;        // 90 xx: encryption and decryption
  std::uint8_t install_ins;     // 90 xx: installing a generated key
  std::uint8_t export_wrapped_p1;  // P1 of the generate-and-export command
  std::uint8_t model3_key_length;  // random key loaded by the host on model 3
  std::vector<std::uint8_t> placeholder_types;  // WRITE KEY record types of a key slot
  HidLengthField hid_length;
};

const CipherFamily& Ssf33();
const CipherFamily& Scb2();

UT_STATUS GenerateKey(const CipherFamily& f, UT_HANDLE h, uint32_t type, const uint8_t* der, uint32_t der_length,
                      uint8_t* out, uint32_t* count);
UT_STATUS ImportKey(const CipherFamily& f, UT_HANDLE h, uint32_t file_id, const uint8_t* blob, uint32_t length);
UT_STATUS ExportKey(const CipherFamily& f, UT_HANDLE h, uint32_t type, uint32_t file_id, const uint8_t* der,
                    uint32_t der_length, uint8_t* out, uint32_t* count);
UT_STATUS ClearKey(const CipherFamily& f, UT_HANDLE h);
UT_STATUS InstallKey(const CipherFamily& f, UT_HANDLE h, uint32_t type, uint32_t key_id, uint32_t use_condition,
                     uint32_t change_condition, uint32_t file_id, const uint8_t* blob, uint32_t length);
UT_STATUS ExportInstalledKey(const CipherFamily& f, UT_HANDLE h, uint32_t key_id, uint32_t file_id, uint8_t* out,
                             uint32_t* count);
// key_id 0 is the chip's current key.
UT_STATUS Crypt(const CipherFamily& f, UT_HANDLE h, bool encrypt, uint32_t key_id, const uint8_t* in,
                uint32_t length, uint8_t* out, uint32_t* count);

}  // namespace vexakey::tokenlib