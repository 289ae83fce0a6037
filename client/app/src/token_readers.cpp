#include "vexakey/app/token_readers.h"

#include "vexakey/key/key_reach.h"
#include "UTAPI.h"
#include "UTCommand.h"

namespace vexakey::app {
namespace {

class Utapi final : public TokenReaders {
 public:
  std::uint32_t ListReaders(std::vector<std::string>* names) override { return key::ListTokenReaders(names); }

  // A card that is not one of our keys reads as no key, so it is never listed or chosen.
  std::uint32_t GetDevState(const std::string& reader, std::uint32_t* state) override {
    const UT_STATUS status = UT_GetDevState(reader.c_str(), state);
    if (status == UT_OK && *state == UT_DEV_STATE_PRESENT &&
        key::CardInReader(reader) == key::ReaderCard::kForeignCard) {
      *state = UTC_STATE_EMPTY;
    }
    return status;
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

}  // namespace vexakey::app