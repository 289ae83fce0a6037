// Command texts to programs and arguments. The splitting cases are the examples of
// Microsoft's description of command-line parsing, with the results its
// CommandLineToArgvW gives where the C runtime of 2008 and later differs (a doubled
// quote inside quotes), and the client's own commands.
#include <gtest/gtest.h>

#include "vexakey/platform/command_line.h"

namespace {

using vexakey::platform::CommandPlan;
using vexakey::platform::PlanCommand;
using vexakey::platform::SplitCommandLine;
using Args = std::vector<std::string>;

// Two sets of rules are checked. In the program name, backslashes are literal and a quote counts
// just at the start, so `"C:\a b"\x.exe` ends the name at the closing quote and `\x.exe` becomes
// the first argument. In the arguments, backslashes count just before a quote: a pair gives one
// backslash, and an odd one left over makes the quote literal. So `a\\\"b` gives `a\"b`, while
// `a\\\\"b c"` gives two backslashes and then opens a quoted part, `a\\b c`.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
  const struct {
    const char* text;
    // The program name is the first element. Blank text therefore gives an empty list, but `""
    // arg` gives two elements, the first of them empty.
    Args arguments;
  } cases[] = {
      {R"(prog a b c)", {"prog", "a", "b", "c"}},
      {R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
      {R"(prog "ab\"c" "\\" d)", {"prog", R"(ab"c)", R"(\)", "d"}},
      {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
      {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
      {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
      {R"(prog a"b"" c d)", {"prog", R"(ab")", "c", "d"}},  // "" inside quotes ends them
      {R"(prog """a""")", {"prog", R"("a")"}},
      {R"(prog "a""b")", {"prog", R"(a"b)"}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog "" "")", {"prog", "", ""}},
      {R"(prog "open to the end)", {"prog", "open to the end"}},
      {R"(prog tail\)", {"prog", R"(tail\)"}},
      {R"("C:\Program Files\VexaKey\AutoStart.exe" -A)", {R"(C:\Program Files\VexaKey\AutoStart.exe)", "-A"}},
      {R"("C:\a b"\x.exe arg)", {R"(C:\a b)", R"(\x.exe)", "arg"}},
      {R"(C:\dir\a"b.exe c)", {R"(C:\dir\a"b.exe)", "c"}},  // no quote rule in an unquoted name
      {R"(C:\dir\ c)", {R"(C:\dir\)", "c"}},
      {"   prog \t a\tb   ", {"prog", "a", "b"}},
      {R"("" arg)", {"", "arg"}},
      {"", {}},
      {" \t ", {}},
      {"getweb -t 1 -T 30 -o getweb.log -O startvpn.txt https://ann:pw@10.0.0.1:10443/usbStartConnection.htm?cmd=1",
       {"getweb", "-t", "1", "-T", "30", "-o", "getweb.log", "-O", "startvpn.txt",
        "https://ann:pw@10.0.0.1:10443/usbStartConnection.htm?cmd=1"}},
      {R"(netsh interface ip set wins "Local Area Connection 2" static 10.1.1.1)",
       {"netsh", "interface", "ip", "set", "wins", "Local Area Connection 2", "static", "10.1.1.1"}},
      {R"(SetIPSec.exe -t "10.0.0.2" -a P:"pre shared key" -w REG -p To_Router -r RouterToMe -y)",
       {"SetIPSec.exe", "-t", "10.0.0.2", "-a", "P:pre shared key", "-w", "REG", "-p", "To_Router", "-r",
        "RouterToMe", "-y"}},
  };
  // Whole lists are compared, so an argument lost, added or split in two fails as well as a wrong
  // text. The printed command text tells which case it was.
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
}

// The `cmd /c` prefix is matched without regard to case and dropped, one redirection at the end is
// taken off, and the rest is split as usual. `cmd /c route print >> route.txt` becomes the
// arguments route and print, the file route.txt and true for appending. A `>` inside quotes, as in
// "LAN > WAN", stays part of its argument.
TEST(PlanCommand, ServesCmdRunningACommandWithItsOutputToAFile) {
  const struct {
    const char* text;
    // In order: the arguments, the output file, and whether to append. An empty file name means
    // that the output is not redirected.
    CommandPlan plan;
  } cases[] = {
      {"cmd /c route print > route.txt", {{"route", "print"}, "route.txt", false}},
      {"cmd /c netsh interface ip show wins > wins.txt",
       {{"netsh", "interface", "ip", "show", "wins"}, "wins.txt", false}},
      {"CMD.EXE /C route print >route.txt", {{"route", "print"}, "route.txt", false}},
      {"cmd /c route print >> route.txt  ", {{"route", "print"}, "route.txt", true}},
      {R"(cmd /c route print > "route list.txt")", {{"route", "print"}, "route list.txt", false}},
      {"cmd /c sc query scardsvr", {{"sc", "query", "scardsvr"}, "", false}},
      {R"(cmd /c netsh interface ip set wins "LAN > WAN" static 10.1.1.1)",
       {{"netsh", "interface", "ip", "set", "wins", "LAN > WAN", "static", "10.1.1.1"}, "", false}},
      {R"(cmd /c C:\WINDOWS\system32\svchost.exe -k LocalService)",
       {{R"(C:\WINDOWS\system32\svchost.exe)", "-k", "LocalService"}, "", false}},
  };
  // The result is an optional, and an empty one equals no plan, so a command refused by mistake
  // fails here too.
  for (const auto& c : cases) EXPECT_EQ(PlanCommand(c.text), c.plan) << c.text;
}

// Without `cmd /c` the characters > | & have no meaning of their own and must reach the program
// unchanged; a pre-shared key such as a>b|c&d depends on it. `cmd /k` and `cmdx /c` show that
// neither half of the prefix is matched loosely.
TEST(PlanCommand, TakesAnyOtherTextAsItIs) {
  const struct {
    const char* text;
    CommandPlan plan;
  } cases[] = {
      {"route print > route.txt", {{"route", "print", ">", "route.txt"}, "", false}},  // no interpreter, no redirection
      {"arp -d", {{"arp", "-d"}, "", false}},
      {"cmd /k dir", {{"cmd", "/k", "dir"}, "", false}},
      {"cmdx /c a > b", {{"cmdx", "/c", "a", ">", "b"}, "", false}},
      {"netsh advfirewall consec add rule auth1psk=a>b|c&d", {{"netsh", "advfirewall", "consec", "add", "rule",
                                                              "auth1psk=a>b|c&d"}, "", false}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlanCommand(c.text), c.plan) << c.text;
}

// Four kinds of refusal: an output file that is not a plain name, a redirection that is incomplete
// or repeated, other shell operators, and no program to run. The last includes `"" arg`, which
// SplitCommandLine accepts but which names no program.
TEST(PlanCommand, RefusesWhatNeedsMoreThanIsServed) {
  for (const char* text : {
           "cmd /c route print > ../route.txt",
           "cmd /c route print > /tmp/route.txt",
           R"(cmd /c route print > sub\route.txt)",
           "cmd /c route print > sub/route.txt",
           "cmd /c route print > ..",
           "cmd /c route print > .",
           "cmd /c route print >",
           "cmd /c route print > a b",
           R"(cmd /c route print > "unclosed)",
           "cmd /c route print > out.txt > again.txt",
           "cmd /c route print >>> out.txt",
           "cmd /c route print 2> errors.txt",
           "cmd /c route print | find \"0.0.0.0\"",
           "cmd /c route print && arp -d",
           "cmd /c sort < in.txt",
           "cmd /c > out.txt",
           "cmd /c",
           "",
           "   ",
           R"("" arg)",
       }) {
    EXPECT_FALSE(PlanCommand(text).has_value()) << text;
  }
}

TEST(IsPlainFileName, AllowsOnlyANameInTheDirectory) {
  for (const char* name : {"route.txt", "wins.txt", "a b", "..hidden", "x..y"}) {
    EXPECT_TRUE(vexakey::platform::IsPlainFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "/abs", "tab\tname"}) {
    EXPECT_FALSE(vexakey::platform::IsPlainFileName(name)) << name;
  }
}

}  // namespace
