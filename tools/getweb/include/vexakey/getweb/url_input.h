// The URL handed to getweb on a descriptor (-u): one line, read before anything is
// fetched. The client hands the URL over this way, as it carries the router's password
// (in its user part, and in the query of some requests), which a command line would show
// to every user of the machine. Nothing here ever repeats the text it read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexakey::getweb {

// The longest line taken, its line end not counted.
inline constexpr std::size_t kMaxUrlLine = 4096;

// What has arrived so far, judged: the URL once its line is complete (the text up to the
// first line end; anything after it is ignored), an error for text that can never give
// one, or neither, when more must be read. `at_end`: nothing more will arrive.
struct UrlInput {
  std::optional<std::string> url;
  std::string error;
};
UrlInput JudgeUrlInput(std::string_view received, bool at_end);

// Reads the line from `fd` (at most kMaxUrlLine bytes and its line end) and closes the
// descriptor, also after a failure. `stop_requested` is asked whenever a signal cut a
// read short; true ends the read with an error.
UrlInput ReadUrlFromDescriptor(int fd, bool (*stop_requested)());

}  // namespace vexakey::getweb