#include "client/app/token_readers.h"

#include "UTAPI.h"
#include "client/key/key_reach.h"

namespace client {
namespace {

class Utapi final : public TokenReaders {
 public:
  std::uint32_t ListReaders(std::vector<std::string>* names) override { return vexakey::ListTokenReaders(names); }

  std::uint32_t GetDevState(const std::string& reader, std::uint32_t* state) override {
    return UT_GetDevState(reader.c_str(), state);
  }

  std::uint32_t SetDevChgFunc(const std::string& reader, ReaderChangeCallback arrival, ReaderChangeCallback removal,
                              void* user) override {
    return UT_SetDevChgFunc(reader.c_str(), arrival, removal, user, 0);
  }
};

}  // namespace

TokenReaders& UtapiReaders() {
  static Utapi readers;
  return readers;
}

}  // namespace client
