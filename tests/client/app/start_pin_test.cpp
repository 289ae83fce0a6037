// The start's PIN: "-P:" taken out of the program's own arguments, "--pin-fd N" read as
// one line from the descriptor, which is given up afterwards, and a command line that
// gives the PIN wrongly refused without ever showing it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "program_arguments.h"
#include "temp_dir.h"
#include "vexakey/app/start_pin.h"

namespace {

using client_test::ProgramArguments;

// A pipe whose write end has had `text` written and is closed.
int PipeHolding(const std::string& text) {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return -1;
  const bool written = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(ends[1]);
  return written ? ends[0] : -1;
}

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(StartPin, TheDescriptorSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> fd;
    bool problem;
  };
  const Case cases[] = {
      {{"VexaKey", "-A"}, std::nullopt, false},
      {{"VexaKey", "-A", "--pin-fd", "3"}, 3, false},
      {{"VexaKey", "--pin-fd", "0", "-A"}, 0, false},
      {{"VexaKey", "--pin-fd", "1023"}, 1023, false},
      {{"--pin-fd", "3"}, std::nullopt, false},  // the program's own name is no switch
      {{"VexaKey", "-A", "--pin-fd=3"}, std::nullopt, false},  // not the switch
      {{"VexaKey", "-A", "--pin-fd"}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", ""}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", "-3"}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", "+3"}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", "3x"}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", "1024"}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", "99999999999"}, std::nullopt, true},
      {{"VexaKey", "--pin-fd", "3", "--pin-fd", "4"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    ProgramArguments arguments(c.arguments);
    const vexakey::app::PinDescriptor found = vexakey::app::FindPinDescriptor(arguments.argv());
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(!found.problem.empty(), c.problem) << line << found.problem;
    if (!c.problem) {
      EXPECT_EQ(found.fd, c.fd) << line;
    }
  }
}

TEST(StartPin, TheLineOfTheDescriptor) {
  struct Case {
    std::string line;
    std::optional<std::string> pin;
  };
  const Case cases[] = {
      {"739164\n", "739164"},
      {"739164\r\n", "739164"},
      {"739164", "739164"},  // the end of input ends the line too
      {"73 91\t64\n", "73 91\t64"},
      {"\n", ""},  // as "-P:" with nothing after it
      {"1234567890123456789\n", "1234567890123456789"},
      {"12345678901234567890\n", std::nullopt},  // longer than "-P:" takes
      {std::string("73\0" "9164\n", 7), std::nullopt},
      {"739164\r\r\n", "739164\r"},  // only the '\r' of the line end goes
  };
  for (const Case& c : cases) EXPECT_EQ(vexakey::app::PinOfLine(c.line), c.pin) << testing::PrintToString(c.line);
}

TEST(StartPin, TheDescriptorIsReadUpToItsLineAndGivenUp) {
  const int fd = PipeHolding("739164\nthe next line stays unread\n");
  ASSERT_GE(fd, 0);
  vexakey::key::SecretText pin;
  std::string problem;
  ASSERT_TRUE(vexakey::app::ReadPinDescriptor(fd, &pin, &problem)) << problem;
  EXPECT_EQ(pin.str(), "739164");
  EXPECT_FALSE(IsOpen(fd));
}

TEST(StartPin, AStandardDescriptorIsLeftOpenOnDevNull) {
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  const int fd = PipeHolding("739164\n");
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
  ::close(fd);
  vexakey::key::SecretText pin;
  std::string problem;
  const bool read = vexakey::app::ReadPinDescriptor(STDIN_FILENO, &pin, &problem);
  struct stat now {}, null {};
  const bool on_null = ::fstat(STDIN_FILENO, &now) == 0 && ::stat("/dev/null", &null) == 0 &&
                       S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev;
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  EXPECT_TRUE(read) << problem;
  EXPECT_EQ(pin.str(), "739164");
  EXPECT_TRUE(on_null);
}

