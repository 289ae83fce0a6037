#include "pcsc_backend.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "pcsc_bounded_wait.h"
#include "transaction_timeout.h"
#include "vexakey/transport/pcsc_reader_list.h"

namespace vexakey::transport {

namespace {

constexpr DWORD kProtocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
// A short answer (256 bytes and the status word) or an extended one.
constexpr std::size_t kAnswerCapacity = 65536 + 2;
// How often a connect looks again while another program has the token to itself.
constexpr std::chrono::milliseconds kSharingRetry{100};
// The chip's serial number: GET DATA tag 0x01, 8 bytes.
constexpr std::uint8_t kGetSerial[] = {0x80, 0xCA, 0x00, 0x01, 0x08};

const SCARD_IO_REQUEST* PciFor(DWORD protocol) {
  return protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
}

// What the token's absence looks like from a call on its handle.
bool SaysRemoved(LONG rv) {
  return rv == SCARD_W_REMOVED_CARD || rv == SCARD_E_NO_SMARTCARD || rv == SCARD_E_READER_UNAVAILABLE;
}

// Statuses that come from a reader that lost its card in the middle of a call.
bool MayBeRemoval(LONG rv) {
  return rv == SCARD_F_COMM_ERROR || rv == SCARD_E_NOT_TRANSACTED || rv == SCARD_W_UNRESPONSIVE_CARD ||
         rv == SCARD_W_UNPOWERED_CARD || rv == SCARD_E_COMM_DATA_LOST || rv == SCARD_F_UNKNOWN_ERROR;
}

// Whether the card in the reader is gone, or goes within the limit: pcscd notices a
// card pulled in the middle of a command only at its next look at the reader.
bool CardLeaves(SCARDCONTEXT context, SCARDHANDLE card, std::chrono::milliseconds limit) {
  char reader[MAX_READERNAME];
  DWORD reader_length = sizeof reader, state = 0, protocol = 0, atr_length = MAX_ATR_SIZE;
  BYTE atr[MAX_ATR_SIZE];
  const LONG rv = SCardStatus(card, reader, &reader_length, &state, &protocol, atr, &atr_length);
  if (SaysRemoved(rv)) return true;
  if (rv != SCARD_S_SUCCESS) return false;
  SCARD_READERSTATE watched{};
  watched.szReader = reader;
  watched.dwCurrentState = SCARD_STATE_UNAWARE;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    const LONG waited = SCardGetStatusChange(context, static_cast<DWORD>(left.count()), &watched, 1);
    if (waited != SCARD_S_SUCCESS) return false;
    if (!(watched.dwEventState & SCARD_STATE_PRESENT)) return true;
    // Another insertion since: the card this handle had is gone as well.
    if (watched.dwCurrentState != SCARD_STATE_UNAWARE &&
        (watched.dwEventState >> 16) != (watched.dwCurrentState >> 16)) {
      return true;
    }
    watched.dwCurrentState = watched.dwEventState & ~DWORD{SCARD_STATE_CHANGED};
  }
}

// The status of a failed call on a card handle, with a pulled token told as such.
UTC_STATUS CardStatus(SCARDCONTEXT context, SCARDHANDLE card, LONG rv) {
  constexpr std::chrono::milliseconds kRemovalNoticed{1500};  // pcscd looks every 400 ms
  if (SaysRemoved(rv)) return UTC_W_REMOVED_CARD;
  if (MayBeRemoval(rv) && CardLeaves(context, card, kRemovalNoticed)) return UTC_W_REMOVED_CARD;
  return FromPcsc(rv);
}

}  // namespace

UTC_STATUS PcscBackend::Failed(Connection& connection, LONG rv) {
  if (rv != SCARD_W_RESET_CARD) return CardStatus(connection.context.get(), connection.card, rv);
  // Another program reset the token: its selections and verified PINs are gone. The
  // handle takes the reset token back, so the next call works, and this one tells the
  // caller, whose job must start again from its PIN check.
  const LONG reconnected =
      SCardReconnect(connection.card, SCARD_SHARE_SHARED, kProtocols, SCARD_LEAVE_CARD, &connection.protocol);
  if (reconnected != SCARD_S_SUCCESS) return CardStatus(connection.context.get(), connection.card, reconnected);
  return UTC_W_RESET_CARD;
}

std::shared_ptr<PcscBackend::Connection> PcscBackend::Find(UTC_HANDLE handle) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(handle);
  return it == connections_.end() ? nullptr : it->second;
}

LONG PcscBackend::OnQueryContext(const std::function<LONG(SCARDCONTEXT)>& call) {
  std::lock_guard lock(query_mutex_);
  for (int attempt = 0;; ++attempt) {
    if (UTC_STATUS status = query_context_.Establish(); status != UTC_OK) return static_cast<LONG>(status);
    const LONG rv = call(query_context_.get());
    if (!ServiceLost(rv) || attempt == 1) return rv;
    query_context_.Release();
  }
}

