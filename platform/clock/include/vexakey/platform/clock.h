// Every fixed pause, poll interval and timer period of the client goes through here,
// so that one setting, VEXAKEY_TIME_SCALE, can make slow paths fast in tests.
//
// VEXAKEY_TIME_SCALE is a positive decimal factor (default 1): 0.01 turns a 5000 ms
// pause into 50 ms. It is read at every call, so a test may change it between steps;
// a value that is not a finite number in (0, 1000] counts as 1.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace vexakey::platform {

// Sleeps for the scaled length of `milliseconds`; zero or less returns at once.
void Pause(int milliseconds);

// A pause that something may end early, such as the exit of a program the pause gives
// time to. `wait_for_event` is handed the milliseconds left and blocks at most that long,
// returning true once the event has happened; the pause then ends. Otherwise it lasts
// the scaled length of `milliseconds`, as Pause() would, and never longer. Returns
// whether the event ended it. While Pause() is intercepted (PauseRecorder), the length
// goes to the interceptor as a pause of its own and the event is only polled, with 0.
bool PauseUntil(int milliseconds, const std::function<bool(int remaining_ms)>& wait_for_event);

// The scaled length of a period, for timers that take milliseconds. A positive period
// stays at least 1 ms, so a scaled timer never becomes a busy loop.
int ScaledMs(int milliseconds);

// The factor in force now.
double TimeScale();

// The factor a VEXAKEY_TIME_SCALE text stands for, or nothing when it is not usable.
std::optional<double> ParseTimeScale(std::string_view text);

}  // namespace vexakey::platform