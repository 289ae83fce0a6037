// Bulk data over the token's HID device: extended commands of up to 1792 data bytes,
// exchanged by device control code, bracketed by the named mutex.
#pragma once

#include <cstdint>
#include <span>

#include "UTAPI.h"

namespace vexakey::tokenlib {

inline constexpr std::size_t kHidBlock = 1792;

// How the data length follows the header: "00 LL LL" for DES and SSF33, "00 00 00 LL LL"
// for SCB2.
enum class HidLengthField { kThreeBytes, kFiveBytes };

// Finds the HID device of the handle's reader and runs the blocks. Windows error codes
// for device failures, 0xF0000000 + SW for a refused block.
UT_STATUS RunHidBlocks(UT_HANDLE handle, const std::uint8_t (&header)[4], HidLengthField length_field,
                       std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace vexakey::tokenlib