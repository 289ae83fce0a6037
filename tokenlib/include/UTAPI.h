/*
 * UTAPI: the token library. Drives the USB crypto token with command APDUs through
 * the transport UTCommand.
 *
 * Every export returns a 32-bit status: 0 for success, otherwise one of the codes
 * below, 0x80100000 + SW when the token answered status word SW, or a status of the
 * transport passed on unchanged. Strings are 8-bit and NUL-terminated. Output buffers
 * come with an in/out count: the capacity on entry, the bytes written on return.
 * The library takes no lock; callers serialise the calls on one handle themselves.
 */
#ifndef UTAPI_H
#define UTAPI_H

#include <stdint.h>

#if defined(_WIN32)
#define UT_CALL __stdcall
#else
#define UT_CALL
#endif

#if defined(UTAPI_BUILDING)
#define UT_API __attribute__((visibility("default")))
#else
#define UT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* UT_HANDLE;
typedef uint32_t UT_STATUS;

/* Token models, told apart by the answer-to-reset. */
typedef enum TokenModel {
  UT_MODEL_NONE = 0, /* the answer-to-reset matches no known model */
  UT_MODEL_1 = 1,
  UT_MODEL_2 = 2,
  UT_MODEL_3 = 3,
  UT_MODEL_4 = 4
} TokenModel;

/* ---- Status codes ---------------------------------------------------------- */
#define UT_OK 0u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_MORE_DATA 234u
#define UT_ERR_ATR 0x80000011u
#define UT_ERR_CIPHER_STATUS 0x801000A8u
#define UT_ERR_PARAM 0x801000A9u
#define UT_ERR_BUFFER_TOO_SMALL 0x801000AAu
#define UT_ERR_DEVICE_RESPONSE 0x801000ADu
#define UT_ERR_PIN_LENGTH 0x801000AFu
#define UT_ERR_RETRY_COUNT 0x801000B0u
#define UT_ERR_LABEL_LENGTH 0x801000B1u
#define UT_ERR_FILE_TYPE 0x801000B2u
#define UT_ERR_WRITE_COUNT 0x801000B3u
#define UT_ERR_TAG_LENGTH 0x801000B4u
#define UT_ERR_PADDING_TYPE 0x801000B5u
#define UT_ERR_DATA_LENGTH 0x801000B6u
#define UT_ERR_ACCESS_CONDITION 0x801000B7u
#define UT_ERR_BLOCK_LENGTH 0x801000B8u
#define UT_ERR_KEY_LENGTH 0x801000BAu
#define UT_ERR_KEY_ID 0x801000BBu
#define UT_ERR_OPERATION 0x801000BCu
#define UT_ERR_EXPORT_LENGTH 0x801000BDu
#define UT_ERR_NO_MEMORY 0x801000BFu
#define UT_ERR_CIPHER_MODE 0x801000C0u
#define UT_ERR_HEX_DIGIT 0x801000C1u
#define UT_ERR_MODEL_UNSUPPORTED 0x801000C2u
#define UT_ERR_FILE_ID 0x801000C3u
#define UT_ERR_RSA_PADDING 0x801000C4u
#define UT_ERR_ALGORITHM_UNSUPPORTED 0x801000C5u
/* These six have the form of a status-word code but are raised by the library. */
#define UT_ERR_KEY_TYPE_LENGTH 0x8010676Fu
#define UT_ERR_KEY_LOCKED 0x801069F1u
#define UT_ERR_MODEL_FUNCTION 0x80106A81u
#define UT_ERR_NO_SUCH_HANDLE 0x80106AF1u
#define UT_ERR_TABLE_FULL 0x80106AF3u
#define UT_ERR_KEY_NOT_FOUND 0x80109472u
/* The token answered status word SW: on the APDU path, and on the HID channel. */
#define UT_ERR_STATUS_WORD_BASE 0x80100000u
#define UT_ERR_HID_STATUS_WORD_BASE 0xF0000000u

