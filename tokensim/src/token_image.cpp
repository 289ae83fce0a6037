#include "vexakey/tokensim/token_image.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "image_records.h"
#include "tlv.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim {

namespace {

constexpr std::string_view kMagic = "VXKTOKEN";
constexpr std::uint8_t kFormatVersion = 1;
constexpr std::size_t kHeaderLength = 8 + 1 + 4;  // magic, version, body length
constexpr std::size_t kDigestLength = SHA256_DIGEST_LENGTH;
constexpr std::size_t kMaxAtrLength = 33;  // ISO/IEC 7816-3 limit

// Tags 5 to 7 came with the file system; images without them are blank chips. Tags 8
// to 11 came with the ciphers and the HID channel; images without them get the model's
// factory settings and no current keys.
enum Tag : std::uint16_t {
  kTagModel = 1,
  kTagSerial = 2,
  kTagAtr = 3,
  kTagAnswer61xx = 4,
  kTagActivated = 5,
  kTagDirectory = 6,
  kTagKey = 7,
  kTagHidChannel = 8,
  kTagCipherCapability = 9,  // one byte, or empty for none
  kTagSsf33CurrentKey = 10,
  kTagScb2CurrentKey = 11,
};

// Key records never fill more than the largest key file a chip can create.
constexpr std::size_t kMaxKeyBytes = 0xFFFF;

struct DecodeState {
  TokenImage image;
  bool saw_model = false;
  bool saw_hid_channel = false;
  bool saw_capability = false;
  std::size_t used_space = 0;  // running totals that stop a hostile image early
  std::size_t key_bytes = 0;
};

// Per model: the two bytes that tell the model (positions 4 and 5) and the two
// bytes after them, one of which is the class byte the chunk rule reads.
struct AtrShape {
  std::uint8_t model_byte, byte5, byte6, byte7;
};
constexpr AtrShape kAtrShapes[] = {
    {0x15, 0x40, 0x00, 0x20},  // model 1: class byte 0x20 at position 7
    {0x01, 0x20, 0x20, 0x00},  // model 2: class byte 0x20 at position 6
    {0x03, 0x20, 0x80, 0x00},  // model 3: class byte 0x80 at position 6
    {0x03, 0x50, 0x80, 0x00},  // model 4: byte 5 at 0x40 or above tells it from model 3
};

std::uint32_t BigEndian32(std::span<const std::uint8_t> b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::array<std::uint8_t, kDigestLength> Digest(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kDigestLength> digest{};
  SHA256(bytes.data(), bytes.size(), digest.data());
  return digest;
}

std::string ApplyDirectory(std::span<const std::uint8_t> value, DecodeState& state) {
  Directory directory;
  if (std::string error = records::ReadDirectory(value, directory); !error.empty()) return error;
  state.used_space += kFileHeaderCost;
  for (const ElementaryFile& file : directory.files) state.used_space += kFileHeaderCost + file.contents.size();
  if (state.used_space > kChipCapacity) return "files exceed the chip's memory";
  state.image.directories.push_back(std::move(directory));
  return {};
}

std::string ApplyKey(std::span<const std::uint8_t> value, DecodeState& state) {
  KeyRecord key;
  if (std::string error = records::ReadKey(value, key); !error.empty()) return error;
  state.key_bytes += kKeyRecordHeaderLength + key.value.size();
  if (state.key_bytes > kMaxKeyBytes) return "keys exceed any key file";
  state.image.keys.push_back(std::move(key));
  return {};
}

std::string ApplyFlag(std::span<const std::uint8_t> value, bool& flag, std::string_view name) {
  auto byte = tlv::AsU8(value);
  if (!byte || *byte > 1) return std::string(name) + " is not 0 or 1";
  flag = *byte == 1;
  return {};
}

std::string ApplyCapability(std::span<const std::uint8_t> value, DecodeState& state) {
  if (value.size() > 1) return "cipher capability is longer than 1 byte";
  if (value.size() == 1) state.image.cipher_capability = value[0];
  state.saw_capability = true;
  return {};
}

std::string ApplyCurrentKey(std::span<const std::uint8_t> value, Bytes& key, std::size_t length) {
  if (value.size() != length) return "current block-cipher key has a bad length";
  key.assign(value.begin(), value.end());
  return {};
}

// What a chip of the model had from the factory, for images older than these settings.
void ApplyFactorySettings(DecodeState& state) {
  const TokenImage factory = MakeBlankToken(state.image.model, {}, false);
  if (!state.saw_hid_channel) state.image.hid_channel = factory.hid_channel;
  if (!state.saw_capability) state.image.cipher_capability = factory.cipher_capability;
}

// Applies one record to the image; returns an error text for a bad value.
std::string ApplyRecord(const tlv::Record& record, DecodeState& state) {
  TokenImage& image = state.image;
  switch (record.tag) {
    case kTagModel: {
      auto model = tlv::AsU8(record.value);
      if (!model || *model < kMinModel || *model > kMaxModel) return "model is not 1 to 4";
      image.model = *model;
      state.saw_model = true;
      return {};
    }
    case kTagSerial:
      if (record.value.size() != kSerialLength) return "serial number is not 8 bytes";
      std::copy(record.value.begin(), record.value.end(), image.serial.begin());
      return {};
    case kTagAtr:
      if (record.value.size() < 2 || record.value.size() > kMaxAtrLength) return "answer-to-reset has a bad length";
      image.atr.assign(record.value.begin(), record.value.end());
      return {};
    case kTagAnswer61xx:
      return ApplyFlag(record.value, image.answer61xx, "61xx flag");
    case kTagActivated:
      return ApplyFlag(record.value, image.activated, "activation flag");
    case kTagDirectory:
      return ApplyDirectory(record.value, state);
    case kTagKey:
      return ApplyKey(record.value, state);
    case kTagHidChannel:
      state.saw_hid_channel = true;
      return ApplyFlag(record.value, image.hid_channel, "HID channel flag");
    case kTagCipherCapability:
      return ApplyCapability(record.value, state);
    case kTagSsf33CurrentKey:
      return ApplyCurrentKey(record.value, image.ssf33_current_key, kSsf33KeyLength);
    case kTagScb2CurrentKey:
      return ApplyCurrentKey(record.value, image.scb2_current_key, kScb2KeyLength);
    default:
      return {};  // written by a newer version: skip
  }
}

}  // namespace

Bytes AtrForModel(int model) {
  const AtrShape& shape = kAtrShapes[std::clamp(model, kMinModel, kMaxModel) - 1];
  Bytes atr = {0x3B, 0x9F, 0x95, 0x81, shape.model_byte, shape.byte5, shape.byte6, shape.byte7};
  const std::string historical = "VexaKey-M" + std::to_string(model);
  atr.insert(atr.end(), historical.begin(), historical.end());
  atr.resize(20, 0x00);
  return atr;
}

TokenImage MakeBlankToken(int model, const Serial& serial, bool answer61xx) {
  TokenImage image;
  image.model = model;
  image.serial = serial;
  image.atr = AtrForModel(model);
  image.answer61xx = answer61xx;
  image.hid_channel = model == 4;
  if (model >= 3) image.cipher_capability = kOffersSsf33 | kOffersScb2;
  return image;
}

Bytes EncodeImage(const TokenImage& image) {
  tlv::Writer body;
  body.PutU8(kTagModel, static_cast<std::uint8_t>(image.model));
  body.Put(kTagSerial, image.serial);
  body.Put(kTagAtr, image.atr);
  body.PutU8(kTagAnswer61xx, image.answer61xx ? 1 : 0);
  body.PutU8(kTagActivated, image.activated ? 1 : 0);
  for (const Directory& directory : image.directories) records::PutDirectory(body, kTagDirectory, directory);
  for (const KeyRecord& key : image.keys) records::PutKey(body, kTagKey, key);
  body.PutU8(kTagHidChannel, image.hid_channel ? 1 : 0);
  body.Put(kTagCipherCapability, image.cipher_capability ? Bytes{*image.cipher_capability} : Bytes{});
  if (!image.ssf33_current_key.empty()) body.Put(kTagSsf33CurrentKey, image.ssf33_current_key);
  if (!image.scb2_current_key.empty()) body.Put(kTagScb2CurrentKey, image.scb2_current_key);
  return SealImageBody(body.bytes());
}

Bytes SealImageBody(std::span<const std::uint8_t> body) {
  Bytes out(kMagic.begin(), kMagic.end());
  out.push_back(kFormatVersion);
  const auto length = static_cast<std::uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
  out.insert(out.end(), body.begin(), body.end());
  const auto digest = Digest(out);
  out.insert(out.end(), digest.begin(), digest.end());
  return out;
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes) {
  auto fail = [](std::string why) { return DecodedImage{std::nullopt, std::move(why)}; };
  if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    return fail("not a VexaKey token image");
  }
  if (bytes.size() < kHeaderLength + kDigestLength) return fail("token image is truncated");
  if (bytes[kMagic.size()] != kFormatVersion) return fail("token image has an unsupported format version");
  const std::uint32_t body_length = BigEndian32(bytes.subspan(kMagic.size() + 1, 4));
  if (body_length != bytes.size() - kHeaderLength - kDigestLength) return fail("token image is truncated or padded");
  const auto covered = bytes.first(kHeaderLength + body_length);
  const auto digest = Digest(covered);
  if (!std::equal(digest.begin(), digest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(covered.size()))) {
    return fail("token image is damaged (checksum mismatch)");
  }

  DecodeState state;
  tlv::Reader reader(bytes.subspan(kHeaderLength, body_length));
  while (auto record = reader.Next()) {
    if (std::string error = ApplyRecord(*record, state); !error.empty()) {
      return fail("token image is invalid: " + error);
    }
  }
  if (reader.Malformed()) return fail("token image is invalid: malformed record");
  if (!state.saw_model || state.image.atr.empty()) {
    return fail("token image is invalid: model or answer-to-reset missing");
  }
  ApplyFactorySettings(state);
  if (std::string error = records::CheckImage(state.image); !error.empty()) {
    return fail("token image is invalid: " + error);
  }
  return DecodedImage{std::move(state.image), {}};
}

}  // namespace vexakey::tokensim