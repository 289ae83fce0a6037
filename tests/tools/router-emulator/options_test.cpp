// The command line of router-emulator.
#include "options.h"

#include <gtest/gtest.h>

namespace vexakey::router_emulator {
namespace {

// With no --lan-address given, StateAddress() equals the plain address.
TEST(Options, DefaultsAreTheRoutersPorts) {
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions({}, options, error));
  EXPECT_EQ(options.address, "127.0.0.1");
  EXPECT_EQ(options.StateAddress(), "127.0.0.1");
  EXPECT_EQ(options.https_ports, (std::vector<int>{443, 10443}));
  EXPECT_EQ(options.http_port, 80);
}

// Each --on adds one rule, and the rules keep the order of the command line. A rule with spaces is
// a single argument, so "echo hang 5" arrives whole.
TEST(Options, ReadsEveryOption) {
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--address", "127.0.0.5", "--lan-address", "127.3.2.1", "--https-ports", "8443,18443,0",
                            "--http-port", "8080", "--config", "r.conf", "--script", "s", "--on", "start drop", "--on",
                            "echo hang 5", "--cert-dir", "certs", "--trust-out", "t.pem", "--log", "l", "--ready-file",
                            "ready"},
                           options, error))
      << error;
  EXPECT_EQ(options.address, "127.0.0.5");
  EXPECT_EQ(options.StateAddress(), "127.3.2.1");
  // Comparing vectors checks the order too. Port 0 is inside the accepted range and is kept in the
  // list.
  EXPECT_EQ(options.https_ports, (std::vector<int>{8443, 18443, 0}));
  EXPECT_EQ(options.http_port, 8080);
  EXPECT_EQ(options.config_file, std::filesystem::path("r.conf"));
  EXPECT_EQ(options.script_file, std::filesystem::path("s"));
  EXPECT_EQ(options.rules, (std::vector<std::string>{"start drop", "echo hang 5"}));
  EXPECT_EQ(options.cert_dir, std::filesystem::path("certs"));
  EXPECT_EQ(options.trust_out, std::filesystem::path("t.pem"));
  EXPECT_EQ(options.log_file, std::filesystem::path("l"));
  EXPECT_EQ(options.ready_file, std::filesystem::path("ready"));
  EXPECT_FALSE(options.help);
}

// Compares the full message, so a change of wording in the option parser has to be made here as
// well.
TEST(Options, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--address", "192.168.1.1"},
       "--address must be an IPv4 address in 127.0.0.0/8 (any address only with --ipsec-responder)"},
      {{"--lan-address", "10.1.2.3"},
       "--lan-address must be an IPv4 address in 127.0.0.0/8 (any address only with --ipsec-responder)"},
      {{"--address", "localhost"}, "--address must be an IPv4 address"},
      {{"--lan-address", "::1"}, "--lan-address must be an IPv4 address"},
      {{"--ipsec-responder", "dir", "--address", "localhost"}, "--address must be an IPv4 address"},
      {{"--https-ports", "443,"}, "--https-ports takes port numbers (0 to 65535) separated by commas"},
      {{"--https-ports", "65536"}, "--https-ports takes port numbers (0 to 65535) separated by commas"},
      {{"--http-port", "-1"}, "--http-port takes a port number (0 to 65535)"},
      {{"--config"}, "--config needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
  };
  for (const Case& c : cases) {
    // Names only the first argument, so cases that share an option are told apart by the expected
    // message.
    SCOPED_TRACE(c.arguments.front());
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.arguments, options, error));
    EXPECT_EQ(error, c.error);
  }
}

// Both addresses come before --ipsec-responder on this command line, so the parser can't refuse
// them by range until it has seen all the arguments.
TEST(Options, AnyAddressOnlyForATunnelEnd) {
  // A tunnel end lives in a network namespace of its own, on the addresses given there.
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--address", "10.77.1.1", "--lan-address", "10.77.2.1", "--ipsec-responder", "r"},
                           options, error))
      << error;
  EXPECT_EQ(options.address, "10.77.1.1");
  EXPECT_EQ(options.StateAddress(), "10.77.2.1");
  EXPECT_EQ(options.ipsec_responder, std::filesystem::path("r"));
}

TEST(Options, LoopbackAddresses) {
  EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackAddress("127.255.255.254"));
  EXPECT_FALSE(IsLoopbackAddress("128.0.0.1"));
  EXPECT_FALSE(IsLoopbackAddress("127.0.0"));
  EXPECT_FALSE(IsLoopbackAddress("127.0.0.1 "));
}

}  // namespace
}  // namespace vexakey::router_emulator