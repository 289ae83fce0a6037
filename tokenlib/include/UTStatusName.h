/*
 * UT_StatusName: the symbolic name of a status of the token library, so a failure can
 * be logged by name. Header only (it adds no export to the library): the library's own
 * codes, the transport's (UTCommand.h's, named by UTC_StatusName: the library passes them
 * on unchanged), and the two families of status-word codes. The names carry nothing of
 * the call that failed.
 */
#ifndef UT_STATUS_NAME_H
#define UT_STATUS_NAME_H

#include <stddef.h>

#include "UTAPI.h"
#include "UTCStatusName.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UT_STATUS_NAME_ENTRY {
  UT_STATUS status;
  const char* name;
} UT_STATUS_NAME_ENTRY;

/* "UT_OK", "UT_ERR_TAG_LENGTH", "UTC_W_REMOVED_CARD", "UT_ERR_STATUS_WORD" (0x80100000 +
   a status word of the token), "UT_ERR_HID_STATUS_WORD", or "UNKNOWN_STATUS". */
static inline const char* UT_StatusName(UT_STATUS status) {
  static const UT_STATUS_NAME_ENTRY kNames[] = {
      {UT_OK, "UT_OK"},
      {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
      {ERROR_MORE_DATA, "ERROR_MORE_DATA"},
      {UT_ERR_ATR, "UT_ERR_ATR"},
      {UT_ERR_CIPHER_STATUS, "UT_ERR_CIPHER_STATUS"},
      {UT_ERR_PARAM, "UT_ERR_PARAM"},
      {UT_ERR_BUFFER_TOO_SMALL, "UT_ERR_BUFFER_TOO_SMALL"},
      {UT_ERR_DEVICE_RESPONSE, "UT_ERR_DEVICE_RESPONSE"},
      {UT_ERR_PIN_LENGTH, "UT_ERR_PIN_LENGTH"},
      {UT_ERR_RETRY_COUNT, "UT_ERR_RETRY_COUNT"},
      {UT_ERR_LABEL_LENGTH, "UT_ERR_LABEL_LENGTH"},
      {UT_ERR_FILE_TYPE, "UT_ERR_FILE_TYPE"},
      {UT_ERR_WRITE_COUNT, "UT_ERR_WRITE_COUNT"},
      {UT_ERR_TAG_LENGTH, "UT_ERR_TAG_LENGTH"},
      {UT_ERR_PADDING_TYPE, "UT_ERR_PADDING_TYPE"},
      {UT_ERR_DATA_LENGTH, "UT_ERR_DATA_LENGTH"},
      {UT_ERR_ACCESS_CONDITION, "UT_ERR_ACCESS_CONDITION"},
      {UT_ERR_BLOCK_LENGTH, "UT_ERR_BLOCK_LENGTH"},
      {UT_ERR_KEY_LENGTH, "UT_ERR_KEY_LENGTH"},
      {UT_ERR_KEY_ID, "UT_ERR_KEY_ID"},
      {UT_ERR_OPERATION, "UT_ERR_OPERATION"},
      {UT_ERR_EXPORT_LENGTH, "UT_ERR_EXPORT_LENGTH"},
      {UT_ERR_NO_MEMORY, "UT_ERR_NO_MEMORY"},
      {UT_ERR_CIPHER_MODE, "UT_ERR_CIPHER_MODE"},
      {UT_ERR_HEX_DIGIT, "UT_ERR_HEX_DIGIT"},
      {UT_ERR_MODEL_UNSUPPORTED, "UT_ERR_MODEL_UNSUPPORTED"},
      {UT_ERR_FILE_ID, "UT_ERR_FILE_ID"},
      {UT_ERR_RSA_PADDING, "UT_ERR_RSA_PADDING"},
      {UT_ERR_ALGORITHM_UNSUPPORTED, "UT_ERR_ALGORITHM_UNSUPPORTED"},
      {UT_ERR_KEY_TYPE_LENGTH, "UT_ERR_KEY_TYPE_LENGTH"},
      {UT_ERR_KEY_LOCKED, "UT_ERR_KEY_LOCKED"},
      {UT_ERR_MODEL_FUNCTION, "UT_ERR_MODEL_FUNCTION"},
      {UT_ERR_NO_SUCH_HANDLE, "UT_ERR_NO_SUCH_HANDLE"},
      {UT_ERR_TABLE_FULL, "UT_ERR_TABLE_FULL"},
      {UT_ERR_KEY_NOT_FOUND, "UT_ERR_KEY_NOT_FOUND"},
  };
  size_t i;
  const char* transport_name;
  for (i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    if (kNames[i].status == status) return kNames[i].name;
  }
  transport_name = UTC_StatusName(status);
  if (transport_name) return transport_name;
  /* Status words of the token begin with 6 or 9 (ISO/IEC 7816-4). */
  if ((status & 0xFFFF0000u) == UT_ERR_STATUS_WORD_BASE && (status & 0xF000u) >= 0x6000u &&
      (status & 0xF000u) <= 0x9000u) {
    return "UT_ERR_STATUS_WORD";
  }
  if ((status & 0xFFFF0000u) == UT_ERR_HID_STATUS_WORD_BASE) return "UT_ERR_HID_STATUS_WORD";
  return "UNKNOWN_STATUS";
}

#ifdef __cplusplus
}
#endif

#endif /* UT_STATUS_NAME_H */
