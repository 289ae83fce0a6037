// A reply getweb must not take: one larger than the client reads, and one cut short
// by a stop signal or a kill. Either way nothing is saved and no temporary file stays
// behind.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "getweb_fixture.h"
#include "raw_server.h"

namespace getweb_test {

namespace {

using Names = std::vector<std::string>;

constexpr std::uint64_t kClientLimit = 64 * 1024;  // the client's largest reply
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
// Far less than the bodies below, far more than socket buffers hold: a getweb that
// stopped early has taken less than this.
constexpr std::uint64_t kMostTakenWhenStopped = 64ull * 1024 * 1024;

TEST_F(GetwebTest, RefusesAReplyLargerThanTheClientReads) {
  const struct {
    const char* name;
    std::uint64_t body_bytes;
    bool announce_length;
    bool saved;
  } cases[] = {
      {"exactly the limit", kClientLimit, true, true},
      {"exactly the limit, length unannounced", kClientLimit, false, true},
      {"one byte more", kClientLimit + 1, true, false},
      {"one byte more, length unannounced", kClientLimit + 1, false, false},
      {"a gibibyte", kGiB, true, false},
      {"a gibibyte, length unannounced", kGiB, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawReply reply;
    reply.head = "HTTP/1.1 200 OK\r\n";
    reply.announce_length = c.announce_length;
    reply.filler_bytes = c.body_bytes;
    RawServer server(reply);

    const Finished run = Run(ClientArguments(1, 60, StartUrl("http", server.authority())));

    const std::string log = Log();
    EXPECT_EQ(log.find(kSavedLine) != std::string::npos, c.saved) << log;
    if (c.saved) {
      EXPECT_EQ(run.exit_code, 0) << log;
      EXPECT_EQ(Reply(), std::string(c.body_bytes, 'x'));
      EXPECT_EQ(FileNames(), (Names{kLogName, kReplyName}));
    } else {
      EXPECT_EQ(run.exit_code, 7) << log;
      EXPECT_NE(log.find("ERROR: the reply is larger than 65536 bytes; nothing saved"), std::string::npos) << log;
      EXPECT_EQ(FileNames(), (Names{kLogName})) << "neither a reply nor a temporary file";
      EXPECT_LT(server.BodyBytesSent(), kMostTakenWhenStopped) << "getweb read on after the limit";
    }
  }
}

// Whether getweb has a file open in `folder` besides its log: the reply it is writing,
// which may have no name.
bool WritesAReplyIn(pid_t getweb, const std::filesystem::path& folder) {
  const std::filesystem::path fds = std::filesystem::path("/proc") / std::to_string(getweb) / "fd";
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(fds, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code link_error;
    const std::filesystem::path target = std::filesystem::read_symlink(it->path(), link_error);
    if (target.parent_path() == folder && target.filename() != kLogName) return true;
  }
  return false;
}

// Waits (up to 20 s) until getweb has a temporary reply file and is taking the body.
bool WaitUntilInTheBody(const RawServer& server, pid_t getweb, const std::filesystem::path& folder) {
  for (int i = 0; i < 2000; ++i) {
    if (WritesAReplyIn(getweb, folder) && server.BodyBytesSent() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// SIGKILL, which no handler sees, as well.
TEST_F(GetwebTest, LeavesNoTemporaryFileWhenStoppedBySignal) {
  for (const int stop_signal : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(stop_signal));
    RawReply reply;
    reply.head = "HTTP/1.1 200 OK\r\n";
    reply.filler_bytes = 60000;  // within the limit, but a trickle: 100 bytes every 50 ms
    reply.piece_bytes = 100;
    reply.pause_between_pieces = std::chrono::milliseconds(50);
    RawServer server(reply);
    GetwebProcess process(BuiltProgram(), ClientArguments(1, 60, StartUrl("http", server.authority())), work());
    ASSERT_TRUE(WaitUntilInTheBody(server, process.pid(), std::filesystem::weakly_canonical(work()))) << Log();

    ::kill(process.pid(), stop_signal);
    const Finished run = process.Wait();

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, 128 + stop_signal) << "ends by the signal it was sent: " << log;
    EXPECT_EQ(FileNames(), (Names{kLogName})) << "neither a reply nor a temporary file";
    EXPECT_EQ(log.find("' saved"), std::string::npos) << log;
    EXPECT_LT(server.BodyBytesSent(), reply.filler_bytes) << "getweb stopped before the body was complete";
  }
}

}  // namespace

}  // namespace getweb_test
