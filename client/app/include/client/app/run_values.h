// The Run values and the soft-key flag live with the start-up settings.
#pragma once

#include "client/startup/run_values.h"
