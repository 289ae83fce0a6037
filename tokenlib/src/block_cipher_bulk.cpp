#include "block_cipher.h"
#include "bulk_apdu.h"
#include "card_commands.h"
#include "channel.h"
#include "token_model.h"

namespace vexakey::tokenlib {

namespace {

constexpr std::uint32_t kBlock = 16;
// 96 bytes are six cipher blocks, so 208 bytes of input go as 96, 96 and 16.
constexpr BulkRules kBlockCipherApdu = {96, 224, true};

// Bit 0 SSF33, bit 1 SCB2; only the values 1 to 3 mean anything.
bool Offers(const CipherFamily& f, UT_HANDLE h) {
  ApduReply reply;
  // A failed read counts as not offered, so Crypt reports even a transport error here as
  // UT_ERR_ALGORITHM_UNSUPPORTED.
  if (GetData(h, 0x0E, 0x01, reply) != UT_OK || reply.sw != 0x9000 || reply.length < 1) return false;
  const std::uint8_t capability = reply.data[0];
  return capability >= 1 && capability <= 3 && (capability & f.capability_bit) != 0;
}

}  // namespace

UT_STATUS Crypt(const CipherFamily& f, UT_HANDLE h, bool encrypt, uint32_t key_id, const uint8_t* in,
                uint32_t length, uint8_t* out, uint32_t* count) {
  if (!Offers(f, h)) return UT_ERR_ALGORITHM_UNSUPPORTED;
  if (!in || !count) return UT_ERR_PARAM;
  if (length % kBlock != 0) return UT_ERR_BLOCK_LENGTH;
  // A size query still needs a non-null input and a whole number of blocks.
  if (!out) {
    *count = length;
    return UT_OK;
  }
  if (*count < length) return UT_ERR_PARAM;
  if (key_id > 0xFF) return UT_ERR_KEY_ID;
  TokenModel model = UT_MODEL_NONE;
  if (UT_STATUS status = QueryModel(h, &model); status != UT_OK) return status;
  Channel channel = Channel::kApdu;
  if (UT_STATUS status = DecideChannel(h, model, &channel); status != UT_OK) return status;
  const std::uint8_t header[4] = {0x90, f.bulk_ins, static_cast<std::uint8_t>(encrypt ? 0x01 : 0x81),
                                  static_cast<std::uint8_t>(key_id)};
  const UT_STATUS status = channel == Channel::kHid
                               ? RunHidBlocks(h, header, f.hid_length, {in, length}, {out, length})
                               : RunApduBlocks(h, header, {in, length}, {out, length}, kBlockCipherApdu);
  if (status == UT_OK) *count = length;
  return status;
}

}  // namespace vexakey::tokenlib