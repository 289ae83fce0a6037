// The simulated back end: reader slots of the simulation directory, a tokensim chip
// behind each inserted image.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "backend.h"
#include "device_monitor.h"
#include "transaction_lock.h"
#include "vexakey/tokensim/chip.h"
#include "vexakey/tokensim/image_file.h"
#include "vexakey/transport/sim_dir.h"

namespace vexakey::transport {

class SimBackend final : public Backend {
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
  struct Connection {
    explicit Connection(SimDirectory d) : dir(std::move(d)) {}
    SimDirectory dir;
    int slot = 0;
    Insertion insertion;
    TransactionLock transaction;
    int transaction_depth = 0;
  };
  // The chip's power-on state, one per insertion of a token into a slot.
  struct Session {
    Insertion insertion;
    tokensim::ChipSession chip;
  };

  std::shared_ptr<Connection> Find(UTC_HANDLE handle);
  UTC_STATUS CheckInserted(const Connection& connection) const;
  tokensim::ImageFile& Image(const std::filesystem::path& path);
  tokensim::ChipSession& SessionOf(const Connection& connection);
  UTC_STATUS RunCommand(Connection& connection, std::span<const std::uint8_t> command,
                        tokensim::Response& response);
  // The inserted token's image, read under the back end's lock.
  UTC_STATUS WithImage(UTC_HANDLE handle, const std::function<void(const tokensim::TokenImage&)>& use);

  std::mutex mutex_;
  std::unordered_map<UTC_HANDLE, std::shared_ptr<Connection>> connections_;
  std::map<std::filesystem::path, std::unique_ptr<tokensim::ImageFile>> images_;
  std::map<std::pair<std::filesystem::path, int>, Session> sessions_;
  DeviceMonitor monitor_;  // last: its thread stops before the rest goes
};

}  // namespace vexakey::transport