TEST(StartPin, ADescriptorThatGivesNoPinIsRefusedWithoutShowingWhatItGave) {
  const test_support::TempDir dir;
  struct Case {
    const char* what;
    int fd;
    const char* problem;
  };
  const int closed = PipeHolding("");
  ::close(closed);
  const Case cases[] = {
      {"not open", closed, "cannot be read"},
      {"a folder", ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), "cannot be read"},
      {"empty", PipeHolding(""), "gave no line"},
      {"too long", PipeHolding("7391647391647391647391647391647391647391647391647391647391647391647391\n"),
       "no PIN"},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.fd, 0) << c.what;
    vexakey::key::SecretText pin;
    std::string problem;
    EXPECT_FALSE(vexakey::app::ReadPinDescriptor(c.fd, &pin, &problem)) << c.what;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    EXPECT_NE(problem.find("descriptor " + std::to_string(c.fd)), std::string::npos) << problem;
    EXPECT_EQ(problem.find("739164"), std::string::npos) << problem;
    EXPECT_TRUE(pin.empty()) << c.what;
    EXPECT_FALSE(IsOpen(c.fd)) << c.what;
  }
}

TEST(StartPin, TakenFromTheSwitchOrTheDescriptor) {
  const int fd = PipeHolding("246810\n");
  const int second_fd = PipeHolding("135790\n");
  ASSERT_GE(fd, 0);
  ASSERT_GE(second_fd, 0);
  const std::string fd_text = std::to_string(fd);
  const std::string second_fd_text = std::to_string(second_fd);
  const std::string switch_like_path = "/home/x/my-Apps-P:1234/VexaKey";  // a folder named like both switches
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> left;  // what the process list then shows
    std::string pin;
    bool automatic;
    const char* problem;  // "" for none
  };
  const Case cases[] = {
      {{"VexaKey", "-A"}, {"VexaKey", "-A"}, "", true, ""},
      {{"VexaKey"}, {"VexaKey"}, "", false, ""},
      {{"VexaKey", "-A", "-P:739164"}, {"VexaKey", "-A", "-P:******"}, "739164", true, ""},
      // The PIN runs to the line's end; the "-A" it takes is an argument all the same.
      {{"VexaKey", "-P:7391", "-A"}, {"VexaKey", "-P:****", "**"}, "7391 -A", true, ""},
      {{switch_like_path}, {switch_like_path}, "", false, ""},
      {{switch_like_path, "-A"}, {switch_like_path, "-A"}, "", true, ""},
      {{"VexaKey", "x-A", "x-P:739164"}, {"VexaKey", "x-A", "x-P:739164"}, "", false, ""},
      {{switch_like_path, "-A", "--pin-fd", second_fd_text}, {switch_like_path, "-A", "--pin-fd", second_fd_text},
       "135790", true, ""},  // no "-P:" of the path competes with the descriptor
      {{"VexaKey", "-A", "--pin-fd", fd_text}, {"VexaKey", "-A", "--pin-fd", fd_text}, "246810", true, ""},
      {{"VexaKey", "-A", "--pin-fd", fd_text, "-P:739164"}, {"VexaKey", "-A", "--pin-fd", fd_text, "-P:******"}, "",
       true, "both"},
      {{"VexaKey", "-A", "-P:739164", "--pin-fd"}, {"VexaKey", "-A", "-P:******", "********"}, "", true,
       "--pin-fd needs"},
  };
  for (const Case& c : cases) {
    ProgramArguments arguments(c.arguments);
    vexakey::app::StartCommand start;
    const std::string problem = vexakey::app::TakeStartCommand(arguments.argv(), &start);
    const std::string line = testing::PrintToString(c.arguments);
    EXPECT_EQ(arguments.Now(), c.left) << line;
    EXPECT_EQ(start.pin.str(), c.pin) << line;
    EXPECT_EQ(start.automatic, c.automatic) << line;
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << line;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << line << ": " << problem;
    }
    EXPECT_EQ(problem.find("739164"), std::string::npos) << problem;
  }
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_FALSE(IsOpen(second_fd));
}

}  // namespace
