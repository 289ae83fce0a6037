// The WINS setting and the route step, with a launcher that plays the system commands.
#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"
#include "vexakey/host/local_addresses.h"
#include "vexakey/host/wins_server.h"
#include "vexakey/platform/fake_adapter_table.h"
#include "vexakey/platform/fake_launcher.h"
#include "vexakey/platform/pause_recorder.h"

namespace vexakey::host {
namespace {

using vexakey::platform::FakeLauncher;

// A "netsh interface ip show wins" listing as Windows prints it.
constexpr const char* kWinsListing =
    "\r\nConfiguration for interface \"Local Area Connection\"\r\n"
    "    WINS servers configured through DHCP:  None\r\n"
    "    Register with which suffix:            Primary only\r\n\r\n"
    "Configuration for interface \"Wireless Network Connection 2\"\r\n"
    "    Statically Configured WINS Servers:    None\r\n";

// Each test scripts the launcher with ListingRuns and then calls Run. The hook plays the listing
// command by leaving wins.txt in dir_, and the test looks at the commands, the pauses and the
// progress lines that SetWinsServer left behind.
class WinsServerTest : public ::testing::Test {
 protected:
  // The listing command writes `listing` on its n-th run (from 1); nullopt: no file.
  void ListingRuns(std::vector<std::optional<std::string>> outputs) {
    // outputs is captured by value because the parameter is gone by the time the launcher calls
    // the hook.
    launcher_.OnStart([this, outputs](const FakeLauncher::Call& call) {
      // The count rises for every command, not just the listing, so outputs is indexed by position
      // among all commands. With {nullopt, listing}, run 0 leaves no file, run 1 writes it, and
      // the set commands at runs 2 and 3 fall past the end.
      const std::size_t run = listing_runs_++;
      if (call.command_text == kWinsListCommand && run < outputs.size() && outputs[run]) {
        // Binary mode keeps the \r\n pairs as given. The temporary stream closes at the end of the
        // statement, so the text is on disk before the hook returns.
        std::ofstream(dir_.path() / "wins.txt", std::ios::binary) << *outputs[run];
      }
      // The result is the same with or without a file, so a missing listing shows only by the
      // absence of wins.txt.
      return true;
    });
  }
  void Run(std::string_view server, std::string_view os_class = "xp") {
    SetWinsServer(server, os_class, WinsHost{launcher_, dir_.path(), [this](std::string_view line) {
                                               // The line is copied into a string, since the view
                                               // need not outlive the callback.
                                               progress_.emplace_back(line);
                                             }});
  }

