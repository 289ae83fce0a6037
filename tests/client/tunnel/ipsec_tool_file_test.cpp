// Writing the tool file: whole, 0700, in place of whatever was there, never through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "temp_dir.h"
#include "vexakey/tunnel/ipsec_tool_file.h"

namespace {

using vexakey::tunnel::WriteToolFile;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

unsigned ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

const std::vector<std::uint8_t> kProgram = {0x7F, 'E', 'L', 'F', 0x00, 0x01, 0xFF};

TEST(ToolFile, IsWrittenWholeForItsOwnerOnly) {
  const test_support::TempDir dir;
  const std::filesystem::path tool = dir.path() / "SetIPSec.exe";
  const mode_t old_mask = ::umask(0);  // a lax mask does not widen the file
  ASSERT_TRUE(WriteToolFile(tool, kProgram));
  ::umask(old_mask);
  EXPECT_EQ(FileText(tool), std::string(kProgram.begin(), kProgram.end()));
  EXPECT_EQ(ModeOf(tool), 0700u);
}

TEST(ToolFile, ReplacesAnOlderFileAndNotWhatALinkPointsTo) {
  const test_support::TempDir dir;
  const std::filesystem::path tool = dir.path() / "SetIPSec.exe";
  std::ofstream(tool) << "an older, longer tool file";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_read);
  ASSERT_TRUE(WriteToolFile(tool, kProgram));
  EXPECT_EQ(FileText(tool), std::string(kProgram.begin(), kProgram.end()));

  const std::filesystem::path target = dir.path() / "target";
  std::ofstream(target) << "untouched";
  std::filesystem::remove(tool);
  std::filesystem::create_symlink(target, tool);
  ASSERT_TRUE(WriteToolFile(tool, kProgram));
  EXPECT_FALSE(std::filesystem::is_symlink(tool));
  EXPECT_EQ(FileText(tool), std::string(kProgram.begin(), kProgram.end()));
  EXPECT_EQ(FileText(target), "untouched");
}

TEST(ToolFile, AFileThatCannotBeMadeIsReportedAndLeavesNothing) {
  const test_support::TempDir dir;
  EXPECT_FALSE(WriteToolFile(dir.path() / "missing" / "SetIPSec.exe", kProgram));
  std::filesystem::create_directory(dir.path() / "SetIPSec.exe");  // a directory in its place
  EXPECT_FALSE(WriteToolFile(dir.path() / "SetIPSec.exe", kProgram));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "SetIPSec.exe"));
}

}  // namespace
