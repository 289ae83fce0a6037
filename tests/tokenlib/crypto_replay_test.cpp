// DES, the block-cipher families and RSA against scripted token answers and a scripted
// HID device: the commands sent, the model and argument rules, and hostile answers.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <deque>
#include <functional>

#include "vectors.h"
#include "vexakey/platform/hid.h"
#include "vexakey/tokensim/token_image.h"
#include "vexakey/transport/replay_transport.h"
#include "UTAPI.h"

namespace {

using vexakey::transport::Answer;
using vexakey::transport::Bytes;

const Answer kOk{{}, 0x9000};
Answer Data(std::size_t length, std::uint8_t fill = 0xA5) { return {Bytes(length, fill), 0x9000}; }
// Encodes the number high byte first, as the token sends it: 249 becomes 00 F9.
Answer Word(std::uint16_t value) {
  return {{static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}, 0x9000};
}
// The reply with which a model 4 token opens the HID channel; another number, such as 255, keeps
// it on APDUs.
const Answer kHidCapable = Word(249);
// One bit per family: 0x01 stands for SSF33 and 0x02 for SCB2, as the capability cases below show.
const Answer kBothCiphers{{0x03}, 0x9000};

class ReplayToken {
 public:
  ReplayToken(int model, std::vector<Answer> answers, const char* reader = vexakey::transport::kReaderName) {
    vexakey::transport::Load({vexakey::tokensim::AtrForModel(model), {}, std::move(answers), false});
    EXPECT_EQ(UT_ConnectDev(reader, &handle_), UT_OK);
  }
  ~ReplayToken() { UT_DisconnectDev(handle_); }
  UT_HANDLE h() const { return handle_; }
  static const std::vector<Bytes>& Commands() { return vexakey::transport::Commands(); }

 private:
  UT_HANDLE handle_ = nullptr;
};

// A HID device that answers from a script and records what it was sent.
class ScriptedHid final : public vexakey::platform::hid::HidDevices {
 public:
  std::vector<std::string> paths = {"/dev/hid-token-0", "/dev/hid-token-1"};
  std::uint32_t enumerate_error = 0;
  std::deque<Bytes> replies;
  std::vector<Bytes> sent;
  // The reply room offered in each exchange, at the same index as in `sent`.
  std::vector<std::size_t> capacities;
  std::vector<std::string> opened, mutexes;

  ScriptedHid() { vexakey::platform::hid::SetDevicesForTesting(this); }
  ~ScriptedHid() override { vexakey::platform::hid::SetDevicesForTesting(nullptr); }

  std::uint32_t Enumerate(std::string_view interface_class, std::vector<std::string>& out) override {
    EXPECT_EQ(interface_class, vexakey::platform::hid::kTokenInterfaceClass);
    out = paths;
    return enumerate_error;
  }
  std::uint32_t Open(const std::string& path, vexakey::platform::hid::DeviceHandle& device) override {
    opened.push_back(path);
    device = 1;
    return 0;
  }
  std::uint32_t Control(vexakey::platform::hid::DeviceHandle, std::uint32_t code, std::span<const std::uint8_t> in,
                        std::size_t capacity, std::vector<std::uint8_t>& out) override {
    EXPECT_EQ(code, 0x220418u);
    sent.emplace_back(in.begin(), in.end());
    capacities.push_back(capacity);
    if (replies.empty()) return 31;  // ERROR_GEN_FAILURE
    out = replies.front();
    replies.pop_front();
    if (out.size() > capacity) return 234;
    return 0;
  }
  std::uint32_t Close(vexakey::platform::hid::DeviceHandle) override { return 0; }
  std::uint32_t CreateNamedMutex(const std::string& name, vexakey::platform::hid::MutexHandle& handle,
                                 bool& existed) override {
    mutexes.push_back(name);
    handle = 1;
    existed = false;
    return 0;
  }
  std::uint32_t CloseNamedMutex(vexakey::platform::hid::MutexHandle) override { return 0; }
};

// Appends the status word high byte first, the way a HID reply carries it behind the data.
Bytes WithSw(Bytes data, std::uint16_t sw) {
  data.push_back(static_cast<std::uint8_t>(sw >> 8));
  data.push_back(static_cast<std::uint8_t>(sw));
  return data;
}

// DES in ECB mode computed here with OpenSSL (single DES from the legacy provider).
Bytes OpenSslDes(const Bytes& key, const Bytes& data) {
  // Loading a provider by hand turns off the automatic loading of the default one, so both are
  // loaded. The statics do this once for the process.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  EXPECT_TRUE(legacy && base);
  // One block more than the input, the room EVP_EncryptUpdate may ask for; the real length is set
  // at the end.
  Bytes out(data.size() + 8);
  int length = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // An 8-byte key means single DES, a 16-byte key two-key triple DES.
  EVP_EncryptInit_ex(ctx, key.size() == 8 ? EVP_des_ecb() : EVP_des_ede_ecb(), nullptr, key.data(), nullptr);
  // Without this, EVP would expect padding; the inputs are whole blocks and the output must have
  // the same length.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &length, data.data(), static_cast<int>(data.size()));
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

TEST(DesApdu, BlocksOf128AndNothingSentForABadLength) {
  ReplayToken token(2, {Data(128, 0x11), Data(72, 0x22)});
  // 200 is a multiple of 8 but not of 128, so it needs a full block and a rest of 72. The first
  // call passes 12, which is not a multiple of 8, and must fail before anything is sent.
  Bytes in(200, 0x01), out(200);
  std::uint32_t count = 12;
  EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 12, out.data(), &count), UT_ERR_BLOCK_LENGTH);
  EXPECT_TRUE(ReplayToken::Commands().empty());

