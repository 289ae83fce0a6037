#include "vexakey/router/getweb_stop.h"

#include <utility>

namespace vexakey::router {

void GetwebStop::Stop() {
  std::shared_ptr<platform::StartedProgram> run;
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    run = std::move(run_);
  }
  // Outside the lock: the runner may watch its next run meanwhile, and is refused.
  if (run) run->Stop(kGivenUpStopMs);
}

bool GetwebStop::Stopped() const {
  const std::lock_guard lock(mutex_);
  return stopped_;
}

void GetwebStop::Reset() {
  const std::lock_guard lock(mutex_);
  stopped_ = false;
  run_.reset();
}

bool GetwebStop::Watch(std::shared_ptr<platform::StartedProgram> run) {
  {
    const std::lock_guard lock(mutex_);
    if (!stopped_) {
      run_ = std::move(run);
      return true;
    }
  }
  if (run) run->Stop(kGivenUpStopMs);
  return false;
}

}  // namespace vexakey::router
