// The SSF33 and SCB2 commands. Session keys leave and enter the chip only wrapped in a
// 128-byte RSA block (PKCS#1 v1.5 block type 2) under a 1024-bit key: one the host
// sends (exponent 4 bytes, then modulus 128 bytes) or one in a key file.
//
//   SSF33        SCB2         models      data           does
//   90 F2 00 00  -            3 4         e n            a new current key, answered wrapped under (e, n)
//   90 F2 01 sid -            3           blob           current key from the blob, opened with the private
//                                                        key of the private-key file whose short id is sid
//   90 F2 02 00  90 FC 02 00  3           key            current key as sent (16 or 32 bytes)
//   90 F2 03 00  90 FC 03 00  4           -              a new current key
//   90 F2 04 00  90 FC 04 00  4 / 3 4     e n            the current key answered wrapped under (e, n); a
//                                                        chip without one makes one first
//   80 EE fid    90 FC 05 00  4 / 3 4     blob [fid]     current key from the blob, opened with file fid
//   90 F2 06 00  90 FC 06 00  3 4         -              no current key
//   90 F2 0A 00  90 FC 0A 00  4           fid            the current key wrapped under public-key file fid
//   90 F2 0B 00  90 FC 0B 00  4           fid kid        installed key kid wrapped under public-key file fid
//   90 F2 0C 00  90 FC 0C 00  4           blob fid kid   the blob, opened with file fid, installed as kid
//   90 F0 00 00  90 EC 00 00  4           kid            the current key installed as kid
//   90 F4 d kid  90 F6 d kid  3 4         blocks         d 01 encrypts, 81 decrypts; kid 0: the current key
// (e n: exponent, 4 bytes, and modulus, 128 bytes; "4 / 3 4": SSF33 on model 4, SCB2 on
// models 3 and 4.)
// Installing fills key records that WRITE KEY placed first (SSF33: type 13; SCB2: 14 and
// 15). Sub-functions on a model not listed, and a family the chip does not offer (GET
// DATA tag 0x0E), answer 6A81.
#include <algorithm>

#include "block_cipher.h"
#include "commands.h"
#include "key_file_access.h"

namespace vexakey::tokensim::commands {

namespace {

using block_cipher::Family;
using block_cipher::kScb2;
using block_cipher::kSsf33;

constexpr std::size_t kPublicKeyPartsLength = rsa::kExponentLength + rsa::kBlockLength;
constexpr std::size_t kMaxApduBulk = 224;  // what the chip's buffer takes on the APDU channel

std::uint16_t FileIdAt(std::span<const std::uint8_t> data, std::size_t at) {
  return BigEndian16(data[at], data[at + 1]);
}

Response WrappedAnswer(const rsa::Key& public_key, std::span<const std::uint8_t> key) {
  auto blob = rsa::Wrap(public_key, key);
  return blob ? Response{std::move(*blob), kSwOk} : Status(kSwInternalError);
}

// The session key a blob carries, if the private key opens it and it has the family's length.
std::optional<Bytes> Unwrapped(const rsa::Key& private_key, const Family& family, std::span<const std::uint8_t> blob) {
  auto key = rsa::Unwrap(private_key, blob);
  if (!key || key->size() != family.key_length) return std::nullopt;
  return key;
}

Response SetCurrent(Context& ctx, const Family& family, Bytes key) {
  ctx.Change().*family.current_key = std::move(key);
  return Status(kSwOk);
}

Response ImportWith(Context& ctx, const Family& family, const rsa::Key& private_key, std::uint16_t refusal,
                    std::span<const std::uint8_t> blob) {
  if (!private_key) return Status(refusal);
  auto key = Unwrapped(private_key, family, blob);
  return key ? SetCurrent(ctx, family, std::move(*key)) : Status(kSwWrongData);
}

// Each handler: the sub-function of one family, P1 already matched.

// The public key a host sends: exponent (4 bytes), then modulus (128 bytes).
rsa::Key HostKey(Context& ctx, std::uint16_t& refusal) {
  const CommandApdu& apdu = ctx.apdu();
  refusal = apdu.p2 != 0 ? kSwWrongP1P2 : apdu.data.size() != kPublicKeyPartsLength ? kSwWrongLength : kSwWrongData;
  if (refusal != kSwWrongData) return nullptr;
  return rsa::PublicKeyFromParts(apdu.data.first(rsa::kExponentLength), apdu.data.last(rsa::kBlockLength));
}

Response GenerateWrapped(Context& ctx, const Family& family) {
  std::uint16_t refusal = kSwOk;
  const rsa::Key host_key = HostKey(ctx, refusal);
  if (!host_key) return Status(refusal);
  auto key = block_cipher::NewKey(family);
  if (!key) return Status(kSwInternalError);
  Response answer = WrappedAnswer(host_key, *key);
  if (answer.sw == kSwOk) SetCurrent(ctx, family, std::move(*key));
  return answer;
}

Response ExportWrapped(Context& ctx, const Family& family) {
  const Bytes& current = ctx.image().*family.current_key;
  // Hosts also send this command for a new SCB2 key: a chip without a key makes one.
  if (current.empty()) return GenerateWrapped(ctx, family);
  std::uint16_t refusal = kSwOk;
  const rsa::Key host_key = HostKey(ctx, refusal);
  return host_key ? WrappedAnswer(host_key, current) : Status(refusal);
}

Response Load(Context& ctx, const Family& family) {
  const auto& data = ctx.apdu().data;
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (data.size() != family.key_length) return Status(kSwWrongLength);
  return SetCurrent(ctx, family, Bytes(data.begin(), data.end()));
}

Response Generate(Context& ctx, const Family& family) {
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (!ctx.apdu().data.empty()) return Status(kSwWrongLength);
  auto key = block_cipher::NewKey(family);
  return key ? SetCurrent(ctx, family, std::move(*key)) : Status(kSwInternalError);
}

Response Clear(Context& ctx, const Family& family) {
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (!ctx.apdu().data.empty()) return Status(kSwWrongLength);
  return (ctx.image().*family.current_key).empty() ? Status(kSwOk) : SetCurrent(ctx, family, {});
}

// 90 F2 01 sid: the private-key file by its short identifier.
Response ImportByShortId(Context& ctx, const Family& family) {
  if (ctx.apdu().data.size() != rsa::kBlockLength) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const rsa::Key private_key = key_files::PrivateKeyByShortId(ctx, ctx.apdu().p2, refusal);
  return ImportWith(ctx, family, private_key, refusal, ctx.apdu().data);
}

// 80 EE fid: the private-key file in P1 and P2.
Response ImportByHeaderFileId(Context& ctx, const Family& family) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.data.size() != rsa::kBlockLength) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const rsa::Key private_key = key_files::PrivateKey(ctx, BigEndian16(apdu.p1, apdu.p2), refusal);
  return ImportWith(ctx, family, private_key, refusal, apdu.data);
}

