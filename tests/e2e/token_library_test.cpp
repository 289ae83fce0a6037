// The editions started from a base directory whose lib/ lacks one of the token
// libraries: the program itself must start and say so on screen (its box stays up until
// the user closes it), not end with the program loader's line on stderr.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

#include "temp_dir.h"
#include "user_folders.h"
#include "vexakey/texts/language.h"
#include "vexakey/texts/messages.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBoxShownMs = 20000;

// A base directory with the program copied ($ORIGIN follows the real file) and every
// library of lib/ linked in except `missing`.
fs::path BaseWithout(const fs::path& dir, const std::string& program, const std::string& missing) {
  const fs::path dist(VEXAKEY_DIST_DIR);
  fs::create_directories(dir / "lib");
  fs::copy_file(dist / program, dir / program);
  for (const fs::directory_entry& entry : fs::directory_iterator(dist / "lib")) {
    if (entry.path().filename() != missing) fs::create_symlink(entry.path(), dir / "lib" / entry.path().filename());
  }
  return dir / program;
}

struct MissingLibraryCase {
  const char* program;
  const char* missing;
};

class MissingTokenLibraryTest : public ::testing::TestWithParam<MissingLibraryCase> {};

TEST_P(MissingTokenLibraryTest, TheProgramStartsAndShowsWhyItCannotGoOn) {
  test_support::TempDir dir;
  const test_support::UserFolders user_folders;  // whatever the program writes goes there
  const fs::path program = BaseWithout(dir.path(), GetParam().program, GetParam().missing);
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");  // the box is ended by a kill
  client.setProcessEnvironment(env);
  client.setReadChannel(QProcess::StandardError);
  client.start(QString::fromStdString(program.string()), {});
  ASSERT_TRUE(client.waitForStarted());
  const std::string told(vexakey::texts::Pick(vexakey::texts::kTokenLibraryMissing, vexakey::texts::LANGUAGE_ENGLISH));
  std::string error;
  while (error.find(GetParam().missing) == std::string::npos && client.waitForReadyRead(kBoxShownMs)) {
    error += client.readAllStandardError().toStdString();
  }
  const bool still_showing = !client.waitForFinished(500);
  client.kill();
  client.waitForFinished();
  error += client.readAllStandardError().toStdString();
  EXPECT_NE(error.find(told), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().missing), std::string::npos) << error;
  EXPECT_TRUE(still_showing) << "the program ended instead of waiting on its message box (exit code "
                             << client.exitCode() << ")\n" << error;
}

INSTANTIATE_TEST_SUITE_P(Editions, MissingTokenLibraryTest,
                         ::testing::Values(MissingLibraryCase{"VexaKey", "libUTAPI.so"},
                                           MissingLibraryCase{"VexaKey", "libUTCommand.so"},
                                           MissingLibraryCase{"VexaKeyAdmin", "libUTAPI.so"}),
                         [](const ::testing::TestParamInfo<MissingLibraryCase>& param_info) {
                           std::string name =
                               std::string(param_info.param.program) + "Without" + param_info.param.missing;
                           std::erase(name, '.');
                           return name;
                         });

}  // namespace
