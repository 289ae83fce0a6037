// What a client that ended without removing its IPsec policy leaves, removed the way the
// client removes it: with the client's own policy code and the tool of a system class
// (on Linux the strongSwan tunnel), and the Run value VexaKey_Close emptied with its
// autostart entry, so the clean-up at login runs once.
#pragma once

#include <filesystem>
#include <string_view>

namespace vexakey::ipseclose {

// Removes the policy with the tool of `os_class`, its commands run in `working_dir`;
// `client_gone` takes a tunnel down without waiting for the router's word. VexaKey_Close
// is emptied whatever the tool did. False when the removal could not run.
bool RemoveLeftOverPolicy(std::string_view os_class, const std::filesystem::path& working_dir, bool client_gone);

}  // namespace vexakey::ipseclose