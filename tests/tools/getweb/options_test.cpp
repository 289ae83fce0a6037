// getweb's command line, read without running anything.
#include <gtest/gtest.h>

#include <vector>

#include "options.h"

namespace vexakey::getweb {

namespace {

// Puts the program name in front as main would receive it, so url_index counts from there and the
// first real argument is 1. No null pointer follows the last argument, so the count alone marks
// the end.
ParsedOptions Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "getweb");
  return ParseOptions(static_cast<int>(arguments.size()), arguments.data());
}

// The rows also fix the defaults, which are one try, 30 seconds and an empty log name, and the
// highest accepted values, 100 and 3600. The URL may stand before or after the options, and of two
// -O the later one counts.
TEST(ParseOptions, ReadsTheClientsCommandLines) {
  const struct {
    std::vector<const char*> arguments;
    int tries;
    int timeout;
    const char* log;
    const char* document;
    int url_index;
  } cases[] = {
      {{"-t", "1", "-T", "30", "-o", "getweb.log", "-O", "startvpn.txt", "https://a:b@h/x"},
       1, 30, "getweb.log", "startvpn.txt", 9},
      {{"-t", "10", "-T", "20", "-o", "getweb.log", "-O", "erase.txt", "https://a:b@h/x"},
       10, 20, "getweb.log", "erase.txt", 9},
      {{"https://a:b@h/x", "-O", "out.txt"}, 1, 30, "", "out.txt", 1},
      {{"-O", "out.txt", "-T", "3600", "-t", "100", "http://h/"}, 100, 3600, "", "out.txt", 7},
      {{"-O", "first.txt", "-O", "second.txt", "http://h/"}, 1, 30, "", "second.txt", 5},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.error, "") << c.arguments.back();
    EXPECT_EQ(parsed.options.tries, c.tries);
    EXPECT_EQ(parsed.options.timeout_seconds, c.timeout);
    EXPECT_EQ(parsed.options.log_file, c.log);
    EXPECT_EQ(parsed.options.document_file, c.document);
    EXPECT_EQ(parsed.options.url_index, c.url_index);
    // url_index includes the program name but c.arguments does not, hence the minus one: index 9
    // in the first row is element 8.
    EXPECT_EQ(parsed.options.url, c.arguments[static_cast<std::size_t>(c.url_index - 1)]);
  }
}

TEST(ParseOptions, NamesTheFirstFaultAndStillFindsTheLog) {
  const struct {
    std::vector<const char*> arguments;
    const char* error;
    const char* log;
  } cases[] = {
      {{}, "-O document-file is missing", ""},
      {{"-O", "x", "-o", "log"}, "the URL is missing", "log"},
      {{"-t", "0", "-o", "log", "-O", "x", "http://h/"}, "-t needs a number from 1 to 100, not \"0\"", "log"},
      {{"-t", "101", "-o", "log", "-O", "x", "http://h/"}, "-t needs a number from 1 to 100, not \"101\"", "log"},
      {{"-T", "3601", "-o", "log", "-O", "x", "http://h/"}, "-T needs a number from 1 to 3600, not \"3601\"", "log"},
      {{"-T", "5s", "-o", "log", "-O", "x", "http://h/"}, "-T needs a number from 1 to 3600, not \"5s\"", "log"},
      {{"-T", " 5", "-o", "log", "-O", "x", "http://h/"}, "-T needs a number from 1 to 3600, not \" 5\"", "log"},
      {{"-o", "log", "-O", "x", "http://h/", "-t"}, "-t needs a number", "log"},
      // A missing number moves the URL up: its password is not repeated.
      {{"-o", "log", "-O", "x", "-t", "https://admin:Secr3t@h/"}, "-t needs a number from 1 to 100, not that value",
       "log"},
      {{"-o", "log", "-O", "", "http://h/"}, "-O needs a file name", "log"},
      {{"-O", "x", "http://h/", "-o"}, "-o needs a file name", ""},
      {{"-o", "log", "-O", "x", "-X", "http://h/"}, "unknown option -X", "log"},
      {{"-X", "-o", "log", "-O", "x", "http://h/"}, "unknown option -X", "log"},
      {{"-o", "log", "-O", "x", "--insecure=yes", "http://h/"}, "unknown option --insecure=yes", "log"},
      {{"-o", "log", "-O", "x", "--insecure", "http://h/"}, "unknown option --insecure", "log"},
      {{"-o", "log", "-O", "x", "http://h/", "http://i/"}, "only one URL may be given", "log"},
      {{"-o", "log", "-O", "x", "-u", "3", "http://h/"}, "a URL and -u may not both be given", "log"},
      {{"-o", "log", "-O", "x", "-u"}, "-u needs a descriptor number: 0, or 3 to 65535", "log"},
      {{"-o", "log", "-O", "x", "-u", "1"}, "-u needs a descriptor number: 0, or 3 to 65535, not \"1\"", "log"},
      {{"-o", "log", "-O", "x", "-u", "2"}, "-u needs a descriptor number: 0, or 3 to 65535, not \"2\"", "log"},
      {{"-o", "log", "-O", "x", "-u", "-1"}, "-u needs a descriptor number: 0, or 3 to 65535, not \"-1\"", "log"},
      {{"-o", "log", "-O", "x", "-u", "65536"}, "-u needs a descriptor number: 0, or 3 to 65535, not \"65536\"",
       "log"},
      {{"-o", "log", "-O", "x", "-u", "3x"}, "-u needs a descriptor number: 0, or 3 to 65535, not \"3x\"", "log"},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.options.log_file, c.log) << c.error;
  }
}

TEST(ParseOptions, TakesTheDescriptorThatCarriesTheUrl) {
  const struct {
    std::vector<const char*> arguments;
    int descriptor;
  } cases[] = {
      {{"-t", "1", "-T", "30", "-o", "getweb.log", "-O", "startvpn.txt", "-u", "3"}, 3},
      {{"-u", "0", "-O", "out.txt"}, 0},
      {{"-O", "out.txt", "-u", "65535"}, 65535},
      {{"-O", "out.txt", "-u", "9", "-u", "4"}, 4},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.error, "") << c.descriptor;
    EXPECT_EQ(parsed.options.url_descriptor, c.descriptor);
    EXPECT_EQ(parsed.options.url_index, 0);
    EXPECT_EQ(parsed.options.url, "");
  }
  EXPECT_EQ(Parse({"-O", "out.txt", "http://h/"}).options.url_descriptor, -1);
}

}  // namespace

}  // namespace vexakey::getweb