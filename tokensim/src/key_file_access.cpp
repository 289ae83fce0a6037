#include "key_file_access.h"

#include <algorithm>

#include "access.h"

namespace vexakey::tokensim::key_files {

namespace {

struct KindRule {
  Kind kind;
  std::uint8_t type_a, type_b;  // the file types of this kind
  std::size_t size;
};
constexpr KindRule kKinds[] = {
    {Kind::kPublic, kFilePublicKey, kFilePublicKey, rsa::kPublicFileSize},
    {Kind::kPrivate, kFilePrivateKey, kFilePrivateKeyShortId, rsa::kPrivateFileSize},
};

const KindRule& RuleFor(Kind kind) {
  return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindRule& r) { return r.kind == kind; });
}

bool OfKind(const ElementaryFile& file, const KindRule& rule) {
  return (file.type == rule.type_a || file.type == rule.type_b) && file.contents.size() == rule.size;
}

std::optional<fs::FileRef> Checked(Context& ctx, fs::FileRef ref, Kind kind, Use use, std::uint16_t& refusal) {
  const TokenImage& image = ctx.image();
  const ElementaryFile& file = image.directories[ref.directory].files[ref.file];
  if (!OfKind(file, RuleFor(kind))) {
    refusal = kSwFileStructure;
    return std::nullopt;
  }
  const std::uint8_t condition = use == Use::kRead ? file.read_condition : file.write_condition;
  if (!access::ConditionMet(condition, image, ctx.session())) {
    refusal = kSwSecurityNotSatisfied;
    return std::nullopt;
  }
  return ref;
}

const Bytes& Contents(Context& ctx, fs::FileRef ref) {
  return ctx.image().directories[ref.directory].files[ref.file].contents;
}

rsa::Key KeyOrRefusal(rsa::Key key, std::uint16_t& refusal) {
  if (!key) refusal = kSwDataNotFound;
  return key;
}

}  // namespace

std::optional<fs::FileRef> Find(Context& ctx, std::uint16_t id, Kind kind, Use use, std::uint16_t& refusal) {
  const TokenImage& image = ctx.image();
  const auto directory = fs::CurrentDirectory(image, ctx.session());
  const auto file = directory ? fs::FindFile(image.directories[*directory], id) : std::nullopt;
  if (!file) {
    refusal = kSwFileNotFound;
    return std::nullopt;
  }
  return Checked(ctx, fs::FileRef{*directory, *file}, kind, use, refusal);
}

rsa::Key PublicKey(Context& ctx, std::uint16_t id, std::uint16_t& refusal) {
  const auto ref = Find(ctx, id, Kind::kPublic, Use::kRead, refusal);
  return ref ? KeyOrRefusal(rsa::PublicKeyFromFile(Contents(ctx, *ref)), refusal) : nullptr;
}

rsa::Key PrivateKey(Context& ctx, std::uint16_t id, std::uint16_t& refusal) {
  const auto ref = Find(ctx, id, Kind::kPrivate, Use::kRead, refusal);
  return ref ? KeyOrRefusal(rsa::PrivateKeyFromFile(Contents(ctx, *ref)), refusal) : nullptr;
}

rsa::Key PrivateKeyByShortId(Context& ctx, std::uint8_t short_id, std::uint16_t& refusal) {
  refusal = kSwFileNotFound;
  const TokenImage& image = ctx.image();
  const auto directory = fs::CurrentDirectory(image, ctx.session());
  if (!directory || short_id == 0) return nullptr;  // 0 is "no short identifier"
  const auto& files = image.directories[*directory].files;
  const KindRule& rule = RuleFor(Kind::kPrivate);
  const auto file = std::find_if(files.begin(), files.end(), [&](const ElementaryFile& f) {
    return f.short_id == short_id && (f.type == rule.type_a || f.type == rule.type_b);
  });
  if (file == files.end()) return nullptr;
  const fs::FileRef ref{*directory, static_cast<std::size_t>(file - files.begin())};
  if (!Checked(ctx, ref, Kind::kPrivate, Use::kRead, refusal)) return nullptr;
  return KeyOrRefusal(rsa::PrivateKeyFromFile(Contents(ctx, ref)), refusal);
}

}  // namespace tokensim::key_files