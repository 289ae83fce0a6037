// Keeps C++ exceptions from crossing the C ABI: every export body runs inside Guarded.
#pragma once

#include <new>

#include "UTAPI.h"

namespace vexakey::tokenlib {

template <typename Fn>
UT_STATUS Guarded(Fn&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return UT_ERR_NO_MEMORY;
  } catch (...) {
    return UT_ERR_OPERATION;
  }
}

}  // namespace vexakey::tokenlib