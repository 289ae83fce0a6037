// What the operator types for provisioning reaches a router URL: the command line of
// vexakey-provision, MAC and WINS texts, the router login and the host name. Any text
// must be read or refused; what is read must give back texts of their exact forms, and
// a login or host name that passes the checks must make a URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision_tool/provision_options.h"
#include "vexakey/router/router_requests.h"
#include "vexakey/router/router_values.h"

namespace {

using namespace vexakey::provision;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> SplitAtNul(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string_view::npos; start = end + 1) {
    parts.emplace_back(text.substr(start, end - start));
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto mac = ParseMacAddress(text)) {
    const std::string written = MacText(*mac);
    Check(vexakey::router::IsProvisioningMac(written));
    Check(ParseMacAddress(written) == mac);
  }
  if (const auto wins = ParseWinsAddress(text)) {
    Check(vexakey::router::IsDottedIpv4(WinsText(*wins)));
  }

  const std::vector<std::string> parts = SplitAtNul(text);
  const vexakey::provision_tool::ParsedOptions parsed = vexakey::provision_tool::ParseOptions(parts);
  Check(parsed.options.has_value() == parsed.error.empty());

  if (parts.size() >= 4) {
    const RouterLogin login{parts[0], parts[1], parts[2]};
    const bool login_passes = !CheckRouterLogin(login);
    const bool host_passes = !CheckHostName(parts[3]);
    if (login_passes) {
      Check(login.user_name.size() <= kLoginFieldMax && login.password.size() <= kLoginFieldMax);
      const auto url = vexakey::router::GroupListUrl(
          {{login.user_name, login.password}, {login.address, "443"}, "2", "0102030405060708"});
      Check(url.has_value());
      if (host_passes) {
        Check(vexakey::router::UserConfUrl({{login.user_name, login.password},
                                            {login.address, "10443"},
                                            "2",
                                            {0, "", ""},
                                            "Sales",
                                            "0102030405060708",
                                            parts[3]})
                  .has_value());
      }
    }
  }
  return 0;
}
