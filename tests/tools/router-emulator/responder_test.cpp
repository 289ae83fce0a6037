// The emulator as a tunnel end: the responder's proposals and file, and when the emulator
// tells its tunnel listener that a key's tunnel opens or closes.
#include <gtest/gtest.h>

#include "emulator_test_support.h"
#include "ipsec_responder.h"

namespace vexakey::router_emulator {
namespace {

using namespace vexakey::router_emulator::testing;

TEST(ResponderProposals, RouterTextsAsStrongswanProposals) {
  struct Case {
    const char* text;
    bool esp;
    std::optional<std::string> proposal;
  };
  const Case cases[] = {
      {"3des-sha1-modp1024-28800", false, "3des-sha1-modp1024"},
      {"3des-sha1-modp1024-3600", true, "3des-sha1-modp1024"},
      {"des-md5-modp768-28800", false, "des-md5-modp768"},
      {"des-md5-none-3600", true, "des-md5"},
      {"AES256-SHA-2048-3600", true, "aes256-sha1-modp2048"},  // the router's own group, not the client's rule
      {"aes-sha256-group1024-28800", false, "aes128-sha256-modp1024"},
      {"3des-sha1-nopfs-3600", true, "3des-sha1"},
      {"3des-sha1-NONE-3600", true, "3des-sha1"},
      // The client's table of names: strongSwan's and the IKE group numbers, in any case.
      {"aes256-sha256-modp2048-28800", false, "aes256-sha256-modp2048"},
      {"aes128-sha1-group14-3600", true, "aes128-sha1-modp2048"},
      {"3des-sha1-Group2-28800", false, "3des-sha1-modp1024"},
      {"aes-sha256-DH19-3600", true, "aes128-sha256-ecp256"},
      {"aes256-sha512-curve25519-28800", false, "aes256-sha512-curve25519"},
      {"aes256-sha384-ECP384-3600", true, "aes256-sha384-ecp384"},
      {"aes256-sha512-modp8192-28800", false, "aes256-sha512-modp8192"},
      {"des-md5-group3-28800", false, "des-md5-modp768"},  // no group of the table: the "1024" rule
      {"blowfish-sha1-modp1024-3600", true, std::nullopt},
      {"3des-crc-modp1024-3600", false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StrongswanProposal(c.text, c.esp), c.proposal) << c.text;
  EXPECT_EQ(ProposalLifetime("3des-sha1-modp1024-28800", 1), 28800);
  EXPECT_EQ(ProposalLifetime("3des-sha1-modp1024-x", 3600), 3600);
  EXPECT_EQ(ProposalLifetime("3des-sha1-modp1024-5", 3600), 3600);
}

TEST(ResponderFile, OneConnectionAndOneSecretWithoutIdentityPerClient) {
  TunnelSettings tunnel;
  tunnel.securesubnet = "10.77.2.0/24";
  tunnel.psk = SecretText(std::string_view(kPsk));
  const auto text = ResponderFile(tunnel, "10.77.1.1", {{"client-1", "10.77.1.2"}, {"client-2", "%any"}});
  ASSERT_TRUE(text);
  for (const char* expected : {
           "  client-1 {\n    version = 1\n    local_addrs = 10.77.1.1\n    remote_addrs = 10.77.1.2\n"
           "    proposals = 3des-sha1-modp1024\n    encap = yes\n    rekey_time = 28800s\n",
           "    remote {\n      auth = psk\n    }\n",
           "      client-1 {\n        local_ts = 10.77.2.0/24\n        remote_ts = dynamic\n        mode = tunnel\n"
           "        esp_proposals = 3des-sha1-modp1024\n        life_time = 3600s\n",
           "    remote_addrs = %any\n",
           // No "id-" line: IKEv1 main mode chooses the secret before the peer names itself.
           "  ike-client-1 {\n    secret = 0x54756e6e656c50736b3432\n  }\n",
           "  ike-client-2 {\n    secret = 0x54756e6e656c50736b3432\n  }\n",
       }) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\nin\n" << *text;
  }
  EXPECT_EQ(text->find("id-"), std::string::npos);
  EXPECT_EQ(text->find(kPsk), std::string::npos);

  const auto none = ResponderFile(tunnel, "10.77.1.1", {});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "# The router emulator's responder: one connection per client with a tunnel.\n"
                   "connections {\n}\nsecrets {\n}\n");
}

class RecordedTunnels final : public TunnelListener {
 public:
  std::string Opened(std::string_view serial, std::string_view host_address) override {
    events.push_back("opened " + std::string(serial) + " " + std::string(host_address));
    return "loaded";
  }
  TunnelClosing Closed(std::string_view serial) override {
    events.push_back("closed " + std::string(serial));
    return {"unloaded", [this, key = std::string(serial)] { events.push_back("ended " + key); }};
  }
  std::vector<std::string> events;
};

TEST(TunnelListener, ToldWhenAKeyConnectsAndWhenItStops) {
  Emulator emulator(TestConfig());
  RecordedTunnels tunnels;
  emulator.SetTunnelListener(&tunnels);
  const Outcome response = Connect(emulator);
  EXPECT_EQ(FieldOf(response.reply, "status"), "0");
  EXPECT_TRUE(response.log_line.ends_with(" [loaded]")) << response.log_line;
  EXPECT_EQ(tunnels.events, std::vector<std::string>{"opened 0011223344556677 192.168.0.10"});

  // State queries and echoes change nothing.
  Send(emulator, Service::kStateService, "/usbConnectionInfo.htm?cmd=echo&usbsn=0011223344556677");
  EXPECT_EQ(tunnels.events.size(), 1u);

  // A wrong answer to the stop challenge leaves the tunnel; the right one ends it.
  const std::string stop = "/usbStopConnection.htm?version=2&grpname=Sales&usbsn=0011223344556677";
  KeyRequest(emulator, stop);
  KeyRequest(emulator, ResponseQuery("0000000000000000"));
  EXPECT_EQ(tunnels.events.size(), 1u);
  const std::string challenge = FieldOf(KeyRequest(emulator, stop).reply, "challenge");
  const Outcome stopped = KeyRequest(emulator, ResponseQuery(IndependentAnswer(kAccessCode, challenge)));
  EXPECT_EQ(FieldOf(stopped.reply, "status"), "0");
  EXPECT_TRUE(stopped.log_line.ends_with(" [unloaded]")) << stopped.log_line;
  EXPECT_EQ(tunnels.events.back(), "closed 0011223344556677");
  // The router's side of the tunnel ends only once the stop has been answered.
  ASSERT_TRUE(stopped.after_answer);
  stopped.after_answer();
  EXPECT_EQ(tunnels.events.back(), "ended 0011223344556677");

  // A key that connects again gets its tunnel again.
  Connect(emulator);
  EXPECT_EQ(tunnels.events.back(), "opened 0011223344556677 192.168.0.10");
  EXPECT_EQ(tunnels.events.size(), 4u);
}

}  // namespace
}  // namespace vexakey::router_emulator