#include "sim_backend.h"

namespace vexakey::transport {

namespace {

// Lets a transmit go ahead when another connection holds the token: it waits for the
// transaction like a transaction of its own, and gives the token back right after.
class CommandTransaction {
 public:
  explicit CommandTransaction(TransactionLock& lock, bool already_held) : lock_(lock), temporary_(!already_held) {}
  ~CommandTransaction() {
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

}  // namespace

UTC_STATUS SimBackend::ListReaders(std::vector<std::string>& readers) {
  const SimDirectory dir = SimDirectory::FromEnvironment();
  for (int slot = 0; slot < dir.slot_count(); ++slot) readers.push_back(dir.ReaderName(slot));
  return UTC_OK;
}

UTC_STATUS SimBackend::GetDevState(const std::string& reader, std::uint32_t& state) {
  const SimDirectory dir = SimDirectory::FromEnvironment();
  const auto slot = dir.SlotOfReader(reader);
  if (!slot) return UTC_E_UNKNOWN_READER;
  state = dir.Inserted(*slot) ? UTC_STATE_PRESENT : UTC_STATE_EMPTY;
  return UTC_OK;
}

UTC_STATUS SimBackend::WatchReader(const std::string& reader, const DeviceCallbacks& callbacks) {
  return monitor_.Register(reader.c_str(), callbacks.arrival, callbacks.removal, callbacks.user);
}

void SimBackend::SetPollInterval(std::chrono::milliseconds interval) { monitor_.SetPollInterval(interval); }

UTC_STATUS SimBackend::Connect(const std::string& reader, UTC_HANDLE& handle) {
  auto connection = std::make_shared<Connection>(SimDirectory::FromEnvironment());
  const auto slot = connection->dir.SlotOfReader(reader);
  if (!slot) return UTC_E_UNKNOWN_READER;
  const auto insertion = connection->dir.Inserted(*slot);
  if (!insertion) return UTC_E_NO_SMARTCARD;
  connection->slot = *slot;
  connection->insertion = *insertion;

  std::lock_guard lock(mutex_);
  std::string error;
  if (!Image(insertion->image).Current(error)) return UTC_E_CARD_UNREADABLE;
  if (!connection->transaction.Open(insertion->image)) return UTC_E_INTERNAL;
  SessionOf(*connection);  // a new insertion powers the chip up afresh
  handle = connection.get();
  connections_.emplace(handle, std::move(connection));
  return UTC_OK;
}

UTC_STATUS SimBackend::Disconnect(UTC_HANDLE handle) {
  std::lock_guard lock(mutex_);
  // Erasing releases a transaction still held.
  return connections_.erase(handle) == 1 ? UTC_OK : UTC_E_INVALID_HANDLE;
}

std::shared_ptr<SimBackend::Connection> SimBackend::Find(UTC_HANDLE handle) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(handle);
  return it == connections_.end() ? nullptr : it->second;
}

UTC_STATUS SimBackend::CheckInserted(const Connection& connection) const {
  const auto now = connection.dir.Inserted(connection.slot);
  return now && *now == connection.insertion ? UTC_OK : UTC_W_REMOVED_CARD;
}

tokensim::ImageFile& SimBackend::Image(const std::filesystem::path& path) {
  auto& image = images_[path];
  if (!image) image = std::make_unique<tokensim::ImageFile>(path);
  return *image;
}

tokensim::ChipSession& SimBackend::SessionOf(const Connection& connection) {
  Session& session = sessions_[{connection.dir.root(), connection.slot}];
  if (!(session.insertion == connection.insertion)) session = Session{connection.insertion, {}};
  return session.chip;
}

UTC_STATUS SimBackend::BeginTransaction(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
  // Waiting happens outside the back end's lock so the holder can still end its
  // transaction from another thread of this process.
  if (connection->transaction_depth == 0 && !connection->transaction.Acquire(TransactionTimeout())) {
    return UTC_E_TIMEOUT;
  }
  ++connection->transaction_depth;
  return UTC_OK;
}

UTC_STATUS SimBackend::EndTransaction(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  if (connection->transaction_depth == 0) return UTC_E_NOT_TRANSACTED;
  if (--connection->transaction_depth == 0) connection->transaction.Release();
  return CheckInserted(*connection);
}

UTC_STATUS SimBackend::RunCommand(Connection& connection, std::span<const std::uint8_t> command,
                                  tokensim::Response& response) {
  std::lock_guard lock(mutex_);
  if (UTC_STATUS status = CheckInserted(connection); status != UTC_OK) return status;
  tokensim::ChipSession& session = SessionOf(connection);
  const std::string error = Image(connection.insertion.image).Update([&](tokensim::TokenImage& image) {
    tokensim::ChipResult result = tokensim::ProcessCommand(image, session, command);
    response = std::move(result.response);
    return result.image_changed;
  });
  return error.empty() ? UTC_OK : UTC_E_CARD_UNREADABLE;
}

UTC_STATUS SimBackend::Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, Bytes& data,
                                std::uint16_t& sw) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  CommandTransaction transaction(connection->transaction, connection->transaction_depth > 0);
  if (!transaction.Acquire()) return UTC_E_TIMEOUT;
  tokensim::Response answer;
  if (UTC_STATUS status = RunCommand(*connection, command, answer); status != UTC_OK) return status;
  data = std::move(answer.data);
  sw = answer.sw;
  return UTC_OK;
}

UTC_STATUS SimBackend::WithImage(UTC_HANDLE handle, const std::function<void(const tokensim::TokenImage&)>& use) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  std::lock_guard lock(mutex_);
  if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
  std::string error;
  const tokensim::TokenImage* image = Image(connection->insertion.image).Current(error);
  if (!image) return UTC_E_CARD_UNREADABLE;
  use(*image);
  return UTC_OK;
}

UTC_STATUS SimBackend::GetAtr(UTC_HANDLE handle, Bytes& atr) {
  return WithImage(handle, [&](const tokensim::TokenImage& image) { atr = image.atr; });
}

// The serial is read from the image, not with the chip's GET DATA command, so the
// trace shows only the commands the library sent.
UTC_STATUS SimBackend::GetSerial(UTC_HANDLE handle, Serial& serial) {
  return WithImage(handle, [&](const tokensim::TokenImage& image) { serial = image.serial; });
}

UTC_STATUS SimBackend::Reset(UTC_HANDLE handle) {
  const auto connection = Find(handle);
  if (!connection) return UTC_E_INVALID_HANDLE;
  std::lock_guard lock(mutex_);
  if (UTC_STATUS status = CheckInserted(*connection); status != UTC_OK) return status;
  SessionOf(*connection) = tokensim::ChipSession{};
  return UTC_OK;
}

}  // namespace vexakey::transport