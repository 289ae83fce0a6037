// The pipe that carries a DescriptorInput to a program.
#pragma once

#include "vexakey/platform/launcher.h"

namespace vexakey::platform {

// The read end of a new pipe (close-on-exec) that already holds `data` and whose write
// end is closed again, so a reader gets the data and then end of file, however many
// processes the client forks meanwhile. -1 when that cannot be made; `data` must fit
// (IsUsableInput), or the write fails rather than waits for a reader.
int FilledPipe(const std::string& data);

}  // namespace vexakey::platform