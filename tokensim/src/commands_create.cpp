// CREATE (80 E0 00 00): the MF, a DF or an EF, told apart by the data.
//   MF: 3F 00 38 00 c1 c2 name(5..16) MAC(4)
//   DF: id 38 00 c1 c2 id challenge(8)
//   EF: id type short-id read-condition write-condition size(2)
// A directory's c1 guards creating in it, c2 deleting from it (see access.h).
#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

#include "access.h"
#include "commands.h"
#include "create_mf_mac.h"
#include "file_system.h"

namespace vexakey::tokensim::commands {

namespace {

constexpr std::size_t kMfFixedLength = 6 + kCreateMfMacLength;  // id, 38 00, c1, c2, MAC
constexpr std::size_t kDfLength = 16;
constexpr std::size_t kEfLength = 8;
constexpr std::size_t kChallengeLength = 8;

bool HasDirectoryMarker(std::span<const std::uint8_t> data) { return data[2] == 0x38 && data[3] == 0x00; }

Response CreateMf(Context& ctx) {
  const auto& data = ctx.apdu().data;
  if (data.size() < kMfFixedLength + kMinMfNameLength || data.size() > kMfFixedLength + kMaxMfNameLength) {
    return Status(kSwWrongLength);
  }
  if (!HasDirectoryMarker(data)) return Status(kSwWrongData);
  if (fs::HasMf(ctx.image())) return Status(kSwFileExists);
  const auto signed_part = data.first(data.size() - kCreateMfMacLength);
  const auto mac = CreateMfMac(signed_part);
  if (!mac) return Status(kSwInternalError);
  if (CRYPTO_memcmp(mac->data(), data.last(kCreateMfMacLength).data(), kCreateMfMacLength) != 0) {
    return Status(kSwBadMac);
  }

  Directory mf;
  mf.id = kMasterFileId;
  mf.create_condition = data[4];
  mf.delete_condition = data[5];
  mf.name.assign(signed_part.begin() + 6, signed_part.end());
  TokenImage& image = ctx.Change();
  image.directories = {std::move(mf)};
  image.keys.clear();
  ctx.session().current_df.reset();
  ctx.session().current_ef.reset();
  return Status(kSwOk);
}


// The 8 bytes must be the chip's last challenge, so a CREATE DF cannot be replayed.
Response CreateDf(Context& ctx) {
  const auto& data = ctx.apdu().data;
  const std::uint16_t id = BigEndian16(data[0], data[1]);
  if (!HasDirectoryMarker(data) || BigEndian16(data[6], data[7]) != id) return Status(kSwWrongData);
  const Bytes challenge = std::exchange(ctx.session().last_challenge, {});  // serves one attempt
  const auto presented = data.last(kChallengeLength);
  if (challenge.size() != kChallengeLength || !std::equal(challenge.begin(), challenge.end(), presented.begin())) {
    return Status(kSwSecurityNotSatisfied);
  }
  std::uint16_t refusal = kSwOk;
  const auto parent = CreationDirectory(ctx, id, 0, refusal);
  if (!parent) return Status(refusal);

  Directory directory;
  directory.id = id;
  directory.parent = ctx.image().directories[*parent].id;
  directory.create_condition = data[4];
  directory.delete_condition = data[5];
  ctx.Change().directories.push_back(std::move(directory));
  ctx.session().current_df = id;
  ctx.session().current_ef.reset();
  return Status(kSwOk);
}

Response CreateEf(Context& ctx) {
  const auto& data = ctx.apdu().data;
  ElementaryFile file;
  file.id = BigEndian16(data[0], data[1]);
  file.type = data[2];
  file.short_id = data[3];
  file.read_condition = data[4];
  file.write_condition = data[5];
  const std::size_t size = BigEndian16(data[6], data[7]);
  if (!fs::FileTypeKnown(file.type, ctx.image().model) || file.short_id > fs::kMaxShortId) {
    return Status(kSwWrongData);
  }
  std::uint16_t refusal = kSwOk;
  const auto directory = CreationDirectory(ctx, file.id, size, refusal);
  if (!directory) return Status(refusal);

  file.contents.assign(size, 0x00);
  const std::uint16_t id = file.id;
  ctx.Change().directories[*directory].files.push_back(std::move(file));
  ctx.session().current_ef = id;  // reads and writes go to it now
  return Status(kSwOk);
}

struct CreateShape {
  std::size_t length;
  Response (*create)(Context&);
};
constexpr CreateShape kShapes[] = {
    {kDfLength, CreateDf},
    {kEfLength, CreateEf},
};

}  // namespace

std::optional<std::size_t> CreationDirectory(Context& ctx, std::uint16_t id, std::size_t size,
                                             std::uint16_t& refusal) {
  const TokenImage& image = ctx.image();
  const auto current = fs::CurrentDirectory(image, ctx.session());
  if (!current) {
    refusal = kSwConditionsOfUse;  // no file system yet
    return std::nullopt;
  }
  const Directory& directory = image.directories[*current];
  if (!access::ConditionMet(directory.create_condition, image, ctx.session())) {
    refusal = kSwSecurityNotSatisfied;
  } else if (!fs::IdentifierFree(image, directory, id)) {
    refusal = kSwFileExists;
  } else if (!fs::Fits(image, size)) {
    refusal = kSwNotEnoughMemory;
  } else {
    return current;
  }
  return std::nullopt;
}

Response CreateFile(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.p1 != 0 || apdu.p2 != 0) return Status(kSwWrongP1P2);
  // The MF's identifier marks CREATE MF; no DF or EF may take it.
  if (apdu.data.size() >= 2 && BigEndian16(apdu.data[0], apdu.data[1]) == kMasterFileId) return CreateMf(ctx);
  const auto shape = std::find_if(std::begin(kShapes), std::end(kShapes),
                                  [&](const CreateShape& s) { return s.length == apdu.data.size(); });
  if (shape == std::end(kShapes)) return Status(kSwWrongLength);
  return shape->create(ctx);
}

}  // namespace tokensim::commands