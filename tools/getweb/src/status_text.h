// How the log names an HTTP status: the number and a fixed text of getweb's own
// ("404 Not Found"), or the bare number for a status without one. The server's own
// reason phrase never goes into the log: it is the server's text and may carry anything,
// the router's credentials in some encoding or a line the client would take for
// getweb's saved line.
#pragma once

#include <string>

namespace vexakey::getweb {

std::string StatusText(long status);

}  // namespace vexakey::getweb