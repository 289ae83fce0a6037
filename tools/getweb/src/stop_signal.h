// SIGTERM and SIGINT end getweb without leaving half a reply behind. The handler does
// only what is safe in a signal handler: it notes the signal and unlinks the temporary
// reply file whose name was handed over beforehand. The transfer sees the note at its
// next progress call (libcurl makes one at least once a second, and a signal cuts its
// wait short), stops, and getweb then ends by that signal.
#pragma once

namespace vexakey::getweb {

// Installs the handlers; call before any temporary file exists.
void InstallStopHandlers();

// The signal that asked getweb to stop, 0 while none has.
int StopSignal();

// Ends the process by the signal that asked it to stop, as if no handler had been
// installed (so whoever started getweb sees that signal). Nothing when none did.
void EndByStopSignal();

// The temporary reply file the handler removes while it is armed. `path` is copied;
// a path too long for the handler's buffer is not armed (the normal clean-up still
// removes it).
void ArmTemporaryFile(const char* path);
void DisarmTemporaryFile();

}  // namespace vexakey::getweb