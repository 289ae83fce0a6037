// Simulated readers and tokens for a test: a fresh simulation directory that the
// transport uses (chosen explicitly: $VEXAKEY_TRANSPORT=sim) for the lifetime of the
// object; programs the test starts inherit both.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "vexakey/tokensim/token_image.h"
#include "vexakey/vexatoken/token_store.h"

namespace test_support {

class SimTokens {
 public:
  explicit SimTokens(int slots = 2);

  const std::filesystem::path& root() const { return dir_.path(); }
  std::string ReaderName(int slot) const;

  // Creates a blank token in the store; returns its image path. Fails the test on error.
  std::filesystem::path Create(const std::string& name, int model = 2, bool answer61xx = false,
                               const vexakey::tokensim::Serial& serial = {1, 2, 3, 4, 5, 6, 7, 8});
  // Makes a factory-fresh token ("HyddYxmn", both PINs 5937) the way a user does: by
  // running `vexatoken create` on this simulation directory. Fails the test on error.
  std::filesystem::path CreateFactoryFresh(const std::string& name, int model = 2,
                                           const std::string& serial_hex = "0102030405060708");
  void Insert(const std::string& name, int slot);
  void Remove(int slot);
  // A factory-fresh key (CreateFactoryFresh) inserted into the slot, for tests that need
  // a key in a reader and nothing particular on it.
  std::filesystem::path InsertKey(const std::string& name, int slot);
  // Creates and inserts in one step.
  std::filesystem::path CreateInserted(const std::string& name, int slot, int model = 2, bool answer61xx = false);

  std::filesystem::path ImagePath(const std::string& name) const;
  std::vector<std::uint8_t> ImageBytes(const std::string& name) const;
  // The retry attribute of a PIN key (0xF1 officer, 0xF2 user) in the token's image; -1
  // (and a failed test) when the image cannot be read or has no such key.
  int PinRetryAttribute(const std::string& name, int key_id) const;

 private:
  TempDir dir_;
  ScopedEnv transport_env_;
  ScopedEnv sim_dir_env_;
  ScopedEnv slots_env_;
  vexakey::vexatoken::TokenStore store_;
};

}  // namespace test_support
