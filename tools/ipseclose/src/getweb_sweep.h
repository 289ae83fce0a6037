// The getweb runs a client left running when it ended, and the reply files getweb leaves
// in the client's working folder (what the router said, the preshared key among it).
#pragma once

#include <filesystem>
#include <vector>

#include "owned_fd.h"

namespace vexakey::ipseclose {

// getweb in the tools folder of this program's base directory; empty when this program
// cannot tell where it is.
std::filesystem::path GetwebBesideThisProgram();

// The running processes of this user whose program is a given getweb, each asked to end.
class GetwebRuns {
 public:
  // Finds them and sends each SIGTERM (getweb then stops without saving a reply).
  static GetwebRuns Stop(const std::filesystem::path& getweb);

  // Waits until each has ended, at most `limit_ms`; those still running then are killed.
  void AwaitEnd(int limit_ms);
  std::size_t size() const { return runs_.size(); }

 private:
  std::vector<OwnedFd> runs_;  // pidfds
};

// Wipes and deletes the reply files of the client's requests and getweb's log in
// `working_dir`.
void DeleteReplyFiles(const std::filesystem::path& working_dir);

}  // namespace vexakey::ipseclose