  test_support::TempDir dir_;
  FakeLauncher launcher_;
  platform::PauseRecorder pauses_;
  std::vector<std::string> progress_;
  std::size_t listing_runs_ = 0;
};

TEST(WinsListing, InterfaceNamesAreTheQuotedTexts) {
  EXPECT_EQ(WinsInterfaceNames(kWinsListing),
            (std::vector<std::string>{"Local Area Connection", "Wireless Network Connection 2"}));
  // A name of 40 letters comes back cut to 29, and the last quote, which has no partner, yields no
  // name.
  EXPECT_EQ(WinsInterfaceNames("\"" + std::string(40, 'n') + "\" \"open"), std::vector<std::string>{std::string(29, 'n')});
  // A name that would leave its quotes on the command line is skipped.
  EXPECT_EQ(WinsInterfaceNames("\"bad\\\" \"\" \"tab\there\" \"ok\""), std::vector<std::string>{"ok"});
}

TEST_F(WinsServerTest, SetsTheServerOnEveryListedInterface) {
  ListingRuns({kWinsListing});
  Run("10.1.1.9");
  EXPECT_EQ(progress_, std::vector<std::string>{"Set Wins server."});
  // The whole list is compared, so the order counts too: the listing first, then one set command
  // for each interface in listing order.
  EXPECT_EQ(launcher_.CommandTexts(),
            (std::vector<std::string>{
                kWinsListCommand,
                "cmd /c netsh interface ip set wins \"Local Area Connection\" static 10.1.1.9",
                "cmd /c netsh interface ip set wins \"Wireless Network Connection 2\" static 10.1.1.9"}));
  EXPECT_EQ(launcher_.Calls()[1].kind, FakeLauncher::Kind::kCapture);
  // Three commands ran but there is a single pause, so the wait belongs to the listing and not to
  // the set commands.
  EXPECT_EQ(pauses_.Pauses(), std::vector<int>{3000});
  // The file has to go, or a later run could take old text for a fresh listing.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "wins.txt"));
}

TEST_F(WinsServerTest, ListsOnceMoreWhenTheListingIsMissingOrEmpty) {
  ListingRuns({std::nullopt, kWinsListing});
  Run("10.1.1.9");
  // Two listings and two set commands make four.
  EXPECT_EQ(launcher_.CommandTexts().size(), 4u);
  EXPECT_EQ(pauses_.Pauses(), (std::vector<int>{3000, 3000}));

  launcher_.ClearCalls();
  // Without this the count would go on from 4, past the end of a two-entry script, and no listing
  // would ever be written.
  listing_runs_ = 0;
  ListingRuns({"", kWinsListing});
  Run("10.1.1.9");
  // An empty file counts like a missing one. The pauses are not compared here because pauses_
  // still holds those of the first round.
  EXPECT_EQ(launcher_.CommandTexts().size(), 4u);

  // Missing twice: given up, nothing set.
  launcher_.ClearCalls();
  listing_runs_ = 0;
  // With an empty script no run index is in range, so the file never appears.
  ListingRuns({});
  Run("10.1.1.9");
  EXPECT_EQ(launcher_.CommandTexts(), (std::vector<std::string>{kWinsListCommand, kWinsListCommand}));
}

TEST_F(WinsServerTest, RunsNothingAndShowsNothingWhenThereIsNothingToSet) {
  ListingRuns({kWinsListing});
  // One reason to stop per row: no address, the all-zero address, a system class without this
  // step, text after the address, and a host name. The address goes unquoted into a cmd /c line,
  // so nothing but a plain address may get through.
  for (const auto& [server, os_class] : std::vector<std::pair<std::string, std::string>>{
           {"", "xp"}, {"0.0.0.0", "vista"}, {"10.1.1.9", "other"}, {"10.1.1.9 & evil", "xp"}, {"wins.example", "xp"}}) {
    Run(server, os_class);
  }
  // Checked once after the loop, since calls and progress lines add up over all rows.
  EXPECT_TRUE(launcher_.Calls().empty());
  EXPECT_TRUE(progress_.empty());
}

TEST(LocalAddresses, WindowsClassesParseTheRouteListing) {
  test_support::TempDir dir;
  FakeLauncher launcher;
  platform::FakeAdapterTable adapters;
  // This address differs from the one in the listing below, so the result shows which of the two
  // sources was read.
  adapters.SetDefaultRouteAddresses(std::vector<std::string>{"192.0.2.2"});
  launcher.OnStart([&](const FakeLauncher::Call&) {
    std::ofstream(dir.path() / "route.txt", std::ios::binary)
        << "Active Routes:\r\nNetwork Destination  Netmask  Gateway  Interface  Metric\r\n"
           "  0.0.0.0  0.0.0.0  10.0.0.1  10.0.0.5  20\r\nDefault Gateway:   10.0.0.1\r\n";
    return true;
  });
  platform::PauseRecorder pauses;
  LocalAddressTable table;
  ReadLocalAddresses(table, "xp", RouteSources{launcher, adapters, dir.path()});
  EXPECT_EQ(launcher.CommandTexts(), std::vector<std::string>{kRoutePrintCommand});
  EXPECT_EQ(pauses.Pauses(), std::vector<int>{2000});
  EXPECT_EQ(table.count, 1);
  EXPECT_EQ(table.ip[0], "10.0.0.5");
}

TEST(LocalAddresses, ThisSystemReadsTheKernelsDefaultRoutesWithoutACommand) {
  FakeLauncher launcher;
  platform::FakeAdapterTable adapters;
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("10.0.0." + std::to_string(i));
  adapters.SetDefaultRouteAddresses(twelve);
  LocalAddressTable table;
  ReadLocalAddresses(table, "other", RouteSources{launcher, adapters, {}});
  EXPECT_TRUE(launcher.Calls().empty());
  // Twelve addresses are offered and the table stops at its limit. Those kept stay in order, so
  // index 9 holds 10.0.0.9.
  EXPECT_EQ(table.count, kMaxLocalAddresses);
  EXPECT_EQ(table.ip[9], "10.0.0.9");

  // The same table is used again, so a count of 0 also shows that the earlier entries do not
  // linger when no routes can be had.
  adapters.SetDefaultRouteAddresses(std::nullopt);
  ReadLocalAddresses(table, "other", RouteSources{launcher, adapters, {}});
  EXPECT_EQ(table.count, 0);
}

}  // namespace
}  // namespace vexakey::host
