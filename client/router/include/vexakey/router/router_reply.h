// Field lookups in a router reply. A reply is plain text: fields "key=value" joined by
// "&", the last one followed by a line end. The client does not tokenize it; it finds
// fields by text search, and every reader of a reply uses these lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexakey::router {

// The client's field limits (characters); longer values are cut to them, except a
// preshared key, which is refused instead (router_replies.h).
inline constexpr std::size_t kStatusLimit = 19;
inline constexpr std::size_t kVersionLimit = 4;
inline constexpr std::size_t kChallengeLimit = 99;
inline constexpr std::size_t kActionLimit = 254;
inline constexpr std::size_t kLanIpLimit = 19;
inline constexpr std::size_t kSecureSubnetLimit = 59;
inline constexpr std::size_t kIkeLimit = 254;
inline constexpr std::size_t kEspLimit = 254;
inline constexpr std::size_t kPolicyLimit = 59;
inline constexpr std::size_t kPskLimit = 59;
inline constexpr std::size_t kMessageLimit = 69;

// Where a field's value lies in a reply: the value as it stands (not cut) and the
// offset of the character that ended it.
enum class FieldEnd { kAmpersand, kLineEnd };
struct FieldSpan {
  std::string_view value;
  std::size_t end = 0;
};

// The one field search: the first occurrence of `key` at or after `from`, then the first
// "&" (kAmpersand) or "\n" (kLineEnd, the value then without one "\r" before it) after
// it. Nothing when either is missing.
std::optional<FieldSpan> FindField(std::string_view reply, std::string_view key, FieldEnd end,
                                   std::size_t from = 0);

// The value after the first occurrence of `key` up to the first "&" after it; nothing
// when either is missing.
std::optional<std::string> FieldToAmpersand(std::string_view reply, std::string_view key, std::size_t limit);

// The value after the first occurrence of `key` up to the first "\n" after it, without
// one "\r" just before it; nothing when either is missing.
std::optional<std::string> FieldToLineEnd(std::string_view reply, std::string_view key, std::size_t limit);

// The "message=" value of a failed reply: up to the line end; a reply without a line
// end after the key ends it at the next "&" or at the end of the reply.
std::optional<std::string> MessageField(std::string_view reply);

// A value read as a decimal number: leading white space, an optional sign, the digits
// that follow. Text that does not begin with a number reads 0; a number beyond the
// 64-bit range reads as the nearest end of that range.
std::int64_t ReadNumber(std::string_view text);

// Whether `text` occurs anywhere in the reply, whatever field it belongs to.
bool Contains(std::string_view reply, std::string_view text);

}  // namespace vexakey::router
