// The SSF33 and SCB2 exports: one set of code, two rows of command bytes.
#include "block_cipher.h"
#include "export_guard.h"
#include "UTAPI.h"

using namespace vexakey::tokenlib;

extern "C" {

// The exports here add no checks of their own: pointers, lengths and ids go to the shared function
// as the caller gave them. Ssf33() picks the row of command bytes, and Guarded turns
// std::bad_alloc into UT_ERR_NO_MEMORY and other exceptions into UT_ERR_OPERATION. The lambda may
// capture by reference because Guarded runs it before the export returns.
UT_STATUS UT_CALL UT_GenerateSSF33Key(UT_HANDLE h, uint32_t type, const uint8_t* publicKeyDer, uint32_t derLength,
                                   uint8_t* output, uint32_t* count) {
  return Guarded([&] { return GenerateKey(Ssf33(), h, type, publicKeyDer, derLength, output, count); });
}

// The file id is passed on at its full 32 bits, so no value is cut to a valid-looking one before
// ImportKey sees it.
UT_STATUS UT_CALL UT_ImportSSF33Key(UT_HANDLE h, uint32_t privateKeyFileId, const uint8_t* blob, uint32_t length) {
  return Guarded([&] { return ImportKey(Ssf33(), h, privateKeyFileId, blob, length); });
}

// type and fileId are neighbours of the same integer type; swapping them in the call would still
// compile, so their order must follow ExportKey.
UT_STATUS UT_CALL UT_ExportSSF33Key(UT_HANDLE h, uint32_t type, uint32_t fileId, const uint8_t* publicKeyDer,
                                 uint32_t derLength, uint8_t* output, uint32_t* count) {
  return Guarded([&] { return ExportKey(Ssf33(), h, type, fileId, publicKeyDer, derLength, output, count); });
}

UT_STATUS UT_CALL UT_ClearSSF33Key(UT_HANDLE h) {
  return Guarded([&] { return ClearKey(Ssf33(), h); });
}

// Five uint32_t arguments stand in a row here, and a mix-up among them gives no compiler error.
// Compare the call with InstallKey's parameter list when either one changes.
UT_STATUS UT_CALL UT_InstallSSF33Key(UT_HANDLE h, uint32_t type, uint32_t keyId, uint32_t useCondition,
                                  uint32_t changeCondition, uint32_t privateKeyFileId, const uint8_t* blob,
                                  uint32_t length) {
  return Guarded([&] {
    return InstallKey(Ssf33(), h, type, keyId, useCondition, changeCondition, privateKeyFileId, blob, length);
  });
}

// Names its key by keyId and takes no public key, where UT_ExportSSF33Key takes a type and a DER
// public key.
UT_STATUS UT_CALL UT_ExportInstalledSSF33Key(UT_HANDLE h, uint32_t keyId, uint32_t fileId, uint8_t* output,
                                          uint32_t* count) {
  return Guarded([&] { return ExportInstalledKey(Ssf33(), h, keyId, fileId, output, count); });
}

// The four cipher exports of each algorithm share Crypt and differ in two arguments: true encrypts
// and false decrypts, and the plain forms pass key id 0.
UT_STATUS UT_CALL UT_SSF33Encrypt(UT_HANDLE h, const uint8_t* input, uint32_t length, uint8_t* output,
                               uint32_t* count) {
  return Guarded([&] { return Crypt(Ssf33(), h, true, 0, input, length, output, count); });
}

UT_STATUS UT_CALL UT_SSF33Decrypt(UT_HANDLE h, const uint8_t* input, uint32_t length, uint8_t* output,
                               uint32_t* count) {
  return Guarded([&] { return Crypt(Ssf33(), h, false, 0, input, length, output, count); });
}

// Same call as UT_SSF33Encrypt but with the caller's keyId, so a keyId of 0 gives exactly what the
// plain export does.
UT_STATUS UT_CALL UT_SSF33EncryptEx(UT_HANDLE h, uint32_t keyId, const uint8_t* input, uint32_t length,
                                 uint8_t* output, uint32_t* count) {
  return Guarded([&] { return Crypt(Ssf33(), h, true, keyId, input, length, output, count); });
}

UT_STATUS UT_CALL UT_SSF33DecryptEx(UT_HANDLE h, uint32_t keyId, const uint8_t* input, uint32_t length,
                                 uint8_t* output, uint32_t* count) {
  return Guarded([&] { return Crypt(Ssf33(), h, false, keyId, input, length, output, count); });
}

// From here on the SSF33 exports are repeated with Scb2() as the row. The bodies match one for
// one, so a change to an argument list above is needed here too.
UT_STATUS UT_CALL UT_GenerateSCB2Key(UT_HANDLE h, uint32_t type, const uint8_t* publicKeyDer, uint32_t derLength,
                                   uint8_t* output, uint32_t* count) {
  return Guarded([&] { return GenerateKey(Scb2(), h, type, publicKeyDer, derLength, output, count); });
}

UT_STATUS UT_CALL UT_ImportSCB2Key(UT_HANDLE h, uint32_t privateKeyFileId, const uint8_t* blob, uint32_t length) {
  return Guarded([&] { return ImportKey(Scb2(), h, privateKeyFileId, blob, length); });
}

UT_STATUS UT_CALL UT_ExportSCB2Key(UT_HANDLE h, uint32_t type, uint32_t fileId, const uint8_t* publicKeyDer,
                                 uint32_t derLength, uint8_t* output, uint32_t* count) {
  return Guarded([&] { return ExportKey(Scb2(), h, type, fileId, publicKeyDer, derLength, output, count); });
}

UT_STATUS UT_CALL UT_ClearSCB2Key(UT_HANDLE h) {
  return Guarded([&] { return ClearKey(Scb2(), h); });
}

// The argument order is that of UT_InstallSSF33Key, with the same five integers in a row.
UT_STATUS UT_CALL UT_InstallSCB2Key(UT_HANDLE h, uint32_t type, uint32_t keyId, uint32_t useCondition,
                                  uint32_t changeCondition, uint32_t privateKeyFileId, const uint8_t* blob,
                                  uint32_t length) {
  return Guarded([&] {
    return InstallKey(Scb2(), h, type, keyId, useCondition, changeCondition, privateKeyFileId, blob, length);
  });
}

UT_STATUS UT_CALL UT_ExportInstalledSCB2Key(UT_HANDLE h, uint32_t keyId, uint32_t fileId, uint8_t* output,
                                          uint32_t* count) {
  return Guarded([&] { return ExportInstalledKey(Scb2(), h, keyId, fileId, output, count); });
}

UT_STATUS UT_CALL UT_SCB2Encrypt(UT_HANDLE h, const uint8_t* input, uint32_t length, uint8_t* output,
                               uint32_t* count) {
  return Guarded([&] { return Crypt(Scb2(), h, true, 0, input, length, output, count); });
}

UT_STATUS UT_CALL UT_SCB2Decrypt(UT_HANDLE h, const uint8_t* input, uint32_t length, uint8_t* output,
                               uint32_t* count) {
  return Guarded([&] { return Crypt(Scb2(), h, false, 0, input, length, output, count); });
}

// As with SSF33, only the key id sets this apart from UT_SCB2Encrypt.
UT_STATUS UT_CALL UT_SCB2EncryptEx(UT_HANDLE h, uint32_t keyId, const uint8_t* input, uint32_t length,
                                 uint8_t* output, uint32_t* count) {
  return Guarded([&] { return Crypt(Scb2(), h, true, keyId, input, length, output, count); });
}

UT_STATUS UT_CALL UT_SCB2DecryptEx(UT_HANDLE h, uint32_t keyId, const uint8_t* input, uint32_t length,
                                 uint8_t* output, uint32_t* count) {
  return Guarded([&] { return Crypt(Scb2(), h, false, keyId, input, length, output, count); });
}

}  // extern "C"
