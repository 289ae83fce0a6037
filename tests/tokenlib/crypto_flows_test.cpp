// libUTAPI.so's cipher and RSA exports against simulated chips: answers checked against
// OpenSSL and the reference vectors, on every model and both channels.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "sim_tokens.h"
#include "trace_file.h"
#include "vectors.h"
#include "UTAPI.h"

namespace {

using test_support::SimTokens;
using Bytes = std::vector<std::uint8_t>;

// A formatted token in reader 0, connected, both PINs verified.
class FormattedToken {
 public:
  // The calls build on each other: the blank token is inserted before it is connected, and
  // formatting sets the PINs that are verified next. The checks are EXPECT because gtest's fatal
  // assertions cannot be used in a constructor. Declare the SimTokens object first in a test, so
  // that this one is destroyed, and disconnects, while the simulation directory still exists.
  FormattedToken(SimTokens& sim, int model) {
    sim.CreateInserted("t", 0, model);
    EXPECT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), &handle_), UT_OK);
    EXPECT_EQ(UT_BeginTransaction(handle_), UT_OK);
    EXPECT_EQ(UT_Format(handle_, "HyddYxmn", "5937", "5937", 15, 15), UT_OK);
    EXPECT_EQ(UT_VerifyOfficerPIN(handle_, "5937"), UT_OK);
    EXPECT_EQ(UT_VerifyUserPIN(handle_, "5937"), UT_OK);
  }
  ~FormattedToken() {
    UT_EndTransaction(handle_);
    UT_DisconnectDev(handle_);
  }
  UT_HANDLE h() const { return handle_; }

 private:
  UT_HANDLE handle_ = nullptr;
};

// Runs one UT_DESCrypt call whose output is as long as its input. The tests here pass mode 1 to
// encrypt and mode 2 to decrypt.
Bytes Crypt(UT_HANDLE h, std::uint32_t key_id, std::uint32_t mode, const Bytes& in) {
  Bytes out(in.size());
  std::uint32_t count = static_cast<std::uint32_t>(out.size());
  EXPECT_EQ(UT_DESCrypt(h, key_id, mode, in.data(), static_cast<std::uint32_t>(in.size()), out.data(), &count), UT_OK);
  return out;
}

// Looks for a command line in the trace that begins with 80 F8; answers begin with "<" and cannot
// match.
bool TraceHasDesApdu(const test_support::TraceFile& trace) {
  return trace.Text().find("> 80 F8") != std::string::npos;
}

TEST(DesOnToken, ReferenceAnswersOnEveryModelAndChannel) {
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_EQ(vectors.size(), 2u);  // a 16-byte and an 8-byte key
  for (int model = 1; model <= 4; ++model) {
    for (const auto& v : vectors) {
      // Each model and vector gets a new directory and token, so key 2 is always written to a
      // token that has just been formatted.
      SimTokens sim;
      FormattedToken token(sim, model);
      const Bytes key(v.key_text.begin(), v.key_text.end());
      const Bytes challenge(v.challenge_text.begin(), v.challenge_text.end());
      // The second argument follows the key length: 0 for the 8-byte key, 1 for the 16-byte one.
      // The third is the key id that Crypt uses below.
      ASSERT_EQ(UT_WriteKey(token.h(), key.size() == 8 ? 0 : 1, 2, 0x0F, 0x0F, key.data(),
                            static_cast<std::uint32_t>(key.size())),
                UT_OK);
      // Tracing starts only after the key is written, so the DES commands found in it come from
      // the two Crypt calls.
      test_support::TraceFile trace;
      const Bytes answer = Crypt(token.h(), 2, 1, challenge);
      EXPECT_EQ(test_support::ToHex(answer), v.answer_hex) << "model " << model << ", key " << v.key_text;
      EXPECT_EQ(Crypt(token.h(), 2, 2, answer), challenge) << "model " << model;
      // Model 1 computes in the library, model 4 uses the HID device, the others APDUs.
      EXPECT_EQ(TraceHasDesApdu(trace), model == 2 || model == 3) << "model " << model;
    }
  }
}

TEST(DesOnToken, LongInputOnBothChannels) {
  for (int model : {2, 4}) {
    SimTokens sim;
    FormattedToken token(sim, model);
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(UT_WriteKey(token.h(), 1, 3, 0x0F, 0x0F, key.data(), 16), UT_OK);
    // 4000 bytes are far more than the 255 a short APDU can carry, so on the APDU channel the
    // library has to split the work. They are also 500 whole DES blocks of 8 bytes, so no padding
    // is needed.
    Bytes data(4000);
    // The cast keeps the low byte: index 20 gives 260, stored as 4. The pattern repeats only every
    // 256 bytes, so most misplaced pieces would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    const Bytes encrypted = Crypt(token.h(), 3, 1, data);
    EXPECT_NE(encrypted, data);
    // A round trip misses a mistake made alike in both directions; the reference vectors in the
    // test above check the actual values.
    EXPECT_EQ(Crypt(token.h(), 3, 2, encrypted), data) << "model " << model;
  }
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};

