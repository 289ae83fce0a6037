// Reference vectors from tests/vectors/, computed outside the project.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct PinVector {
  std::string pin, code6, code8;  // codes as hex text
};
std::vector<PinVector> LoadPinVectors();

struct DesVector {
  std::string key_text, key_hex, challenge_text, answer_hex;
};
std::vector<DesVector> LoadDesVectors();

std::vector<unsigned char> FromHex(const std::string& hex);
std::string ToHex(const std::vector<unsigned char>& bytes);  // lower case

}  // namespace test_support
