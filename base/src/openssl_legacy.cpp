#include "vexakey/base/openssl_legacy.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

namespace vexakey::base {

namespace {

struct LegacyContext {
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  OSSL_PROVIDER* legacy = context ? OSSL_PROVIDER_load(context, "legacy") : nullptr;
  OSSL_PROVIDER* fallback = context ? OSSL_PROVIDER_load(context, "default") : nullptr;
  ~LegacyContext() {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (fallback) OSSL_PROVIDER_unload(fallback);
    OSSL_LIB_CTX_free(context);
  }
};

}  // namespace

OSSL_LIB_CTX* LegacyCipherContext() {
  static LegacyContext instance;
  return instance.context;
}

}  // namespace vexakey::base