// 90 FC 05 00: blob, then the private-key file.
Response ImportByFileId(Context& ctx, const Family& family) {
  const auto& data = ctx.apdu().data;
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (data.size() != rsa::kBlockLength + 2) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const rsa::Key private_key = key_files::PrivateKey(ctx, FileIdAt(data, rsa::kBlockLength), refusal);
  return ImportWith(ctx, family, private_key, refusal, data.first(rsa::kBlockLength));
}

// The key a key id names, wrapped under the public-key file at data[0..1].
Response ExportUnderFile(Context& ctx, const Family& family, std::uint8_t key_id) {
  std::uint16_t refusal = kSwOk;
  const rsa::Key public_key = key_files::PublicKey(ctx, FileIdAt(ctx.apdu().data, 0), refusal);
  if (!public_key) return Status(refusal);
  const auto key = block_cipher::KeyFor(ctx, family, key_id, refusal);
  return key ? WrappedAnswer(public_key, *key) : Status(refusal);
}

Response ExportToFile(Context& ctx, const Family& family) {
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (ctx.apdu().data.size() != 2) return Status(kSwWrongLength);
  return ExportUnderFile(ctx, family, 0);
}

Response ExportInstalled(Context& ctx, const Family& family) {
  const auto& data = ctx.apdu().data;
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (data.size() != 3) return Status(kSwWrongLength);
  if (data[2] == 0) return Status(kSwWrongData);  // installed keys only
  return ExportUnderFile(ctx, family, data[2]);
}

// 90 F2 0C 00: blob, private-key file, key id.
Response InstallWrapped(Context& ctx, const Family& family) {
  const auto& data = ctx.apdu().data;
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (data.size() != rsa::kBlockLength + 3) return Status(kSwWrongLength);
  std::uint16_t refusal = kSwOk;
  const rsa::Key private_key = key_files::PrivateKey(ctx, FileIdAt(data, rsa::kBlockLength), refusal);
  if (!private_key) return Status(refusal);
  const auto key = Unwrapped(private_key, family, data.first(rsa::kBlockLength));
  if (!key) return Status(kSwWrongData);
  return Status(block_cipher::Install(ctx, family, data.back(), *key));
}

