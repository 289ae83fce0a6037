/*
 * Carries out the transport calls against simulated tokens, from listing readers to exchanging
 * commands. Connect records which insertion it saw and returns a handle; later calls find the
 * connection by that handle and compare the insertion with what is in the slot now. Transmit takes
 * the token's cross-process lock, unless the connection already has it, and then runs the command
 * on the image under mutex_. The order matters: the token lock is waited for without mutex_, so
 * other calls can go on meanwhile.
 */
#include "sim_transport.h"

#include <algorithm>
#include <cstring>

#include "trace.h"

namespace utcommand {

namespace {

// Lets a transmit go ahead when another connection holds the token: it waits for the
// transaction like a transaction of its own, and gives the token back right after.
class CommandTransaction {
 public:
  explicit CommandTransaction(TransactionLock& lock, bool already_held) : lock_(lock), temporary_(!already_held) {}
  ~CommandTransaction() {
    // Only a lock taken for this one command is given back; one held by an enclosing transaction
    // stays until EndTransaction.
    if (temporary_ && acquired_) lock_.Release();
  }
  bool Acquire() {
    acquired_ = !temporary_ || lock_.Acquire(TransactionTimeout());
    return acquired_;
  }

 private:
  TransactionLock& lock_;
  bool temporary_;
  bool acquired_ = false;
};

std::string QuotedReader(const SimDirectory& dir, int slot) { return "\"" + dir.ReaderName(slot) + "\""; }

}  // namespace

SimTransport& TheTransport() {
  static SimTransport transport;
  return transport;
}

UTC_STATUS SimTransport::ListReaders(char* names, uint32_t* length) {
  if (!length) return UTC_E_INVALID_PARAMETER;
  const SimDirectory dir = SimDirectory::FromEnvironment();
  std::string list;
  for (int slot = 0; slot < dir.slot_count(); ++slot) {
    list += dir.ReaderName(slot);
    list.push_back('\0');
  }
  // An extra NUL ends the list. Two readers with 24-character names need 2 * 25 + 1 = 51 bytes.
  list.push_back('\0');
  const auto needed = static_cast<uint32_t>(list.size());
  // A null buffer asks for the size only; a buffer that is too small gets the size as well, but
  // with an error.
  if (!names) {
    *length = needed;
    return UTC_OK;
  }
  if (*length < needed) {
    *length = needed;
    return UTC_E_INSUFFICIENT_BUFFER;
  }
  std::memcpy(names, list.data(), list.size());
  *length = needed;
  return UTC_OK;
}

UTC_STATUS SimTransport::GetDevState(const char* reader, uint32_t* state) {
  if (!reader || !state) return UTC_E_INVALID_PARAMETER;
  const SimDirectory dir = SimDirectory::FromEnvironment();
  const auto slot = dir.SlotOfReader(reader);
  if (!slot) return UTC_E_UNKNOWN_READER;
  *state = dir.Inserted(*slot) ? UTC_STATE_PRESENT : UTC_STATE_EMPTY;
  return UTC_OK;
}

UTC_STATUS SimTransport::Connect(const char* reader, UTC_HANDLE* handle) {
  if (!reader || !handle) return UTC_E_INVALID_PARAMETER;
  // The connection keeps its own SimDirectory, so a later change of the environment doesn't move
  // it to another directory.
  auto connection = std::make_shared<Connection>(SimDirectory::FromEnvironment());
  const auto slot = connection->dir.SlotOfReader(reader);
  if (!slot) return UTC_E_UNKNOWN_READER;
  const auto insertion = connection->dir.Inserted(*slot);
  if (!insertion) return UTC_E_NO_SMARTCARD;
  connection->slot = *slot;
  connection->insertion = *insertion;

  std::lock_guard lock(mutex_);
  std::string error;
  // Reading the image now makes a broken one fail here, before any handle exists.
  if (!Image(insertion->image).Current(error)) {
    TraceLine("# connect " + QuotedReader(connection->dir, *slot) + " failed: " + error);
    return UTC_E_CARD_UNREADABLE;
  }
  if (!connection->transaction.Open(insertion->image)) return UTC_E_INTERNAL;
  SessionOf(*connection);  // a new insertion powers the chip up afresh
  TraceLine("# connect " + QuotedReader(connection->dir, *slot));
  *handle = connection.get();
  // The handle is the address of the Connection, unique for as long as the map keeps the object
  // alive. It is stored before the move empties the pointer.
  connections_.emplace(*handle, std::move(connection));
  return UTC_OK;
}

UTC_STATUS SimTransport::Disconnect(UTC_HANDLE handle) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(handle);
  if (it == connections_.end()) return UTC_E_INVALID_HANDLE;
  TraceLine("# disconnect " + QuotedReader(it->second->dir, it->second->slot));
  connections_.erase(it);  // releases a transaction still held
  return UTC_OK;
}

// Returns a shared owner, so a call in progress keeps its connection even if another thread
// disconnects it. It locks mutex_ itself, which is not recursive, so callers must not hold it.
std::shared_ptr<SimTransport::Connection> SimTransport::Find(UTC_HANDLE handle) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(handle);
  return it == connections_.end() ? nullptr : it->second;
}

UTC_STATUS SimTransport::CheckInserted(const Connection& connection) const {
  const auto now = connection.dir.Inserted(connection.slot);
  // The same image put back has a new link and so doesn't match; the handle then stays dead and
  // the caller has to connect again.
  return now && *now == connection.insertion ? UTC_OK : UTC_W_REMOVED_CARD;
}

tokensim::ImageFile& SimTransport::Image(const std::filesystem::path& path) {
  // The entry is made on first use and then shared by the connections to that image. Callers hold
  // mutex_.
  auto& image = images_[path];
  if (!image) image = std::make_unique<tokensim::ImageFile>(path);
  return *image;
}

