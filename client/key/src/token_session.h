// One bracket of token work: connect to the reader, begin a transaction, make sure the
// card is one of our keys, and on every way out end the transaction and disconnect, in
// that order.
#pragma once

#include <string>

#include "UTAPI.h"

namespace vexakey::key {

class TokenSession {
 public:
  TokenSession() = default;
  ~TokenSession() { Close(); }
  TokenSession(const TokenSession&) = delete;
  TokenSession& operator=(const TokenSession&) = delete;

  // Connects, begins a transaction and checks the card (UT_CheckToken); false (nothing
  // left open) when any step fails. A key reset by another program on the way is opened
  // afresh.
  bool Open(const std::string& reader);
  // The status of the step that failed the last Open (UT_NOT_OUR_TOKEN for a card that is
  // not one of our keys); UT_OK after one that succeeded.
  UT_STATUS open_status() const { return open_status_; }
  UT_HANDLE handle() const { return handle_; }

  // Whether a session of this process is connected to the reader. Another connection to
  // it would wait for that session's transaction to end.
  static bool HeldInThisProcess(const std::string& reader);

  // Each step runs once; a step not needed (never opened, already done) succeeds.
  bool EndTransaction();
  bool Disconnect();
  // Both steps; false when either failed.
  bool Close();

 private:
  bool OpenOnce(const std::string& reader);

  UT_HANDLE handle_{};
  std::string reader_;
  UT_STATUS open_status_ = UT_OK;
  bool connected_ = false;
  bool in_transaction_ = false;
};

}  // namespace vexakey::key