// The token's public key, exported as DER and loaded into OpenSSL.
std::unique_ptr<EVP_PKEY, PkeyFree> ExportedKey(UT_HANDLE h, std::uint32_t file_id) {
  // Room to spare: a 1024-bit key with exponent 65537 takes 140 bytes in this form. `length`
  // carries the buffer size in and the DER length out.
  std::uint8_t der[200];
  std::uint32_t length = sizeof der;
  EXPECT_EQ(UT_ExportPubKey(h, file_id, der, &length), UT_OK);
  // d2i_PublicKey advances the pointer it is given, so it gets a copy. For RSA it expects the bare
  // PKCS#1 key, modulus and exponent, without an algorithm identifier around it.
  const unsigned char* p = der;
  return std::unique_ptr<EVP_PKEY, PkeyFree>(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, length));
}

// Encrypts with the public key alone, so the token's decryption is tested against an independent
// implementation. With OAEP no digest is chosen, which leaves OpenSSL's default, SHA-1, and the
// token has to use the same.
Bytes OpenSslEncrypt(EVP_PKEY* key, int padding, const Bytes& plain) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  EVP_PKEY_encrypt_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, padding);
  // 128 bytes is the size of one RSA block for a 1024-bit key.
  Bytes out(128);
  std::size_t length = out.size();
  EXPECT_EQ(EVP_PKEY_encrypt(ctx, out.data(), &length, plain.data(), plain.size()), 1);
  EVP_PKEY_CTX_free(ctx);
  out.resize(length);
  return out;
}

TEST(RsaOnToken, GenerateExportEncryptDecryptSignVerify) {
  SimTokens sim;
  FormattedToken token(sim, 3);
  constexpr std::uint32_t kPublic = 0x1001, kPrivate = 0x1002;
  ASSERT_EQ(UT_GenerateRSA(token.h(), kPublic, kPrivate), UT_OK);  // the files are made on the way
  auto key = ExportedKey(token.h(), kPublic);
  ASSERT_TRUE(key);
  EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 1024);

  const Bytes secret = {'s', 'e', 's', 's', 'i', 'o', 'n', '-', 'k', 'e', 'y'};
  // Pairs the library's type number with OpenSSL's padding: 1 goes with PKCS#1 v1.5, 4 with OAEP.
  for (auto [type, padding] : {std::pair{1u, RSA_PKCS1_PADDING}, std::pair{4u, RSA_PKCS1_OAEP_PADDING}}) {
    const Bytes encrypted = OpenSslEncrypt(key.get(), padding, secret);
    Bytes plain(128);
    std::uint32_t count = 128;
    ASSERT_EQ(UT_RSADecrypt(token.h(), kPrivate, type, encrypted.data(), 128, plain.data(), &count), UT_OK);
    // `count` went in as the buffer size and came back as the length of the plain text, 11 bytes
    // here; without the resize the comparison would include the unused rest.
    plain.resize(count);
    EXPECT_EQ(plain, secret) << "type " << type;
  }

  // Encrypt on the token, decrypt on the token.
  Bytes encrypted(128), plain(128);
  std::uint32_t count = 128;
  ASSERT_EQ(UT_RSAEncrypt(token.h(), kPublic, 4, secret.data(), static_cast<std::uint32_t>(secret.size()),
                          encrypted.data(), &count), UT_OK);
  // The call before replaced `count` with its own output length, so the buffer size is set again
  // before each use.
  count = 128;
  ASSERT_EQ(UT_RSADecrypt(token.h(), kPrivate, 4, encrypted.data(), 128, plain.data(), &count), UT_OK);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + count), secret);

  // Sign on the token; verify with OpenSSL and with the token.
  const Bytes digest(20, 0x5C);
  Bytes signature(128);
  count = 128;
  ASSERT_EQ(UT_SignData(token.h(), kPrivate, 1, digest.data(), 20, signature.data(), &count), UT_OK);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.get(), nullptr);
  EVP_PKEY_verify_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
  // No digest is set on the context, so OpenSSL compares the 20 bytes directly with what the
  // padding encloses. The token must therefore sign them as they are, without a digest identifier
  // in front.
  EXPECT_EQ(EVP_PKEY_verify(ctx, signature.data(), 128, digest.data(), digest.size()), 1);
  EVP_PKEY_CTX_free(ctx);
  Bytes recovered(128);
  count = 128;
  // UT_VerifyData returns the data recovered from the signature; comparing it with the digest is
  // left to the caller.
  ASSERT_EQ(UT_VerifyData(token.h(), kPublic, 1, signature.data(), 128, recovered.data(), &count), UT_OK);
  EXPECT_EQ(Bytes(recovered.begin(), recovered.begin() + count), digest);
  // One changed bit gives an unrelated block after the RSA operation, so the padding check has to
  // refuse it.
  signature[64] ^= 1;
  count = 128;
  EXPECT_EQ(UT_VerifyData(token.h(), kPublic, 1, signature.data(), 128, recovered.data(), &count), UT_ERR_RSA_PADDING);
}