/* State reported by UT_GetDevState when a token is in the reader. */
#define UT_DEV_STATE_PRESENT 32u

/* ---- Structures ------------------------------------------------------------- */

/* File description for UT_CreateFile. */
typedef struct UT_FILEINFO {
  uint32_t fileId;        /* 0 to 0xFF03 */
  uint8_t fileType;       /* 0 binary; 10 public key; 11 private key; 15 private key, short id */
  uint8_t readCondition;  /* access condition: 0x0F, 0x11 or 0x13 */
  uint8_t writeCondition; /* access condition */
  uint32_t fileSize;      /* bytes, type 0 only; the low 16 bits are sent */
} UT_FILEINFO;

/* Directory description for UT_CreateDir. */
typedef struct UT_DIRINFO {
  uint32_t dirId;
  uint8_t firstCondition;
  uint8_t secondCondition;
} UT_DIRINFO;

/* Device arrival and removal callbacks get the registered user value; return 0. */
typedef int(UT_CALL* UT_DEVCHG_CALLBACK)(void* user);

/* ---- Devices and connections ------------------------------------------------ */

/* Reader names, NUL-terminated one after another, closed by an empty string.
   A null buffer sets *length to the size needed. The third argument is not used. */
UT_API UT_STATUS UT_CALL UT_ListReaders(char* names, uint32_t* length, uint32_t* reserved);
/* *state is UT_DEV_STATE_PRESENT when a token is in the reader. */
UT_API UT_STATUS UT_CALL UT_GetDevState(const char* reader, uint32_t* state);
/* Under the name UT_READER_NOTIFICATION (through pcscd) the pair hears of readers instead of
   tokens: arrival when a reader appears (a USB key is a reader of its own), removal when one
   vanishes; the reader list is then worth reading again. */
#define UT_READER_NOTIFICATION "\\\\?PnP?\\Notification"
UT_API UT_STATUS UT_CALL UT_SetDevChgFunc(const char* reader, UT_DEVCHG_CALLBACK arrival,
                                          UT_DEVCHG_CALLBACK removal, void* user, uint32_t flag);
