// SELECT, DELETE FILE, ERASE, READ BINARY and UPDATE BINARY.
#include <algorithm>

#include "access.h"
#include "commands.h"
#include "file_system.h"
#include "key_store.h"

namespace vexakey::tokensim::commands {

namespace {

constexpr std::uint8_t kDirectoryDescriptor = 0x38;  // the byte CREATE MF and CREATE DF carry

// File control parameters (ISO/IEC 7816-4 tag 62): identifier (83), descriptor (82) and,
// for an elementary file, its size (80).
Bytes ControlParameters(std::uint16_t id, std::uint8_t descriptor, std::optional<std::size_t> size) {
  Bytes body = {0x83, 0x02, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0x82, 0x01, descriptor};
  if (size) {
    body.insert(body.end(), {0x80, 0x02, static_cast<std::uint8_t>(*size >> 8), static_cast<std::uint8_t>(*size)});
  }
  Bytes fcp = {0x62, static_cast<std::uint8_t>(body.size())};
  fcp.insert(fcp.end(), body.begin(), body.end());
  return fcp;
}

// From a directory the chip reaches the MF, the directory itself, its parent and its
// children.
bool Reachable(const TokenImage& image, std::size_t from, std::size_t to) {
  const Directory& here = image.directories[from];
  const Directory& there = image.directories[to];
  return to == 0 || to == from || here.parent == there.id || there.parent == here.id;
}

Response SelectDirectory(Context& ctx, std::uint16_t id) {
  const TokenImage& image = ctx.image();
  const auto current = fs::CurrentDirectory(image, ctx.session());
  const auto target = fs::FindDirectory(image, id);
  if (!current || !target || !Reachable(image, *current, *target)) return Status(kSwFileNotFound);
  ctx.session().current_df = id;
  ctx.session().current_ef.reset();
  return {ControlParameters(id, kDirectoryDescriptor, std::nullopt), kSwOk};
}

Response SelectElementaryFile(Context& ctx, std::uint16_t id) {
  const TokenImage& image = ctx.image();
  const auto current = fs::CurrentDirectory(image, ctx.session());
  if (!current) return Status(kSwFileNotFound);
  const Directory& directory = image.directories[*current];
  const auto file = fs::FindFile(directory, id);
  if (!file) return Status(kSwFileNotFound);
  ctx.session().current_ef = id;
  const ElementaryFile& ef = directory.files[*file];
  return {ControlParameters(id, ef.type, ef.contents.size()), kSwOk};
}

struct SelectKind {
  std::uint8_t p1;
  Response (*select)(Context&, std::uint16_t);
};
constexpr SelectKind kSelectKinds[] = {
    {0x00, SelectDirectory},       // MF or DF by identifier
    {0x02, SelectElementaryFile},  // EF in the current DF
};

Response DeleteFile(Context& ctx) {
  const TokenImage& image = ctx.image();
  if (image.model == 1) return Status(kSwFunctionNotSupported);
  const auto& data = ctx.apdu().data;
  if (data.size() != 2) return Status(kSwWrongLength);
  const std::uint16_t id = BigEndian16(data[0], data[1]);
  const auto current = fs::CurrentDirectory(image, ctx.session());
  if (!current) return Status(kSwFileNotFound);
  const Directory& directory = image.directories[*current];
  const auto file = fs::FindFile(directory, id);
  const auto child = fs::FindDirectory(image, id);
  const bool is_child = child && image.directories[*child].parent == directory.id;
  if (!file && !is_child) return Status(kSwFileNotFound);
  if (!access::ConditionMet(directory.delete_condition, image, ctx.session())) {
    return Status(kSwSecurityNotSatisfied);
  }

  TokenImage& changed = ctx.Change();
  if (file) {
    auto& files = changed.directories[*current].files;
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(*file));
    if (ctx.session().current_ef == id) ctx.session().current_ef.reset();
  } else {
    fs::RemoveDirectory(changed, id);
  }
  if (fs::KeyFile(changed) == nullptr) changed.keys.clear();  // the keys lived in it
  return Status(kSwOk);
}

// Back to a blank chip. Only the officer may do it, once there is an officer PIN.
Response Erase(Context& ctx) {
  ChipSession& session = ctx.session();
  if (keys::FindPinKey(ctx.image(), kOfficerPinId) && (session.verified_pins & kOfficerPinVerified) == 0) {
    return Status(kSwSecurityNotSatisfied);
  }
  TokenImage& image = ctx.Change();
  image.activated = false;
  image.directories.clear();
  image.keys.clear();
  image.ssf33_current_key.clear();
  image.scb2_current_key.clear();
  session.verified_pins = 0;
  session.current_df.reset();
  session.current_ef.reset();
  return Status(kSwOk);
}

// The file READ BINARY or UPDATE BINARY works on, or the status word that refuses it.
std::optional<fs::FileRef> BinaryTarget(Context& ctx, bool write, std::uint16_t& refusal) {
  const TokenImage& image = ctx.image();
  const auto ref = fs::CurrentFile(image, ctx.session());
  if (!ref) {
    refusal = kSwNoCurrentEf;
    return std::nullopt;
  }
  const ElementaryFile& file = image.directories[ref->directory].files[ref->file];
  if (!fs::BinaryAccessAllowed(file.type)) {
    refusal = kSwFileStructure;
    return std::nullopt;
  }
  if (!access::ConditionMet(write ? file.write_condition : file.read_condition, image, ctx.session())) {
    refusal = kSwSecurityNotSatisfied;
    return std::nullopt;
  }
  return ref;
}

}  // namespace