UTC_STATUS PcscBackend::ListReaders(std::vector<std::string>& readers) {
  return FromPcsc(OnQueryContext([&](SCARDCONTEXT context) {
    std::vector<char> names;
    LONG rv = SCARD_E_INSUFFICIENT_BUFFER;
    // The list can grow between the two calls: ask again then.
    for (int attempt = 0; attempt < 3 && rv == SCARD_E_INSUFFICIENT_BUFFER; ++attempt) {
      DWORD length = 0;
      rv = SCardListReaders(context, nullptr, nullptr, &length);
      if (rv != SCARD_S_SUCCESS) break;
      names.resize(length);
      rv = SCardListReaders(context, nullptr, names.data(), &length);
      names.resize(rv == SCARD_S_SUCCESS ? length : 0);
    }
    if (rv == SCARD_E_NO_READERS_AVAILABLE) return LONG{SCARD_S_SUCCESS};
    if (rv == SCARD_S_SUCCESS) readers = ParseReaderList(names);
    return rv;
  }));
}

UTC_STATUS PcscBackend::GetDevState(const std::string& reader, std::uint32_t& state) {
  if (reader == kPnpNotification) return UTC_E_UNKNOWN_READER;
  SCARD_READERSTATE query{};
  query.szReader = reader.c_str();
  query.dwCurrentState = SCARD_STATE_UNAWARE;
  const LONG rv = OnQueryContext([&](SCARDCONTEXT context) { return SCardGetStatusChange(context, 0, &query, 1); });
  if (rv == SCARD_E_UNKNOWN_READER || (rv == SCARD_S_SUCCESS && (query.dwEventState & SCARD_STATE_UNKNOWN))) {
    return UTC_E_UNKNOWN_READER;
  }
  if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT) return FromPcsc(rv);
  state = (query.dwEventState & SCARD_STATE_PRESENT) ? UTC_STATE_PRESENT : UTC_STATE_EMPTY;
  return UTC_OK;
}

UTC_STATUS PcscBackend::WatchReader(const std::string& reader, const DeviceCallbacks& callbacks) {
  if ((callbacks.arrival || callbacks.removal) && reader != kPnpNotification) {
    // Only a reader there now can be watched, as in the simulation.
    std::uint32_t state = 0;
    if (UTC_STATUS status = GetDevState(reader, state); status != UTC_OK) return status;
  }
  return monitor_.Watch(reader, callbacks);
}

// pcscd tells of every change; there is nothing to poll.
void PcscBackend::SetPollInterval(std::chrono::milliseconds) {}

UTC_STATUS PcscBackend::Connect(const std::string& reader, UTC_HANDLE& handle) {
  if (reader == kPnpNotification) return UTC_E_UNKNOWN_READER;
  auto connection = std::make_shared<Connection>();
  if (UTC_STATUS status = connection->context.Establish(); status != UTC_OK) return status;
  // pcscd holds a connect up while another program has the token in a transaction, and
  // refuses it while one has it exclusively: both end at the time-out.
  const auto limit = TransactionTimeout();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const LONG rv = WithinLimit(
      [connection, reader, deadline] {
        for (;;) {
          const LONG connected = SCardConnect(connection->context.get(), reader.c_str(), SCARD_SHARE_SHARED,
                                              kProtocols, &connection->card, &connection->protocol);
          if (connected != SCARD_E_SHARING_VIOLATION || std::chrono::steady_clock::now() + kSharingRetry > deadline) {
            return connected;
          }
          std::this_thread::sleep_for(kSharingRetry);
        }
      },
      [connection] { SCardDisconnect(connection->card, SCARD_LEAVE_CARD); }, limit);
  if (rv == SCARD_E_TIMEOUT || rv == SCARD_E_SHARING_VIOLATION) return UTC_E_TIMEOUT;
  if (rv == SCARD_E_READER_UNAVAILABLE) return UTC_E_UNKNOWN_READER;
  if (rv == SCARD_W_REMOVED_CARD) return UTC_E_NO_SMARTCARD;
  if (rv != SCARD_S_SUCCESS) return FromPcsc(rv);
  connection->buffer.resize(kAnswerCapacity);
  std::lock_guard lock(mutex_);
  handle = connection.get();
  connections_.emplace(handle, std::move(connection));
  return UTC_OK;
}

UTC_STATUS PcscBackend::Disconnect(UTC_HANDLE handle) {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(handle);
    if (it == connections_.end()) return UTC_E_INVALID_HANDLE;
    connection = std::move(it->second);
    connections_.erase(it);
  }
  // A token already pulled out leaves nothing to give back; the handle goes either way.
  if (connection->transaction_depth > 0) SCardEndTransaction(connection->card, SCARD_LEAVE_CARD);
  SCardDisconnect(connection->card, SCARD_LEAVE_CARD);
  return UTC_OK;
}

UTC_STATUS PcscBackend::BeginTransaction(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (connection->transaction_depth == 0) {
    if (const LONG rv = BeginWithinLimit(*connection); rv != SCARD_S_SUCCESS) {
      return Failed(*connection, rv);
    }
  }
  ++connection->transaction_depth;
  return UTC_OK;
}