TEST(RsaOnToken, ExportThenImportGivesTheSameFileImage) {
  SimTokens sim;
  FormattedToken token(sim, 4);
  ASSERT_EQ(UT_GenerateRSA(token.h(), 0x1001, 0x1002), UT_OK);
  // UT_GenerateRSA made its own files, but the import needs an existing one, so the target is
  // created first, with type 10 as for the public key file in the model 3 test below.
  UT_FILEINFO copy{0x1003, 10, 0x0F, 0x11, 0};
  ASSERT_EQ(UT_CreateFile(token.h(), &copy), UT_OK);
  std::uint8_t der[200];
  std::uint32_t length = sizeof der;
  ASSERT_EQ(UT_ExportPubKey(token.h(), 0x1001, der, &length), UT_OK);
  ASSERT_EQ(UT_ImportPubKey(token.h(), 0x1003, der, length), UT_OK);
  // Opens the file, which makes it the current one, and reads 146 bytes from offset 0. Comparing
  // these shows that export and import lose nothing of the stored form.
  auto image = [&](std::uint32_t id) {
    Bytes bytes(146);
    std::uint32_t count = 146;
    EXPECT_EQ(UT_OpenFile(token.h(), id), UT_OK);
    EXPECT_EQ(UT_ReadFile(token.h(), 0, bytes.data(), 146, &count), UT_OK);
    return bytes;
  };
  const Bytes original = image(0x1001);
  EXPECT_EQ(image(0x1003), original);
  EXPECT_EQ(Bytes(original.begin(), original.begin() + 8), (Bytes{0xC1, 0x06, 0xC0, 0x08, 0x13, 0x00, 0x00, 0x02}));
  // 100 bytes cannot even hold the 128-byte modulus, so the export has to report the size and not
  // cut the key short.
  length = 100;
  EXPECT_EQ(UT_ExportPubKey(token.h(), 0x1001, der, &length), UT_ERR_BUFFER_TOO_SMALL);
}