Response Select(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  const auto kind = std::find_if(std::begin(kSelectKinds), std::end(kSelectKinds),
                                 [&](const SelectKind& k) { return k.p1 == apdu.p1; });
  if (kind == std::end(kSelectKinds) || apdu.p2 != 0) return Status(kSwWrongP1P2);
  if (apdu.data.size() != 2) return Status(kSwWrongLength);
  return kind->select(ctx, BigEndian16(apdu.data[0], apdu.data[1]));
}

// INS E4 serves both: with an identifier it deletes that file, without data it erases.
Response DeleteFileOrErase(Context& ctx) {
  if (ctx.apdu().p1 != 0 || ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  return ctx.apdu().data.empty() ? Erase(ctx) : DeleteFile(ctx);
}

Response ReadBinary(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (!apdu.le || !apdu.data.empty()) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const auto ref = BinaryTarget(ctx, false, refusal);
  if (!ref) return Status(refusal);
  const Bytes& contents = ctx.image().directories[ref->directory].files[ref->file].contents;
  const std::size_t offset = BigEndian16(apdu.p1, apdu.p2);
  if (offset >= contents.size()) return Status(kSwOffsetOutsideFile);
  const std::size_t available = contents.size() - offset;
  // Asked for more than the file holds: tell the exact length, as for a wrong Le.
  if (*apdu.le > available) return Status(static_cast<std::uint16_t>(kSwWrongLe | available));
  const auto first = contents.begin() + static_cast<std::ptrdiff_t>(offset);
  return {Bytes(first, first + *apdu.le), kSwOk};
}

Response UpdateBinary(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.data.empty()) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const auto ref = BinaryTarget(ctx, true, refusal);
  if (!ref) return Status(refusal);
  const std::size_t size = ctx.image().directories[ref->directory].files[ref->file].contents.size();
  const std::size_t offset = BigEndian16(apdu.p1, apdu.p2);
  if (offset >= size) return Status(kSwOffsetOutsideFile);
  if (apdu.data.size() > size - offset) return Status(kSwWrongLength);
  Bytes& contents = ctx.Change().directories[ref->directory].files[ref->file].contents;
  std::copy(apdu.data.begin(), apdu.data.end(), contents.begin() + static_cast<std::ptrdiff_t>(offset));
  return Status(kSwOk);
}

}  // namespace tokensim::commands