  count = 200;
  ASSERT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 200, out.data(), &count), UT_OK);
  EXPECT_EQ(count, 200u);
  const auto& commands = ReplayToken::Commands();
  // GET DATA 0x0B is not asked on model 2: only model 4 can use the HID channel.
  ASSERT_EQ(commands.size(), 2u);
  // The fourth byte is the key number 2 and the fifth the block length: 0x80 is 128 and 0x48 is
  // 72.
  EXPECT_EQ(Bytes(commands[0].begin(), commands[0].begin() + 5), (Bytes{0x80, 0xF8, 0x00, 0x02, 0x80}));
  EXPECT_EQ(Bytes(commands[1].begin(), commands[1].begin() + 5), (Bytes{0x80, 0xF8, 0x00, 0x02, 0x48}));
  // The last byte of the first answer and the first of the second, to show that the pieces join
  // without a gap or overlap.
  EXPECT_EQ(out[127], 0x11);
  EXPECT_EQ(out[128], 0x22);
}

TEST(DesApdu, ArgumentsAndHostileAnswers) {
  // A status word the library does not accept comes back in the low 16 bits of the result: 6985
  // gives 0x80106985. 6110 announces 16 bytes, the block's length, and is followed up; 6108
  // announces 8 and is returned as a refusal.
  struct Case {
    const char* name;
    std::uint32_t mode;
    std::vector<Answer> answers;
    UT_STATUS expected;
  } cases[] = {
      {"direction 3", 3, {}, UT_ERR_OPERATION},
      {"decrypt", 2, {Data(16)}, UT_OK},
      {"short answer", 1, {Data(8)}, UT_ERR_DEVICE_RESPONSE},
      {"61xx of the block's length", 1, {{{}, 0x6110}, Data(16)}, UT_OK},
      {"61xx of another length", 1, {{{}, 0x6108}}, 0x80106108},
      {"refused", 1, {{{}, 0x6985}}, 0x80106985},
  };
  for (const Case& c : cases) {
    ReplayToken token(3, c.answers);
    Bytes in(16, 0x01), out(16);
    std::uint32_t count = 16;
    EXPECT_EQ(UT_DESCrypt(token.h(), 2, c.mode, in.data(), 16, out.data(), &count), c.expected) << c.name;
  }
  // The script is empty, so these calls are expected to be settled from their arguments alone.
  ReplayToken token(2, {});
  Bytes in(16), out(8);
  std::uint32_t count = 8;
  EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 16, out.data(), &count), UT_ERR_BUFFER_TOO_SMALL);
  // Without an output buffer the call is a question for the size needed: it succeeds and sets
  // `count` to 16.
  EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 16, nullptr, &count), UT_OK);
  EXPECT_EQ(count, 16u);
  EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, nullptr, 16, out.data(), &count), ERROR_INVALID_PARAMETER);
}

