// The router certificate a run of getweb can be pinned to, and its one written form:
// the certificate's DER bytes as standard base64 on one line ("MII..."), with "="
// padding, no PEM markers, no blank and no line break. A key's profile carries the
// router's certificate in this form (the router hands it out when a key is provisioned),
// and the client gives it to getweb in `kRouterCertificateVariable` (getweb_protocol.h)
// for every request to that router. The client checks a certificate text with the same function when it
// arrives, so a key never holds a text that getweb would refuse.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vexakey::base {

// The DER bytes of one X.509 certificate written in the form above; nothing for any
// other text. The text must be exactly the canonical encoding of the certificate (no
// bytes after it, no other base64 spelling of the same bytes), so that equal
// certificates always have equal texts.
std::optional<std::vector<unsigned char>> DecodeCertificateText(std::string_view text);

}  // namespace vexakey::base
