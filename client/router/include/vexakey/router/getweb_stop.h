// Stops the getweb runs of a job the user gave up on (a connect cancelled) from another
// thread than the job's: once stopped, a runner that obeys it (WebRequestRunner::ObeyStop)
// starts no further run, and the run it waits for is ended at once, so that wait ends
// too. A new job starts afresh (Reset).
#pragma once

#include <memory>
#include <mutex>

#include "vexakey/platform/launcher.h"

namespace vexakey::router {

// How long a getweb given up on has to end after SIGTERM (and again after SIGKILL), real
// milliseconds: it only removes its unfinished reply.
inline constexpr int kGivenUpStopMs = 2000;

class GetwebStop {
 public:
  // Any thread. Returns once the run being waited for, if any, has ended.
  void Stop();
  bool Stopped() const;
  // Before a new job: runs may start again.
  void Reset();

  // The runner's side: `run` is the one it now waits for (null: none). False when the
  // stop came first; the run has then been ended.
  bool Watch(std::shared_ptr<platform::StartedProgram> run);

 private:
  mutable std::mutex mutex_;
  bool stopped_ = false;
  std::shared_ptr<platform::StartedProgram> run_;
};

}  // namespace vexakey::router