// The software key table with one key in entry 3 (entries 0 to 2 free).
std::vector<Answer> KeyTableAnswers(const Bytes& key) {
  Bytes table(200, 0xFF);
  // Key number, two access conditions, key type and then the key: 4 + 16 = 20 bytes. An 8-byte key
  // fills 12 of them and leaves the rest at 0xFF.
  Bytes entry = {2, 0x0F, 0x0F, static_cast<std::uint8_t>(key.size() == 16 ? 1 : 0)};
  entry.insert(entry.end(), key.begin(), key.end());
  // Entry 3 starts at 3 * 20 = 60.
  std::copy(entry.begin(), entry.end(), table.begin() + 60);
  // SELECT, GET DATA (model 1 max length 128: pieces of 123 and 77), two reads.
  return {kOk, Word(128), {Bytes(table.begin(), table.begin() + 123), 0x9000},
          {Bytes(table.begin() + 123, table.end()), 0x9000}};
}

TEST(DesSoftware, ModelOneComputesWithTheKeyFromTheTable) {
  for (const auto& v : test_support::LoadDesVectors()) {
    const Bytes key(v.key_text.begin(), v.key_text.end());
    const Bytes challenge(v.challenge_text.begin(), v.challenge_text.end());
    ReplayToken token(1, KeyTableAnswers(key));
    Bytes out(challenge.size());
    std::uint32_t count = static_cast<std::uint32_t>(out.size());
    ASSERT_EQ(UT_DESCrypt(token.h(), 2, 1, challenge.data(), count, out.data(), &count), UT_OK) << v.key_text;
    EXPECT_EQ(test_support::ToHex(out), v.answer_hex) << v.key_text;
    // A second check that does not depend on the vector file.
    EXPECT_EQ(out, OpenSslDes(key, challenge));

    // The first script is used up, so decrypting starts with a new token that hands over the table
    // once more.
    ReplayToken again(1, KeyTableAnswers(key));
    Bytes back(out.size());
    ASSERT_EQ(UT_DESCrypt(again.h(), 2, 2, out.data(), count, back.data(), &count), UT_OK);
    EXPECT_EQ(back, challenge);
  }
  // The table holds key number 2, so asking for number 5 finds nothing.
  ReplayToken missing(1, KeyTableAnswers(Bytes(8, 0x42)));
  Bytes in(8), out(8);
  std::uint32_t count = 8;
  EXPECT_EQ(UT_DESCrypt(missing.h(), 5, 1, in.data(), 8, out.data(), &count), UT_ERR_KEY_NOT_FOUND);
  ReplayToken bad_mode(1, KeyTableAnswers(Bytes(8, 0x42)));
  // The software path has an error of its own for a bad mode; on the APDU path the same mistake is
  // UT_ERR_OPERATION.
  EXPECT_EQ(UT_DESCrypt(bad_mode.h(), 2, 7, in.data(), 8, out.data(), &count), UT_ERR_CIPHER_MODE);
}

TEST(HidChannel, ModelFourWith249UsesTheDeviceInBigBlocks) {
  ScriptedHid hid;
  // 3600 bytes split into 1792 + 1792 + 16, each reply filled with its own value so that the order
  // can be checked.
  hid.replies = {WithSw(Bytes(1792, 0x31), 0x9000), WithSw(Bytes(1792, 0x32), 0x9000), WithSw(Bytes(16, 0x33), 0x9000)};
  // One APDU answer is enough: it serves the capability question, and the DES blocks then go to
  // the HID device.
  ReplayToken token(4, {kHidCapable});
  Bytes in(3600, 0x01), out(3600);
  std::uint32_t count = 3600;
  ASSERT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 3600, out.data(), &count), UT_OK);
  ASSERT_EQ(hid.sent.size(), 3u);
  // The HID header has 7 bytes because the length takes three: 00 07 00 is 1792, and 00 00 10
  // below is 16.
  EXPECT_EQ(Bytes(hid.sent[0].begin(), hid.sent[0].begin() + 7), (Bytes{0x80, 0xF8, 0x00, 0x02, 0x00, 0x07, 0x00}));
  EXPECT_EQ(hid.sent[0].size(), 7u + 1792u);
  EXPECT_EQ(Bytes(hid.sent[2].begin(), hid.sent[2].begin() + 7), (Bytes{0x80, 0xF8, 0x00, 0x02, 0x00, 0x00, 0x10}));
  // The room offered is the same 1920 bytes for each block, even for the last one of 16.
  EXPECT_EQ(hid.capacities, (std::vector<std::size_t>{1920, 1920, 1920}));
  // The device is opened once for the three blocks. The final digit of the reader name selects the
  // path, and the mutex name carries the same digit.
  EXPECT_EQ(hid.opened, std::vector<std::string>{"/dev/hid-token-0"});
  EXPECT_EQ(hid.mutexes, std::vector<std::string>{"RvUsbMutex0"});
  EXPECT_EQ(out[1791], 0x31);
  EXPECT_EQ(out[3599], 0x33);
}

