/*
 * UTCommand: the token transport beneath the token library.
 *
 * It lists token readers, reports insertion and removal, opens a device handle and
 * carries command APDUs to the token. Every operation returns a 32-bit status,
 * 0 on success; the failure codes below follow the PC/SC smart-card codes.
 *
 * Back ends, chosen by $VEXAKEY_TRANSPORT at every call:
 *  - "pcsc": the readers pcscd offers (pcsc-lite). Arrival and removal are reported
 *    from pcscd's own notifications; transactions are pcscd's.
 *  - "sim": simulated readers. The readers are slots of a simulation directory,
 *    $VEXAKEY_SIM_DIR, or $XDG_DATA_HOME/vexakey/sim (~/.local/share/vexakey/sim) when
 *    unset. $VEXAKEY_SIM_SLOTS sets the number of readers (1 to 10, default 2). A token
 *    is inserted into slot N when the entry "slotN" links to its image file; the
 *    vexatoken tool does this.
 * Unset (or another value): "sim" when $VEXAKEY_SIM_DIR is set, else "pcsc".
 * $UTCOMMAND_TRACE names a file that every command and answer is appended to in hex,
 * the same for every back end (PINs and key values masked).
 */
#ifndef UTCOMMAND_H
#define UTCOMMAND_H

#include <stdint.h>

#if defined(_WIN32)
#define UTC_CALL __stdcall
#else
#define UTC_CALL
#endif

#if defined(UTCOMMAND_BUILDING)
#define UTC_API __attribute__((visibility("default")))
#else
#define UTC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t UTC_STATUS;
typedef void* UTC_HANDLE;

/* Called with the registered user value on insertion (arrival) or removal, on the
   transport's own thread. The return value is ignored. */
typedef int(UTC_CALL* UTC_DEVCHG_CALLBACK)(void* user);

#define UTC_OK 0u
#define UTC_E_INVALID_HANDLE 0x80100003u      /* handle unknown or already released */
#define UTC_E_INVALID_PARAMETER 0x80100004u   /* null pointer or bad length */
#define UTC_E_INSUFFICIENT_BUFFER 0x80100008u /* output buffer too small */
#define UTC_E_UNKNOWN_READER 0x80100009u      /* no reader of that name */
#define UTC_E_TIMEOUT 0x8010000Au             /* another process kept the token too long */
#define UTC_E_NO_SMARTCARD 0x8010000Cu        /* the reader is empty */
#define UTC_E_CARD_UNREADABLE 0x8010000Fu     /* the token's image is damaged or foreign */
#define UTC_E_NOT_TRANSACTED 0x80100016u      /* end of a transaction that was not begun */
#define UTC_E_INTERNAL 0x80100001u            /* the device could not be accessed */
#define UTC_E_CARD_UNSUPPORTED 0x8010001Cu    /* a card that is not a token (no serial number) */
#define UTC_E_NO_SERVICE 0x8010001Du          /* pcscd is not running (pcsc) */
#define UTC_W_REMOVED_CARD 0x80100069u        /* the token was removed since connecting */
#define UTC_W_RESET_CARD 0x80100068u          /* another program reset the token (pcsc): the call did
                                                 nothing, the handle works again, but the token's
                                                 selections and verified PINs are gone */
/* Other PC/SC statuses of pcscd are passed on unchanged; these are the ones named. */
#define UTC_E_NO_MEMORY 0x80100006u            /* not enough memory (the transport's own too) */
#define UTC_E_SHARING_VIOLATION 0x8010000Bu    /* another program has the token to itself */
#define UTC_F_COMM_ERROR 0x80100013u           /* the reader could not be talked to */
#define UTC_E_READER_UNAVAILABLE 0x80100017u   /* the reader is gone */
#define UTC_E_SERVICE_STOPPED 0x8010001Eu      /* pcscd stopped while it was in use */
#define UTC_E_NO_READERS_AVAILABLE 0x8010002Eu /* pcscd has no reader */
#define UTC_W_UNRESPONSIVE_CARD 0x80100066u    /* the token does not answer the reset */
#define UTC_W_UNPOWERED_CARD 0x80100067u       /* the token has no power */

