// Text from outside getweb on its way into the log: the URL the client composed, which
// carries the password in the query of some requests and may hold control characters.
// The log shows it only as printable characters with every form of the password masked;
// getweb's own texts (above all the saved line the client searches for) never pass
// through here and stay as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexakey::getweb {

// `text` with every occurrence of `secret` replaced by asterisks; unchanged when the
// secret is empty.
std::string MaskSecret(std::string_view text, std::string_view secret);

// `text` with every byte outside the printable ASCII range (controls, CR and LF among
// them, bytes above 0x7e) replaced by '?', one for one.
std::string PrintableText(std::string_view text);

class OutsideText {
 public:
  // Every text in `secrets` is masked (say, a password and its percent-encoded form).
  explicit OutsideText(std::vector<std::string> secrets = {});

  // `text` made printable, then masked. The secrets are masked in their printable form,
  // so a secret with control characters in it cannot slip through as question marks.
  std::string operator()(std::string_view text) const;

 private:
  std::vector<std::string> masks_;  // printable forms of the secrets, longest first
};

}  // namespace vexakey::getweb