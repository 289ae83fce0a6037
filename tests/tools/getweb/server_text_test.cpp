// What getweb writes into its log from outside: the URL it echoes and the server's
// status text show the password masked and nothing but printable characters, while
// getweb's own words, the saved line above all, stay exactly as written whatever the
// password is.
#include <algorithm>

#include "getweb_fixture.h"
#include "raw_server.h"

namespace getweb_test {

namespace {

constexpr const char* kUrlEcho = "--  ";
constexpr const char* kStatusEcho = "awaiting response... ";
constexpr const char* kBody = "status=0&version=2&challenge=abc\n";

// The rest of the first log line holding `marker`, after the marker; empty if none.
std::string AfterMarker(const std::string& log, const std::string& marker) {
  const std::size_t at = log.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t from = at + marker.size();
  return log.substr(from, log.find('\n', from) - from);
}

bool AllPrintableLines(const std::string& log) {
  return std::all_of(log.begin(), log.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7f); });
}

TEST_F(GetwebTest, KeepsItsOwnWordsIntactWhateverThePasswordIs) {
  constexpr const char* kSecondReply = "startvpn2.txt";
  for (const char* password : {"2", "a", "vpn"}) {
    SCOPED_TRACE(std::string("password ") + password);
    RawReply reply;
    reply.head = std::string("HTTP/1.1 200 OK 2 a vpn ") + password + "\r\n";
    reply.body = kBody;
    RawServer server(reply);
    const std::string url = StartUrl("http", server.authority(), "admin", password);

    const Finished run = Run({"-t", "1", "-T", "10", "-o", kLogName, "-O", kSecondReply, url});

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, 0) << log;
    EXPECT_NE(log.find(std::string("`") + kSecondReply + "' saved ["), std::string::npos) << log;
    EXPECT_EQ(FileText(kSecondReply), kBody);
    const std::string url_echo = AfterMarker(log, kUrlEcho);
    EXPECT_TRUE(url_echo.starts_with("http://")) << log;
    EXPECT_NE(url_echo.find("********"), std::string::npos) << "the query carries the password: " << log;
    EXPECT_EQ(url_echo.find(password), std::string::npos) << log;
    const std::string status_echo = AfterMarker(log, kStatusEcho);
    EXPECT_NE(status_echo.find("********"), std::string::npos) << log;
    EXPECT_EQ(status_echo.find(password), std::string::npos) << log;
  }
}

TEST_F(GetwebTest, ShowsTheServersStatusTextOnlyAsPrintableCharactersWithThePasswordMasked) {
  RawReply reply;
  reply.head = std::string("HTTP/1.1 404 Not\x01" "Found\x1b[2J\x7f\xff for ") + kPassword +
               "\r`startvpn.txt' kept\r\n";
  RawServer server(reply);

  const Finished run = Run(ClientArguments(1, 10, StartUrl("http", server.authority())));

  const std::string log = Log();
  EXPECT_EQ(run.exit_code, 8) << log;
  EXPECT_TRUE(AllPrintableLines(log)) << log;
  EXPECT_EQ(AfterMarker(log, kStatusEcho), "404 Not?Found?[2J?? for ********?`startvpn.txt' kept") << log;
  EXPECT_NE(log.find("ERROR: server answered 404 Not?Found?[2J?? for ********?`startvpn.txt' kept; nothing saved"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  EXPECT_EQ(log.find("' saved"), std::string::npos) << log;
  EXPECT_EQ(FileNames(), std::vector<std::string>{kLogName});
}

}  // namespace

}  // namespace getweb_test
