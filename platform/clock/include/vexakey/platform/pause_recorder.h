// For tests of callers: while a PauseRecorder lives, Pause() records the length it was
// asked for (before scaling) and returns at once, on every thread.
#pragma once

#include <vector>

namespace vexakey::platform {

class PauseRecorder {
 public:
  PauseRecorder();
  ~PauseRecorder();
  PauseRecorder(const PauseRecorder&) = delete;
  PauseRecorder& operator=(const PauseRecorder&) = delete;

  // The lengths asked for so far, in the order the calls were made.
  std::vector<int> Pauses() const;
  int TotalMs() const;
};

}  // namespace vexakey::platform