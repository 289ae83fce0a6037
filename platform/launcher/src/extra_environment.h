// The environment a started program gets: the client's own, with the entries of an
// ExtraEnvironment in place of those of the same name.
#pragma once

#include <string>
#include <vector>

#include "vexakey/platform/launcher.h"

namespace vexakey::platform {

// `own` is a null-terminated list of "NAME=value" texts, as environ is; `extra` must be
// usable (IsUsableEnvironment).
std::vector<std::string> ChildEnvironment(const char* const* own, const ExtraEnvironment& extra);

}  // namespace vexakey::platform