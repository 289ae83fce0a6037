// A file replaced whole or not at all, and durable once the call returns: the bytes go to
// a new temporary file in the same folder (created afresh, so it follows no link and
// carries no leftover's rights), which is synced and renamed over the target, and then
// the folder is synced. A crash at any moment leaves the old file or the new one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace vexakey::base {

struct AtomicWrite {
  mode_t mode = 0600;
  // For a file that holds a secret: a temporary file left by a failure is zeroed first.
  bool secret = false;
  // false: an existing target is kept and the call fails with EEXIST (two writers racing
  // to create the same file: the first one wins intact).
  bool replace = true;
};

// 0 when `target` holds `bytes`; otherwise the errno of the step that failed, and the
// target is as it was.
int WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, const AtomicWrite& how = {});

}  // namespace vexakey::base
