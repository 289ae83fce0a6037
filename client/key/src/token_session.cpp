#include "client/key/token_session.h"

namespace vexakey {

bool TokenSession::Open(const std::string& reader) {
  Close();
  if ((open_status_ = UT_ConnectDev(reader.c_str(), &handle_)) != UT_OK) return false;
  connected_ = true;
  if ((open_status_ = UT_BeginTransaction(handle_)) != UT_OK) {
    Disconnect();
    return false;
  }
  in_transaction_ = true;
  return true;
}

bool TokenSession::EndTransaction() {
  if (!in_transaction_) return true;
  in_transaction_ = false;
  return UT_EndTransaction(handle_) == UT_OK;
}

bool TokenSession::Disconnect() {
  if (!connected_) return true;
  connected_ = false;
  return UT_DisconnectDev(handle_) == UT_OK;
}

bool TokenSession::Close() {
  const bool ended = EndTransaction();
  const bool disconnected = Disconnect();
  return ended && disconnected;
}

}  // namespace vexakey
