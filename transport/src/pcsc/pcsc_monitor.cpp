#include "pcsc_monitor.h"

#include <algorithm>
#include <chrono>

#include "vexakey/transport/pcsc_reader_list.h"

namespace vexakey::transport {

namespace {

using namespace std::chrono_literals;

// While pcscd is not running there is nothing to wait on: look again this often.
constexpr auto kServiceRetry = 1s;
// A cancel that came before the wait began is lost: send it again after this.
constexpr auto kCancelRetry = 20ms;

DWORD Events(DWORD event_state) { return event_state >> 16; }

// The reader's state now, on a context of the caller's.
std::optional<SCARD_READERSTATE> QueryState(const std::string& reader) {
  PcscContext context;
  if (context.Establish() != UTC_OK) return std::nullopt;
  SCARD_READERSTATE state{};
  state.szReader = reader.c_str();
  state.dwCurrentState = SCARD_STATE_UNAWARE;
  const LONG rv = SCardGetStatusChange(context.get(), 0, &state, 1);
  if (rv != SCARD_S_SUCCESS || (state.dwEventState & SCARD_STATE_UNKNOWN)) return std::nullopt;
  state.szReader = nullptr;
  return state;
}

std::vector<std::string> ReadersOn(SCARDCONTEXT context, LONG& rv) {
  DWORD length = 0;
  rv = SCardListReaders(context, nullptr, nullptr, &length);
  std::vector<char> names(rv == SCARD_S_SUCCESS ? length : 0);
  if (rv == SCARD_S_SUCCESS) rv = SCardListReaders(context, nullptr, names.data(), &length);
  if (rv == SCARD_E_NO_READERS_AVAILABLE) rv = SCARD_S_SUCCESS;
  if (rv != SCARD_S_SUCCESS) return {};
  names.resize(std::min<std::size_t>(names.size(), length));
  return ParseReaderList(names);
}

}  // namespace

PcscMonitor::~PcscMonitor() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  while (thread_.joinable() && running_) {
    if (waiting_) SCardCancel(context_.get());
    changed_.notify_all();
    changed_.wait_for(lock, kCancelRetry, [this] { return !running_; });
  }
  lock.unlock();
  if (thread_.joinable()) thread_.join();
}

UTC_STATUS PcscMonitor::Watch(const std::string& reader, const DeviceCallbacks& callbacks) {
  const bool readers_watch = reader == kPnpNotification;
  if (!callbacks.arrival && !callbacks.removal) {
    std::unique_lock lock(mutex_);
    if (readers_watch) readers_callbacks_ = {};
    watches_.erase(reader);
    Wake(lock);
    // After this returns, the caller may destroy what the user value points to: let a
    // round of callbacks already under way finish first (unless we are inside it).
    if (std::this_thread::get_id() != thread_.get_id()) {
      changed_.wait(lock, [this] { return !dispatching_; });
    }
    return UTC_OK;
  }
  if (readers_watch) {
    // Readers that appear or vanish from now on are reported; without pcscd there are none.
    PcscContext context;
    LONG rv = SCARD_S_SUCCESS;
    std::vector<std::string> present;
    if (context.Establish() == UTC_OK) present = ReadersOn(context.get(), rv);
    std::unique_lock lock(mutex_);
    readers_callbacks_ = callbacks;
    known_readers_ = std::move(present);
    StartThread();
    Wake(lock);
    return UTC_OK;
  }
  // Changes are reported from now on.
  const auto now = QueryState(reader);
  if (!now) return UTC_E_UNKNOWN_READER;
  std::unique_lock lock(mutex_);
  Watched& watched = watches_[reader];
  watched.callbacks = callbacks;
  watched.seen = {(now->dwEventState & SCARD_STATE_PRESENT) != 0, Events(now->dwEventState)};
  watched.pcsc_state = now->dwEventState & ~DWORD{SCARD_STATE_CHANGED};
  StartThread();
  Wake(lock);
  return UTC_OK;
}

