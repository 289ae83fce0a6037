#include "pcsc_bounded_wait.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vexakey::transport {

namespace {

// What the caller and the call's thread share; the last of the two to let go frees it.
struct Outcome {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  bool given_up = false;
  LONG rv = SCARD_S_SUCCESS;
};

}  // namespace

LONG WithinLimit(std::function<LONG()> call, std::function<void()> undo, std::chrono::milliseconds limit) {
  auto outcome = std::make_shared<Outcome>();
  // Detached: a pcscd call cannot be broken off, and the caller must not wait for it.
  std::thread([outcome, call = std::move(call), undo = std::move(undo)] {
    const LONG rv = call();
    std::lock_guard lock(outcome->mutex);
    outcome->done = true;
    outcome->rv = rv;
    if (outcome->given_up && rv == SCARD_S_SUCCESS && undo) undo();
    outcome->done_signal.notify_all();
  }).detach();
  std::unique_lock lock(outcome->mutex);
  if (!outcome->done_signal.wait_for(lock, limit, [&] { return outcome->done; })) {
    outcome->given_up = true;
    return SCARD_E_TIMEOUT;
  }
  return outcome->rv;
}

}  // namespace vexakey::transport