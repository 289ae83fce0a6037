// The seam PauseRecorder uses: while an interceptor is set, Pause() hands it the
// requested length instead of sleeping. Only one interceptor at a time.
#pragma once

namespace vexakey::platform {

using PauseInterceptor = void (*)(int milliseconds);

// Sets (or, with nullptr, clears) the interceptor.
void SetPauseInterceptor(PauseInterceptor interceptor);

}  // namespace vexakey::platform