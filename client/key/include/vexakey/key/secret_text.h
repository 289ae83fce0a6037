// A text that holds a secret (a PIN, the access code): wiped when replaced, cleared or
// destroyed, and never copied by accident.
#pragma once

#include <string>
#include <string_view>

namespace vexakey::key {

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) { Set(text); }
  ~SecretText() { Wipe(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  void Set(std::string_view text);
  void Wipe();
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

}  // namespace vexakey::key