#include "pcsc_context.h"

namespace utcommand {

UTC_STATUS PcscContext::Establish() {
  if (established_) return UTC_OK;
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

}  // namespace utcommand
