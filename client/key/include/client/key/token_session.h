// One bracket of token work: connect to the reader, begin a transaction, and on every
// way out end the transaction and disconnect, in that order.
#pragma once

#include <string>

#include "UTAPI.h"

namespace vexakey {

class TokenSession {
 public:
  TokenSession() = default;
  ~TokenSession() { Close(); }
  TokenSession(const TokenSession&) = delete;
  TokenSession& operator=(const TokenSession&) = delete;

  // Connects and begins a transaction; false (nothing left open) when either fails.
  bool Open(const std::string& reader);
  // The status of the step that failed the last Open; UT_OK after one that succeeded.
  UT_STATUS open_status() const { return open_status_; }
  UT_HANDLE handle() const { return handle_; }

  // Each step runs once; a step not needed (never opened, already done) succeeds.
  bool EndTransaction();
  bool Disconnect();
  // Both steps; false when either failed.
  bool Close();

 private:
  UT_HANDLE handle_{};
  UT_STATUS open_status_ = UT_OK;
  bool connected_ = false;
  bool in_transaction_ = false;
};

}  // namespace vexakey
