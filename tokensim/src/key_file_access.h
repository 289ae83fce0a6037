// RSA key files as commands use them: found by identifier (or short identifier) in the
// current directory, of the right kind, and only when the caller meets the condition.
// For a private-key file, whose bytes no command reads, the read condition is the
// condition for using the key.
#pragma once

#include <cstdint>
#include <optional>

#include "command_context.h"
#include "file_system.h"
#include "rsa_keys.h"

namespace vexakey::tokensim::key_files {

enum class Kind { kPublic, kPrivate };
enum class Use { kRead, kWrite };

// The file, or nullopt with the refusal: 6A82 no such file, 6981 not a key file of this
// kind (or not of its fixed size), 6982 condition not met.
std::optional<fs::FileRef> Find(Context& ctx, std::uint16_t id, Kind kind, Use use, std::uint16_t& refusal);

// The key the file holds, or a null key with the refusal above or 6A88 (no key in it).
rsa::Key PublicKey(Context& ctx, std::uint16_t id, std::uint16_t& refusal);
rsa::Key PrivateKey(Context& ctx, std::uint16_t id, std::uint16_t& refusal);
// The private key in the private-key file with this short identifier (1 to 30).
rsa::Key PrivateKeyByShortId(Context& ctx, std::uint8_t short_id, std::uint16_t& refusal);

}  // namespace tokensim::key_files