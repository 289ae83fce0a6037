/*
 * Returns the test override while one is set, otherwise the platform's service; the override stays
 * caller-owned.
 */
#include "hid_access.h"

namespace utapi {

HidAccess& PlatformHidAccess();  // hid_platform.cpp

namespace {
HidAccess* g_override = nullptr;
}  // namespace

HidAccess& TheHidAccess() { return g_override ? *g_override : PlatformHidAccess(); }

void SetHidAccessForTesting(HidAccess* access) { g_override = access; }

}  // namespace utapi
