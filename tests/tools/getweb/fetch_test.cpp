// The real getweb against a local HTTP server: what it saves, what it sends, what it
// logs, and how it fails.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "getweb_fixture.h"
#include "temp_dir.h"
#include "test_server.h"

namespace getweb_test {

namespace {

using Names = std::vector<std::string>;

// Binary mode keeps every byte as it is on disk, so comparisons with the expected text are exact.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A port on 127.0.0.1 that is taken but not listening, so connecting is refused.
class PortWithoutListener {
 public:
  PortWithoutListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // The address starts as all zeros, so the port is 0 and bind lets the system pick a free one;
    // getsockname then tells which. The tests need no fixed port that might be in use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot reserve a port");
    }
    port_ = ntohs(address.sin_port);
  }
  // The socket stays open for the object's whole life. Closing it earlier would free the port, and
  // another process could start to listen there.
  ~PortWithoutListener() { ::close(fd_); }
  // A copy would hold the same descriptor and close it a second time, perhaps after the number had
  // been given to another file.
  PortWithoutListener(const PortWithoutListener&) = delete;
  PortWithoutListener& operator=(const PortWithoutListener&) = delete;
  std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(GetwebTest, SavesTheReplyExactlyAndThenWritesTheSavedLine) {
  TestServer server;
  constexpr char kBody[] = "status=0&version=2&challenge=0123abcd\r\nbytes \0\x01\xff end\n";
  // The length is given because the body contains a zero byte, at which a string built from the
  // bare pointer would end. The 1 taken off is the literal's own terminator.
  const std::string body(kBody, sizeof kBody - 1);
  server.SetReply(200, body);

  const Finished run = Run(ClientArguments(1, 10, StartUrl("http", server.authority())));

  EXPECT_EQ(run.exit_code, 0) << run.error_output << Log();
  EXPECT_EQ(Reply(), body);
  EXPECT_NE(Log().find(kSavedLine), std::string::npos) << Log();
  EXPECT_EQ(FileNames(), (Names{kLogName, kReplyName})) << "no temporary file may stay behind";
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, std::string("/usbStartConnection.htm?version=2&grpname=101&usbsn=") +
                                            "softkey_admin_" + kPassword + "&os=other");
  // The password is also part of the query sent to the server, so hiding it only in front of the
  // '@' would still leave it in the log.
  EXPECT_EQ(Log().find(kPassword), std::string::npos) << Log();
}

TEST_F(GetwebTest, SendsUserAndPasswordByBasicAuthenticationAsWritten) {
  const struct {
    const char* user;
    const char* password;
  } cases[] = {
      {"admin", kPassword},
      {"john@branch", "pa:ss/wo?rd#1"},  // '@' in the user name; URL delimiters in the password
      {"admin", "p@ss@word"},
      {"admin", "%41%40"},               // percent signs are not decoded
      {"admin", ""},
  };
  for (const auto& c : cases) {
    TestServer server;
    server.SetReply(200, "status=0\n");
    // The parts are joined without any escaping. The user name ends at the first colon and the
    // password at the last '@': "john@branch:pa:ss/wo?rd#1@" gives user john@branch and password
    // pa:ss/wo?rd#1.
    const std::string url = std::string("http://") + c.user + ":" + c.password + "@" + server.authority() +
                            "/usbConnectionInfo.htm?version=2&grpname=101&usbsn=0011223344556677&cmd=echo";

    const Finished run = Run(ClientArguments(1, 10, url));

    EXPECT_EQ(run.exit_code, 0) << c.user << ":" << c.password << " " << Log();
    ASSERT_EQ(server.Requests().size(), 1u) << c.user << ":" << c.password;
    const RecordedRequest request = server.Requests()[0];
    // This holds for the empty password too: the header must be sent even then.
    EXPECT_TRUE(request.has_basic_auth) << c.user << ":" << c.password;
    EXPECT_EQ(request.user, c.user);
    EXPECT_EQ(request.password, c.password);
    EXPECT_EQ(request.target, "/usbConnectionInfo.htm?version=2&grpname=101&usbsn=0011223344556677&cmd=echo");
    // Searching for an empty string always finds it at position 0, so the check would fail for the
    // case without a password.
    if (*c.password) {
      EXPECT_EQ(Log().find(c.password), std::string::npos) << Log();
    }
  }
}