TEST(HidChannel, ChannelChoiceAndHostileReplies) {
  // `hid_exchanges` counts what reached the device, which separates a choice that failed
  // beforehand (0) from a bad reply (1) and from a follow-up after 61xx (2). Refusals on this
  // channel carry the status word under 0xF000, so 6985 gives 0xF0006985.
  struct Case {
    const char* name;
    const char* reader;
    std::vector<Bytes> replies;
    UT_STATUS expected;
    std::size_t hid_exchanges;
  } cases[] = {
      {"reader ending in 2", "Reader 2", {}, UT_ERR_DEVICE_RESPONSE, 0},
      {"second device", "Reader 1", {WithSw(Bytes(16), 0x9000)}, UT_OK, 1},
      {"reply of one byte", "Reader 0", {{0x90}}, UT_ERR_DEVICE_RESPONSE, 1},
      {"refused", "Reader 0", {{0x69, 0x85}}, 0xF0006985, 1},
      {"short data", "Reader 0", {WithSw(Bytes(8), 0x9000)}, UT_ERR_DEVICE_RESPONSE, 1},
      {"61xx then the data", "Reader 0", {{0x61, 0x10}, WithSw(Bytes(16), 0x9000)}, UT_OK, 2},
      {"61xx without end", "Reader 0", {{0x61, 0x10}, {0x61, 0x10}, {0x61, 0x10}}, 0xF0006110, 2},
      {"device fails", "Reader 0", {}, 31, 1},
  };
  for (const Case& c : cases) {
    // Built before the token, so it is in place when the library looks for devices and is removed
    // after the token has been disconnected.
    ScriptedHid hid;
    hid.replies.assign(c.replies.begin(), c.replies.end());
    ReplayToken token(4, {kHidCapable}, c.reader);
    Bytes in(16), out(16);
    std::uint32_t count = 16;
    EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 16, out.data(), &count), c.expected) << c.name;
    EXPECT_EQ(hid.sent.size(), c.hid_exchanges) << c.name;
    // A 61xx reply is followed up once, with room for 255 bytes. In the case without end, the
    // second 6110 is therefore the final status and the third reply stays unread.
    if (c.hid_exchanges == 2) {
      EXPECT_EQ(hid.capacities[1], 255u) << c.name;
    }
  }
  // A HID reader (asked nothing), or a model-4 token that does not report 249, stays
  // on the APDU channel.
  const std::pair<const char*, std::vector<Answer>> apdu_cases[] = {{"Some HID Reader 0", {Data(16)}},
                                                                    {"Reader 0", {Word(255), Data(16)}}};
  for (const auto& [reader, answers] : apdu_cases) {
    // The device has no replies, so a call that wrongly went to it would fail with 31 and also
    // leave an entry in `sent`.
    ScriptedHid hid;
    ReplayToken token(4, answers, reader);
    Bytes in(16), out(16);
    std::uint32_t count = 16;
    EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 16, out.data(), &count), UT_OK) << reader;
    EXPECT_TRUE(hid.sent.empty()) << reader;
  }
}

TEST(HidChannel, DevicePathListLimits) {
  ScriptedHid hid;
  // A first path of 600 characters must be rejected as a bad device answer, even though the list
  // still has a usable entry.
  hid.paths = {std::string(600, 'p'), "short"};
  ReplayToken token(4, {kHidCapable}, "Reader 0");
  Bytes in(16), out(16);
  std::uint32_t count = 16;
  EXPECT_EQ(UT_DESCrypt(token.h(), 2, 1, in.data(), 16, out.data(), &count), UT_ERR_DEVICE_RESPONSE);
  // Takes the place of `hid` as the active device set; `broken` does the same further down.
  ScriptedHid many;
  many.paths.assign(20, std::string(60, 'q'));  // 20 * 61 bytes: more than the 1024-byte list
  ReplayToken again(4, {kHidCapable}, "Reader 0");
  EXPECT_EQ(UT_DESCrypt(again.h(), 2, 1, in.data(), 16, out.data(), &count), ERROR_MORE_DATA);
  ScriptedHid broken;
  // The number from the enumeration reaches the caller unchanged.
  broken.enumerate_error = 13;
  ReplayToken third(4, {kHidCapable}, "Reader 0");
  EXPECT_EQ(UT_DESCrypt(third.h(), 2, 1, in.data(), 16, out.data(), &count), 13u);
}

