// The PC/SC back end: the readers pcscd offers, through pcsc-lite. Statuses are those
// of PC/SC, which the transport's codes follow, so a token pulled out is
// UTC_W_REMOVED_CARD and an empty reader UTC_E_NO_SMARTCARD here as in the simulation.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "backend.h"
#include "pcsc_context.h"
#include "pcsc_monitor.h"

namespace vexakey::transport {

class PcscBackend final : public Backend {
 public:
  UTC_STATUS ListReaders(std::vector<std::string>& readers) override;
  UTC_STATUS GetDevState(const std::string& reader, std::uint32_t& state) override;
  UTC_STATUS WatchReader(const std::string& reader, const DeviceCallbacks& callbacks) override;
  void SetPollInterval(std::chrono::milliseconds interval) override;
  UTC_STATUS Connect(const std::string& reader, UTC_HANDLE& handle) override;
  UTC_STATUS Disconnect(UTC_HANDLE handle) override;
  UTC_STATUS BeginTransaction(UTC_HANDLE handle) override;
  UTC_STATUS EndTransaction(UTC_HANDLE handle) override;
  UTC_STATUS Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, Bytes& data,
                      std::uint16_t& sw) override;
  UTC_STATUS GetAtr(UTC_HANDLE handle, Bytes& atr) override;
  UTC_STATUS GetSerial(UTC_HANDLE handle, Serial& serial) override;
  UTC_STATUS Reset(UTC_HANDLE handle) override;

 private:
  // Shared with a wait given up on (pcsc_bounded_wait.h), which may outlive the handle.
  struct Connection : std::enable_shared_from_this<Connection> {
    PcscContext context;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    int transaction_depth = 0;
    std::optional<Serial> serial;  // read once per connection
    Bytes buffer;                  // the raw answer, data and status word
  };

  std::shared_ptr<Connection> Find(UTC_HANDLE handle);
  // The status of a failed call on the connection's card: a pulled token told as such,
  // and a reset by another program taken back (SCardReconnect) and told as
  // UTC_W_RESET_CARD, whichever call met it.
  UTC_STATUS Failed(Connection& connection, LONG rv);
  // Runs a call on the shared context for reader queries, with a new context once when
  // pcscd was restarted since the last one.
  LONG OnQueryContext(const std::function<LONG(SCARDCONTEXT)>& call);
  // A call on the card that pcscd refuses while another connection holds the token
  // (commands, the status and the ATR, a reset): when this connection holds no
  // transaction, it waits for the token as for one of its own, up to the time-out, and
  // gives it back right after.
  static LONG WhenFree(Connection& connection, const std::function<LONG()>& call);
  // One exchange with the card; waits for another process's transaction when this
  // connection holds none.
  UTC_STATUS Exchange(Connection& connection, std::span<const std::uint8_t> command, Bytes& data,
                      std::uint16_t& sw);
  // SCardBeginTransaction, given up after the transaction time-out.
  static LONG BeginWithinLimit(Connection& connection);
  LONG TransmitOnce(Connection& connection, std::span<const std::uint8_t> command, DWORD& length);

  std::mutex mutex_;
  std::unordered_map<UTC_HANDLE, std::shared_ptr<Connection>> connections_;
  std::mutex query_mutex_;
  PcscContext query_context_;
  PcscMonitor monitor_;
};

}  // namespace vexakey::transport