TEST(BlockCiphersOnToken, EncryptDecryptRoundTripsOnBothChannels) {
  for (int model : {3, 4}) {
    SimTokens sim;
    FormattedToken token(sim, model);
    // No public key and no output buffer are passed, so these keys stay on the token. Both are
    // made before either is used, so the second must not disturb the first.
    ASSERT_EQ(UT_GenerateSSF33Key(token.h(), 1, nullptr, 0, nullptr, nullptr), UT_OK) << model;
    ASSERT_EQ(UT_GenerateSCB2Key(token.h(), 1, nullptr, 0, nullptr, nullptr), UT_OK) << model;
    Bytes data(2000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    for (bool scb2 : {false, true}) {
      Bytes encrypted(data.size()), back(data.size());
      std::uint32_t count = static_cast<std::uint32_t>(data.size());
      const auto length = static_cast<std::uint32_t>(data.size());
      // The two ciphers' functions have the same signatures, so one body serves both through
      // function pointers.
      auto encrypt = scb2 ? UT_SCB2Encrypt : UT_SSF33Encrypt;
      auto decrypt = scb2 ? UT_SCB2Decrypt : UT_SSF33Decrypt;
      ASSERT_EQ(encrypt(token.h(), data.data(), length, encrypted.data(), &count), UT_OK) << model << scb2;
      EXPECT_NE(encrypted, data);
      ASSERT_EQ(decrypt(token.h(), encrypted.data(), length, back.data(), &count), UT_OK) << model << scb2;
      EXPECT_EQ(back, data) << model << scb2;
    }
  }
}

TEST(BlockCiphersOnToken, WrappedKeyTravelsToAnotherToken) {
  SimTokens sim(2);
  FormattedToken sender(sim, 4);
  // The receiving token's key pair; its public key wraps the sender's key.
  sim.CreateInserted("receiver", 1, 4);
  // Set up by hand, since FormattedToken is tied to reader 0 and this token sits in reader 1.
  UT_HANDLE receiver = nullptr;
  ASSERT_EQ(UT_ConnectDev(sim.ReaderName(1).c_str(), &receiver), UT_OK);
  ASSERT_EQ(UT_Format(receiver, "r", "5937", "5937", 15, 15), UT_OK);
  ASSERT_EQ(UT_VerifyOfficerPIN(receiver, "5937"), UT_OK);
  ASSERT_EQ(UT_VerifyUserPIN(receiver, "5937"), UT_OK);
  ASSERT_EQ(UT_GenerateRSA(receiver, 0x1001, 0x1002), UT_OK);
  std::uint8_t der[200];
  std::uint32_t der_length = sizeof der;
  ASSERT_EQ(UT_ExportPubKey(receiver, 0x1001, der, &der_length), UT_OK);

  std::uint8_t blob[128];
  std::uint32_t count = 128;
  // Given a public key, the call also returns the new key wrapped with it; `blob` is 128 bytes,
  // one RSA block of the receiver's 1024-bit key.
  ASSERT_EQ(UT_GenerateSSF33Key(sender.h(), 2, der, der_length, blob, &count), UT_OK);
  // 0x1002 is the receiver's private key file, the counterpart of the exported 0x1001, and so the
  // one that can unwrap the blob.
  ASSERT_EQ(UT_ImportSSF33Key(receiver, 0x1002, blob, 128), UT_OK);

  const Bytes data(64, 0x42);
  Bytes from_sender(64), from_receiver(64);
  count = 64;
  ASSERT_EQ(UT_SSF33Encrypt(sender.h(), data.data(), 64, from_sender.data(), &count), UT_OK);
  ASSERT_EQ(UT_SSF33Encrypt(receiver, data.data(), 64, from_receiver.data(), &count), UT_OK);
  // The key itself is never seen in the clear here; equal cipher texts for the same input show
  // that both tokens hold the same one.
  EXPECT_EQ(from_sender, from_receiver);
  UT_DisconnectDev(receiver);
}

// On model 3 the chip finds the private key for an import by short identifier. A plain
// key file (type 11) has none, so it cannot hide the short-id key file (type 15, made a
// type 11 with short identifier 5 here) whose identifier's low byte is the same; and the
// import of a file above 0xFF names it by its low byte modulo 31, as UT_CreateFile did.
TEST(BlockCiphersOnToken, ModelThreeImportFindsItsKeyFileByShortIdentifier) {
  SimTokens sim;
  FormattedToken token(sim, 3);
  // Shares the low byte 05 with 0x0205 and is created first, so a search by low byte alone would
  // meet this file before the right one.
  UT_FILEINFO plain_key{0x0105, 11, 0x0F, 0x0F, 0};
  ASSERT_EQ(UT_CreateFile(token.h(), &plain_key), UT_OK);
  UT_FILEINFO short_id_key{0x0205, 15, 0x0F, 0x0F, 0};
  ASSERT_EQ(UT_CreateFile(token.h(), &short_id_key), UT_OK);
  // UT_CreateFile writes the type it really used back into the structure: 15 went in, 11 comes
  // out.
  EXPECT_EQ(short_id_key.fileType, 11);
  UT_FILEINFO public_key{0x0201, 10, 0x0F, 0x0F, 0};
  ASSERT_EQ(UT_CreateFile(token.h(), &public_key), UT_OK);
  ASSERT_EQ(UT_GenerateRSA(token.h(), 0x0201, 0x0205), UT_OK);

  std::uint8_t der[200];
  std::uint32_t der_length = sizeof der;
  ASSERT_EQ(UT_ExportPubKey(token.h(), 0x0201, der, &der_length), UT_OK);
  std::uint8_t blob[128];
  std::uint32_t count = 128;
  ASSERT_EQ(UT_GenerateSSF33Key(token.h(), 2, der, der_length, blob, &count), UT_OK);
  const Bytes data(32, 0x42);
  Bytes before(32), after(32);
  ASSERT_EQ(UT_SSF33Encrypt(token.h(), data.data(), 32, before.data(), &count), UT_OK);
  // Removes the generated key after its cipher text is kept in `before`, so the encryption after
  // the import can succeed only with the imported key.
  ASSERT_EQ(UT_ClearSSF33Key(token.h()), UT_OK);

  test_support::TraceFile trace;
  ASSERT_EQ(UT_ImportSSF33Key(token.h(), 0x0205, blob, 128), UT_OK);
  // The 05 is the short identifier: the low byte of 0x0205 is 5, and 5 modulo 31 is 5. A file
  // 0x0225 would give 37 modulo 31, which is 6. The 80 after it is the data length, 128 bytes.
  EXPECT_NE(trace.Text().find("> 90 F2 01 05 80 [128 bytes hidden]"), std::string::npos) << trace.Text();
  count = 32;
  ASSERT_EQ(UT_SSF33Encrypt(token.h(), data.data(), 32, after.data(), &count), UT_OK);
  EXPECT_EQ(after, before) << "the imported key is the generated one";
}

}  // namespace
