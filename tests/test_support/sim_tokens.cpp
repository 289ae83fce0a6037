/*
 * Keeps simulated tokens as image files and moves them in and out of reader slots. The constructor
 * points the environment at a fresh directory, and store_ works on that same directory. Names
 * become paths through store_.Resolve, so creating, inserting and reading back agree on the file.
 * Errors become non-fatal gtest failures, so a helper still returns to its caller after one.
 */
#include "sim_tokens.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "vexakey/tokensim/image_file.h"

namespace test_support {

// dir_ is declared first, so its path exists when the variables and store_ are built from it; at
// the end the variables are restored before the directory is removed.
SimTokens::SimTokens(int slots)
    : transport_env_("VEXAKEY_TRANSPORT", "sim"),
      sim_dir_env_("VEXAKEY_SIM_DIR", dir_.path().string()),
      slots_env_("VEXAKEY_SIM_SLOTS", std::to_string(slots)),
      store_(vexakey::transport::SimDirectory(dir_.path(), slots)) {}

std::string SimTokens::ReaderName(int slot) const { return store_.dir().ReaderName(slot); }

std::filesystem::path SimTokens::ImagePath(const std::string& name) const { return store_.Resolve(name); }

std::filesystem::path SimTokens::Create(const std::string& name, int model, bool answer61xx,
                                        const vexakey::tokensim::Serial& serial) {
  const auto path = ImagePath(name);
  const std::string error = store_.Create(path, vexakey::tokensim::MakeBlankToken(model, serial, answer61xx));
  EXPECT_EQ(error, "");
  return path;
}

std::filesystem::path SimTokens::CreateFactoryFresh(const std::string& name, int model,
                                                    const std::string& serial_hex) {
  // The child inherits VEXAKEY_SIM_DIR, so it makes the token in this directory.
  std::string program = VEXAKEY_VEXATOKEN_PROGRAM, create = "create", model_option = "--model",
              model_text = std::to_string(model), serial_option = "--serial", serial = serial_hex;
  // posix_spawn takes writable char pointers and a closing nullptr, hence the named strings, which
  // outlive the call.
  char* argv[] = {program.data(), create.data(), const_cast<char*>(name.c_str()), model_option.data(),
                  model_text.data(), serial_option.data(), serial.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is silenced; the child's error messages still reach the test's own
  // standard error.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << program;
  int status = 0;
  // Waits only for a child that exists; without one, status stays 0 and the check of spawned alone
  // reports the failure.
  if (spawned == 0) waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vexatoken create " << name;
  return ImagePath(name);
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

std::filesystem::path SimTokens::InsertKey(const std::string& name, int slot) {
  const auto path = CreateFactoryFresh(name);
  Insert(name, slot);
  return path;
}

std::vector<std::uint8_t> SimTokens::ImageBytes(const std::string& name) const {
  std::ifstream in(ImagePath(name), std::ios::binary);
  // Stream buffer iterators copy raw bytes, whitespace included; a file that does not open gives
  // an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int SimTokens::PinRetryAttribute(const std::string& name, int key_id) const {
  vexakey::tokensim::ImageFile file(ImagePath(name));
  std::string error;
  const vexakey::tokensim::TokenImage* image = file.Current(error);
  EXPECT_NE(image, nullptr) << error;
  // EXPECT_NE does not leave the function, so a null image has to be turned away before the loop.
  if (!image) return -1;
  for (const auto& key : image->keys) {
    if (key.id == key_id) return key.attributes[1];
  }
  ADD_FAILURE() << "no key " << key_id << " in " << name;
  return -1;
}

}  // namespace test_support
