#include "describe.h"

#include <cstdio>
#include <sstream>

#include "vexakey/vexatoken/token_store.h"

namespace vexakey::vexatoken {

namespace {

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string Hex2(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

const char* FileTypeName(std::uint8_t type) {
  switch (type) {
    case tokensim::kFileBinary: return "binary";
    case tokensim::kFileKeys: return "key file";
    case tokensim::kFilePublicKey: return "public key";
    case tokensim::kFilePrivateKey: return "private key";
    case tokensim::kFilePrivateKeyShortId: return "private key (short id)";
    default: return "unknown type";
  }
}

const char* KeyTypeName(std::uint8_t type) {
  switch (type) {
    case tokensim::kKeyDes: return "DES";
    case tokensim::kKeyBlockCipher: return "block cipher";
    case tokensim::kKeyBlockCipherA: return "block cipher, first half";
    case tokensim::kKeyBlockCipherB: return "block cipher, second half";
    case tokensim::kKeyPin: case tokensim::kKeyPinModel1: return "PIN";
    default: return "unknown type";
  }
}

// The device tag file: a 2-byte length, then the label.
std::string DeviceLabel(const tokensim::ElementaryFile& file) {
  if (file.contents.size() < 2) return {};
  const std::size_t length = (std::size_t{file.contents[0]} << 8) | file.contents[1];
  if (length > file.contents.size() - 2) return {};
  return std::string(file.contents.begin() + 2, file.contents.begin() + 2 + static_cast<std::ptrdiff_t>(length));
}

void DescribeFiles(const tokensim::TokenImage& image, std::ostringstream& out) {
  if (image.directories.empty()) {
    out << "  file system  none (blank chip)\n";
    return;
  }
  for (const auto& dir : image.directories) {
    out << "  directory " << Hex4(dir.id) << "  create " << Hex2(dir.create_condition) << ", delete "
        << Hex2(dir.delete_condition) << "\n";
    for (const auto& file : dir.files) {
      out << "    file " << Hex4(file.id) << "  " << FileTypeName(file.type) << ", " << file.contents.size()
          << " bytes, read " << Hex2(file.read_condition) << ", write " << Hex2(file.write_condition);
      if (file.id == 0xFF02) out << "  label \"" << DeviceLabel(file) << "\"";
      out << "\n";
    }
  }
}

void DescribeKeys(const tokensim::TokenImage& image, std::ostringstream& out) {
  for (const auto& key : image.keys) {
    out << "  key " << Hex2(key.id) << "  " << KeyTypeName(key.type) << ", " << key.value.size() << " bytes";
    if (key.type == tokensim::kKeyPin || key.type == tokensim::kKeyPinModel1) {
      const std::uint8_t counter = key.attributes[tokensim::kRetryCounterAttribute];
      out << ", " << (counter & 0x0F) << " of " << (counter >> 4) << " tries left";
    }
    out << "\n";
  }
}

std::string Ciphers(const tokensim::TokenImage& image) {
  if (!image.cipher_capability) return "none";
  const std::uint8_t bits = *image.cipher_capability;
  std::string names;
  if (bits & tokensim::kOffersSsf33) names += "SSF33";
  if (bits & tokensim::kOffersScb2) names += names.empty() ? "SCB2" : ", SCB2";
  return names.empty() ? "none (capability " + Hex2(bits) + ")" : names;
}

}  // namespace

std::string DescribeImage(const tokensim::TokenImage& image) {
  std::ostringstream out;
  out << "  model        " << image.model << "\n"
      << "  serial       " << HexText(image.serial) << "\n"
      << "  ATR          " << HexText(image.atr, " ") << "\n"
      << "  answers 61xx " << (image.answer61xx ? "yes" : "no") << "\n"
      << "  activated    " << (image.activated ? "yes" : "no") << "\n"
      << "  HID device   " << (image.hid_channel ? "yes" : "no") << "\n"
      << "  ciphers      " << Ciphers(image) << "\n";
  DescribeFiles(image, out);
  DescribeKeys(image, out);
  return out.str();
}

}  // namespace vexakey::vexatoken