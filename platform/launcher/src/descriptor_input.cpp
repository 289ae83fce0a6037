#include "descriptor_input.h"

#include <fcntl.h>
#include <unistd.h>

#include "vexakey/base/file_io.h"

namespace vexakey::platform {

bool IsUsableInput(const DescriptorInput& input) {
  return input.fd >= kMinInputDescriptor && input.fd <= kMaxInputDescriptor && input.data.size() <= kMaxInputBytes;
}

int FilledPipe(const std::string& data) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  const int read_end = ends[0];
  const int write_end = ends[1];
  // The write end alone never blocks: data the pipe cannot hold fails the start.
  const bool written = ::fcntl(write_end, F_SETFL, O_NONBLOCK) == 0 && base::WriteAll(write_end, data);
  ::close(write_end);
  if (written) return read_end;
  ::close(read_end);
  return -1;
}

}  // namespace vexakey::platform