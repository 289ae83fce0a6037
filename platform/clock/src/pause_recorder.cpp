#include "vexakey/platform/pause_recorder.h"

#include <mutex>
#include <numeric>

#include "vexakey/platform/pause_seam.h"

namespace vexakey::platform {

namespace {

std::mutex g_mutex;
std::vector<int> g_pauses;

void Record(int milliseconds) {
  const std::lock_guard lock(g_mutex);
  g_pauses.push_back(milliseconds);
}

}  // namespace

PauseRecorder::PauseRecorder() {
  {
    const std::lock_guard lock(g_mutex);
    g_pauses.clear();
  }
  // Installed after the clear, so no pause of this recorder is erased.
  SetPauseInterceptor(&Record);
}

PauseRecorder::~PauseRecorder() { SetPauseInterceptor(nullptr); }

std::vector<int> PauseRecorder::Pauses() const {
  const std::lock_guard lock(g_mutex);
  return g_pauses;
}

int PauseRecorder::TotalMs() const {
  const std::vector<int> pauses = Pauses();
  return std::accumulate(pauses.begin(), pauses.end(), 0);
}

}  // namespace vexakey::platform