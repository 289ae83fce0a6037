// What getweb writes into its log from outside: the URL it echoes shows the password
// masked and nothing but printable characters, while getweb's own words, the saved line
// above all, stay exactly as written whatever the password is. The server's words never
// go in: a status is logged with getweb's own text for it, whatever reason phrase the
// server sent, and a certificate's names are not quoted either.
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
    // getweb's own text for the status, unmasked: the server's reason phrase is dropped.
    EXPECT_EQ(AfterMarker(log, kStatusEcho), "200 OK") << log;
  }
}

// The reason phrase is the server's text: a router, or whoever answers in its place,
// could put the credentials there in any encoding, or a line the client would take for
// getweb's saved line.
TEST_F(GetwebTest, LogsAStatusWithItsOwnTextNeverTheServersReasonPhrase) {
  const std::string forged_line = kSavedLine;
  const std::string encoded_credentials = "YWRtaW46UzNjcmV0LVB3IQ==";  // base64("admin:S3cret-Pw!")
  const std::string encoded_password = "S3cret-Pw%21";
  const struct {
    const char* name;
    std::string status_line;
    int exit_code;
    const char* shown;
  } cases[] = {
      {"a forged saved line", "HTTP/1.1 404 " + forged_line + " [33]", 8, "404 Not Found"},
      {"the credentials in base64", "HTTP/1.1 401 Basic " + encoded_credentials, 6, "401 Unauthorized"},
      {"the password percent-encoded", "HTTP/1.1 403 password=" + encoded_password, 8, "403 Forbidden"},
      {"the password and controls", std::string("HTTP/1.1 500 Not\x01\x1b[2J\x7f\xff ") + kPassword + "\r" +
                                        forged_line, 8, "500 Internal Server Error"},
      {"a status without a text of ours", "HTTP/1.1 599 " + forged_line, 8, "599"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawReply reply;
    reply.head = c.status_line + "\r\n";
    RawServer server(reply);

    const DescriptorText url = HandedOverUrl(StartUrl("http", server.authority()));
    const Finished run = Run(HandOverArguments(1, 10), &url);

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, c.exit_code) << log;
    EXPECT_TRUE(AllPrintableLines(log)) << log;
    EXPECT_EQ(AfterMarker(log, kStatusEcho), c.shown) << log;
    EXPECT_NE(log.find(std::string("ERROR: server answered ") + c.shown + "; nothing saved"), std::string::npos)
        << log;
    for (const std::string& outside : {std::string("' saved"), encoded_credentials, encoded_password,
                                       std::string(kPassword), std::string("[2J")}) {
      EXPECT_EQ(log.find(outside), std::string::npos) << outside << " in " << log;
    }
    EXPECT_EQ(FileNames(), std::vector<std::string>{kLogName});
  }
}

// A 200 whose reason phrase is a saved line of another reply: the log holds the one
// saved line of getweb's own, for the reply it saved.
TEST_F(GetwebTest, AReasonPhraseCannotAddASavedLine) {
  RawReply reply;
  reply.head = "HTTP/1.1 200 `startvpn2.txt' saved [33]\r\n";
  reply.body = kBody;
  RawServer server(reply);

  const DescriptorText url = HandedOverUrl(StartUrl("http", server.authority()));
  const Finished run = Run(HandOverArguments(1, 10), &url);

  const std::string log = Log();
  EXPECT_EQ(run.exit_code, 0) << log;
  EXPECT_EQ(CountOf(log, "' saved"), 1u) << log;
  EXPECT_EQ(log.find("startvpn2.txt"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(kSavedLine) + " [" + std::to_string(std::string(kBody).size()) + "]"),
            std::string::npos)
      << log;
}

}  // namespace

}  // namespace getweb_test
