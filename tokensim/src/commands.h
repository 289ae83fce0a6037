// The chip's command handlers, one family per source file; chip.cpp dispatches to them.
#pragma once

#include "command_context.h"

namespace tokensim::commands {

// commands_files.cpp
Response Select(Context& ctx);
Response DeleteFileOrErase(Context& ctx);
Response ReadBinary(Context& ctx);
Response UpdateBinary(Context& ctx);

// commands_create.cpp
Response CreateFile(Context& ctx);

// commands_pins.cpp
Response Verify(Context& ctx);
Response ChangePinModel1(Context& ctx);
Response ChangePin(Context& ctx);
Response ClearSecurityState(Context& ctx);

// commands_keys.cpp
Response WriteKey(Context& ctx);

// commands_chip.cpp
Response Activate(Context& ctx);
Response GetData(Context& ctx);
Response GetChallenge(Context& ctx);
Response GetResponse(Context& ctx);

}  // namespace tokensim::commands
