// The router password and the key's PIN: one line from a descriptor the caller names,
// or typed on the terminal without echo. Never from the command line or the environment.
#pragma once

#include <optional>
#include <string>

#include "vexakey/key/secret_text.h"

namespace vexakey::provision_tool {

// The longest line taken; a longer one is refused rather than cut.
inline constexpr std::size_t kSecretLineMax = 255;

// One line from `fd`, read a byte at a time so that a second secret can follow on the
// same descriptor. The line feed (and a carriage return before it) is not part of it.
// False when nothing could be read or the line is too long.
bool ReadSecretLine(int fd, key::SecretText& secret);

// Asks with `prompt` on the terminal and reads a line with echo off. False when the
// standard input is not a terminal or reading fails.
bool AskSecretOnTerminal(const char* prompt, key::SecretText& secret);

}  // namespace vexakey::provision_tool