// RSA key pairs in key files:
//   GENERATE KEY PAIR   80 46 00 P2 04 private-file-id public-file-id
//   public operation    80 C4 public-file-id 80 block(128)    -> block^e mod n
//   private operation   80 C6 private-file-id 80 block(128)   -> block^d mod n
// The chip adds and removes no padding; hosts do. With P2 = 00 both files must exist
// (6A82 otherwise); with P2 = 01 the chip first creates the missing ones in the current
// directory: the public-key file free to read and user-PIN to write, the private-key file
// (type 11) user-PIN to use and to write.
#include "access.h"
#include "commands.h"
#include "key_file_access.h"

namespace vexakey::tokensim::commands {

namespace {

constexpr std::uint8_t kUseExistingFiles = 0x00;
constexpr std::uint8_t kCreateMissingFiles = 0x01;

struct NewKeyFile {
  key_files::Kind kind;
  std::uint8_t type;
  std::size_t size;
  std::uint8_t read_condition, write_condition;
};
constexpr NewKeyFile kNewPrivateFile = {key_files::Kind::kPrivate, kFilePrivateKey, rsa::kPrivateFileSize,
                                        access::kUserPin, access::kUserPin};
constexpr NewKeyFile kNewPublicFile = {key_files::Kind::kPublic, kFilePublicKey, rsa::kPublicFileSize, access::kFree,
                                       access::kUserPin};

std::uint16_t CreateIfMissing(Context& ctx, std::uint16_t id, const NewKeyFile& spec) {
  const TokenImage& image = ctx.image();
  const auto current = fs::CurrentDirectory(image, ctx.session());
  if (current && fs::FindFile(image.directories[*current], id)) return kSwOk;
  std::uint16_t refusal = kSwOk;
  const auto directory = CreationDirectory(ctx, id, spec.size, refusal);
  if (!directory) return refusal;
  ElementaryFile file;
  file.id = id;
  file.type = spec.type;
  file.read_condition = spec.read_condition;
  file.write_condition = spec.write_condition;
  file.contents.assign(spec.size, 0x00);
  ctx.Change().directories[*directory].files.push_back(std::move(file));
  return kSwOk;
}

// Both files ready for writing, or the refusal; files made here vanish with a refusal.
std::uint16_t PrepareFiles(Context& ctx, std::uint16_t private_id, std::uint16_t public_id, fs::FileRef& private_ref,
                           fs::FileRef& public_ref) {
  if (ctx.apdu().p2 == kCreateMissingFiles) {
    for (const auto& [id, spec] : {std::pair{private_id, kNewPrivateFile}, std::pair{public_id, kNewPublicFile}}) {
      if (const std::uint16_t sw = CreateIfMissing(ctx, id, spec); sw != kSwOk) return sw;
    }
  }
  std::uint16_t refusal = kSwOk;
  const auto found_private =
      key_files::Find(ctx, private_id, key_files::Kind::kPrivate, key_files::Use::kWrite, refusal);
  if (!found_private) return refusal;
  const auto found_public = key_files::Find(ctx, public_id, key_files::Kind::kPublic, key_files::Use::kWrite, refusal);
  if (!found_public) return refusal;
  private_ref = *found_private;
  public_ref = *found_public;
  return kSwOk;
}

using KeyLookup = rsa::Key (*)(Context&, std::uint16_t, std::uint16_t&);
using RawOperation = std::optional<Bytes> (*)(const rsa::Key&, std::span<const std::uint8_t>);

Response RawOperationWith(Context& ctx, KeyLookup lookup, RawOperation operation) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.data.size() != rsa::kBlockLength) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const rsa::Key key = lookup(ctx, BigEndian16(apdu.p1, apdu.p2), refusal);
  if (!key) return Status(refusal);
  auto result = operation(key, apdu.data);
  if (!result) return Status(kSwWrongData);  // in practice: the block is not below the modulus
  return {std::move(*result), kSwOk};
}

}  // namespace

Response GenerateRsaKeyPair(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.p1 != 0 || (apdu.p2 != kUseExistingFiles && apdu.p2 != kCreateMissingFiles)) return Status(kSwWrongP1P2);
  if (apdu.data.size() != 4) return Status(kSwWrongLength);
  const std::uint16_t private_id = BigEndian16(apdu.data[0], apdu.data[1]);
  const std::uint16_t public_id = BigEndian16(apdu.data[2], apdu.data[3]);
  if (private_id == public_id) return Status(kSwWrongData);

  fs::FileRef private_ref{}, public_ref{};
  const std::uint16_t sw = PrepareFiles(ctx, private_id, public_id, private_ref, public_ref);
  auto files = sw == kSwOk ? rsa::GenerateKeyFiles() : std::nullopt;
  if (!files) {
    ctx.Discard();
    return Status(sw == kSwOk ? std::uint16_t{kSwInternalError} : sw);
  }
  TokenImage& image = ctx.Change();
  image.directories[private_ref.directory].files[private_ref.file].contents = std::move(files->private_file);
  image.directories[public_ref.directory].files[public_ref.file].contents = std::move(files->public_file);
  return Status(kSwOk);
}

Response RsaPublicOperation(Context& ctx) { return RawOperationWith(ctx, key_files::PublicKey, rsa::RawPublic); }

Response RsaPrivateOperation(Context& ctx) { return RawOperationWith(ctx, key_files::PrivateKey, rsa::RawPrivate); }

}  // namespace tokensim::commands