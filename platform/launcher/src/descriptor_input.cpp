#include "descriptor_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool IsUsableInput(const DescriptorInput& input) {
  return input.fd >= kMinInputDescriptor && input.fd <= kMaxInputDescriptor && input.data.size() <= kMaxInputBytes;
}

int FilledPipe(const std::string& data) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  const int read_end = ends[0];
  const int write_end = ends[1];
  // The write end alone never blocks: data the pipe cannot hold fails the start.
  bool written = ::fcntl(write_end, F_SETFL, O_NONBLOCK) == 0;
  for (std::size_t done = 0; written && done < data.size();) {
    const ssize_t n = ::write(write_end, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  ::close(write_end);
  if (written) return read_end;
  ::close(read_end);
  return -1;
}

}  // namespace platform
