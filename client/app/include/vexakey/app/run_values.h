// The Run values and the soft-key flag live with the start-up settings.
#pragma once

#include "vexakey/startup/run_values.h"
