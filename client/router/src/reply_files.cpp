#include "vexakey/router/reply_files.h"

#include <array>
#include <system_error>

#include "vexakey/router/router_requests.h"
#include "vexakey/router/web_request_runner.h"

namespace vexakey::router {

void DeleteReplyFiles(const std::filesystem::path& directory) {
  constexpr std::array kKinds = {WebRequest::kStart,           WebRequest::kResponse, WebRequest::kStolenKeyReport,
                                 WebRequest::kConnectionState, WebRequest::kEcho,     WebRequest::kStop,
                                 WebRequest::kStopResponse,    WebRequest::kGroupList, WebRequest::kUserConf};
  std::error_code ignored;
  for (const WebRequest kind : kKinds) std::filesystem::remove(directory / ReplyFileOf(kind), ignored);
  std::filesystem::remove(directory / kGetwebLog, ignored);
}

}  // namespace vexakey::router
