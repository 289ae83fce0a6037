/*
 * Loads reference vectors from JSON files with two regular expressions instead of a JSON parser,
 * and converts between bytes and hex text. A file that cannot be opened yields no vectors rather
 * than an error, so tests should check the count.
 */
#include "vectors.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace test_support {

namespace {

std::string ReadVectorFile(const char* name) {
  std::ifstream in(std::string(VEXAKEY_VECTOR_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files are flat arrays of objects with string values only.
std::vector<std::map<std::string, std::string>> ParseObjects(const std::string& json) {
  std::vector<std::map<std::string, std::string>> objects;
  // An object runs to the next closing brace and a value to the next quote, so nested objects and
  // escaped quotes are not understood.
  const std::regex object(R"(\{([^}]*)\})"), field(R"re("([^"]+)"\s*:\s*"([^"]*)")re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), object); it != std::sregex_iterator(); ++it) {
    const std::string body = (*it)[1];
    std::map<std::string, std::string> fields;
    for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f) {
      fields[(*f)[1]] = (*f)[2];
    }
    objects.push_back(std::move(fields));
  }
  return objects;
}

}  // namespace

std::vector<PinVector> LoadPinVectors() {
  std::vector<PinVector> vectors;
  // A field absent from the object comes out as an empty string through operator[].
  for (auto& o : ParseObjects(ReadVectorFile("pin-codes.json"))) vectors.push_back({o["pin"], o["code6"], o["code8"]});
  return vectors;
}

std::vector<DesVector> LoadDesVectors() {
  std::vector<DesVector> vectors;
  for (auto& o : ParseObjects(ReadVectorFile("des-answers.json"))) {
    vectors.push_back({o["key_text"], o["key_hex"], o["challenge_text"], o["answer_hex"]});
  }
  return vectors;
}

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  // Takes two digits at a time; a single digit left at the end is dropped, so "abc" gives one
  // byte, 0xAB.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::string ToHex(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 0x0F];
  }
  return hex;
}

}  // namespace test_support
