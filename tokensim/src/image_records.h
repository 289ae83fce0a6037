// The nested records of the image file: directories (with their files) and keys.
// Each is a TLV record whose value is itself a run of TLV fields; unknown fields are
// skipped so older tools read newer images.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tlv.h"
#include "vexakey/tokensim/token_image.h"

namespace vexakey::tokensim::records {

void PutDirectory(tlv::Writer& out, std::uint16_t tag, const Directory& directory);
void PutKey(tlv::Writer& out, std::uint16_t tag, const KeyRecord& key);

// Each returns "" or what is wrong with the record.
std::string ReadDirectory(std::span<const std::uint8_t> bytes, Directory& directory);
std::string ReadKey(std::span<const std::uint8_t> bytes, KeyRecord& key);

// Checks what single records cannot: the tree, identifiers, sizes, keys against the
// model and the key file, features the model does not have. Returns "" or the first
// problem.
std::string CheckImage(const TokenImage& image);

}  // namespace tokensim::records