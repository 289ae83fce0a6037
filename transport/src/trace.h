// $UTCOMMAND_TRACE: every command and answer appended to a file in hex.
// Command data of PIN and key commands, and the answer of private-key operations,
// are replaced by their length so a trace never holds a secret.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vexakey::transport {

// Data of these commands is secret: VERIFY, CHANGE PIN, WRITE KEY, block-cipher keys.
bool CommandDataIsSecret(std::span<const std::uint8_t> command);
// The answer of these commands is secret: the private-key operation, random bytes.
bool ResponseDataIsSecret(std::span<const std::uint8_t> command);

// "> 00 20 00 F2 06 [6 bytes hidden]"
std::string FormatCommandLine(std::span<const std::uint8_t> command);
// "< 01 02 90 00", or "< [2 bytes hidden] 90 00"
std::string FormatResponseLine(std::span<const std::uint8_t> data, std::uint16_t sw, bool hide_data);

// Whether $UTCOMMAND_TRACE names a file: lines are only formatted for a trace.
bool Tracing();

// Appends one line (a newline is added) when $UTCOMMAND_TRACE is set.
void TraceLine(const std::string& line);

}  // namespace vexakey::transport