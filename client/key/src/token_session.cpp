#include "token_session.h"

#include <mutex>
#include <set>

#include "UTCommand.h"
#include "UTTokenCheck.h"

namespace vexakey::key {

namespace {
// A reset by another program before the job sent anything costs nothing but a new start;
// a key that keeps being reset is told as not answering.
constexpr int kResetRestarts = 2;

// The readers that sessions of this process are connected to.
std::mutex g_held_mutex;
std::multiset<std::string> g_held_readers;
}  // namespace

bool TokenSession::HeldInThisProcess(const std::string& reader) {
  std::lock_guard lock(g_held_mutex);
  return g_held_readers.contains(reader);
}

bool TokenSession::Open(const std::string& reader) {
  for (int restart = 0;; ++restart) {
    if (OpenOnce(reader)) return true;
    if (open_status_ != UTC_W_RESET_CARD || restart == kResetRestarts) return false;
  }
}

bool TokenSession::OpenOnce(const std::string& reader) {
  Close();
  if ((open_status_ = UT_ConnectDev(reader.c_str(), &handle_)) != UT_OK) return false;
  connected_ = true;
  reader_ = reader;
  {
    std::lock_guard lock(g_held_mutex);
    g_held_readers.insert(reader_);
  }
  if ((open_status_ = UT_BeginTransaction(handle_)) != UT_OK) {
    Disconnect();
    return false;
  }
  in_transaction_ = true;
  // Nothing but the identifying commands goes to a card that is not one of our keys.
  if ((open_status_ = UT_CheckToken(handle_)) != UT_OK) {
    Close();
    return false;
  }
  return true;
}

bool TokenSession::EndTransaction() {
  if (!in_transaction_) return true;
  // Cleared before the call, so a failed end is reported once and not tried again.
  in_transaction_ = false;
  return UT_EndTransaction(handle_) == UT_OK;
}

bool TokenSession::Disconnect() {
  if (!connected_) return true;
  connected_ = false;
  {
    std::lock_guard lock(g_held_mutex);
    if (const auto held = g_held_readers.find(reader_); held != g_held_readers.end()) g_held_readers.erase(held);
  }
  return UT_DisconnectDev(handle_) == UT_OK;
}

bool TokenSession::Close() {
  // Both steps run before the results are joined: a failed end must not skip the disconnect.
  const bool ended = EndTransaction();
  const bool disconnected = Disconnect();
  return ended && disconnected;
}

}  // namespace vexakey::key