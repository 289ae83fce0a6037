// The token library's reader calls the dialog makes: the list of readers, the state of
// one, and the arrival and removal callbacks. Behind an interface so a test can have the
// library fail where it cannot be made to fail on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexakey::app {

// Called with the registered user value, on a thread of the token library's own.
using ReaderChangeCallback = int (*)(void* user);

class TokenReaders {
 public:
  virtual ~TokenReaders() = default;
  // UT_ListReaders, asked for the size first, then filled. 0 on success.
  virtual std::uint32_t ListReaders(std::vector<std::string>* names) = 0;
  // UT_GetDevState; 32 means one of our keys is present (a card that is not one of them
  // reads as none).
  virtual std::uint32_t GetDevState(const std::string& reader, std::uint32_t* state) = 0;
  // UT_SetDevChgFunc; both callbacks null unregisters.
  virtual std::uint32_t SetDevChgFunc(const std::string& reader, ReaderChangeCallback arrival,
                                      ReaderChangeCallback removal, void* user) = 0;
};

// The token library itself.
TokenReaders& UtapiReaders();

}  // namespace vexakey::app