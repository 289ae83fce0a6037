#include <array>

#include "handlers.h"
#include "reply.h"

namespace vexakey::router_emulator {

namespace {

struct RefusalEntry {
  Refusal refusal;
  std::string_view status;
  std::string_view message;
};

// -2, -5, -8 and -18 mean to the client what the names say; the others are plain
// refusals, explained by their message.
constexpr std::array<RefusalEntry, 8> kRefusals{{
    {Refusal::kUnknownKey, "-1", "Unknown USB key."},
    {Refusal::kVersion, "-2", "Protocol version not supported."},
    {Refusal::kUnknownGroup, "-3", "Unknown group account."},
    {Refusal::kBadRequest, "-4", "Request incomplete."},
    {Refusal::kNoChallenge, "-5", "No challenge pending for this key."},
    {Refusal::kLoginRefused, "-6", "Administrator login refused."},
    {Refusal::kWrongResponse, "-8", "Response not accepted."},
    {Refusal::kNoConnection, "-18", "No connection for this key."},
}};

const RefusalEntry& EntryOf(Refusal refusal) {
  for (const RefusalEntry& entry : kRefusals) {
    if (entry.refusal == refusal) return entry;
  }
  return kRefusals[0];
}

}  // namespace

std::string_view StatusOf(Refusal refusal) { return EntryOf(refusal).status; }
std::string_view MessageOf(Refusal refusal) { return EntryOf(refusal).message; }

std::string RefusalReply(const Config& config, Shape shape, std::string_view status, std::string_view version,
                         std::string_view message) {
  ReplyBuilder reply(config.line_end);
  switch (shape) {
    case Shape::kKeyDialogue: reply.Field("status", status).Field("version", version); break;
    case Shape::kPrivilege: reply.Field("version", version).Field("status", status); break;
    case Shape::kStatusOnly: reply.Field("status", status); break;
  }
  return reply.Field("message", message).Finish();
}

}  // namespace vexakey::router_emulator