TEST_F(GetwebTest, ReportsARefusalOfTheServerAndSavesNothing) {
  const struct {
    int status;
    int exit_code;
  } cases[] = {{401, 6}, {404, 8}, {500, 8}};
  for (const auto& c : cases) {
    TestServer server;
    server.SetReply(c.status, "refused\n");
    // A reply left from an earlier run is put in place, since a caller looking only at the file
    // could take it for the answer to this request.
    WriteFile(kReplyName, "status=0&version=2&challenge=from-an-earlier-run\n");

    // Three tries are allowed, so the single request counted below shows that the refusal itself
    // ended the run.
    const Finished run = Run(ClientArguments(3, 10, StartUrl("http", server.authority())));

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, c.exit_code) << log;
    EXPECT_NE(log.find("server answered " + std::to_string(c.status)), std::string::npos) << log;
    EXPECT_EQ(log.find("' saved"), std::string::npos) << log;
    EXPECT_EQ(server.Requests().size(), 1u) << "a refusal is not tried again";
    EXPECT_EQ(FileNames(), (Names{kLogName})) << "an old reply must not pass for this one";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  }
}

TEST_F(GetwebTest, TriesAsOftenAsAskedWhenNobodyListens) {
  const test_support::ScopedEnv fast("VEXAKEY_TIME_SCALE", "0.01");
  const PortWithoutListener port;

  const Finished run = Run(ClientArguments(3, 10, StartUrl("http", port.authority())));

  const std::string log = Log();
  EXPECT_EQ(run.exit_code, 4) << log;
  // The count covers the start of the line that each try writes, whatever its number; the next
  // check makes sure that the numbering reaches the last one.
  EXPECT_EQ(CountOf(log, "Connecting to " + port.authority() + " (try "), 3u) << log;
  EXPECT_NE(log.find("(try 3 of 3)"), std::string::npos) << log;
  EXPECT_NE(log.find("Couldn't connect to server"), std::string::npos) << log;
  EXPECT_NE(log.find("Giving up after 3 tries."), std::string::npos) << log;
  EXPECT_EQ(log.find("' saved"), std::string::npos) << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  EXPECT_EQ(FileNames(), (Names{kLogName}));
}

TEST_F(GetwebTest, GivesUpWhenTheServerDoesNotAnswerWithinTheTimeOut) {
  TestServer server;
  server.Hold();  // until the server goes away, long after -T 1

  const Finished run = Run(ClientArguments(1, 1, StartUrl("http", server.authority())));

  const std::string log = Log();
  EXPECT_EQ(run.exit_code, 4) << log;
  // The request did arrive, so it is the missing answer that ends the run and not a failed
  // connection. Both end with exit code 4.
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(log.find("Timeout was reached"), std::string::npos) << log;
  EXPECT_EQ(log.find("' saved"), std::string::npos) << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  EXPECT_EQ(FileNames(), (Names{kLogName}));
}

TEST_F(GetwebTest, TakesThePasswordOutOfItsVisibleCommandLine) {
  TestServer server;
  server.SetReply(200, "status=0\n");
  // The held answer keeps getweb running while its command line is read.
  server.Hold();
  GetwebProcess process(BuiltProgram(), ClientArguments(1, 10, StartUrl("http", server.authority())), work());
  // Once the request has arrived, getweb is past its start-up and must have hidden the password.
  // Looking earlier could catch the command line before that.
  ASSERT_TRUE(server.WaitForRequests(1));

  const std::string command_line = process.VisibleCommandLine();
  // The answer has to be released before waiting for the process, or getweb would run into its
  // time-out.
  server.Release();
  const Finished run = process.Wait();

  // User name and host must still be readable: the password alone is taken out, not the whole
  // address.
  EXPECT_NE(command_line.find("admin:"), std::string::npos) << command_line;
  EXPECT_NE(command_line.find("@" + server.authority()), std::string::npos) << command_line;
  EXPECT_EQ(command_line.find(kPassword), std::string::npos) << command_line;
  EXPECT_EQ(run.exit_code, 0) << Log();
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].password, kPassword) << "hiding it must not change what is sent";
}

