// Which way bulk cipher data travels: short APDUs through the transport, or large
// blocks straight to the token's HID device.
#pragma once

#include "UTAPI.h"

namespace utapi {

enum class Channel { kApdu, kHid };

// The HID channel when the reader is not itself a HID reader (no " HID " in its
// name), the token is model 4, and it reports a maximum command length of 249.
// A handle not in the connection table or a transport failure is returned.
UT_STATUS DecideChannel(UT_HANDLE handle, TokenModel model, Channel* channel);

}  // namespace utapi