UT_API UT_STATUS UT_CALL UT_SetDevChgFuncParam(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
/* Records the connection in the library's 512-slot table. With the table full the
   result is UT_ERR_TABLE_FULL and the device stays connected. Reader names are at
   most 127 characters. */
UT_API UT_STATUS UT_CALL UT_ConnectDev(const char* reader, UT_HANDLE* handle);
UT_API UT_STATUS UT_CALL UT_DisconnectDev(UT_HANDLE handle);
UT_API UT_STATUS UT_CALL UT_BeginTransaction(UT_HANDLE handle);
UT_API UT_STATUS UT_CALL UT_EndTransaction(UT_HANDLE handle);
/* Resets the token; atr and *length receive the answer-to-reset. */
UT_API UT_STATUS UT_CALL UT_Reset(UT_HANDLE handle, uint8_t* atr, uint32_t* length);
UT_API UT_STATUS UT_CALL UT_GetATR(UT_HANDLE handle, uint8_t* atr, uint32_t* length);
/* 8 bytes of device serial number; a null buffer gives ERROR_INVALID_PARAMETER. */
UT_API UT_STATUS UT_CALL UT_GetSerialNum(UT_HANDLE handle, uint8_t* serial);
/* A raw command; the status word is returned in *statusWord, not mapped. */
UT_API UT_STATUS UT_CALL UT_Transmit(UT_HANDLE handle, const uint8_t* command, uint32_t length,
                                     uint8_t* response, uint32_t* responseLength, uint32_t* statusWord);

/* ---- File system, format and erase ------------------------------------------ */

/* Builds a fresh token: MF, key file, officer/user/reserve PIN keys, device tag file
   with the label (at most 253 characters: it and its 2-byte length fill the 255-byte file), the software key table on model 1, then
   activates it. PINs are 1 to 16 characters; retry counts (low byte) at most 15. */
UT_API UT_STATUS UT_CALL UT_Format(UT_HANDLE handle, const char* label, const char* officerPin, const char* userPin,
                                   uint32_t officerRetries, uint32_t userRetries);
/* Verifies the officer PIN, then erases the token back to a blank chip. */
UT_API UT_STATUS UT_CALL UT_Erase(UT_HANDLE handle, const char* officerPin);
UT_API UT_STATUS UT_CALL UT_BacktoMDir(UT_HANDLE handle);
UT_API UT_STATUS UT_CALL UT_CreateDir(UT_HANDLE handle, const UT_DIRINFO* info);
UT_API UT_STATUS UT_CALL UT_OpenDir(UT_HANDLE handle, uint32_t dirId);
/* Refused on model 1 (UT_ERR_MODEL_UNSUPPORTED). */
UT_API UT_STATUS UT_CALL UT_DeleteDir(UT_HANDLE handle, uint32_t dirId);
/* May change info->fileType from 15 to 11 on model 3. */
UT_API UT_STATUS UT_CALL UT_CreateFile(UT_HANDLE handle, UT_FILEINFO* info);
/* Selects the file that later reads and writes go to. */
UT_API UT_STATUS UT_CALL UT_OpenFile(UT_HANDLE handle, uint32_t fileId);
/* Refused on model 1 (UT_ERR_MODEL_UNSUPPORTED). */
UT_API UT_STATUS UT_CALL UT_DeleteFile(UT_HANDLE handle, uint32_t fileId);
/* *count: at least length on entry; bytes transferred on return. Offset + length
   may not pass 65536. */
UT_API UT_STATUS UT_CALL UT_ReadFile(UT_HANDLE handle, uint32_t offset, uint8_t* buffer, uint32_t length,
                                     uint32_t* count);
UT_API UT_STATUS UT_CALL UT_WriteFile(UT_HANDLE handle, uint32_t offset, const uint8_t* data, uint32_t length,
                                      uint32_t* count);
UT_API UT_STATUS UT_CALL UT_GetFreeSize(UT_HANDLE handle, uint32_t* size);

/* ---- PINs and keys ------------------------------------------------------------ */

UT_API UT_STATUS UT_CALL UT_VerifyOfficerPIN(UT_HANDLE handle, const char* pin);
UT_API UT_STATUS UT_CALL UT_VerifyUserPIN(UT_HANDLE handle, const char* pin);
UT_API UT_STATUS UT_CALL UT_ChangeOfficerPIN(UT_HANDLE handle, const char* oldPin, const char* newPin);
UT_API UT_STATUS UT_CALL UT_ChangeUserPIN(UT_HANDLE handle, const char* oldPin, const char* newPin);
/* Verifies the officer PIN, then writes the user PIN afresh with retry counter 0x66. */
UT_API UT_STATUS UT_CALL UT_UnblockUserPIN(UT_HANDLE handle, const char* officerPin, const char* newUserPin);
UT_API UT_STATUS UT_CALL UT_ClearSecurityState(UT_HANDLE handle);
/* A DES key: type 0 (8 bytes), 1 (16), 2 (16), 3 (32); identifier 0 to 255. On
   model 1 only types 0 and 1, kept in the software key table. */
UT_API UT_STATUS UT_CALL UT_WriteKey(UT_HANDLE handle, uint32_t keyType, uint32_t keyId, uint32_t useCondition,
                                     uint32_t changeCondition, const uint8_t* key, uint32_t keyLength);

/* ---- Utilities ---------------------------------------------------------------- */

/* 2 * count upper-case hex digits; no NUL is added. */
UT_API UT_STATUS UT_CALL UT_HexToStr(const uint8_t* bytes, uint32_t count, char* text);
/* (length + 1) / 2 bytes; an odd length reads as if a '0' stood in front. */
UT_API UT_STATUS UT_CALL UT_StrToHex(const char* text, uint32_t length, uint8_t* bytes);
/* The handle is not used. 16-byte and 20-byte digests. */
UT_API UT_STATUS UT_CALL UT_MD5(UT_HANDLE handle, const uint8_t* data, uint32_t length, uint8_t* digest);
UT_API UT_STATUS UT_CALL UT_SHA1(UT_HANDLE handle, const uint8_t* data, uint32_t length, uint8_t* digest);
/* Random bytes from the chip. */
UT_API UT_STATUS UT_CALL UT_GenRandom(UT_HANDLE handle, uint8_t* out, uint32_t count);
/* The label written at format time, NUL-terminated: label needs 256 bytes. */
UT_API UT_STATUS UT_CALL UT_GetDeviceTag(UT_HANDLE handle, char* label);

/* ---- DES, SSF33 and SCB2 -------------------------------------------------------- */

/* DES in ECB mode with key keyId: mode 1 encrypts, 2 decrypts; length a multiple of 8.
   A null output sets *outputLength to the length. */
UT_API UT_STATUS UT_CALL UT_DESCrypt(UT_HANDLE handle, uint32_t keyId, uint32_t mode, const uint8_t* input,
                                     uint32_t length, uint8_t* output, uint32_t* outputLength);

/* SSF33: type 1 generates the chip's key; type 2 also returns it (128 bytes) wrapped
   under the DER RSA public key. */
UT_API UT_STATUS UT_CALL UT_GenerateSSF33Key(UT_HANDLE handle, uint32_t type, const uint8_t* publicKeyDer,
                                           uint32_t derLength, uint8_t* output, uint32_t* count);
/* A 128-byte wrapped key, unwrapped by the chip with the private key in the file. */
UT_API UT_STATUS UT_CALL UT_ImportSSF33Key(UT_HANDLE handle, uint32_t privateKeyFileId, const uint8_t* blob,
                                         uint32_t length);
/* Type 1: wrapped under the key in fileId; type 2: under the DER RSA public key. */
UT_API UT_STATUS UT_CALL UT_ExportSSF33Key(UT_HANDLE handle, uint32_t type, uint32_t fileId,
                                         const uint8_t* publicKeyDer, uint32_t derLength, uint8_t* output,
                                         uint32_t* count);
UT_API UT_STATUS UT_CALL UT_ClearSSF33Key(UT_HANDLE handle);
/* Key identifier 1 to 255; type 1 installs the generated key, type 2 a wrapped blob. */
UT_API UT_STATUS UT_CALL UT_InstallSSF33Key(UT_HANDLE handle, uint32_t type, uint32_t keyId, uint32_t useCondition,
                                          uint32_t changeCondition, uint32_t privateKeyFileId, const uint8_t* blob,
                                          uint32_t length);
/* Key identifier 1 to 240. */
UT_API UT_STATUS UT_CALL UT_ExportInstalledSSF33Key(UT_HANDLE handle, uint32_t keyId, uint32_t fileId, uint8_t* output,
                                                  uint32_t* count);
/* Length a multiple of 16; the plain forms use the chip's current key. */
UT_API UT_STATUS UT_CALL UT_SSF33Encrypt(UT_HANDLE handle, const uint8_t* input, uint32_t length, uint8_t* output,
                                       uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SSF33Decrypt(UT_HANDLE handle, const uint8_t* input, uint32_t length, uint8_t* output,
                                       uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SSF33EncryptEx(UT_HANDLE handle, uint32_t keyId, const uint8_t* input, uint32_t length,
                                         uint8_t* output, uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SSF33DecryptEx(UT_HANDLE handle, uint32_t keyId, const uint8_t* input, uint32_t length,
                                         uint8_t* output, uint32_t* count);

/* SCB2: type 1 generates the chip's key; type 2 also returns it (128 bytes) wrapped
   under the DER RSA public key. */
UT_API UT_STATUS UT_CALL UT_GenerateSCB2Key(UT_HANDLE handle, uint32_t type, const uint8_t* publicKeyDer,
                                           uint32_t derLength, uint8_t* output, uint32_t* count);
/* A 128-byte wrapped key, unwrapped by the chip with the private key in the file. */
UT_API UT_STATUS UT_CALL UT_ImportSCB2Key(UT_HANDLE handle, uint32_t privateKeyFileId, const uint8_t* blob,
                                         uint32_t length);
/* Type 1: wrapped under the key in fileId; type 2: under the DER RSA public key. */
UT_API UT_STATUS UT_CALL UT_ExportSCB2Key(UT_HANDLE handle, uint32_t type, uint32_t fileId,
                                         const uint8_t* publicKeyDer, uint32_t derLength, uint8_t* output,
                                         uint32_t* count);
UT_API UT_STATUS UT_CALL UT_ClearSCB2Key(UT_HANDLE handle);
/* Key identifier 1 to 255; type 1 installs the generated key, type 2 a wrapped blob. */
UT_API UT_STATUS UT_CALL UT_InstallSCB2Key(UT_HANDLE handle, uint32_t type, uint32_t keyId, uint32_t useCondition,
                                          uint32_t changeCondition, uint32_t privateKeyFileId, const uint8_t* blob,
                                          uint32_t length);
/* Key identifier 1 to 240. */
UT_API UT_STATUS UT_CALL UT_ExportInstalledSCB2Key(UT_HANDLE handle, uint32_t keyId, uint32_t fileId, uint8_t* output,
                                                  uint32_t* count);
/* Length a multiple of 16; the plain forms use the chip's current key. */
UT_API UT_STATUS UT_CALL UT_SCB2Encrypt(UT_HANDLE handle, const uint8_t* input, uint32_t length, uint8_t* output,
                                       uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SCB2Decrypt(UT_HANDLE handle, const uint8_t* input, uint32_t length, uint8_t* output,
                                       uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SCB2EncryptEx(UT_HANDLE handle, uint32_t keyId, const uint8_t* input, uint32_t length,
                                         uint8_t* output, uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SCB2DecryptEx(UT_HANDLE handle, uint32_t keyId, const uint8_t* input, uint32_t length,
                                         uint8_t* output, uint32_t* count);

/* ---- RSA (1024-bit keys in key files) --------------------------------------------- */

/* Generates a key pair into the two files: the public key into the first, the private
   key into the second. */
UT_API UT_STATUS UT_CALL UT_GenerateRSA(UT_HANDLE handle, uint32_t firstFileId, uint32_t secondFileId);
/* The public key of the file as DER PKCS#1 RSAPublicKey. *derLength: the output's
   capacity on entry (at least 140 bytes), the encoding's length on return. */
UT_API UT_STATUS UT_CALL UT_ExportPubKey(UT_HANDLE handle, uint32_t fileId, uint8_t* der, uint32_t* derLength);
UT_API UT_STATUS UT_CALL UT_ImportPubKey(UT_HANDLE handle, uint32_t fileId, const uint8_t* der, uint32_t derLength);
/* Padding type 1 PKCS#1 v1.5, 3 none, 4 OAEP (SHA-1; encryption only). */
UT_API UT_STATUS UT_CALL UT_RSAEncrypt(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* input,
                                       uint32_t length, uint8_t* output, uint32_t* count);
UT_API UT_STATUS UT_CALL UT_RSADecrypt(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* input,
                                       uint32_t length, uint8_t* output, uint32_t* count);
UT_API UT_STATUS UT_CALL UT_SignData(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* input,
                                     uint32_t length, uint8_t* output, uint32_t* count);
UT_API UT_STATUS UT_CALL UT_VerifyData(UT_HANDLE handle, uint32_t fileId, uint32_t type, const uint8_t* signature,
                                       uint32_t length, uint8_t* output, uint32_t* count);

#ifdef __cplusplus
}
#endif

#endif /* UTAPI_H */
