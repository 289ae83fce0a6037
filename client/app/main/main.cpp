// The client program. One source, two editions: VEXAKEY_ADMIN_EDITION picks the
// administrator edition.
#include "client/app/edition.h"
#include "client/app/vpn_client_app.h"
#include "token_library.h"

namespace {
#if defined(VEXAKEY_ADMIN_EDITION)
constexpr const client::Edition& kEdition = client::kAdminEdition;
#else
constexpr const client::Edition& kEdition = client::kUserEdition;
#endif
}  // namespace

int main(int argc, char** argv) {
  const client::TokenLibraryLoad& library = client::LoadTokenLibrary();
  if (!library.loaded) return client::ReportMissingTokenLibrary(argc, argv, library.detail);
  return client::CVPNClientApp(kEdition).Run(argc, argv);
}
