// The tool resource container and the program's two tool resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexakey/tunnel/ipsec_tool_resource.h"

namespace {

using namespace vexakey::tunnel;

std::vector<std::uint8_t> Container(const std::string& name, std::uint32_t count, const std::string& program) {
  std::vector<std::uint8_t> bytes(name.begin(), name.end());
  bytes.push_back(0);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(count >> shift));
  bytes.insert(bytes.end(), program.begin(), program.end());
  return bytes;
}

std::string Text(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ToolResource, GivesTheNameAndExactlyTheCountedBytes) {
  const struct {
    std::vector<std::uint8_t> resource;
    std::string name;
    std::string program;
  } cases[] = {
      {Container("ipseccmd.exe", 5, std::string("MZ\x90\x00\x03", 5)), "ipseccmd.exe", std::string("MZ\x90\x00\x03", 5)},
      {Container("ipsecpol.exe", 2, "MZ-padding"), "ipsecpol.exe", "MZ"},  // what follows is not the program's
      {Container("", 0, ""), "", ""},
  };
  for (const auto& c : cases) {
    const auto tool = ParseToolResource(c.resource);
    ASSERT_TRUE(tool) << c.name;
    EXPECT_EQ(tool->file_name, c.name);
    EXPECT_EQ(Text(tool->program), c.program) << c.name;
  }
  // A count of 2^24 + 1 read big-endian would be 0x01000001: the bytes are not there.
  std::vector<std::uint8_t> big = Container("x", 1, "y");
  big[5] = 1;
  EXPECT_FALSE(ParseToolResource(big));
}

TEST(ToolResource, RefusesWhatIsCutShortOrCountsTooMuch) {
  const std::vector<std::uint8_t> good = Container("ipseccmd.exe", 4, "MZ!!");
  const struct {
    const char* what;
    std::vector<std::uint8_t> resource;
  } cases[] = {
      {"empty", {}},
      {"name without NUL", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
      {"count cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 15)},
      {"program cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"count larger than the data", Container("ipseccmd.exe", 5, "MZ!!")},
      {"count beyond any size", Container("ipseccmd.exe", 0xFFFFFFFF, "MZ!!")},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseToolResource(c.resource)) << c.what;
  EXPECT_TRUE(ParseToolResource(good));
}

TEST(ToolResource, TheProgramCarriesBothToolsUnderTheirNamesAndNumbers) {
  const struct {
    std::string_view type;
    int number;
    const char* stored_name;
  } cases[] = {{"IDR_2K", 134, "ipsecpol.exe"}, {"IDR_XP", 133, "ipseccmd.exe"}};
  for (const auto& c : cases) {
    const auto resource = FindProgramResource(c.type, c.number);
    ASSERT_TRUE(resource) << c.type;
    const auto tool = ParseToolResource(*resource);
    ASSERT_TRUE(tool) << c.type;
    EXPECT_EQ(tool->file_name, c.stored_name);
    // The recorder that stands in for the tool: a program of this system, not a Windows one.
    EXPECT_EQ(Text(tool->program.first(4)), "\x7F" "ELF") << c.type;
    EXPECT_EQ(tool->program.size() + 4 + std::string(c.stored_name).size() + 1, resource->size()) << c.type;
  }
  EXPECT_FALSE(FindProgramResource("IDR_2K", 133));
  EXPECT_FALSE(FindProgramResource("IDR_XP", 134));
  EXPECT_FALSE(FindProgramResource("IDR_VISTA", 135));
}

}  // namespace