tokensim::ChipSession& SimTransport::SessionOf(const Connection& connection) {
  Session& session = sessions_[{connection.dir.root(), connection.slot}];
  // A new map entry has the default insertion with inode -1, which matches no real one, so it gets
  // a fresh chip as well. Callers check the insertion first; otherwise a stale connection would
  // wipe the session of the token that replaced its own.
  if (!(session.insertion == connection.insertion)) session = Session{connection.insertion, {}};
  return session.chip;
}

UTC_STATUS SimTransport::BeginTransaction(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
  // Waiting happens outside the transport's lock so the holder can still end its
  // transaction from another thread of this process.
  if (connection->transaction_depth == 0 && !connection->transaction.Acquire(TransactionTimeout())) {
    return UTC_E_TIMEOUT;
  }
  ++connection->transaction_depth;
  TraceLine("# begin transaction");
  return UTC_OK;
}

UTC_STATUS SimTransport::EndTransaction(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (connection->transaction_depth == 0) return UTC_E_NOT_TRANSACTED;
  // Only the outermost end frees the token: after two begins the depth goes 2, 1, 0 and the
  // release comes at 0.
  if (--connection->transaction_depth == 0) connection->transaction.Release();
  TraceLine("# end transaction");
  // The release has already happened by now, so a pulled token is reported but doesn't leave the
  // lock held.
  return CheckInserted(*connection);
}

UTC_STATUS SimTransport::RunCommand(Connection& connection, std::span<const std::uint8_t> command,
                                    tokensim::Response& response) {
  // Held until the command is done, because the session and the image file are shared with other
  // connections.
  std::lock_guard lock(mutex_);
  if (UTC_STATUS status = CheckInserted(connection); status != UTC_OK) return status;
  tokensim::ChipSession& session = SessionOf(connection);
  const std::string error = Image(connection.insertion.image).Update([&](tokensim::TokenImage& image) {
    tokensim::ChipResult result = tokensim::ProcessCommand(image, session, command);
    response = std::move(result.response);
    return result.image_changed;
  });
  if (!error.empty()) {
    TraceLine("# " + error);
    return UTC_E_CARD_UNREADABLE;
  }
  return UTC_OK;
}

UTC_STATUS SimTransport::Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, std::uint8_t* response,
                                  uint32_t* response_length, uint32_t* status_word) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  // A null response is allowed only with a length of zero, for callers that expect just a status
  // word.
  if (command.empty() || !response_length || !status_word || (!response && *response_length > 0)) {
    return UTC_E_INVALID_PARAMETER;
  }
  CommandTransaction transaction(connection->transaction, connection->transaction_depth > 0);
  if (!transaction.Acquire()) return UTC_E_TIMEOUT;

  TraceLine(FormatCommandLine(command));
  tokensim::Response answer;
  if (UTC_STATUS status = RunCommand(*connection, command, answer); status != UTC_OK) {
    TraceLine("# transmit failed");
    return status;
  }
  const bool is_get_response = command.size() >= 2 && command[0] == 0x00 && command[1] == 0xC0;
  const bool hide = ResponseDataIsSecret(command) || (is_get_response && connection->hide_next_response);
  // The flag carries over from one GET RESPONSE to the next, so an answer fetched in several parts
  // is hidden throughout. The first other command whose own answer isn't secret clears it.
  connection->hide_next_response = hide;
  TraceLine(FormatResponseLine(answer.data, answer.sw, hide));

  // The caller's outputs are written only when the whole answer fits.
  if (answer.data.size() > *response_length) return UTC_E_INSUFFICIENT_BUFFER;
  std::copy(answer.data.begin(), answer.data.end(), response);
  *response_length = static_cast<uint32_t>(answer.data.size());
  *status_word = answer.sw;
  return UTC_OK;
}

UTC_STATUS SimTransport::GetAtr(UTC_HANDLE handle, std::uint8_t* atr, uint32_t* length) {
  if (!atr || !length) return UTC_E_INVALID_PARAMETER;
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  // Taken after Find, which needs the same mutex.
  std::lock_guard lock(mutex_);
  if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
  std::string error;
  const tokensim::TokenImage* image = Image(connection->insertion.image).Current(error);
  if (!image) return UTC_E_CARD_UNREADABLE;
  // On entry length is the room in atr, on return the bytes written.
  if (image->atr.size() > *length) return UTC_E_INSUFFICIENT_BUFFER;
  std::copy(image->atr.begin(), image->atr.end(), atr);
  *length = static_cast<uint32_t>(image->atr.size());
  return UTC_OK;
}

UTC_STATUS SimTransport::GetSerial(UTC_HANDLE handle, std::uint8_t* serial) {
  if (!serial) return UTC_E_INVALID_PARAMETER;
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  std::lock_guard lock(mutex_);
  if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
  std::string error;
  const tokensim::TokenImage* image = Image(connection->insertion.image).Current(error);
  if (!image) return UTC_E_CARD_UNREADABLE;
  // No length is passed, so the caller's buffer must have room for the whole serial.
  std::copy(image->serial.begin(), image->serial.end(), serial);
  return UTC_OK;
}

UTC_STATUS SimTransport::Reset(UTC_HANDLE handle, std::uint8_t* atr, uint32_t* length) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  {
    // The block frees mutex_ before GetAtr locks it again; holding it across that call would
    // deadlock.
    std::lock_guard lock(mutex_);
    if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
    // The session belongs to the slot, so other connections to this insertion lose their state
    // too. The image is left as it is.
    SessionOf(*connection) = tokensim::ChipSession{};
  }
  TraceLine("# reset");
  return GetAtr(handle, atr, length);
}

}  // namespace utcommand
