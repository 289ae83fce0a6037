/*
 * UTC_StatusName: the symbolic name of a status of the transport, so a failure can be
 * traced and logged by name. Header only (it adds no export to the library): every
 * status UTCommand.h names. The token library names the statuses it passes on from the
 * transport with it. The names carry nothing of the call that failed.
 */
#ifndef UTC_STATUS_NAME_H
#define UTC_STATUS_NAME_H

#include <stddef.h>

#include "UTCommand.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UTC_STATUS_NAME_ENTRY {
  UTC_STATUS status;
  const char* name;
} UTC_STATUS_NAME_ENTRY;

/* "UTC_OK", "UTC_E_TIMEOUT", "UTC_W_REMOVED_CARD", ...; NULL for a status UTCommand.h
   does not name. */
static inline const char* UTC_StatusName(UTC_STATUS status) {
  static const UTC_STATUS_NAME_ENTRY kNames[] = {
      {UTC_OK, "UTC_OK"},
      {UTC_E_INTERNAL, "UTC_E_INTERNAL"},
      {UTC_E_INVALID_HANDLE, "UTC_E_INVALID_HANDLE"},
      {UTC_E_INVALID_PARAMETER, "UTC_E_INVALID_PARAMETER"},
      {UTC_E_NO_MEMORY, "UTC_E_NO_MEMORY"},
      {UTC_E_INSUFFICIENT_BUFFER, "UTC_E_INSUFFICIENT_BUFFER"},
      {UTC_E_UNKNOWN_READER, "UTC_E_UNKNOWN_READER"},
      {UTC_E_TIMEOUT, "UTC_E_TIMEOUT"},
      {UTC_E_SHARING_VIOLATION, "UTC_E_SHARING_VIOLATION"},
      {UTC_E_NO_SMARTCARD, "UTC_E_NO_SMARTCARD"},
      {UTC_E_CARD_UNREADABLE, "UTC_E_CARD_UNREADABLE"},
      {UTC_F_COMM_ERROR, "UTC_F_COMM_ERROR"},
      {UTC_E_NOT_TRANSACTED, "UTC_E_NOT_TRANSACTED"},
      {UTC_E_READER_UNAVAILABLE, "UTC_E_READER_UNAVAILABLE"},
      {UTC_E_CARD_UNSUPPORTED, "UTC_E_CARD_UNSUPPORTED"},
      {UTC_E_NO_SERVICE, "UTC_E_NO_SERVICE"},
      {UTC_E_SERVICE_STOPPED, "UTC_E_SERVICE_STOPPED"},
      {UTC_E_NO_READERS_AVAILABLE, "UTC_E_NO_READERS_AVAILABLE"},
      {UTC_W_UNRESPONSIVE_CARD, "UTC_W_UNRESPONSIVE_CARD"},
      {UTC_W_UNPOWERED_CARD, "UTC_W_UNPOWERED_CARD"},
      {UTC_W_RESET_CARD, "UTC_W_RESET_CARD"},
      {UTC_W_REMOVED_CARD, "UTC_W_REMOVED_CARD"},
  };
  size_t i;
  for (i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    if (kNames[i].status == status) return kNames[i].name;
  }
  return NULL;
}

#ifdef __cplusplus
}
#endif

#endif /* UTC_STATUS_NAME_H */
