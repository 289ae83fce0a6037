// Why the tunnel cannot be set up when strongSwan is not usable here.
#pragma once

#include "vexakey/texts/language.h"
#include "vexakey/tunnel/strongswan_setup.h"

namespace vexakey::tunnel {

using vexakey::texts::Triple;

// What is missing, and where the README explains it. kNone has no text: it gives the charon text.
const Triple& StrongswanProblemText(StrongswanProblem problem);

}  // namespace vexakey::tunnel
