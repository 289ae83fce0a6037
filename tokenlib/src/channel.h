// Which way bulk cipher data travels: short APDUs through the transport, or large
// blocks straight to the token's HID device.
#pragma once

#include "UTAPI.h"

namespace vexakey::tokenlib {

enum class Channel { kApdu, kHid };

// The HID channel when the reader is not itself a HID reader (no " HID " in its
// name), the token is model 4, it reports a maximum command length of 249, and the host
// offers the token's HID devices at all: where it has none (Linux has no driver for
// them, so a key in a PC/SC reader has none), the key's ciphers answer the same
// commands over APDUs. A handle not in the connection table or a transport failure is
// returned.
UT_STATUS DecideChannel(UT_HANDLE handle, TokenModel model, Channel* channel);

}  // namespace vexakey::tokenlib