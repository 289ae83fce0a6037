#include "pcsc_context.h"

#include <cstdlib>
#include <mutex>

namespace vexakey::transport {

namespace {

// pcsc-lite retries a command (and a status query) for as long as another program keeps
// the token in a transaction, unless told not to before its first context: then the
// sharing violation comes back, and the back end waits for the token itself, with a limit.
void LetSharingViolationsThrough() {
  static std::once_flag once;
  std::call_once(once, [] { ::setenv("PCSCLITE_NO_BLOCKING", "1", 0); });
}

}  // namespace

UTC_STATUS PcscContext::Establish() {
  if (established_) return UTC_OK;
  LetSharingViolationsThrough();
  const LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context_);
  established_ = rv == SCARD_S_SUCCESS;
  return FromPcsc(rv);
}

void PcscContext::Release() {
  if (established_) SCardReleaseContext(context_);
  established_ = false;
}

bool ServiceLost(LONG rv) {
  // A call under way when pcscd stops fails to read its answer: SCARD_F_COMM_ERROR.
  return rv == SCARD_E_NO_SERVICE || rv == SCARD_E_SERVICE_STOPPED || rv == SCARD_E_INVALID_HANDLE ||
         rv == SCARD_F_COMM_ERROR;
}

}  // namespace vexakey::transport