// The URL handed to getweb on a descriptor (-u), as the client hands it over: read as
// one line, used as a URL on the command line would be, never shown in the command
// line, and refused with exit status 2, without being repeated, when it cannot be taken.
#include "vexakey/getweb/url_input.h"

#include <string>

#include "getweb_fixture.h"
#include "test_server.h"

namespace getweb_test {

namespace {

using vexakey::getweb::JudgeUrlInput;
using vexakey::getweb::kMaxUrlLine;

TEST(JudgeUrlInput, TakesTheFirstLineAndRefusesWhatCanNeverBeOne) {
  const std::string longest(kMaxUrlLine, 'u');
  const struct {
    const char* name;
    std::string received;
    bool at_end;
    std::optional<std::string> url;
    const char* error;  // "" with a URL, and while more may come
  } cases[] = {
      {"a line", "https://a:Pw@h/x\n", true, "https://a:Pw@h/x", ""},
      {"what follows the line is left", "https://a:Pw@h/x\nhttps://b:c@i/\n", false, "https://a:Pw@h/x", ""},
      {"a carriage return stays in the URL", "https://a:Pw@h/x\r\n", true, "https://a:Pw@h/x\r", ""},
      {"an empty line", "\n", true, "", ""},
      {"the longest line", longest + "\n", true, longest, ""},
      {"half a line so far", "https://a:Pw@h/x", false, std::nullopt, ""},
      {"nothing so far", "", false, std::nullopt, ""},
      {"half a line at the end", "https://a:Pw@h/x", true, std::nullopt, "has no line end"},
      {"nothing at the end", "", true, std::nullopt, "has no line end"},
      {"a line too long", longest + "u\n", true, std::nullopt, "longer than 4096 bytes"},
      {"too long before its end came", longest + "u", false, std::nullopt, "longer than 4096 bytes"},
      {"a NUL", std::string("https://a:P\0w@h/x\n", 18), true, std::nullopt, "holds a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vexakey::getweb::UrlInput judged = JudgeUrlInput(c.received, c.at_end);
    EXPECT_EQ(judged.url, c.url);
    if (*c.error) {
      EXPECT_NE(judged.error.find(c.error), std::string::npos) << judged.error;
    } else {
      EXPECT_EQ(judged.error, "");
    }
    EXPECT_EQ(judged.error.find("Pw"), std::string::npos) << "the text read is never repeated";
  }
}

TEST_F(GetwebTest, TakesTheUrlFromADescriptorAndShowsNoneOfItInItsCommandLine) {
  TestServer server;
  server.SetReply(200, "status=0\n");
  server.Hold();
  const std::string url = StartUrl("http", server.authority());
  const DescriptorText input = HandedOverUrl(url);
  GetwebProcess process(BuiltProgram(), HandOverArguments(1, 10), work(), &input);
  ASSERT_TRUE(server.WaitForRequests(1));

  const std::string command_line = process.VisibleCommandLine();
  server.Release();
  const Finished run = process.Wait();

  EXPECT_EQ(run.exit_code, 0) << run.error_output << Log();
  EXPECT_NE(command_line.find("-O startvpn.txt -u 3"), std::string::npos) << command_line;
  for (const std::string& part : {std::string(kPassword), std::string("admin"), server.authority(),
                                  std::string("usbsn"), std::string("http")}) {
    EXPECT_EQ(command_line.find(part), std::string::npos) << part << " in " << command_line;
  }
  ASSERT_EQ(server.Requests().size(), 1u);
  const RecordedRequest request = server.Requests()[0];
  EXPECT_TRUE(request.has_basic_auth);
  EXPECT_EQ(request.user, "admin");
  EXPECT_EQ(request.password, kPassword);
  EXPECT_EQ(request.target, url.substr(url.find("/usbStartConnection.htm")));
  EXPECT_EQ(Reply(), "status=0\n");
  EXPECT_NE(Log().find(kSavedLine), std::string::npos) << Log();
  EXPECT_EQ(Log().find(kPassword), std::string::npos) << Log();
}

TEST_F(GetwebTest, RefusesAUrlOnADescriptorItCannotTake) {
  TestServer server;
  server.SetReply(200, "status=0\n");
  const std::string url = StartUrl("http", server.authority());
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<DescriptorText> input;  // nothing: the descriptor is not open
    const char* message;
  } cases[] = {
      {"no line end", HandOverArguments(1, 10), DescriptorText{3, url}, "has no line end"},
      {"nothing to read", HandOverArguments(1, 10), DescriptorText{3, ""}, "has no line end"},
      {"a line too long", HandOverArguments(1, 10), DescriptorText{3, url + std::string(kMaxUrlLine, 'x') + "\n"},
       "is longer than 4096 bytes"},
      {"a NUL in the line", HandOverArguments(1, 10), DescriptorText{3, url + std::string(1, '\0') + "x\n"},
       "holds a NUL byte"},
      {"not a URL", HandOverArguments(1, 10), DescriptorText{3, "ftp://admin:" + std::string(kPassword) + "@h/x\n"},
       "the URL is not of the form"},
      {"a descriptor that is not open", {"-o", kLogName, "-O", kReplyName, "-u", "7"}, std::nullopt,
       "cannot read the URL from descriptor 7"},
      {"a URL besides", {"-o", kLogName, "-O", kReplyName, "-u", "3", url}, HandedOverUrl(url),
       "a URL and -u may not both be given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kReplyName, "status=0&version=2&challenge=from-an-earlier-run\n");

    const Finished run = Run(c.arguments, c.input ? &*c.input : nullptr);

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, 2) << log;
    EXPECT_NE(run.error_output.find(c.message), std::string::npos) << run.error_output;
    EXPECT_TRUE(log.starts_with("getweb: ")) << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(run.error_output.find(kPassword), std::string::npos) << run.error_output;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
    EXPECT_EQ(log.find("admin"), std::string::npos) << log;
    EXPECT_FALSE(Reply().has_value()) << "an old reply must not pass for the answer";
  }
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

}  // namespace getweb_test
