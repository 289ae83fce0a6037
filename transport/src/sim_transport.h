// The simulated back end: reader slots of the simulation directory, a tokensim chip
// behind each inserted image.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include "UTCommand.h"
#include "sim_dir.h"
#include "tokensim/chip.h"
#include "tokensim/image_file.h"
#include "transaction_lock.h"

namespace utcommand {

// Hands out a handle per Connect, each with its own transaction state. Chip sessions and image
// files are keyed by slot and path instead, so two handles on one token see the same security
// state and files.
class SimTransport {
 public:
  UTC_STATUS ListReaders(char* names, uint32_t* length);
  UTC_STATUS GetDevState(const char* reader, uint32_t* state);
  UTC_STATUS Connect(const char* reader, UTC_HANDLE* handle);
  UTC_STATUS Disconnect(UTC_HANDLE handle);
  UTC_STATUS BeginTransaction(UTC_HANDLE handle);
  UTC_STATUS EndTransaction(UTC_HANDLE handle);
  UTC_STATUS Transmit(UTC_HANDLE handle, std::span<const std::uint8_t> command, std::uint8_t* response,
                      uint32_t* response_length, uint32_t* status_word);
  UTC_STATUS GetAtr(UTC_HANDLE handle, std::uint8_t* atr, uint32_t* length);
  UTC_STATUS GetSerial(UTC_HANDLE handle, std::uint8_t* serial);
  UTC_STATUS Reset(UTC_HANDLE handle, std::uint8_t* atr, uint32_t* length);

 private:
  struct Connection {
    explicit Connection(SimDirectory d) : dir(std::move(d)) {}
    SimDirectory dir;
    int slot = 0;
    // What was in the slot at Connect; it is not updated afterwards.
    Insertion insertion;
    TransactionLock transaction;
    // Begins not yet ended. The lock is taken when this leaves 0 and released when it returns
    // there.
    int transaction_depth = 0;
    bool hide_next_response = false;  // GET RESPONSE after a private-key operation
  };
  // The chip's power-on state, one per insertion of a token into a slot.
  struct Session {
    // Tells whether chip still belongs to the token now in the slot.
    Insertion insertion;
    tokensim::ChipSession chip;
  };

  std::shared_ptr<Connection> Find(UTC_HANDLE handle);
  UTC_STATUS CheckInserted(const Connection& connection) const;
  tokensim::ImageFile& Image(const std::filesystem::path& path);
  tokensim::ChipSession& SessionOf(const Connection& connection);
  UTC_STATUS RunCommand(Connection& connection, std::span<const std::uint8_t> command,
                        tokensim::Response& response);
  UTC_STATUS ReadImage(const Connection& connection, tokensim::TokenImage& copy);

  // Guards the three maps and the sessions and images in them. It must not be held while waiting
  // for a TransactionLock, or the holder could not run its commands.
  std::mutex mutex_;
  std::unordered_map<UTC_HANDLE, std::shared_ptr<Connection>> connections_;
  std::map<std::filesystem::path, std::unique_ptr<tokensim::ImageFile>> images_;
  // Keyed by directory root and slot number, so the same slot number under another root is a
  // separate session.
  std::map<std::pair<std::filesystem::path, int>, Session> sessions_;
};

SimTransport& TheTransport();

}  // namespace utcommand