TEST_F(GetwebTest, WritesTheLogAfresh) {
  TestServer server;
  server.SetReply(404, "");
  // The old log holds a saved line, which must not pass for this run's result, and 4096 more
  // bytes. Writing over its start without emptying it would leave the x's behind.
  WriteFile(kLogName, std::string("old line `") + kReplyName + "' saved\n" + std::string(4096, 'x') + "\n");

  const Finished run = Run(ClientArguments(1, 10, StartUrl("http", server.authority())));

  const std::string log = Log();
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_EQ(log.find("old line"), std::string::npos) << log;
  EXPECT_EQ(log.find(kSavedLine), std::string::npos) << log;
  EXPECT_EQ(log.find("xxxx"), std::string::npos);
  EXPECT_NE(log.find("server answered 404"), std::string::npos) << log;
}

// The log tells which requests the user made and when: it is the user's alone, whatever
// the umask and whatever the mode of the log an earlier run (or someone else) left.
TEST_F(GetwebTest, TheLogIsTheUsersAlone) {
  const struct {
    const char* name;
    std::optional<mode_t> old_log_mode;  // nothing: no old log
    mode_t umask;
  } cases[] = {
      {"a new log, the usual umask", std::nullopt, 022},
      {"a new log, no umask", std::nullopt, 0},
      {"a new log, a umask that takes the user's own rights", std::nullopt, 0277},
      {"an old log open to everyone", 0666, 022},
      {"an old log the user cannot write", 0444, 022},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.SetReply(200, "status=0\n");
    std::filesystem::remove(work() / kLogName);
    if (c.old_log_mode) {
      WriteFile(kLogName, "old line\n");
      ::chmod((work() / kLogName).c_str(), *c.old_log_mode);
    }
    const mode_t umask_before = ::umask(c.umask);
    const DescriptorText url = HandedOverUrl(StartUrl("http", server.authority()));
    const Finished run = Run(HandOverArguments(1, 10), &url);
    ::umask(umask_before);

    EXPECT_EQ(run.exit_code, 0) << run.error_output << Log();
    struct stat log {};
    ASSERT_EQ(::stat((work() / kLogName).c_str(), &log), 0);
    EXPECT_EQ(log.st_mode & 07777, 0600u);
    EXPECT_EQ(Log().find("old line"), std::string::npos) << Log();
    EXPECT_NE(Log().find(kSavedLine), std::string::npos) << Log();
  }
}

TEST_F(GetwebTest, RefusesALogNameThatIsASymbolicLink) {
  const test_support::TempDir elsewhere;
  const std::filesystem::path existing = elsewhere.path() / "notes.txt";
  const std::filesystem::path missing = elsewhere.path() / "created-by-nobody.txt";
  constexpr const char* kNotes = "someone else's file\n";
  // Two kinds of link are tried. Following the first would overwrite another file, and following
  // the second, which points to nothing, would create one.
  for (const auto& target : {existing, missing}) {
    SCOPED_TRACE(target.filename().string());
    TestServer server;
    server.SetReply(200, "status=0\n");
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before getweb starts.
    std::ofstream(existing, std::ios::binary) << kNotes;
    // Removing a symbolic link removes the link and not its target, so the second round starts
    // with the name free.
    std::filesystem::remove(work() / kLogName);
    std::filesystem::create_symlink(target, work() / kLogName);

    const Finished run = Run(ClientArguments(1, 10, StartUrl("http", server.authority())));

    EXPECT_EQ(run.exit_code, 3) << run.error_output;
    // With no log to write to, the reason has to appear on the error output.
    EXPECT_NE(run.error_output.find("getweb: will not write the log file getweb.log: it is a symbolic link"),
              std::string::npos)
        << run.error_output;
    // The link itself must survive as well: getweb may not replace it with a log file of its own.
    EXPECT_TRUE(std::filesystem::is_symlink(work() / kLogName));
    EXPECT_EQ(ReadWhole(existing), kNotes) << "the link's target was written";
    EXPECT_FALSE(std::filesystem::exists(missing)) << "the link's target was created";
    EXPECT_TRUE(server.Requests().empty()) << "no request without a log to report it";
  }
}

}  // namespace

}  // namespace getweb_test
