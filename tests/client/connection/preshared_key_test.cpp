// A preshared key the client cannot take whole (longer than it holds, or holding a line
// end or a NUL) ends the connect at the response, before anything is set up: the
// account-data failure, with a line that says why and never shows the key. A key at the
// limit connects. getweb is played by the launcher, so any bytes can be the reply.
#include "connect_worker.h"
#include "connection_fixture.h"
#include "connection_state.h"
#include "vexakey/router/router_reply.h"

namespace vexakey::connection {
namespace {

constexpr const char* kAccountDataFail = "box Fail to get the specific account data from router.";
constexpr const char* kTunnelLine = "detail 0 Set up VPN tunnel. (Local IP = 10.1.2.3)";

class PresharedKeyTest : public PlayedGetwebTest {
 protected:
  PresharedKeyTest() { UseProfile({"10.20.30.40"}); }
};

TEST_F(PresharedKeyTest, AKeyThatDoesNotFitEndsTheConnectBeforeTheTunnel) {
  const std::string at_limit = std::string(router::kPskLimit - 8, 'k') + "Tail8chr";
  const struct {
    const char* name;
    std::string key;
    const char* line;  // the detail line; nullptr: connects
  } cases[] = {
      {"exactly at the limit", at_limit, nullptr},
      {"one over the limit", at_limit + "x", "The preshared key from the router is longer than 59 characters."},
      {"300 characters", std::string(292, 'k') + "Tail8chr",
       "The preshared key from the router is longer than 59 characters."},
      {"a CR inside", "Head8chr\rTail8chr", "The preshared key from the router holds a line end."},
      {"an LF inside", "Head8chr\nTail8chr", "The preshared key from the router holds a line end."},
      {"a NUL inside", std::string("Head8chr\0Tail8chr", 17),
       "The preshared key from the router holds a NUL character."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRetryState();
    launcher.ClearCalls();
    dialog.lines.clear();
    played.psk = c.key;

    ConnectWorker(fake_host, dialog);

    if (!c.line) {
      EXPECT_TRUE(dialog.Has("result 1")) << ::testing::PrintToString(dialog.lines);
      continue;
    }
    EXPECT_EQ(dialog.Details(), std::vector<std::string>{c.line}) << ::testing::PrintToString(dialog.lines);
    EXPECT_TRUE(dialog.Has(kAccountDataFail)) << ::testing::PrintToString(dialog.lines);
    EXPECT_FALSE(dialog.Has(kTunnelLine));
    EXPECT_FALSE(Requested("getsysinfo.txt"));
    EXPECT_FALSE(dialog.Has("result 1"));
    EXPECT_FALSE(dialog.Has("result 0"));  // no policy was set up, so none is removed
    for (const std::string& line : dialog.lines) {
      EXPECT_EQ(line.find("Tail8chr"), std::string::npos) << line;
      EXPECT_EQ(line.find("Head8chr"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace vexakey::connection
