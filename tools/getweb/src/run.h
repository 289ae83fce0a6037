// The whole run of getweb: read the command line, open the log, fetch with the tries
// asked for, save the reply and log the outcome.
#pragma once

#include "outcome.h"

namespace vexakey::getweb {

// argv is not const: the password is blanked out of it once read.
ExitStatus Run(int argc, char** argv);

}  // namespace vexakey::getweb