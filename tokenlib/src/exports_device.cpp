// Device and connection exports: mostly passed through to the transport, with the
// connection table kept on connect and disconnect.
#include <cstring>

#include "connection_table.h"
#include "export_guard.h"
#include "UTAPI.h"
#include "UTCommand.h"

using vexakey::tokenlib::Guarded;
using vexakey::tokenlib::TheConnectionTable;

extern "C" {

UT_STATUS UT_CALL UT_ListReaders(char* names, uint32_t* length, uint32_t* reserved) {
  return Guarded([&] { return UTListReaders(names, length, reserved); });
}

UT_STATUS UT_CALL UT_GetDevState(const char* reader, uint32_t* state) {
  return Guarded([&] { return UTGetDevState(reader, state); });
}

// Both callbacks have the same type, so the compiler would not notice arrival and removal being
// swapped.
UT_STATUS UT_CALL UT_SetDevChgFunc(const char* reader, UT_DEVCHG_CALLBACK arrival, UT_DEVCHG_CALLBACK removal,
                                   void* user, uint32_t flag) {
  return Guarded([&] { return UTSetDevChgFunc(reader, arrival, removal, user, flag); });
}

UT_STATUS UT_CALL UT_SetDevChgFuncParam(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  return Guarded([&] { return UTSetDevChgFuncParam(p1, p2, p3, p4); });
}

UT_STATUS UT_CALL UT_ConnectDev(const char* reader, UT_HANDLE* handle) {
  if (!reader || !handle) return UT_ERR_PARAM;
  // The table keeps 127 characters of a name; a longer one could not be looked up again.
  if (std::strlen(reader) >= vexakey::tokenlib::kReaderNameSize) return UT_ERR_PARAM;
  return Guarded([&] {
    UT_HANDLE connected = nullptr;
    if (UT_STATUS status = UTConnectDev(reader, &connected); status != UT_OK) return status;
    *handle = connected;
    return TheConnectionTable().Record(reader, connected) ? UT_OK : UT_ERR_TABLE_FULL;
  });
}

UT_STATUS UT_CALL UT_DisconnectDev(UT_HANDLE handle) {
  return Guarded([&] {
    if (UT_STATUS status = UTDisconnectDev(handle); status != UT_OK) return status;
    // The slot is freed only after the transport has disconnected; a failed disconnect keeps the
    // reader name available to NameOf.
    TheConnectionTable().Forget(handle);
    return UT_OK;
  });
}

// No record is kept of an open transaction, so pairing this with UT_EndTransaction is up to the
// caller.
UT_STATUS UT_CALL UT_BeginTransaction(UT_HANDLE handle) {
  return Guarded([&] { return UTBeginTransaction(handle); });
}

UT_STATUS UT_CALL UT_EndTransaction(UT_HANDLE handle) {
  return Guarded([&] { return UTEndTransaction(handle); });
}

UT_STATUS UT_CALL UT_Reset(UT_HANDLE handle, uint8_t* atr, uint32_t* length) {
  if (!atr || !length) return UT_ERR_PARAM;
  return Guarded([&] { return UTReset(handle, atr, length); });
}

UT_STATUS UT_CALL UT_GetATR(UT_HANDLE handle, uint8_t* atr, uint32_t* length) {
  return Guarded([&] { return UTGetATR(handle, atr, length); });
}

// No length is passed, so the caller's buffer must be large enough for whatever UTGetSerialNum
// writes. A null gives ERROR_INVALID_PARAMETER, not the UT_ERR_PARAM used elsewhere here.
UT_STATUS UT_CALL UT_GetSerialNum(UT_HANDLE handle, uint8_t* serial) {
  if (!serial) return ERROR_INVALID_PARAMETER;
  return Guarded([&] { return UTGetSerialNum(handle, serial); });
}

// Goes straight to the transport: the card's status word is left in statusWord and is not turned
// into a UT_STATUS at this level.
UT_STATUS UT_CALL UT_Transmit(UT_HANDLE handle, const uint8_t* command, uint32_t length, uint8_t* response,
                              uint32_t* responseLength, uint32_t* statusWord) {
  return Guarded([&] { return UTTransmit(handle, command, length, response, responseLength, statusWord); });
}

}  // extern "C"