TEST(BlockCiphers, BulkBlocksAndStatuses) {
  {
    // 208 bytes go out as 96 + 96 + 16, after one command that asks for the capabilities. That is
    // why the checks below start at commands[1].
    ReplayToken token(3, {kBothCiphers, Data(96), Data(96), Data(16)});
    Bytes in(208), out(208);
    std::uint32_t count = 208;
    ASSERT_EQ(UT_SSF33Encrypt(token.h(), in.data(), 208, out.data(), &count), UT_OK);
    const auto& commands = ReplayToken::Commands();
    ASSERT_EQ(commands.size(), 4u);
    // The last byte is the piece length, 0x60 for 96 and 0x10 for 16.
    EXPECT_EQ(Bytes(commands[1].begin(), commands[1].begin() + 5), (Bytes{0x90, 0xF4, 0x01, 0x00, 0x60}));
    EXPECT_EQ(Bytes(commands[3].begin(), commands[3].begin() + 5), (Bytes{0x90, 0xF4, 0x01, 0x00, 0x10}));
  }
  // The call is an SCB2 one, so an answer without bit 0x02 counts as unsupported, and so does a
  // refusal of the question. 200 is not a multiple of 16. Unlike DES, a refused block gives the
  // fixed UT_ERR_CIPHER_STATUS; the status word comes through when GET RESPONSE fails, as
  // 0x80106F00.
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::uint32_t length;
    UT_STATUS expected;
  } cases[] = {
      {"200 bytes", {kBothCiphers}, 200, UT_ERR_BLOCK_LENGTH},
      {"no capability", {{{0x04}, 0x9000}}, 16, UT_ERR_ALGORITHM_UNSUPPORTED},
      {"capability refused", {{{}, 0x6A88}}, 16, UT_ERR_ALGORITHM_UNSUPPORTED},
      {"only the other family", {{{0x01}, 0x9000}}, 16, UT_ERR_ALGORITHM_UNSUPPORTED},
      {"block refused", {kBothCiphers, {{}, 0x6985}}, 16, UT_ERR_CIPHER_STATUS},
      {"61xx of another length", {kBothCiphers, {{}, 0x6108}}, 16, UT_ERR_DEVICE_RESPONSE},
      {"61xx, GET RESPONSE refused", {kBothCiphers, {{}, 0x6110}, {{}, 0x6F00}}, 16, 0x80106F00},
      {"61xx of the block's length", {kBothCiphers, {{}, 0x6110}, Data(16)}, 16, UT_OK},
  };
  for (const Case& c : cases) {
    ReplayToken token(3, c.answers);
    Bytes in(c.length), out(c.length);
    std::uint32_t count = c.length;
    EXPECT_EQ(UT_SCB2DecryptEx(token.h(), 7, in.data(), c.length, out.data(), &count), c.expected) << c.name;
  }
  ReplayToken scb2(3, {kBothCiphers, Data(16)});
  Bytes in(16), out(16);
  std::uint32_t count = 16;
  ASSERT_EQ(UT_SCB2DecryptEx(scb2.h(), 7, in.data(), 16, out.data(), &count), UT_OK);
  // The key number 7 passed to the call appears as the last parameter byte.
  EXPECT_EQ(Bytes(ReplayToken::Commands()[1].begin(), ReplayToken::Commands()[1].begin() + 4),
            (Bytes{0x90, 0xF6, 0x81, 0x07}));
}

