// Single DES lives in OpenSSL's legacy provider. One private library context, made on
// first use for the whole process, holds it beside the default provider, so loading it
// changes nothing the rest of the program gets from OpenSSL.
#pragma once

#include <openssl/types.h>

namespace vexakey::base {

// nullptr when OpenSSL cannot make the context.
OSSL_LIB_CTX* LegacyCipherContext();

}  // namespace vexakey::base