void PcscMonitor::StartThread() {
  if (thread_.joinable()) return;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void PcscMonitor::Wake(std::unique_lock<std::mutex>& lock) {
  const unsigned long wanted = ++generation_;
  changed_.notify_all();
  if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
  while (taken_up_ < wanted && running_) {
    if (waiting_) SCardCancel(context_.get());
    changed_.wait_for(lock, kCancelRetry, [&] { return taken_up_ >= wanted || !running_; });
  }
}

void PcscMonitor::Run() {
  std::unique_lock lock(mutex_);
  // Without pcscd there is nothing to wait on: look again a while later (or at once
  // for new registrations), never in a tight loop.
  auto pause = [&] {
    taken_up_ = generation_;
    changed_.notify_all();
    changed_.wait_for(lock, kServiceRetry, [&] { return stopping_ || taken_up_ != generation_; });
  };
  while (!stopping_) {
    if (!context_.valid() && context_.Establish() != UTC_OK) {
      pause();
      continue;
    }
    if (!WaitForChanges(lock)) {
      context_.Release();
      Dispatch(lock, AllGone());
      pause();
    }
  }
  running_ = false;
  changed_.notify_all();
}

bool PcscMonitor::WaitForChanges(std::unique_lock<std::mutex>& lock) {
  LONG rv = SCARD_S_SUCCESS;
  const std::vector<std::string> present = ReadersOn(context_.get(), rv);
  // Without the list nothing can be told: pcsc-lite would answer the wait from the states
  // it kept of a pcscd that may be gone. Start again with a new context.
  if (rv != SCARD_S_SUCCESS) return false;

  std::vector<std::string> names;
  std::vector<SCARD_READERSTATE> states;
  std::vector<Call> calls = CompareReaders(present);
  for (auto& [reader, watched] : watches_) {
    if (std::find(present.begin(), present.end(), reader) != present.end()) {
      names.push_back(reader);
      continue;
    }
    // The reader itself went away, and the token with it.
    auto gone = Compare(watched, Seen{});
    calls.insert(calls.end(), gone.begin(), gone.end());
    watched.pcsc_state = SCARD_STATE_UNAWARE;
  }
  for (const std::string& name : names) {
    SCARD_READERSTATE state{};
    state.szReader = name.c_str();
    state.dwCurrentState = watches_[name].pcsc_state;
    states.push_back(state);
  }
  SCARD_READERSTATE pnp{};
  pnp.szReader = kPnpNotification;
  pnp.dwCurrentState = pnp_state_;
  states.push_back(pnp);
  taken_up_ = generation_;
  changed_.notify_all();
  Dispatch(lock, calls);
  if (stopping_ || taken_up_ != generation_) return true;

  waiting_ = true;
  lock.unlock();
  rv = SCardGetStatusChange(context_.get(), INFINITE, states.data(), static_cast<DWORD>(states.size()));
  lock.lock();
  waiting_ = false;
  if (ServiceLost(rv)) return false;
  if (rv != SCARD_S_SUCCESS) {
    // Cancelled for new registrations, or a reader gone between the list and the wait:
    // look again. Anything else is not expected; do not spin on it.
    if (rv != SCARD_E_CANCELLED && rv != SCARD_E_UNKNOWN_READER) changed_.wait_for(lock, kServiceRetry);
    return true;
  }
  calls.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto it = watches_.find(names[i]);
    if (it == watches_.end()) continue;  // no longer watched
    const DWORD event_state = states[i].dwEventState;
    it->second.pcsc_state = event_state & ~DWORD{SCARD_STATE_CHANGED};
    auto changes = Compare(it->second, {(event_state & SCARD_STATE_PRESENT) != 0, Events(event_state)});
    calls.insert(calls.end(), changes.begin(), changes.end());
  }
  pnp_state_ = states.back().dwEventState & ~DWORD{SCARD_STATE_CHANGED};
  Dispatch(lock, calls);
  return true;
}

std::vector<PcscMonitor::Call> PcscMonitor::Compare(Watched& watched, const Seen& now) {
  std::vector<Call> calls;
  const Seen before = watched.seen;
  watched.seen = now;
  if (before == now) return calls;
  // A token swapped between two looks is a removal followed by an arrival.
  const bool another = before.events != now.events;
  if (before.present && (!now.present || another) && watched.callbacks.removal) {
    calls.push_back({watched.callbacks.removal, watched.callbacks.user});
  }
  if (now.present && (!before.present || another) && watched.callbacks.arrival) {
    calls.push_back({watched.callbacks.arrival, watched.callbacks.user});
  }
  return calls;
}

std::vector<PcscMonitor::Call> PcscMonitor::CompareReaders(const std::vector<std::string>& present) {
  std::vector<Call> calls;
  auto missing_from = [](const std::vector<std::string>& some, const std::vector<std::string>& others) {
    return std::any_of(some.begin(), some.end(), [&](const std::string& name) {
      return std::find(others.begin(), others.end(), name) == others.end();
    });
  };
  const bool vanished = missing_from(known_readers_, present);
  const bool appeared = missing_from(present, known_readers_);
  known_readers_ = present;
  if (vanished && readers_callbacks_.removal) calls.push_back({readers_callbacks_.removal, readers_callbacks_.user});
  if (appeared && readers_callbacks_.arrival) calls.push_back({readers_callbacks_.arrival, readers_callbacks_.user});
  return calls;
}

std::vector<PcscMonitor::Call> PcscMonitor::AllGone() {
  std::vector<Call> calls = CompareReaders({});
  for (auto& [reader, watched] : watches_) {
    auto gone = Compare(watched, Seen{});
    calls.insert(calls.end(), gone.begin(), gone.end());
    watched.pcsc_state = SCARD_STATE_UNAWARE;
  }
  pnp_state_ = SCARD_STATE_UNAWARE;
  return calls;
}

void PcscMonitor::Dispatch(std::unique_lock<std::mutex>& lock, const std::vector<Call>& calls) {
  if (calls.empty()) return;
  // Callbacks may call back into the transport (the client refreshes its reader list),
  // so they run without the monitor's lock.
  dispatching_ = true;
  lock.unlock();
  for (const Call& call : calls) call.callback(call.user);
  lock.lock();
  dispatching_ = false;
  changed_.notify_all();
}

}  // namespace vexakey::transport