TEST(BlockCiphers, ModelRulesAndArgumentRanges) {
  const std::uint8_t blob[128] = {};
  std::uint8_t out[128];
  std::uint32_t count = 128;
  // Each call breaks one rule about model, key number, operation, blob length or access
  // conditions. The key numbers tried lie just outside the range: 0 and 256 for installing, 241
  // for exporting an installed key.
  struct Case {
    const char* name;
    int model;
    std::function<UT_STATUS(UT_HANDLE)> call;
    UT_STATUS expected;
  } cases[] = {
      {"generate on model 2", 2, [](UT_HANDLE h) { return UT_GenerateSSF33Key(h, 1, nullptr, 0, nullptr, nullptr); },
       UT_ERR_MODEL_FUNCTION},
      {"export on model 3", 3, [&](UT_HANDLE h) { return UT_ExportSCB2Key(h, 1, 0x1001, nullptr, 0, out, &count); },
       UT_ERR_MODEL_FUNCTION},
      {"install on model 3", 3,
       [](UT_HANDLE h) { return UT_InstallSSF33Key(h, 1, 5, 0x0F, 0x0F, 0, nullptr, 0); }, UT_ERR_MODEL_FUNCTION},
      {"import on model 1", 1, [&](UT_HANDLE h) { return UT_ImportSSF33Key(h, 0x1001, blob, 128); },
       UT_ERR_MODEL_FUNCTION},
      {"install key 0", 4, [](UT_HANDLE h) { return UT_InstallSSF33Key(h, 1, 0, 0x0F, 0x0F, 0, nullptr, 0); },
       UT_ERR_KEY_ID},
      {"install key 256", 4, [](UT_HANDLE h) { return UT_InstallSCB2Key(h, 1, 256, 0x0F, 0x0F, 0, nullptr, 0); },
       UT_ERR_KEY_ID},
      {"export installed 241", 4, [&](UT_HANDLE h) { return UT_ExportInstalledSSF33Key(h, 241, 0x1001, out, &count); },
       UT_ERR_KEY_ID},
      {"operation 3", 4, [&](UT_HANDLE h) { return UT_ExportSSF33Key(h, 3, 0x1001, nullptr, 0, out, &count); },
       UT_ERR_OPERATION},
      {"blob of 127", 4, [&](UT_HANDLE h) { return UT_ImportSCB2Key(h, 0x1001, blob, 127); }, UT_ERR_KEY_LENGTH},
      {"conditions", 4, [](UT_HANDLE h) { return UT_InstallSSF33Key(h, 1, 5, 0x01, 0x02, 0, nullptr, 0); },
       UT_ERR_ACCESS_CONDITION},
  };
  for (const Case& c : cases) {
    // No answers are scripted, as the rejection must come before any command.
    ReplayToken token(c.model, {});
    EXPECT_EQ(c.call(token.h()), c.expected) << c.name;
    EXPECT_TRUE(ReplayToken::Commands().empty()) << c.name;
  }
}

