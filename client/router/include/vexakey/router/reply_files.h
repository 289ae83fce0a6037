// The files getweb runs of the client leave in their working folder: the reply files
// (the response's preshared key and the provisioning reply's access code among them) and
// getweb's log. A client that ends removes whatever is left of them.
#pragma once

#include <filesystem>

namespace vexakey::router {

// Deletes every reply file and getweb's log in `directory` (empty: the current one).
void DeleteReplyFiles(const std::filesystem::path& directory);

}  // namespace vexakey::router
