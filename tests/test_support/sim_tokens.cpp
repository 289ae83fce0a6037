#include "sim_tokens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace test_support {

SimTokens::SimTokens(int slots)
    : sim_dir_env_("VEXAKEY_SIM_DIR", dir_.path().string()),
      slots_env_("VEXAKEY_SIM_SLOTS", std::to_string(slots)),
      store_(utcommand::SimDirectory(dir_.path(), slots)) {}

std::string SimTokens::ReaderName(int slot) const { return store_.dir().ReaderName(slot); }

std::filesystem::path SimTokens::ImagePath(const std::string& name) const { return store_.Resolve(name); }

std::filesystem::path SimTokens::Create(const std::string& name, int model, bool answer61xx,
                                        const tokensim::Serial& serial) {
  const auto path = ImagePath(name);
  const std::string error = store_.Create(path, tokensim::MakeBlankToken(model, serial, answer61xx));
  EXPECT_EQ(error, "");
  return path;
}

void SimTokens::Insert(const std::string& name, int slot) {
  int used = -1;
  EXPECT_EQ(store_.Insert(ImagePath(name), slot, used), "");
}

void SimTokens::Remove(int slot) { EXPECT_EQ(store_.Remove(slot), ""); }

std::filesystem::path SimTokens::CreateInserted(const std::string& name, int slot, int model, bool answer61xx) {
  const auto path = Create(name, model, answer61xx);
  Insert(name, slot);
  return path;
}

std::vector<std::uint8_t> SimTokens::ImageBytes(const std::string& name) const {
  std::ifstream in(ImagePath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