UTC_STATUS PcscBackend::EndTransaction(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (connection->transaction_depth == 0) return UTC_E_NOT_TRANSACTED;
  if (--connection->transaction_depth > 0) return UTC_OK;
  const LONG rv = SCardEndTransaction(connection->card, SCARD_LEAVE_CARD);
  if (rv == SCARD_S_SUCCESS) return UTC_OK;
  const UTC_STATUS status = Failed(*connection, rv);
  // Told of a reset, pcsc-lite kept the transaction: give it back on the handle taken back.
  if (status == UTC_W_RESET_CARD) SCardEndTransaction(connection->card, SCARD_LEAVE_CARD);
  return status;
}

LONG PcscBackend::BeginWithinLimit(Connection& connection) {
  // pcsc-lite asks pcscd again and again while another connection holds the token.
  auto shared = connection.shared_from_this();
  return WithinLimit([shared] { return SCardBeginTransaction(shared->card); },
                     [shared] { SCardEndTransaction(shared->card, SCARD_LEAVE_CARD); }, TransactionTimeout());
}

LONG PcscBackend::WhenFree(Connection& connection, const std::function<LONG()>& call) {
  LONG rv = call();
  if (rv != SCARD_E_SHARING_VIOLATION || connection.transaction_depth > 0) return rv;
  rv = BeginWithinLimit(connection);
  if (rv != SCARD_S_SUCCESS) return rv;
  rv = call();
  SCardEndTransaction(connection.card, SCARD_LEAVE_CARD);
  return rv;
}

LONG PcscBackend::TransmitOnce(Connection& connection, std::span<const std::uint8_t> command, DWORD& length) {
  length = static_cast<DWORD>(connection.buffer.size());
  return SCardTransmit(connection.card, PciFor(connection.protocol), command.data(),
                       static_cast<DWORD>(command.size()), nullptr, connection.buffer.data(), &length);
}

UTC_STATUS PcscBackend::Exchange(Connection& connection, std::span<const std::uint8_t> command, Bytes& data,
                                 std::uint16_t& sw) {
  DWORD length = 0;
  LONG rv = WhenFree(connection, [&] { return TransmitOnce(connection, command, length); });
  // An answer without a status word is what vpcd passes on when its card went away.
  if (rv == SCARD_S_SUCCESS && length < 2) rv = SCARD_F_COMM_ERROR;
  if (rv != SCARD_S_SUCCESS) return Failed(connection, rv);
  data.assign(connection.buffer.begin(), connection.buffer.begin() + static_cast<std::ptrdiff_t>(length - 2));
  sw = static_cast<std::uint16_t>((connection.buffer[length - 2] << 8) | connection.buffer[length - 1]);
  return UTC_OK;
}

UTC_STATUS PcscBackend::Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, Bytes& data,
                                 std::uint16_t& sw) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  return Exchange(*connection, command, data, sw);
}

UTC_STATUS PcscBackend::GetAtr(UTC_HANDLE handle, Bytes& atr) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  BYTE bytes[MAX_ATR_SIZE];
  DWORD state = 0, protocol = 0, length = sizeof bytes, reader_length = 0;
  const LONG rv = WhenFree(*connection, [&] {
    length = sizeof bytes;
    return SCardStatus(connection->card, nullptr, &reader_length, &state, &protocol, bytes, &length);
  });
  if (rv != SCARD_S_SUCCESS) return Failed(*connection, rv);
  atr.assign(bytes, bytes + length);
  return UTC_OK;
}

// The chip hands out its serial number with GET DATA tag 0x01 (taking data it holds
// back with 61xx); a card that does not is not one of our tokens.
UTC_STATUS PcscBackend::GetSerial(UTC_HANDLE handle, Serial& serial) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (!connection->serial) {
    Bytes data;
    std::uint16_t sw = 0;
    if (UTC_STATUS status = Exchange(*connection, kGetSerial, data, sw); status != UTC_OK) return status;
    if ((sw >> 8) == 0x61) {
      const std::uint8_t get_response[] = {0x00, 0xC0, 0x00, 0x00, static_cast<std::uint8_t>(sw)};
      if (UTC_STATUS status = Exchange(*connection, get_response, data, sw); status != UTC_OK) return status;
    }
    if (sw != 0x9000 || data.size() != serial.size()) return UTC_E_CARD_UNSUPPORTED;
    connection->serial.emplace();
    std::memcpy(connection->serial->data(), data.data(), data.size());
  }
  serial = *connection->serial;
  return UTC_OK;
}

UTC_STATUS PcscBackend::Reset(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  const LONG rv = WhenFree(*connection, [&] {
    return SCardReconnect(connection->card, SCARD_SHARE_SHARED, kProtocols, SCARD_RESET_CARD, &connection->protocol);
  });
  return rv == SCARD_S_SUCCESS ? UTC_OK : CardStatus(connection->context.get(), connection->card, rv);
}

}  // namespace vexakey::transport