TEST(BlockCiphers, KeyCommandsByFamilyAndModel) {
  const std::uint8_t blob[128] = {};
  // Shows how the file 0x1021 is named. Model 3 takes the low byte 0x21 = 33 modulo 31, so 02, for
  // SSF33; model 4 puts 10 21 in the parameters. For SCB2 the length is 0x82 = 130, two more than
  // the 128-byte blob, and the header is the same on both models.
  struct Case {
    const char* name;
    int model;
    std::function<UT_STATUS(UT_HANDLE)> call;
    Bytes first_command_head;
  } cases[] = {
      {"SSF33 import, model 3", 3, [&](UT_HANDLE h) { return UT_ImportSSF33Key(h, 0x1021, blob, 128); },
       {0x90, 0xF2, 0x01, 0x02, 0x80}},
      {"SSF33 import, model 4", 4, [&](UT_HANDLE h) { return UT_ImportSSF33Key(h, 0x1021, blob, 128); },
       {0x80, 0xEE, 0x10, 0x21, 0x80}},
      {"SCB2 import, model 3", 3, [&](UT_HANDLE h) { return UT_ImportSCB2Key(h, 0x1021, blob, 128); },
       {0x90, 0xFC, 0x05, 0x00, 0x82}},
      {"SCB2 import, model 4", 4, [&](UT_HANDLE h) { return UT_ImportSCB2Key(h, 0x1021, blob, 128); },
       {0x90, 0xFC, 0x05, 0x00, 0x82}},
      {"SSF33 generate, model 4", 4, [](UT_HANDLE h) { return UT_GenerateSSF33Key(h, 1, nullptr, 0, nullptr, nullptr); },
       {0x90, 0xF2, 0x03, 0x00, 0x00}},
      {"SCB2 clear", 2, [](UT_HANDLE h) { return UT_ClearSCB2Key(h); }, {0x90, 0xFC, 0x06, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    // Three plain successes cover the longest sequence in the table; answers left over do no harm.
    ReplayToken token(c.model, {kOk, kOk, kOk});
    EXPECT_EQ(c.call(token.h()), UT_OK) << c.name;
    ASSERT_FALSE(ReplayToken::Commands().empty()) << c.name;
    const Bytes& first = ReplayToken::Commands()[0];
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 5), c.first_command_head) << c.name;
  }
  // Install writes the placeholder key records first: one for SSF33, two for SCB2.
  ReplayToken token(4, {kOk, kOk, kOk});
  ASSERT_EQ(UT_InstallSCB2Key(token.h(), 1, 9, 0x0F, 0x11, 0, nullptr, 0), UT_OK);
  const auto& commands = ReplayToken::Commands();
  ASSERT_EQ(commands.size(), 3u);
  // A length of 0x16 = 22: six bytes with the key number 09, the type 14, two fixed bytes and the
  // conditions 0F 11, then a key of 16 zero bytes.
  EXPECT_EQ(commands[0], (Bytes{0x80, 0xD4, 0x00, 0x00, 0x16, 0x09, 0x14, 0x00, 0xFF, 0x0F, 0x11, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The second record differs in its type byte, 15 in place of 14.
  EXPECT_EQ(commands[1][6], 0x15);
  // The install command itself comes last and carries the key number as its single data byte.
  EXPECT_EQ(commands[2], (Bytes{0x90, 0xEC, 0x00, 0x00, 0x01, 0x09}));
}

// A DER RSAPublicKey of the given size, made with OpenSSL.
Bytes RsaPublicDer(int bits) {
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
  // The first call, without a buffer, returns the length. The second writes through `p`, which it
  // moves on, so `der` keeps the start.
  Bytes der(static_cast<std::size_t>(i2d_PublicKey(key, nullptr)));
  unsigned char* p = der.data();
  i2d_PublicKey(key, &p);
  EVP_PKEY_free(key);
  return der;
}

TEST(BlockCiphers, WrappedKeyBlobsMustBe128Bytes) {
  const Bytes der = RsaPublicDer(1024);
  std::uint8_t out[128];
  std::uint32_t count = 128;
  // The answer has a good status but 100 bytes, so the length check has to catch it.
  ReplayToken wrong(4, {Data(100)});
  EXPECT_EQ(UT_GenerateSSF33Key(wrong.h(), 2, der.data(), static_cast<std::uint32_t>(der.size()), out, &count),
            UT_ERR_EXPORT_LENGTH);
  ASSERT_EQ(ReplayToken::Commands().size(), 1u);
  // 132 data bytes behind the 5-byte header, the 0x84 seen in the SCB2 header below.
  EXPECT_EQ(ReplayToken::Commands()[0].size(), 5u + 132u);
  // 6180 announces 0x80 = 128 bytes, the expected blob length, so the library fetches them.
  ReplayToken right(3, {{{}, 0x6180}, Data(128)});
  EXPECT_EQ(UT_GenerateSCB2Key(right.h(), 2, der.data(), static_cast<std::uint32_t>(der.size()), out, &count), UT_OK);
  EXPECT_EQ(Bytes(ReplayToken::Commands()[0].begin(), ReplayToken::Commands()[0].begin() + 5),
            (Bytes{0x90, 0xFC, 0x04, 0x00, 0x84}));
  // One byte less than a blob needs, and the call must fail.
  count = 127;
  EXPECT_EQ(UT_ExportSSF33Key(right.h(), 2, 0, der.data(), static_cast<std::uint32_t>(der.size()), out, &count),
            UT_ERR_BUFFER_TOO_SMALL);
}

TEST(Rsa, LengthsAndTypesCheckedBeforeAnyCommand) {
  // The single answer is meant for the valid call at the end; the checks before it must leave it
  // unused.
  ReplayToken token(3, {Data(128)});
  Bytes in(128, 0x01), out(128);
  std::uint32_t count = 128;
  // PKCS#1 v1.5 takes 11 of the 128 bytes, so 117 is the most that fits and 118 is one too many.
  EXPECT_EQ(UT_RSAEncrypt(token.h(), 0x1001, 1, in.data(), 118, out.data(), &count), UT_ERR_DATA_LENGTH);
  EXPECT_EQ(UT_RSAEncrypt(token.h(), 0x1001, 2, in.data(), 16, out.data(), &count), UT_ERR_PADDING_TYPE);
  // OAEP with SHA-1 takes 2 * 20 + 2 = 42 bytes, leaving 86, so 87 is one too many.
  EXPECT_EQ(UT_RSAEncrypt(token.h(), 0x1001, 4, in.data(), 87, out.data(), &count), UT_ERR_DATA_LENGTH);
  EXPECT_EQ(UT_RSAEncrypt(token.h(), 0x1001, 3, in.data(), 127, out.data(), &count), UT_ERR_DATA_LENGTH);
  EXPECT_EQ(UT_RSADecrypt(token.h(), 0x1002, 1, in.data(), 127, out.data(), &count), UT_ERR_DATA_LENGTH);
  EXPECT_EQ(UT_SignData(token.h(), 0x1002, 4, in.data(), 20, out.data(), &count), UT_ERR_PADDING_TYPE);
  EXPECT_EQ(UT_SignData(token.h(), 0x1002, 1, in.data(), 20, out.data(), nullptr), UT_ERR_PARAM);
  const Bytes big = RsaPublicDer(2048);
  EXPECT_EQ(UT_ImportPubKey(token.h(), 0x1001, big.data(), static_cast<std::uint32_t>(big.size())),
            UT_ERR_DATA_LENGTH);
  // Twenty bytes of 0x01 do not start with a SEQUENCE, so they do not decode as a key.
  EXPECT_EQ(UT_ImportPubKey(token.h(), 0x1001, in.data(), 20), 49u);
  // SEQUENCE { INTEGER (1024-bit modulus), INTEGER 0 }: decodes, but is no key.
  Bytes zero_exponent = {0x30, 0x81, 0x87, 0x02, 0x81, 0x81, 0x00};
  zero_exponent.insert(zero_exponent.end(), 128, 0xC3);
  zero_exponent.insert(zero_exponent.end(), {0x02, 0x01, 0x00});
  EXPECT_EQ(UT_ImportPubKey(token.h(), 0x1001, zero_exponent.data(), static_cast<std::uint32_t>(zero_exponent.size())),
            49u);
  EXPECT_TRUE(ReplayToken::Commands().empty());

  ASSERT_EQ(UT_RSAEncrypt(token.h(), 0x1001, 1, in.data(), 117, out.data(), &count), UT_OK);
  ASSERT_EQ(ReplayToken::Commands().size(), 1u);
  const Bytes& command = ReplayToken::Commands()[0];
  // 5 header bytes and a full 128-byte block, to which the 117 bytes were padded in the library
  // before sending.
  EXPECT_EQ(command.size(), 133u);
  // The file number 0x1001 travels in the two parameter bytes.
  EXPECT_EQ(Bytes(command.begin(), command.begin() + 5), (Bytes{0x80, 0xC4, 0x10, 0x01, 0x80}));
  EXPECT_EQ(command[5], 0x00);  // PKCS#1 v1.5 block type 2
  EXPECT_EQ(command[6], 0x02);
}

TEST(Rsa, EveryBadPaddingIsTheSameError) {
  // The filler 0x11 has no zero byte in it, so `no_separator` starts correctly but has nothing to
  // mark where the data begins. The other two spoil the first or the second byte.
  Bytes zero_byte_wrong(128, 0x11), type_wrong(128, 0x11), no_separator(128, 0x11);
  zero_byte_wrong[0] = 0x01, zero_byte_wrong[1] = 0x02;
  type_wrong[0] = 0x00, type_wrong[1] = 0x01;
  no_separator[0] = 0x00, no_separator[1] = 0x02;
  for (const Bytes& block : {zero_byte_wrong, type_wrong, no_separator}) {
    for (std::uint32_t type : {1u, 4u}) {
      // The block plays the raw RSA result from the token; the padding is then removed in the
      // library. Both padding types must give one common error, so a caller cannot tell which
      // check failed.
      ReplayToken token(3, {{block, 0x9000}});
      Bytes in(128), out(128);
      std::uint32_t count = 128;
      EXPECT_EQ(UT_RSADecrypt(token.h(), 0x1002, type, in.data(), 128, out.data(), &count), UT_ERR_RSA_PADDING);
    }
  }
}

}  // namespace
