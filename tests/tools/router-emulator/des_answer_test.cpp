// The router's copy of the key's DES answer, against the reference vectors (computed
// with the openssl enc command) and the access-code rule.
#include "des_answer.h"

#include <gtest/gtest.h>

#include "vectors.h"

namespace vexakey::router_emulator {
namespace {

TEST(DesAnswer, MatchesTheReferenceVectors) {
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_EQ(vectors.size(), 2u);  // a 16-byte key (triple DES) and an 8-byte key (single DES)
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key_text);
    const SecretBytes key(test_support::FromHex(v.key_hex));
    EXPECT_EQ(ExpectedResponse(key, v.challenge_text), v.answer_hex);
  }
}

TEST(DesAnswer, AccessCodeBecomesTheFirst16BytesOfItsZeroFilledField) {
  struct Case {
    const char* access_code;
    std::string key_hex;
  };
  const Case cases[] = {
      {"Xk3v9QpL2mN8rT5w", "586b33763951704c326d4e3872543577"},
      {"A1b2C3d4", "41316232433364340000000000000000"},
      {"Xk3v9QpL2mN8rT5wEXTRA", "586b33763951704c326d4e3872543577"},
      {"", "00000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access_code);
    EXPECT_EQ(test_support::ToHex(DesKeyFromAccessCode(c.access_code).bytes()), c.key_hex);
  }
}

TEST(DesAnswer, ShortAccessCodeStillGivesTripleDes) {
  // "A1b2C3d4" as an access code is not the single-DES key of the vectors: the key
  // holds 16 bytes, the second half zero.
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_EQ(vectors.size(), 2u);
  const auto& single = vectors[1];
  ASSERT_EQ(single.key_text, "A1b2C3d4");
  const auto answer = ExpectedResponse(DesKeyFromAccessCode(single.key_text), single.challenge_text);
  ASSERT_TRUE(answer);
  EXPECT_NE(*answer, single.answer_hex);
  EXPECT_EQ(answer->size(), single.answer_hex.size());
}

TEST(DesAnswer, RefusesWhatTheKeyCannotEncrypt) {
  const SecretBytes key(test_support::FromHex("586b33763951704c326d4e3872543577"));
  EXPECT_FALSE(ExpectedResponse(key, "short"));
  EXPECT_FALSE(ExpectedResponse(key, ""));
  EXPECT_FALSE(ExpectedResponse(key, "123456789"));
  EXPECT_FALSE(ExpectedResponse(SecretBytes(test_support::FromHex("5868")), "12345678"));
  EXPECT_TRUE(ExpectedResponse(key, "12345678"));
}

}  // namespace
}  // namespace vexakey::router_emulator