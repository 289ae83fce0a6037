#include "channel.h"

#include <cstring>

#include "card_commands.h"
#include "connection_table.h"
#include "hid_devices.h"

namespace vexakey::tokenlib {

namespace {
constexpr std::uint32_t kHidMaxCommandLength = 249;
}  // namespace

UT_STATUS DecideChannel(UT_HANDLE handle, TokenModel model, Channel* channel) {
  *channel = Channel::kApdu;
  char reader[kReaderNameSize];
  if (UT_STATUS status = TheConnectionTable().NameOf(handle, reader); status != UT_OK) return status;
  if (std::strstr(reader, " HID ") != nullptr || model != UT_MODEL_4) return UT_OK;
  ApduReply reply;
  if (UT_STATUS status = GetData(handle, 0x0B, 0x02, reply); status != UT_OK) return status;
  if (reply.sw == 0x9000 && reply.length >= 2 &&
      ((std::uint32_t{reply.data[0]} << 8) | reply.data[1]) == kHidMaxCommandLength && TokenHidDevicesOffered()) {
    *channel = Channel::kHid;
  }
  return UT_OK;
}

}  // namespace vexakey::tokenlib