// A pcscd of the test's own, with the two readers of vsmartcard-vpcd ("Virtual PCD 00
// 00" and "... 00 01"), and simulated tokens played into them by `vexatoken vpcd`. While
// the object lives the transport talks to this pcscd ($VEXAKEY_TRANSPORT=pcsc), and so
// do programs the test starts.
//
// pcscd runs in the foreground and is stopped by its PID. It always makes its socket
// in /run/pcscd, so it runs in a mount namespace of its own where that folder is a
// folder of the test's; clients find the socket through $PCSCLITE_CSOCK_NAME. Where no
// namespace can be made (neither root nor user namespaces) and no other pcscd runs, it
// uses /run/pcscd itself. The tests that use it share one lock, as pcscd's folder is
// one per machine there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "vexakey/tokensim/token_image.h"

namespace test_support {

class PcscdWithVirtualReaders {
 public:
  PcscdWithVirtualReaders();
  ~PcscdWithVirtualReaders();
  PcscdWithVirtualReaders(const PcscdWithVirtualReaders&) = delete;
  PcscdWithVirtualReaders& operator=(const PcscdWithVirtualReaders&) = delete;

  // Empty when pcscd runs with its readers; else why it does not (pcscd or vpcd not
  // installed, no way to give it a socket of its own), for SkipForMissingSetup.
  const std::string& skip_reason() const { return skip_reason_; }

  static std::string ReaderName(int slot);  // "Virtual PCD 00 00", "Virtual PCD 00 01"
  std::uint16_t Port(int slot) const { return static_cast<std::uint16_t>(base_port_ + slot); }

  // Token images kept in the fixture's folder. Store writes the image given; FactoryFresh
  // runs `vexatoken create` ("HyddYxmn", both PINs 5937; model 4 with its HID device, as
  // it leaves the factory). Both fail the test on error and return the image's path.
  std::filesystem::path Store(const std::string& name, const vexakey::tokensim::TokenImage& image);
  std::filesystem::path FactoryFresh(const std::string& name, int model, const std::string& serial_hex);
  std::vector<std::uint8_t> ImageBytes(const std::string& name) const;
  std::filesystem::path ImagePath(const std::string& name) const;

  // Plays the token image as the card in the reader and waits until pcscd sees it.
  // Fails the test when it does not within a few seconds.
  void Insert(const std::filesystem::path& image, int slot);
  // Plays a card that is not one of our tokens (`vexatoken foreign-card`, with its own ATR
  // or the one given in hex) and returns the file where it records the header of each
  // command it receives, one line each ("00 A4 00 00, 7 bytes").
  std::filesystem::path InsertForeignCard(int slot, const std::string& atr_hex = "");
  // Plays a card whose ATR no reader can make sense of (TS 0xFF): pcscd sees a card, but
  // connecting to it fails.
  void InsertUnreadableCard(int slot);
  // Stops the card's player (SIGTERM) and waits until pcscd sees the reader empty.
  void Remove(int slot);
  // The card pulled out now, in the middle of whatever it does (SIGKILL); then waits
  // until pcscd sees the reader empty.
  void Pull(int slot);

  // Another PC/SC client resets the card in the reader: it connects and disconnects with
  // SCARD_RESET_CARD, or reconnects with it. Returns once pcscd has reset the card.
  enum class CardReset { kDisconnect, kReconnect };
  void ResetFromAnotherProgram(int slot, CardReset way);

  // Stops pcscd and starts it again; the cards' players find the new one by themselves.
  void Restart();
  // The same with no reader at all, as when the only USB key is pulled out: vpcd's
  // readers vanish, and Restart() brings them back (with the cards still playing).
  void RestartWithoutReaders();

  // Waits until the reader reports a card (or none); false after the limit.
  bool WaitForCard(int slot, bool present, std::chrono::milliseconds limit = std::chrono::seconds(5));

  // pcscd's own output, for a failure message.
  std::string Log() const;

 private:
  void Play(int slot, std::vector<std::string> arguments);
  bool Start();
  pid_t Launch(bool own_folder);
  bool WaitForReaders();
  bool WaitForNoReaders();
  void Stop();

  TempDir dir_;
  std::string skip_reason_;
  std::filesystem::path socket_;
  std::uint16_t base_port_ = 0;
  std::vector<std::string> pcscd_argv_;
  std::filesystem::path readers_conf_, no_readers_conf_;  // pcscd's --config, with and without vpcd
  bool own_folder_ = true;
  pid_t pcscd_ = -1;
  std::map<int, pid_t> players_;  // by slot
  std::optional<ScopedEnv> transport_env_, socket_env_;
};

}  // namespace test_support
