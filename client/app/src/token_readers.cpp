/*
 * Lists token readers through the UT_ calls and forwards state queries and change callbacks for
 * one reader by name. SplitReaderList cuts the NUL-separated list into strings, and UtapiReaders
 * hands out one shared instance. A non-zero UT status goes back to the caller unchanged.
 */
#include "client/app/token_readers.h"

#include <cstring>

#include "UTAPI.h"

namespace client {
namespace {

class Utapi final : public TokenReaders {
 public:
  std::uint32_t ListReaders(std::vector<std::string>* names) override {
    std::uint32_t length = 0;
    // Called without a buffer first, to learn the length the second call needs.
    if (const UT_STATUS status = UT_ListReaders(nullptr, &length, nullptr); status != 0) return status;
    std::vector<char> buffer(length);
    if (const UT_STATUS status = UT_ListReaders(buffer.data(), &length, nullptr); status != 0) return status;
    buffer.resize(length);
    *names = SplitReaderList(buffer);
    return 0;
  }

  std::uint32_t GetDevState(const std::string& reader, std::uint32_t* state) override {
    return UT_GetDevState(reader.c_str(), state);
  }

  std::uint32_t SetDevChgFunc(const std::string& reader, ReaderChangeCallback arrival, ReaderChangeCallback removal,
                              void* user) override {
    return UT_SetDevChgFunc(reader.c_str(), arrival, removal, user, 0);
  }
};

}  // namespace

// For "A\0B\0\0" the loop reads names at 0 and 2 and stops at 4, on the empty name. strnlen keeps
// a list without its last NUL inside the buffer.
std::vector<std::string> SplitReaderList(const std::vector<char>& buffer) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < buffer.size() && buffer[at] != '\0') {
    const std::size_t length = strnlen(buffer.data() + at, buffer.size() - at);
    names.emplace_back(buffer.data() + at, length);
    at += length + 1;
  }
  return names;
}

TokenReaders& UtapiReaders() {
  static Utapi readers;
  return readers;
}

}  // namespace client