Response InstallCurrent(Context& ctx, const Family& family) {
  const auto& data = ctx.apdu().data;
  if (ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (data.size() != 1) return Status(kSwWrongLength);
  const Bytes& current = ctx.image().*family.current_key;
  if (current.empty()) return Status(kSwConditionsOfUse);
  const Bytes key = current;  // a copy: Install moves on to the working copy of the image
  return Status(block_cipher::Install(ctx, family, data[0], key));
}

Response Bulk(Context& ctx, const Family& family, bool encrypt) {
  const CommandApdu& apdu = ctx.apdu();
  const std::size_t limit = apdu.over_hid ? kHidMaxData : kMaxApduBulk;
  if (apdu.data.empty() || apdu.data.size() % block_cipher::kBlock != 0 || apdu.data.size() > limit) {
    return Status(kSwWrongLength);
  }
  std::uint16_t refusal = kSwOk;
  const auto key = block_cipher::KeyFor(ctx, family, apdu.p2, refusal);
  if (!key) return Status(refusal);
  Bytes out(apdu.data.size());
  if (!block_cipher::Crypt(family, *key, encrypt, apdu.data, out)) return Status(kSwInternalError);
  return {std::move(out), kSwOk};
}

Response Encrypt(Context& ctx, const Family& family) { return Bulk(ctx, family, true); }
Response Decrypt(Context& ctx, const Family& family) { return Bulk(ctx, family, false); }

constexpr std::uint8_t kModel3 = 0x04, kModel4 = 0x08, kModels3To4 = 0x0C;  // bit n-1 for model n
constexpr int kAnyP1 = -1;                                                  // P1 is a parameter, not a sub-function

struct Operation {
  std::uint8_t cla, ins;
  int p1;
  std::uint8_t models;
  const Family* family;
  Response (*run)(Context&, const Family&);
};
constexpr Operation kOperations[] = {
    {0x90, 0xF2, 0x00, kModels3To4, &kSsf33, GenerateWrapped},
    {0x90, 0xF2, 0x01, kModel3, &kSsf33, ImportByShortId},
    {0x90, 0xF2, 0x02, kModel3, &kSsf33, Load},
    {0x90, 0xF2, 0x03, kModel4, &kSsf33, Generate},
    {0x90, 0xF2, 0x04, kModel4, &kSsf33, ExportWrapped},
    {0x90, 0xF2, 0x06, kModels3To4, &kSsf33, Clear},
    {0x90, 0xF2, 0x0A, kModel4, &kSsf33, ExportToFile},
    {0x90, 0xF2, 0x0B, kModel4, &kSsf33, ExportInstalled},
    {0x90, 0xF2, 0x0C, kModel4, &kSsf33, InstallWrapped},
    {0x80, 0xEE, kAnyP1, kModel4, &kSsf33, ImportByHeaderFileId},
    {0x90, 0xF0, 0x00, kModel4, &kSsf33, InstallCurrent},
    {0x90, 0xF4, 0x01, kModels3To4, &kSsf33, Encrypt},
    {0x90, 0xF4, 0x81, kModels3To4, &kSsf33, Decrypt},
    {0x90, 0xFC, 0x02, kModel3, &kScb2, Load},
    {0x90, 0xFC, 0x03, kModel4, &kScb2, Generate},
    {0x90, 0xFC, 0x04, kModels3To4, &kScb2, ExportWrapped},
    {0x90, 0xFC, 0x05, kModels3To4, &kScb2, ImportByFileId},
    {0x90, 0xFC, 0x06, kModels3To4, &kScb2, Clear},
    {0x90, 0xFC, 0x0A, kModel4, &kScb2, ExportToFile},
    {0x90, 0xFC, 0x0B, kModel4, &kScb2, ExportInstalled},
    {0x90, 0xFC, 0x0C, kModel4, &kScb2, InstallWrapped},
    {0x90, 0xEC, 0x00, kModel4, &kScb2, InstallCurrent},
    {0x90, 0xF6, 0x01, kModels3To4, &kScb2, Encrypt},
    {0x90, 0xF6, 0x81, kModels3To4, &kScb2, Decrypt},
};

}  // namespace

Response BlockCipher(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  const auto op = std::find_if(std::begin(kOperations), std::end(kOperations), [&](const Operation& o) {
    return o.cla == apdu.cla && o.ins == apdu.ins && (o.p1 == kAnyP1 || o.p1 == apdu.p1);
  });
  if (op == std::end(kOperations)) return Status(kSwWrongP1P2);
  const TokenImage& image = ctx.image();
  if ((op->models >> (image.model - 1) & 1) == 0 || !block_cipher::Offered(image, *op->family)) {
    return Status(kSwFunctionNotSupported);
  }
  return op->run(ctx, *op->family);
}

}  // namespace tokensim::commands