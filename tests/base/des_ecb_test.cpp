// DES-ECB against the reference vectors (computed outside the project), both ways and in
// place, and the sizes it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vectors.h"
#include "vexakey/base/des_ecb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vexakey::base::DesEcb;

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(DesEcbTest, EncryptsAndDecryptsTheReferenceVectorsInPlaceToo) {
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_EQ(vectors.size(), 2u);  // a 16-byte key (two-key triple DES) and an 8-byte key (single DES)
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key_text);
    const Bytes key = test_support::FromHex(v.key_hex);
    const Bytes plain = TextBytes(v.challenge_text);
    Bytes cipher(plain.size());
    ASSERT_TRUE(DesEcb(key, true, plain, cipher));
    EXPECT_EQ(test_support::ToHex(cipher), v.answer_hex);
    Bytes in_place = cipher;
    ASSERT_TRUE(DesEcb(key, false, in_place, in_place));
    EXPECT_EQ(in_place, plain);
  }
}

TEST(DesEcbTest, RefusesKeysAndBlocksOfOtherSizes) {
  const Bytes key8(8, 0x41), key16(16, 0x41), block(8, 0), two_blocks(16, 0);
  Bytes out(16);
  struct Case {
    const Bytes& key;
    Bytes in;
    std::size_t out_size;
    bool accepted;
  };
  const Case cases[] = {
      {key8, block, 8, true},           {key16, two_blocks, 16, true}, {Bytes(7, 1), block, 8, false},
      {Bytes(24, 1), block, 8, false},  {key8, Bytes(9, 0), 16, false}, {key8, two_blocks, 8, false},
      {key8, Bytes{}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key.size() << "-byte key, " << c.in.size() << " bytes into " << c.out_size);
    EXPECT_EQ(DesEcb(c.key, true, c.in, std::span<std::uint8_t>(out.data(), c.out_size)), c.accepted);
  }
}

}  // namespace
