// A context with pcscd (SCardEstablishContext), released with the object. pcsc-lite
// serialises the calls on one context, and a call that waits (a transaction another
// process holds, a wait for changes) holds up every other call on it: each connection
// and the monitor have a context of their own.
#pragma once

#include <winscard.h>

#include "UTCommand.h"

namespace vexakey::transport {

class PcscContext {
 public:
  PcscContext() = default;
  ~PcscContext() { Release(); }
  PcscContext(const PcscContext&) = delete;
  PcscContext& operator=(const PcscContext&) = delete;

  // Establishes the context when there is none; 0 or the PC/SC status (pcscd not
  // running: SCARD_E_NO_SERVICE).
  UTC_STATUS Establish();
  void Release();
  bool valid() const { return established_; }
  SCARDCONTEXT get() const { return context_; }

 private:
  SCARDCONTEXT context_ = 0;
  bool established_ = false;
};

// A PC/SC status as a transport status: the codes are the same.
inline UTC_STATUS FromPcsc(LONG rv) { return static_cast<UTC_STATUS>(static_cast<unsigned long>(rv)); }

// Statuses of a call on a context that say pcscd went away (stopped, restarted): a new
// context may work.
bool ServiceLost(LONG rv);

// The name pcscd reports reader arrivals and departures under.
inline constexpr const char* kPnpNotification = UTC_READER_NOTIFICATION;

}  // namespace vexakey::transport