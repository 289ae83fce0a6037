// The chip's command handlers, one family per source file; chip.cpp dispatches to them.
#pragma once

#include "command_context.h"

namespace vexakey::tokensim::commands {

// commands_files.cpp
Response Select(Context& ctx);
Response DeleteFileOrErase(Context& ctx);
Response ReadBinary(Context& ctx);
Response UpdateBinary(Context& ctx);

// commands_create.cpp
Response CreateFile(Context& ctx);
// The current directory when a file of this identifier and size may be created in it,
// else nullopt and the refusal. Also used by GENERATE KEY PAIR.
std::optional<std::size_t> CreationDirectory(Context& ctx, std::uint16_t id, std::size_t size, std::uint16_t& refusal);

// commands_pins.cpp
Response Verify(Context& ctx);
Response ChangePinModel1(Context& ctx);
Response ChangePin(Context& ctx);
Response ClearSecurityState(Context& ctx);

// commands_keys.cpp
Response WriteKey(Context& ctx);

// commands_des.cpp
Response DesCrypt(Context& ctx);

// commands_rsa.cpp
Response GenerateRsaKeyPair(Context& ctx);
Response RsaPublicOperation(Context& ctx);
Response RsaPrivateOperation(Context& ctx);

// commands_block_cipher.cpp: every SSF33 and SCB2 command
Response BlockCipher(Context& ctx);

// commands_chip.cpp
Response Activate(Context& ctx);
Response GetData(Context& ctx);
Response GetChallenge(Context& ctx);
Response GetResponse(Context& ctx);

}  // namespace tokensim::commands