#include "status_text.h"

#include <array>
#include <string_view>

namespace vexakey::getweb {

namespace {

struct StatusName {
  long status;
  std::string_view text;
};

// The reason phrases of the HTTP standard for the statuses a router or a server in its
// place is likely to send.
constexpr std::array<StatusName, 30> kStatusNames = {{
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {204, "No Content"},
    {206, "Partial Content"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
}};

}  // namespace

std::string StatusText(long status) {
  std::string text = std::to_string(status);
  for (const StatusName& name : kStatusNames) {
    if (name.status == status) return text + " " + std::string(name.text);
  }
  return text;
}

}  // namespace vexakey::getweb