#define UTC_STATE_EMPTY 0x10u
#define UTC_STATE_PRESENT 0x20u

#define UTC_MAX_READER_NAME 127

/* pcscd's name for its readers coming and going; never a reader of its own. */
#define UTC_READER_NOTIFICATION "\\\\?PnP?\\Notification"

/* Reader names, each NUL-terminated, closed by an empty string. With a null buffer,
   *length is set to the size needed. The third argument is not used. */
UTC_API UTC_STATUS UTC_CALL UTListReaders(char* names, uint32_t* length, uint32_t* reserved);

/* UTC_STATE_PRESENT when a token is in the reader, UTC_STATE_EMPTY otherwise. */
UTC_API UTC_STATUS UTC_CALL UTGetDevState(const char* reader, uint32_t* state);

/* Registers (or, with both callbacks null, removes) the pair for one reader.
   The last argument is reserved and must be 0. Registered under the name
   UTC_READER_NOTIFICATION (pcsc), the pair hears of readers instead: arrival when a
   reader appears (a USB key is a reader of its own), removal when one vanishes. The
   simulation's readers never come and go: there the name is UTC_E_UNKNOWN_READER. */
UTC_API UTC_STATUS UTC_CALL UTSetDevChgFunc(const char* reader, UTC_DEVCHG_CALLBACK arrival,
                                            UTC_DEVCHG_CALLBACK removal, void* user, uint32_t reserved);

/* Monitor settings: the first value is the poll interval in ms (0 keeps the current
   one, at most 1000) for simulated readers whose folder cannot be watched; the other
   three are reserved. */
UTC_API UTC_STATUS UTC_CALL UTSetDevChgFuncParam(uint32_t poll_ms, uint32_t reserved1, uint32_t reserved2,
                                                 uint32_t reserved3);

UTC_API UTC_STATUS UTC_CALL UTConnectDev(const char* reader, UTC_HANDLE* handle);
UTC_API UTC_STATUS UTC_CALL UTDisconnectDev(UTC_HANDLE handle);

/* Exclusive use of the token across processes; transactions nest. A second caller
   waits up to $VEXAKEY_TRANSACTION_TIMEOUT_MS (default 10000) and then gets
   UTC_E_TIMEOUT. A command sent outside a transaction waits for another's transaction
   the same way, and so does UTConnectDev through pcscd (which holds a connect up while
   another program has the token in a transaction, or has it exclusively). */
UTC_API UTC_STATUS UTC_CALL UTBeginTransaction(UTC_HANDLE handle);
UTC_API UTC_STATUS UTC_CALL UTEndTransaction(UTC_HANDLE handle);

/* Response data arrives without the status bytes; *response_length is the capacity on
   entry and the data length on return; *status_word is SW1*256+SW2. */
UTC_API UTC_STATUS UTC_CALL UTTransmit(UTC_HANDLE handle, const uint8_t* command, uint32_t command_length,
                                       uint8_t* response, uint32_t* response_length, uint32_t* status_word);

/* The answer-to-reset, starting with TS. *length: capacity in, bytes out. */
UTC_API UTC_STATUS UTC_CALL UTGetATR(UTC_HANDLE handle, uint8_t* atr, uint32_t* length);

/* The 8-byte device serial number. Through pcscd the chip gives it to GET DATA
   80 CA 00 01 08 (once per connection). */
UTC_API UTC_STATUS UTC_CALL UTGetSerialNum(UTC_HANDLE handle, uint8_t* serial);

/* Resets the token (its security state and selections are lost) and returns the
   answer-to-reset like UTGetATR. */
UTC_API UTC_STATUS UTC_CALL UTReset(UTC_HANDLE handle, uint8_t* atr, uint32_t* length);

#ifdef __cplusplus
}
#endif

#endif /* UTCOMMAND_H */
